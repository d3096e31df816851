// The run-time on a POSIX system: the clock, and the report on standard output (written by
// the one write loop, runtime/descriptor_io.h).
#include <csignal>
#include <ctime>

#include "runtime/descriptor_io.h"
#include "runtime/runtime.h"
#include "runtime/system.h"

namespace runtime {

TimeOfDay LocalTimeOfDay() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10'000'000)};
}

void StandardOutputReport::Write(std::span<const char> text) {
  // The terminal's own handlers are given back before the report, so this is the caller's
  // disposition of SIGPIPE, set again afterwards.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction saved {};
  const bool ignored = sigaction(SIGPIPE, &ignore, &saved) == 0;
  const int error = WriteAll(1, text);
  if (error != 0) ReportUnwrittenReport(error, text);
  if (ignored) sigaction(SIGPIPE, &saved, nullptr);
}

}  // namespace runtime
