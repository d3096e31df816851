// The entry of a POSIX system: the user's controlling terminal.
#include "console/device_entry.h"
#include "messages/exit_codes.h"
#include "messages/messages.h"
#include "posix_terminal/terminal_device.h"
#include "runtime/runtime.h"

namespace console {

int RunOnPlatformDevice(const ScreenModel& /*screen*/, const RunOptions& options,
                        DeviceProgram program) {
  if (options.answered) return *options.answered;
  TerminalDevice device;
  if (!device.Open()) {
    if (device.OpenEnd() != 0) return device.OpenEnd();  // ended while it waited its turn
    if (device.OpenFailure() != nullptr) {               // a terminal, but not one to run on
      runtime::WriteStandardError(device.OpenFailure());
      return exit_codes::kFailure;
    }
    runtime::WriteStandardError(messages::Line(messages::Id::kNoTerminal));
    return exit_codes::kFailure;
  }
  return program(device, options);
}

}  // namespace console
