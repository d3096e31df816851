/*
 * Runs the console device on a Windows console: output collects in a buffer of wide characters,
 * and keys come from the console's input records. Open takes the console and changes its modes,
 * and Close writes what is left and puts the saved settings back. The control handler runs on a
 * thread of its own, so it leaves a break or a Ctrl+C in the shared atomics and sets the wake
 * event, which gets ReadKey out of its wait. Handles and saved settings are file-wide, so one
 * device at a time can be open.
 */
#include "windows_console/windows_console_device.h"

#include <windows.h>

#include <atomic>
#include <utility>

#include "console/cp866.h"
#include "messages/messages.h"
#include "runtime/runtime.h"
#include "windows_console/windows_keys.h"

namespace console {
namespace {

// Shared with the control handler's thread.
std::atomic<bool> break_requested{false};
std::atomic<int> ctrl_c_keys{0};  // signalled Ctrl+C presses, not read yet
HANDLE wake_event = nullptr;
HANDLE input = INVALID_HANDLE_VALUE;
HANDLE output = INVALID_HANDLE_VALUE;
DWORD saved_input_mode = 0;
DWORD saved_output_mode = 0;
CONSOLE_CURSOR_INFO saved_cursor{};

// CONIN$ and CONOUT$ name the console itself, so this reaches it even when the standard handles
// are redirected.
HANDLE OpenConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// The console's own calls: its input and output opened, their modes and the cursor saved.
bool TakeConsole() {
  input = OpenConsole(L"CONIN$");
  output = OpenConsole(L"CONOUT$");
  if (input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE &&
      GetConsoleMode(input, &saved_input_mode) != 0 &&
      GetConsoleMode(output, &saved_output_mode) != 0) {
    GetConsoleCursorInfo(output, &saved_cursor);
    return true;
  }
  // One handle may have opened although the other failed. Both end as INVALID_HANDLE_VALUE, the
  // value the control handler and Close test before using them.
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
  input = output = INVALID_HANDLE_VALUE;
  return false;
}

// The modes and the cursor put back; false when the console refused any of them.
bool GiveConsoleBack() {
  // Three separate statements, not one && chain: a refused input mode must not keep the output
  // mode and the cursor from being put back.
  const bool input_mode = SetConsoleMode(input, saved_input_mode) != 0;
  const bool output_mode = SetConsoleMode(output, saved_output_mode) != 0;
  const bool cursor = SetConsoleCursorInfo(output, &saved_cursor) != 0;
  return input_mode && output_mode && cursor;
}

WindowsConsoleDevice::SettingsCalls settings_calls{&TakeConsole, &GiveConsoleBack};

BOOL WINAPI OnControl(DWORD event) {
  return WindowsConsoleDevice::OnControlEvent(event) ? TRUE : FALSE;
}

bool WindowOf(CONSOLE_SCREEN_BUFFER_INFO& info) {
  return GetConsoleScreenBufferInfo(output, &info) != 0;
}

}  // namespace

// True tells Windows the event is dealt with; after false the next handler gets it, and the
// default one ends the process.
bool WindowsConsoleDevice::OnControlEvent(unsigned long event) {
  switch (event) {
    case CTRL_BREAK_EVENT:
      break_requested = true;
      if (wake_event != nullptr) SetEvent(wake_event);
      return true;
    case CTRL_C_EVENT:
      // Ctrl+C is a key: a console that signals it anyway hands it to the reader.
      ++ctrl_c_keys;
      if (wake_event != nullptr) SetEvent(wake_event);
      return true;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // ExitProcess does not return and Close is not reached on this path, so the settings go back
      // here first.
      if (input != INVALID_HANDLE_VALUE) static_cast<void>(settings_calls.give_back());
      ExitProcess(kConsoleClosedExitCode);
    default:
      return false;
  }
}

WindowsConsoleDevice::SettingsCalls WindowsConsoleDevice::UseSettingsCalls(SettingsCalls calls) {
  return std::exchange(settings_calls, calls);
}

bool WindowsConsoleDevice::Open() {
  if (!settings_calls.take()) return false;
  // Auto-reset: the wait that sees the signal also clears it. The event and both flags are ready
  // before the handler is registered, so no press is wiped by the resets.
  wake_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  break_requested = false;
  ctrl_c_keys = 0;
  SetConsoleCtrlHandler(&OnControl, TRUE);
  SetConsoleMode(input, ENABLE_WINDOW_INPUT);       // no processed, line or echo input
  SetConsoleMode(output, ENABLE_PROCESSED_OUTPUT);  // 7, 8, 10, 13 act; no wrap at the end
  open_ = true;
  restored_ = true;
  return true;
}

void WindowsConsoleDevice::Close() {
  if (!open_) return;
  open_ = false;
  // The last text goes out while the run's output mode still holds, and without throwing, so that
  // the restoring below always follows.
  WriteOut(false);
  restored_ = settings_calls.give_back();
  SetConsoleCtrlHandler(&OnControl, FALSE);
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
  CloseHandle(wake_event);
  input = output = INVALID_HANDLE_VALUE;
  wake_event = nullptr;
  // As the terminal says it: the console is left as the run made it.
  if (!restored_) runtime::WriteStandardError(messages::Line(messages::Id::kNotRestored));
}

ScreenSize WindowsConsoleDevice::Size() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!WindowOf(info)) return {};
  // The window's edges are inclusive: Left 0 and Right 79 make 80 columns.
  return {info.srWindow.Right - info.srWindow.Left + 1,
          info.srWindow.Bottom - info.srWindow.Top + 1};
}

std::optional<ScreenSize> WindowsConsoleDevice::TakeNewSize() {
  if (!resized_) return std::nullopt;
  resized_ = false;
  return Size();
}

void WindowsConsoleDevice::WriteOut(bool may_throw) {
  const wchar_t* data = output_.data();
  // The buffer counts as empty before the first write, so a throw from here does not leave the
  // same text for Close to write again.
  std::size_t left = std::exchange(output_used_, 0);
  while (left > 0) {
    DWORD written = 0;
    // Zero characters written counts as failure, or the loop would never end. A partial write goes
    // on from where it stopped: 60 of 100 taken leaves 40.
    if (WriteConsoleW(output, data, static_cast<DWORD>(left), &written, nullptr) == 0 ||
        written == 0) {
      if (may_throw) throw ProgramEnd{kConsoleClosedExitCode};
      return;
    }
    data += written;
    left -= written;
  }
}

void WindowsConsoleDevice::Flush() {
  WriteOut(true);
}

void WindowsConsoleDevice::Write(std::span<const std::uint8_t> bytes) {
  for (std::uint8_t byte : bytes) {
    // Each byte becomes exactly one wchar_t, so one free place is enough.
    if (output_used_ == output_.size()) Flush();
    const bool acts = byte == 7 || byte == 8 || byte == 10 || byte == 13;
    output_[output_used_++] =
        acts ? static_cast<wchar_t>(byte) : static_cast<wchar_t>(kCp866Glyphs[byte]);
  }
}

void WindowsConsoleDevice::ClearScreen() {
  // Text written earlier must reach the screen before the blanks, or it would appear after the
  // clear.
  Flush();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!WindowOf(info)) return;
  const SMALL_RECT w = info.srWindow;
  const auto width = static_cast<DWORD>(w.Right - w.Left + 1);
  for (SHORT row = w.Top; row <= w.Bottom; ++row) {
    DWORD done = 0;
    FillConsoleOutputCharacterW(output, L' ', width, COORD{w.Left, row}, &done);
    FillConsoleOutputAttribute(output, info.wAttributes, width, COORD{w.Left, row}, &done);
  }
  SetConsoleCursorPosition(output, COORD{w.Left, w.Top});
}

void WindowsConsoleDevice::MoveCursor(int row, int column) {
  Flush();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!WindowOf(info)) return;
  // Row and column count from 0 at the window's corner, not the buffer's: with Top at 100, row 5
  // is buffer row 105.
  SetConsoleCursorPosition(output, COORD{static_cast<SHORT>(info.srWindow.Left + column),
                                         static_cast<SHORT>(info.srWindow.Top + row)});
}

std::optional<Key> WindowsConsoleDevice::ReadKey() {
  for (;;) {
    if (repeats_left_ > 0) {
      --repeats_left_;
      return repeated_key_;
    }
    if (BreakMarked()) return std::nullopt;
    if (ctrl_c_keys > 0) {
      --ctrl_c_keys;
      return Key::Byte(3);
    }
    // The frame goes out when the wait may last: not between events already waiting.
    DWORD waiting = 0;
    if (GetNumberOfConsoleInputEvents(input, &waiting) == 0 || waiting == 0) Flush();
    HANDLE waits[2] = {input, wake_event};
    const DWORD ready = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    // The handler has set its flag or count before the event, so going round again finds it at the
    // top of the loop.
    if (ready == WAIT_OBJECT_0 + 1) continue;
    if (ready != WAIT_OBJECT_0) throw ProgramEnd{kConsoleClosedExitCode};
    INPUT_RECORD record{};
    DWORD got = 0;
    if (ReadConsoleInputW(input, &record, 1, &got) == 0) {
      throw ProgramEnd{kConsoleClosedExitCode};
    }
    if (got == 0) continue;
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      resized_ = true;
      // Nothing is returned for a resize as well as for a break; TakeNewSize and BreakMarked tell
      // them apart.
      return std::nullopt;
    }
    if (record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
    const auto key =
        TranslateKeyEvent({k.bKeyDown != 0, k.wVirtualKeyCode,
                           static_cast<char16_t>(k.uChar.UnicodeChar), k.dwControlKeyState});
    if (!key) continue;
    repeated_key_ = *key;
    // One record can stand for several presses: a count of 3 returns the key now and leaves 2 for
    // the next calls, while 0 or 1 leaves none.
    repeats_left_ = k.wRepeatCount > 1 ? k.wRepeatCount - 1 : 0;
    return key;
  }
}

bool WindowsConsoleDevice::BreakMarked() {
  if (break_requested) break_marked_ = true;
  return break_marked_;
}

void WindowsConsoleDevice::DropWaitingKeys() {
  // Waiting keys sit in three places: the console's queue, the repeats of the last record and the
  // signalled Ctrl+C presses. A break already marked stays.
  FlushConsoleInputBuffer(input);
  repeats_left_ = 0;
  ctrl_c_keys = 0;
}

}  // namespace console
