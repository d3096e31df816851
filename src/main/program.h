// The program driver: the whole control flow of one run, from start-up to the exit code.
#pragma once

#include <cstdint>

#include "array_io/array_io.h"
#include "console/cp866.h"
#include "console/device.h"
#include "console/run_options.h"
#include "console/screen_model.h"
#include "runtime/runtime.h"

namespace exercise {

// The program-wide array A and its length: zero at start-up, changed only by EnterArray.
extern IntArray arrayA;
extern std::int16_t lengthA;

// The heading of A; it ends in the Cyrillic capital А.
inline constexpr auto kHeadingA = console::Cp866Text("Вывод массива А");

// Starts the run-time and a console on `device`, runs the exercise once with the command
// line's `options` and ends it: the console closed, then the error report (if any) to
// `report`. Returns the exit code: 0, the run-time error code, 255 after the break, or the
// device's own end (a signal, a hang-up).
int RunProgram(console::Device& device, console::ScreenModel& screen, runtime::ReportSink& report,
               const console::RunOptions& options);

}  // namespace exercise
