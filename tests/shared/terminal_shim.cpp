// Loaded into the program under test (LD_PRELOAD) to make its terminal misbehave in ways a
// pseudo-terminal does not on its own. Each behaviour is asked for in the environment:
//
//   TERMINAL_SHIM_SEEN=file        created at the first write to a terminal, select() or
//                                  tcsetattr(): the shim is in
//   TERMINAL_SHIM_WRITE_MAX=n      a write to a terminal takes at most n bytes, and every
//                                  other one fails first, with EINTR and (where the
//                                  descriptor does not block) EAGAIN in turn
//   TERMINAL_SHIM_PAUSE_MS=ms      after a write to a terminal that holds a cursor move, the
//                                  next wait (poll() or select()) begins only after that
//                                  pause: a signal sent meanwhile comes just before the
//                                  program waits
//   TERMINAL_SHIM_TCSETATTR=calls  one letter for each tcsetattr call, used in turn and from
//                                  the start again: o as asked, e fails with EINTR, f fails
//                                  with EIO, n says it succeeded and changes nothing, p as
//                                  asked after the pause of TERMINAL_SHIM_PAUSE_MS
//   TERMINAL_SHIM_STALL=text       from the first write to a terminal that holds `text` on,
//                                  the terminal never drains: writes to a descriptor of it
//                                  that does not block fail with EAGAIN, and neither poll()
//                                  nor select() finds a terminal writable
//   TERMINAL_SHIM_NO_DRAIN=text    from the first write to a terminal that holds `text` on,
//                                  the terminal's output never drains (as where a terminal
//                                  keeps what it was given until it is read): a tcsetattr
//                                  after the output (TCSADRAIN, TCSAFLUSH) waits until a
//                                  signal comes, then fails with EINTR
//   TERMINAL_SHIM_READ_PAUSE_MS=ms every read of a terminal returns only after that pause
//   TERMINAL_SHIM_SIGNAL_AT=byte,n a read of a terminal that returns `byte` (a number) sends
//                                  the program signal n before it returns
//   TERMINAL_SHIM_RAISE_IGNORED=n  raise(n) does nothing, as where signal n's default action
//                                  is to ignore it
//   TERMINAL_SHIM_STDOUT_ZERO=1    every write to standard output takes nothing (returns 0)
//   TERMINAL_SHIM_JUNK_STACK=1     every write() leaves the stack below its caller filled
//                                  with 0xFF: what the caller's next callee leaves
//                                  uninitialised holds junk, not the zeros of a fresh stack
#if !defined(_GNU_SOURCE)
#define _GNU_SOURCE  // RTLD_NEXT
#endif
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

using WriteFunction = ssize_t (*)(int, const void*, size_t);
using ReadFunction = ssize_t (*)(int, void*, size_t);
using SetFunction = int (*)(int, int, const termios*);
using SelectFunction = int (*)(int, fd_set*, fd_set*, fd_set*, timeval*);
using PollFunction = int (*)(pollfd*, nfds_t, int);

bool pause_next_select = false;  // the next wait, poll() or select()
bool stalled = false;
bool undrained = false;

// The C library's own functions, looked up once (no guarded statics: nothing here needs
// the C++ run-time).
WriteFunction real_write = nullptr;
ReadFunction real_read = nullptr;
SelectFunction real_select = nullptr;
PollFunction real_poll = nullptr;
SetFunction real_tcsetattr = nullptr;

template <typename Function>
Function Real(Function& slot, const char* name) {
  if (slot == nullptr) slot = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
  return slot;
}

WriteFunction RealWrite() {
  return Real(real_write, "write");
}

SelectFunction RealSelect() {
  return Real(real_select, "select");
}

PollFunction RealPoll() {
  return Real(real_poll, "poll");
}

SetFunction RealTcsetattr() {
  return Real(real_tcsetattr, "tcsetattr");
}

long Setting(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? 0 : std::strtol(value, nullptr, 10);
}

// ESC [ digits ; digits H somewhere in the bytes.
bool HoldsCursorMove(const char* bytes, size_t size) {
  for (size_t i = 0; i + 1 < size; ++i) {
    if (bytes[i] != '\033' || bytes[i + 1] != '[') continue;
    size_t j = i + 2;
    bool semicolon = false;
    while (j < size && ((bytes[j] >= '0' && bytes[j] <= '9') || (bytes[j] == ';' && !semicolon))) {
      semicolon = semicolon || bytes[j] == ';';
      ++j;
    }
    if (semicolon && j < size && bytes[j] == 'H') return true;
  }
  return false;
}

void MarkSeen() {
  static bool marked = false;
  const char* seen = std::getenv("TERMINAL_SHIM_SEEN");
  if (marked || seen == nullptr) return;
  marked = true;
  const int saved_errno = errno;
  const int file = open(seen, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (file >= 0) close(file);
  errno = saved_errno;
}

bool Holds(const void* data, size_t size, const char* text) {
  const size_t length = std::strlen(text);
  const auto* bytes = static_cast<const char*>(data);
  for (size_t i = 0; length > 0 && i + length <= size; ++i) {
    if (std::memcmp(bytes + i, text, length) == 0) return true;
  }
  return false;
}

void Pause(long ms) {
  timespec left{ms / 1000, (ms % 1000) * 1000000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  static unsigned calls = 0;
  if (Setting("TERMINAL_SHIM_JUNK_STACK") != 0) {
    // In this frame, where the frames of the caller's other callees go next.
    volatile unsigned char junk[4096];
    for (std::size_t i = 0; i < sizeof junk; ++i)
      junk[i] = 0xFF;
  }
  if (fd == STDOUT_FILENO && size > 0 && Setting("TERMINAL_SHIM_STDOUT_ZERO") != 0) return 0;
  if (size == 0 || isatty(fd) == 0) return RealWrite()(fd, data, size);
  MarkSeen();
  ++calls;
  if (const char* text = std::getenv("TERMINAL_SHIM_NO_DRAIN"); text != nullptr)
    undrained = undrained || Holds(data, size, text);
  if (const char* stall = std::getenv("TERMINAL_SHIM_STALL"); stall != nullptr) {
    stalled = stalled || Holds(data, size, stall);
    if (stalled && (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0) {
      errno = EAGAIN;
      return -1;
    }
  }
  if (const long most = Setting("TERMINAL_SHIM_WRITE_MAX"); most > 0) {
    if (calls % 2 == 0) {
      // EAGAIN only where the descriptor does not block: a blocking one never says it.
      const bool nonblocking = (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0;
      errno = calls % 4 == 0 && nonblocking ? EAGAIN : EINTR;
      return -1;
    }
    if (size > static_cast<size_t>(most)) size = static_cast<size_t>(most);
  }
  const ssize_t written = RealWrite()(fd, data, size);
  if (written > 0 &&
      HoldsCursorMove(static_cast<const char*>(data), static_cast<size_t>(written))) {
    pause_next_select = true;
  }
  return written;
}

extern "C" ssize_t read(int fd, void* data, size_t size) {
  const ssize_t got = Real(real_read, "read")(fd, data, size);
  if (got <= 0 || isatty(fd) == 0) return got;
  if (const long pause = Setting("TERMINAL_SHIM_READ_PAUSE_MS"); pause > 0) Pause(pause);
  if (const char* at = std::getenv("TERMINAL_SHIM_SIGNAL_AT"); at != nullptr) {
    char* rest = nullptr;
    const long byte = std::strtol(at, &rest, 10);
    const long signal = *rest == ',' ? std::strtol(rest + 1, nullptr, 10) : 0;
    if (signal > 0 &&
        std::memchr(data, static_cast<int>(byte), static_cast<size_t>(got)) != nullptr)
      kill(getpid(), static_cast<int>(signal));
  }
  return got;
}

static void PauseBeforeTheWait() {
  if (!pause_next_select) return;
  pause_next_select = false;
  if (const long pause = Setting("TERMINAL_SHIM_PAUSE_MS"); pause > 0) Pause(pause);
}

extern "C" int select(int count, fd_set* reads, fd_set* writes, fd_set* errors, timeval* limit) {
  MarkSeen();
  if (stalled && writes != nullptr) {
    for (int fd = 0; fd < count; ++fd) {
      if (FD_ISSET(fd, writes) && isatty(fd) != 0) FD_CLR(fd, writes);
    }
  }
  PauseBeforeTheWait();
  return RealSelect()(count, reads, writes, errors, limit);
}

extern "C" int poll(pollfd* descriptors, nfds_t count, int timeout_ms) {
  MarkSeen();
  PauseBeforeTheWait();
  if (!stalled) return RealPoll()(descriptors, count, timeout_ms);
  // A terminal that never drains is never writable: its POLLOUT is not asked of the system.
  short asked[8] = {};
  const nfds_t kept = count < 8 ? count : 8;
  for (nfds_t i = 0; i < kept; ++i) {
    asked[i] = descriptors[i].events;
    if (descriptors[i].fd >= 0 && isatty(descriptors[i].fd) != 0)
      descriptors[i].events = static_cast<short>(descriptors[i].events & ~POLLOUT);
  }
  const int ready = RealPoll()(descriptors, count, timeout_ms);
  for (nfds_t i = 0; i < kept; ++i)
    descriptors[i].events = asked[i];
  return ready;
}

extern "C" int tcsetattr(int fd, int when, const termios* settings) {
  static unsigned calls = 0;
  MarkSeen();
  if (undrained && when != TCSANOW) {
    pause();  // a wait for output that never drains, which only a signal cuts short
    errno = EINTR;
    return -1;
  }
  const char* pattern = std::getenv("TERMINAL_SHIM_TCSETATTR");
  if (pattern == nullptr || *pattern == '\0') return RealTcsetattr()(fd, when, settings);
  switch (pattern[calls++ % std::strlen(pattern)]) {
    case 'e':
      errno = EINTR;
      return -1;
    case 'f':
      errno = EIO;
      return -1;
    case 'n':
      return 0;
    case 'p':
      Pause(Setting("TERMINAL_SHIM_PAUSE_MS"));
      return RealTcsetattr()(fd, when, settings);
    default:
      return RealTcsetattr()(fd, when, settings);
  }
}

extern "C" int raise(int signal) {
  using RaiseFunction = int (*)(int);
  static RaiseFunction real_raise = nullptr;
  if (signal == Setting("TERMINAL_SHIM_RAISE_IGNORED")) return 0;
  return Real(real_raise, "raise")(signal);
}
