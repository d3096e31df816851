// The entry of the web page: the page's screen, always there; the page learns the exit
// code at every end, the command line's answers too.
#include "console/device_entry.h"
#include "web/web_device.h"

namespace console {

int RunOnPlatformDevice(const ScreenModel& screen, const RunOptions& options,
                        DeviceProgram program) {
  if (options.answered) return WebDevice::Finish(*options.answered);
  WebDevice device(screen);
  return WebDevice::Finish(program(device, options));
}

}  // namespace console
