// The entry of Windows: the process's console.
#include "console/device_entry.h"
#include "runtime/runtime.h"
#include "windows_console/windows_console_device.h"

namespace console {
namespace {

constexpr char kNoConsole[] = "array-exercise: no console to run on (cannot open CONIN$)\n";

}  // namespace

int RunOnPlatformDevice(DeviceProgram program) {
  WindowsConsoleDevice device;
  if (!device.Open()) {
    runtime::WriteStandardError(kNoConsole);
    return 1;
  }
  return program(device);
}

}  // namespace console
