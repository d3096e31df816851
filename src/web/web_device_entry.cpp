// The entry of the web page: the page's screen, always there; the page learns the exit
// code when the run ends.
#include "console/device_entry.h"
#include "web/web_device.h"

namespace console {

int RunOnPlatformDevice(const ScreenModel& screen, DeviceProgram program) {
  WebDevice device(screen);
  return WebDevice::Finish(program(device));
}

}  // namespace console
