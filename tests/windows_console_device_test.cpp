// The Windows device's control handler: the way Ctrl+Break reaches the program.
#include "console/windows_console_device.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

using console::WindowsConsoleDevice;

TEST(WindowsConsoleDevice, CtrlBreakMarksTheBreakAndCtrlCDoesNot) {
  WindowsConsoleDevice device;  // not opened: the handler needs no console
  EXPECT_TRUE(WindowsConsoleDevice::OnControlEvent(CTRL_C_EVENT));
  EXPECT_FALSE(device.BreakMarked());
  EXPECT_TRUE(WindowsConsoleDevice::OnControlEvent(CTRL_BREAK_EVENT));
  EXPECT_TRUE(device.BreakMarked());
  EXPECT_FALSE(WindowsConsoleDevice::OnControlEvent(0x7F));  // not ours: the next handler's
}

}  // namespace
