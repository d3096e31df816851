// What the run-time asks of the system, besides the clock (LocalTimeOfDay): the writes to the
// standard streams. One file for each kind of system gives it: system_posix.cpp,
// system_windows.cpp; the build takes the one of its platform.
#pragma once

#include <span>

namespace runtime {

// All of `text` to a file descriptor of the C library; 0, or the error number.
int WriteToDescriptor(int fd, std::span<const char> text);

// The line on standard error for an error report that standard output did not take (the
// write's error number `error`); shared by the systems' StandardOutputReport::Write.
void ReportUnwrittenReport(int error, std::span<const char> report);

}  // namespace runtime
