// The entry of Windows: the process's console.
#include "console/device_entry.h"
#include "messages/exit_codes.h"
#include "messages/messages.h"
#include "runtime/runtime.h"
#include "windows_console/windows_console_device.h"

namespace console {

// Options that already hold an answer end the run before the console is touched. The device lives
// in this frame, so its destructor closes it after the program returns and before the caller goes
// on.
int RunOnPlatformDevice(const ScreenModel& /*screen*/, const RunOptions& options,
                        DeviceProgram program) {
  if (options.answered) return *options.answered;
  WindowsConsoleDevice device;
  if (!device.Open()) {
    runtime::WriteStandardError(messages::Line(messages::Id::kNoConsole));
    return exit_codes::kFailure;
  }
  return program(device, options);
}

}  // namespace console
