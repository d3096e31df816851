/*
 * Writes a buffer to a descriptor in full, however many calls that takes. WriteAll tries the write
 * first and calls Wait only when it would block, then tries again. Wait rests on poll() or
 * select(), chosen at build time, and a second descriptor can cut the waiting short. On Windows it
 * fails at once, so WriteAll then returns the error of the write itself.
 */
#include "runtime/descriptor_io.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
// macOS's poll() refuses terminals: select() waits there (and wherever the build asks for
// it with ARRAY_EXERCISE_WAIT_WITH_SELECT).
#if defined(__APPLE__) && !defined(ARRAY_EXERCISE_WAIT_WITH_SELECT)
#define ARRAY_EXERCISE_WAIT_WITH_SELECT 1
#endif
#if defined(ARRAY_EXERCISE_WAIT_WITH_SELECT)
#include <sys/select.h>
#else
#include <poll.h>
#endif
#endif

#include <algorithm>
#include <array>
#include <cerrno>

namespace runtime {

bool CanWaitOn(int fd) {
#if defined(ARRAY_EXERCISE_WAIT_WITH_SELECT)
  // An fd_set has room for FD_SETSIZE descriptors; FD_SET on a larger one is undefined.
  return fd >= 0 && fd < FD_SETSIZE;
#else
  return fd >= 0;
#endif
}

#if defined(_WIN32)

int Wait(int, bool, int, int, bool& fd_ready) {
  fd_ready = false;  // the console's streams are never made non-blocking
  errno = ENOSYS;
  return -1;
}

#else

namespace {

// Reads until nothing is left, so the descriptor must not block: the last read has to fail, not
// wait. Bytes left behind would make the next Wait return at once.
void Empty(int wake_fd) {
  std::array<char, 64> sink{};
  while (read(wake_fd, sink.data(), sink.size()) > 0) {
  }
}

}  // namespace

int Wait(int fd, bool for_writing, int wake_fd, int timeout_ms, bool& fd_ready) {
  fd_ready = false;
#if defined(ARRAY_EXERCISE_WAIT_WITH_SELECT)
  if (!CanWaitOn(fd) || (wake_fd >= 0 && !CanWaitOn(wake_fd))) {
    errno = EBADF;  // never a set touched out of its range
    return -1;
  }
  fd_set reads;
  fd_set writes;
  FD_ZERO(&reads);
  FD_ZERO(&writes);
  FD_SET(fd, for_writing ? &writes : &reads);
  if (wake_fd >= 0) FD_SET(wake_fd, &reads);
  timeval limit{};
  if (timeout_ms >= 0) {
    limit.tv_sec = timeout_ms / 1000;
    limit.tv_usec = static_cast<suseconds_t>(timeout_ms % 1000) * 1000;
  }
  const int ready = select(std::max(fd, wake_fd) + 1, &reads, &writes, nullptr,
                           timeout_ms >= 0 ? &limit : nullptr);
  fd_ready = ready > 0 && FD_ISSET(fd, for_writing ? &writes : &reads);
  const bool woken = ready > 0 && wake_fd >= 0 && FD_ISSET(wake_fd, &reads);
#else
  std::array<pollfd, 2> wanted{};
  wanted[0].fd = fd;
  wanted[0].events = for_writing ? POLLOUT : POLLIN;
  wanted[1].fd = wake_fd;  // a negative descriptor is left out
  wanted[1].events = POLLIN;
  const int ready = poll(wanted.data(), wanted.size(), timeout_ms);
  fd_ready = ready > 0 && wanted[0].revents != 0;
  const bool woken = ready > 0 && wake_fd >= 0 && wanted[1].revents != 0;
#endif
  // After a failed wait `woken` is false, so no read here replaces the errno that WriteAll looks
  // at.
  if (woken) Empty(wake_fd);
  return ready;
}

#endif

int WriteAll(int fd, std::span<const char> bytes, const WriteRule& rule, std::size_t* written) {
  std::size_t done = 0;
  int result = 0;
  while (done < bytes.size()) {
    if (rule.keep_on != nullptr && !rule.keep_on(rule.context, false)) {
      result = ECANCELED;
      break;
    }
    const std::span<const char> rest = bytes.subspan(done);
#if defined(_WIN32)
    // _write returns an int, so one try is held to 2^30 bytes and the loop sends the rest.
    const auto size = static_cast<unsigned>(std::min<std::size_t>(rest.size(), 1U << 30));
    const int taken = _write(fd, rest.data(), size);
#else
    const ssize_t taken = write(fd, rest.data(), rest.size());
#endif
    if (taken > 0) {
      done += static_cast<std::size_t>(taken);
      continue;
    }
    if (taken == 0) {  // nothing taken: trying again would take nothing either
      result = EIO;
      break;
    }
    // Kept now, because keep_on and Wait can change errno.
    const int error = errno;
    if (error == EINTR) continue;
    if (error != EAGAIN && error != EWOULDBLOCK) {
      result = error;
      break;
    }
    if (rule.keep_on != nullptr && !rule.keep_on(rule.context, true)) {
      result = ECANCELED;
      break;
    }
    bool writable = false;
    // Being woken or interrupted is no failure: the loop goes round, asks keep_on and tries the
    // write again, whatever `writable` says.
    if (Wait(fd, true, rule.wake_fd, -1, writable) < 0 && errno != EINTR) {
      result = error;  // it cannot be waited for: the write's own error
      break;
    }
  }
  // Set after a failure too, but not when keep_on throws.
  if (written != nullptr) *written = done;
  return result;
}

}  // namespace runtime
