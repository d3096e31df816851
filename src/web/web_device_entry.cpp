// The entry of the web page: the page's terminal, always there; the page learns the exit
// code when the run ends.
#include "console/device_entry.h"
#include "web/web_device.h"

namespace console {

int RunOnPlatformDevice(DeviceProgram program) {
  WebDevice device;
  return WebDevice::Finish(program(device));
}

}  // namespace console
