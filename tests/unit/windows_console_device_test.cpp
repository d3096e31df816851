// The Windows device's control handler: the way Ctrl+Break, and a signalled Ctrl+C, reach
// the program.
#include "windows_console/windows_console_device.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <span>
#include <string>

#include "console/console.h"
#include "console/screen_model.h"
#include "runtime/runtime.h"

namespace {

using console::WindowsConsoleDevice;

// One test: the handler's state is the process's, as the handler is.
TEST(WindowsConsoleDevice, CtrlBreakMarksTheBreakAndCtrlCIsTheKey) {
  WindowsConsoleDevice device;  // not opened: the handler needs no console
  EXPECT_TRUE(WindowsConsoleDevice::OnControlEvent(CTRL_C_EVENT));
  EXPECT_FALSE(device.BreakMarked());
  // A signalled Ctrl+C is delivered as the key, before any wait for the console.
  EXPECT_EQ(device.ReadKey(), console::Key::Byte(3));
  EXPECT_TRUE(WindowsConsoleDevice::OnControlEvent(CTRL_BREAK_EVENT));
  EXPECT_TRUE(device.BreakMarked());
  EXPECT_FALSE(WindowsConsoleDevice::OnControlEvent(0x7F));  // not ours: the next handler's
}

class NoReport final : public runtime::ReportSink {
 public:
  void Write(std::span<const char> /*text*/) override {}
};

// A console that does not take its settings back: one line says so, and a run that would
// have ended with 0 ends with 1; one that does: nothing said, 0. A stand-in console, so that
// no real one is needed (Wine has none without a terminal).
TEST(WindowsConsoleDevice, SettingsNotGivenBackAreSaidAndTheEndIsNotClean) {
  const struct {
    bool (*give_back)();
    std::string said;
    int exit_code;
  } cases[] = {
      {[] { return false; }, "array-exercise: the terminal's settings could not be restored\n", 1},
      {[] { return true; }, "", 0},
  };
  for (const auto& c : cases) {
    const WindowsConsoleDevice::SettingsCalls before =
        WindowsConsoleDevice::UseSettingsCalls({[] { return true; }, c.give_back});
    WindowsConsoleDevice device;
    ASSERT_TRUE(device.Open());
    console::ScreenModel screen(device.Size());
    console::Console text_console(device, screen);
    NoReport report;
    testing::internal::CaptureStderr();
    const int exit_code = runtime::EndProgram(text_console, 0, nullptr, report);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    EXPECT_EQ(exit_code, c.exit_code);
    EXPECT_EQ(device.Restored(), c.exit_code == 0);
    WindowsConsoleDevice::UseSettingsCalls(before);
  }
}

// The device reads one input event at a time: the events after the key it was asked for
// stay in the console input buffer, for the program that reads the console next.
TEST(WindowsConsoleDevice, EventsAfterTheKeyReadStayInTheInputBuffer) {
  WindowsConsoleDevice device;
  if (!device.Open()) GTEST_SKIP() << "no console here";
  const HANDLE in =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(in, INVALID_HANDLE_VALUE);
  FlushConsoleInputBuffer(in);
  INPUT_RECORD records[4]{};
  const wchar_t keys[] = {L'x', L'x', L'y', L'y'};
  for (int i = 0; i < 4; ++i) {
    records[i].EventType = KEY_EVENT;
    KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
    key.bKeyDown = i % 2 == 0 ? TRUE : FALSE;  // down, up, down, up
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = static_cast<WORD>(keys[i] - L'a' + 'A');
    key.uChar.UnicodeChar = keys[i];
  }
  DWORD written = 0;
  ASSERT_NE(WriteConsoleInputW(in, records, 4, &written), 0);
  ASSERT_EQ(written, 4U);
  EXPECT_EQ(device.ReadKey(), console::Key::Byte('x'));
  device.Close();
  DWORD left = 0;
  EXPECT_NE(GetNumberOfConsoleInputEvents(in, &left), 0);
  EXPECT_EQ(left, 3U) << "x released, y pressed and released";
  FlushConsoleInputBuffer(in);
  CloseHandle(in);
}

}  // namespace
