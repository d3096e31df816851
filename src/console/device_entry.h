// The platform's device for one run. Each device's folder holds the entry of its platform,
// which opens the device, says why when there is none to run on and finishes the run as the
// platform needs; the build links the one of the platform it is made for.
#pragma once

#include "console/device.h"
#include "console/screen_model.h"

namespace console {

// The run on an opened device; returns the exit code.
using DeviceProgram = int (*)(Device& device);

// Opens the platform's device and runs `program` on it; returns the program's exit code.
// Without a device to run on, one line on standard error says why and the result is 1.
// `screen` is the model the program lays its output out in (a device that draws the screen
// itself, as the web page does, shows it).
int RunOnPlatformDevice(const ScreenModel& screen, DeviceProgram program);

}  // namespace console
