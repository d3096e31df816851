// The Windows device's control handler: the way Ctrl+Break, and a signalled Ctrl+C, reach
// the program.
#include "windows_console/windows_console_device.h"

#include <gtest/gtest.h>
#include <windows.h>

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

}  // namespace
