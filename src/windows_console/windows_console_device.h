// The console's device on the Windows console: the only code that touches the console API.
//
// Input is the console input buffer (CONIN$, never a redirected standard input), read as key
// events with processed input, line input and echo off, so Ctrl+C is the byte 3. Output goes
// to CONOUT$ through the console API (WriteConsoleW: the glyphs of code page 866 as UTF-16,
// so the user's console code page is neither needed nor changed) with automatic wrap off: the
// console core moves to the next line itself after the last column. The API, not virtual
// terminal sequences, because it behaves the same on every console, old ones included, and
// needs no mode the user might not have.
//
// Text is collected into a frame and written with one WriteConsoleW before a wait for a key
// when no input event is waiting (a paste is echoed in one write) and at the end; a clear or a
// cursor move writes out the text before it. Input events are read one at a time: the
// events after the last key the program takes stay in the console input buffer.
//
// Ctrl+Break marks the break. A Ctrl+C that the console still signals (some consoles do
// even with processed input off) is Ctrl+C the key, byte 3. Closing the window, logoff and shutdown
// end at once with the console restored. The modes and the cursor in force at start are put back on
// every end; when the console refuses them, one line on standard error says so and a run that
// would have ended with 0 ends with 1, as on a terminal.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "console/device.h"
#include "console/key.h"
#include "messages/exit_codes.h"

namespace console {

inline constexpr int kConsoleClosedExitCode = exit_codes::kHangUp;  // as a hang-up on POSIX

class WindowsConsoleDevice final : public Device {
 public:
  WindowsConsoleDevice() = default;
  ~WindowsConsoleDevice() override { Close(); }
  WindowsConsoleDevice(const WindowsConsoleDevice&) = delete;
  WindowsConsoleDevice& operator=(const WindowsConsoleDevice&) = delete;

  // Opens the console and takes its modes; false when the process has no console.
  bool Open();

  ScreenSize Size() override;
  std::optional<ScreenSize> TakeNewSize() override;
  void Write(std::span<const std::uint8_t> bytes) override;
  void ClearScreen() override;
  void MoveCursor(int row, int column) override;
  std::optional<Key> ReadKey() override;
  bool BreakMarked() override;
  void DropWaitingKeys() override;
  void Close() override;
  // After Close: false when the console's modes or cursor could not be put back (Close has
  // said so on standard error then).
  bool Restored() const override { return restored_; }

  // How Open takes the console (CONIN$ and CONOUT$ opened, their modes and the cursor saved)
  // and Close gives its settings back, each true when the console did it: the console API's
  // own calls, or a test's stand-ins. Returns the calls in use before.
  struct SettingsCalls {
    bool (*take)();
    bool (*give_back)();
  };
  static SettingsCalls UseSettingsCalls(SettingsCalls calls);

  // What the console control handler does with an event (it runs on a thread of its own);
  // true when the event was handled.
  static bool OnControlEvent(unsigned long event);

 private:
  bool open_ = false;
  bool restored_ = true;
  bool break_marked_ = false;
  bool resized_ = false;
  Key repeated_key_;
  int repeats_left_ = 0;
  void Flush();
  void WriteOut(bool may_throw);

  std::array<wchar_t, std::size_t{16} * 1024> output_{};
  std::size_t output_used_ = 0;
};

}  // namespace console
