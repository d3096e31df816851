// The platform's device for one run. Each device's folder holds the entry of its platform,
// which opens the device, says why when there is none to run on and finishes the run as the
// platform needs; the build links the one of the platform it is made for. Every end of the
// program goes through it, the command line's own answers too.
#pragma once

#include "console/device.h"
#include "console/run_options.h"
#include "console/screen_model.h"

namespace console {

// The run on an opened device, with the command line's options; returns the exit code.
using DeviceProgram = int (*)(Device& device, const RunOptions& options);

// Opens the platform's device and runs `program` on it with `options`; returns the program's
// exit code. Without a device to run on, one line on standard error says why and the result
// is 1. When the command line was answered (`options.answered`), no device is opened and the
// result is that answer's code, ended as the platform ends a run. `screen` is the model the
// program lays its output out in (a device that draws the screen itself, as the web page
// does, shows it).
int RunOnPlatformDevice(const ScreenModel& screen, const RunOptions& options,
                        DeviceProgram program);

}  // namespace console
