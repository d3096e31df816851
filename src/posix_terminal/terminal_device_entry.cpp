// The entry of a POSIX system: the user's controlling terminal.
#include "console/device_entry.h"
#include "posix_terminal/terminal_device.h"
#include "runtime/runtime.h"

namespace console {
namespace {

constexpr char kNoTerminal[] = "array-exercise: no terminal to run on (cannot open /dev/tty)\n";

}  // namespace

int RunOnPlatformDevice(DeviceProgram program) {
  TerminalDevice device;
  if (!device.Open()) {
    if (device.OpenFailure() != nullptr) {  // a terminal, but not one to run on
      runtime::WriteStandardError(device.OpenFailure());
      return 1;
    }
    runtime::WriteStandardError(kNoTerminal);
    return 1;
  }
  return program(device);
}

}  // namespace console
