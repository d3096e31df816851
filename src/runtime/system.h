// What the run-time asks of the system, besides the clock (LocalTimeOfDay): the report on
// standard output as the system needs it. One file for each kind of system gives it:
// system_posix.cpp, system_windows.cpp; the build takes the one of its platform. Every write
// goes through the one write loop, runtime::WriteAll (runtime/descriptor_io.h).
#pragma once

#include <span>

namespace runtime {

// The line on standard error for an error report that standard output did not take (the
// write's error number `error`); shared by the systems' StandardOutputReport::Write.
void ReportUnwrittenReport(int error, std::span<const char> report);

}  // namespace runtime
