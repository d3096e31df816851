// The run-time on a POSIX system: the clock, and the writes to the standard streams.
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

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

namespace {

// Waits until `fd` takes output again (a descriptor someone made non-blocking); false when
// it cannot be waited for.
bool WaitUntilWritable(int fd) {
  if (fd < 0 || fd >= FD_SETSIZE) return false;
  for (;;) {
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(fd, &writable);
    const int ready = select(fd + 1, nullptr, &writable, nullptr, nullptr);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

}  // namespace

int WriteToDescriptor(int fd, std::span<const char> text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written > 0) {
      text = text.subspan(static_cast<std::size_t>(written));
      continue;
    }
    if (written == 0) return EIO;  // nothing taken: trying again would take nothing either
    const int error = errno;
    if (error == EINTR) continue;
    if ((error == EAGAIN || error == EWOULDBLOCK) && WaitUntilWritable(fd)) continue;
    return error;
  }
  return 0;
}

void StandardOutputReport::Write(std::span<const char> text) {
  // The terminal's own handlers are given back before the report, so this is the caller's
  // disposition of SIGPIPE, set again afterwards.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction saved {};
  const bool ignored = sigaction(SIGPIPE, &ignore, &saved) == 0;
  const int error = WriteToDescriptor(1, text);
  if (error != 0) ReportUnwrittenReport(error, text);
  if (ignored) sigaction(SIGPIPE, &saved, nullptr);
}

}  // namespace runtime
