#include "posix_terminal/terminal_device.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#if defined(__APPLE__)
// poll() there does not take terminals: the waits are made with select(), whose sets hold
// descriptors below FD_SETSIZE only.
#define ARRAY_EXERCISE_WAIT_WITH_SELECT 1
#include <sys/select.h>
#else
#include <poll.h>
#endif
#include <time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include "runtime/runtime.h"

#if defined(__SANITIZE_ADDRESS__)
#define ARRAY_EXERCISE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARRAY_EXERCISE_SANITIZED 1
#endif
#endif

namespace console {
namespace {

// What the signal handlers share with the main path. Handlers only set these and wake it.
volatile std::sig_atomic_t break_signal = 0;
volatile std::sig_atomic_t terminate_signal = 0;
volatile std::sig_atomic_t stop_signal = 0;
volatile std::sig_atomic_t continue_signal = 0;
volatile std::sig_atomic_t resize_signal = 0;
volatile std::sig_atomic_t any_signal = 0;  // set after the others: there is news
int wake_pipe[2] = {-1, -1};

// For the handlers that end the program: where the settings go, the settings found at start
// and the raw ones, and the frame not yet written (a crash writes it out first).
int emergency_fd = -1;
int emergency_out_fd = -1;
termios emergency_settings{};
termios emergency_raw{};
const char* emergency_frame = nullptr;
const std::size_t* emergency_frame_used = nullptr;

constexpr int kFlagSignals[] = {SIGINT,  SIGQUIT, SIGTERM, SIGHUP,  SIGTSTP,
                                SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH};
#if !defined(ARRAY_EXERCISE_SANITIZED)  // the sanitizers report crashes themselves
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
#endif
// The other signals a program may be sent whose default action ends it, as far as this
// system has them; the real-time ones are added at run time.
constexpr int kEndingSignals[] = {
    SIGUSR1,   SIGUSR2, SIGALRM,   SIGPIPE,
#if defined(SIGXCPU) && defined(SIGXFSZ) && defined(SIGVTALRM) && defined(SIGPROF)
    SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF,
#endif
#if defined(SIGSYS) && defined(SIGTRAP)
    SIGSYS,    SIGTRAP,
#endif
#if defined(SIGIO)
    SIGIO,
#endif
#if defined(SIGPOLL) && (!defined(SIGIO) || SIGPOLL != SIGIO)
    SIGPOLL,
#endif
#if defined(SIGPWR) && (!defined(SIGINFO) || SIGPWR != SIGINFO)
    SIGPWR,
#endif
#if defined(SIGSTKFLT)
    SIGSTKFLT,
#endif
#if defined(SIGEMT)
    SIGEMT,
#endif
#if defined(SIGLOST) && (!defined(SIGPWR) || SIGLOST != SIGPWR)
    SIGLOST,
#endif
};

// The actions found at start, restored in reverse order at the end.
struct SavedAction {
  int signal;
  struct sigaction action;
};
SavedAction saved_actions[160];
std::size_t saved_count = 0;

constexpr char kNotRestoredWhat[] = "the terminal's settings could not be restored";
constexpr char kNotRestored[] = "array-exercise: the terminal's settings could not be restored\n";
constexpr char kNoRawMode[] = "the terminal cannot be put in raw mode";
#if defined(ARRAY_EXERCISE_WAIT_WITH_SELECT)
constexpr char kDescriptorTooHigh[] =
    "the terminal's descriptor is beyond what select() can wait on (too many files open)";
#endif

// Wakes the main path: a byte into the wake pipe (which never blocks).
void WakeMainPath() {
  if (wake_pipe[1] < 0) return;
  const char byte = 0;
  [[maybe_unused]] const ssize_t ignored = write(wake_pipe[1], &byte, 1);
}

// The handlers that end the program run once, with the default action back in place.
const int kEndingFlags = static_cast<int>(SA_RESETHAND | SA_NODEFER);

void SetAction(int signal, void (*handler)(int), int flags, struct sigaction* old) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;  // no SA_RESTART: a blocking call returns to look at the flags
  // The handlers share the flags: none runs inside another, so that the last signal's store
  // is the one that holds (a continue inside a stop's handler would be undone by it).
  sigemptyset(&action.sa_mask);
  for (const int shared : kFlagSignals)
    sigaddset(&action.sa_mask, shared);
  sigaction(signal, &action, old);
}

void OnSignal(int signal) {
  const int saved_errno = errno;
  switch (signal) {
    case SIGINT:
    case SIGQUIT:
      break_signal = 1;
      break;
    case SIGTERM:
    case SIGHUP:
      terminate_signal = signal;
      break;
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
      stop_signal = signal;  // the stop is made by the same signal, the terminal given back
      break;
    case SIGCONT:
      // As the system does with a stop still pending: a continue cancels a stop not yet made.
      stop_signal = 0;
      continue_signal = 1;
      break;
    case SIGWINCH:
      resize_signal = 1;
      break;
    default:
      break;
  }
  any_signal = 1;
  WakeMainPath();
  errno = saved_errno;
}

// tcsetattr until it is not interrupted; once the program is ending on a signal, without
// waiting for output the terminal may never take. SIGTTOU is held back meanwhile: a program
// moved to the background gives the terminal back all the same, where a SIGTTOU let through
// would interrupt every try.
bool ApplySettings(int fd, int when, const termios& settings) {
  sigset_t held;
  sigset_t before;
  sigemptyset(&held);
  sigaddset(&held, SIGTTOU);
  sigprocmask(SIG_BLOCK, &held, &before);
  bool applied = true;
  while (tcsetattr(fd, when, &settings) != 0) {
    if (errno != EINTR) {
      applied = false;
      break;
    }
    if (terminate_signal != 0) when = TCSANOW;
  }
  const int error = errno;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return applied;
}

// The settings found at start, from a handler: true when they are back.
bool EmergencyRestore() {
  if (emergency_fd < 0 || ApplySettings(emergency_fd, TCSANOW, emergency_settings)) return true;
  [[maybe_unused]] const ssize_t ignored =
      write(STDERR_FILENO, kNotRestored, sizeof kNotRestored - 1);
  return false;
}

// A signal whose default action ends the program: give the terminal back, then end by the
// same signal (SA_RESETHAND restored the default action). Where this system's default is to
// ignore it after all, the program goes on: raw mode and this handler again.
void OnEndingSignal(int signal) {
  const int saved_errno = errno;
  EmergencyRestore();
  static_cast<void>(raise(signal));
  if (emergency_fd >= 0) ApplySettings(emergency_fd, TCSANOW, emergency_raw);
  SetAction(signal, &OnEndingSignal, kEndingFlags, nullptr);
  errno = saved_errno;
}

#if !defined(ARRAY_EXERCISE_SANITIZED)
// A crash: write out what the frame holds, give the terminal back, then die of the same
// signal (SA_RESETHAND restored the default action).
void OnFatalSignal(int signal) {
  if (emergency_out_fd >= 0 && emergency_frame != nullptr && *emergency_frame_used > 0) {
    // The terminal's writing end does not block: what it does not take now is lost.
    [[maybe_unused]] const ssize_t ignored =
        write(emergency_out_fd, emergency_frame, *emergency_frame_used);
  }
  EmergencyRestore();
  static_cast<void>(raise(signal));
}
#endif

// Takes `signal` over, keeping what it had for the end. A signal ignored from the start
// stays ignored where `keep_ignored`.
void TakeOver(int signal, void (*handler)(int), int flags, bool keep_ignored) {
  if (saved_count == std::size(saved_actions)) return;
  SavedAction& slot = saved_actions[saved_count];
  slot.signal = signal;
  SetAction(signal, handler, flags, &slot.action);
  if (keep_ignored && slot.action.sa_handler == SIG_IGN) {
    sigaction(signal, &slot.action, nullptr);
    return;
  }
  ++saved_count;
}

void InstallHandlers() {
  saved_count = 0;
  for (int signal : kFlagSignals)
    TakeOver(signal, &OnSignal, 0, false);
  for (int signal : kEndingSignals)
    TakeOver(signal, &OnEndingSignal, kEndingFlags, true);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
    TakeOver(signal, &OnEndingSignal, kEndingFlags, true);
#endif
#if !defined(ARRAY_EXERCISE_SANITIZED)  // the sanitizers report crashes themselves
  for (int signal : kFatalSignals)
    TakeOver(signal, &OnFatalSignal, kEndingFlags, false);
#endif
}

void RestoreHandlers() {
  while (saved_count > 0) {
    --saved_count;
    sigaction(saved_actions[saved_count].signal, &saved_actions[saved_count].action, nullptr);
  }
}

void DrainWakePipe() {
  char sink[64];
  while (read(wake_pipe[0], sink, sizeof sink) > 0) {
  }
}

// The pipe the signal handlers wake the main path through: both ends non-blocking (a full
// pipe must never block a handler) and closed on exec.
bool OpenWakePipe() {
  if (pipe(wake_pipe) != 0) return false;
  for (const int end : wake_pipe) {
    // A new pipe has no other status flags to keep.
    if (fcntl(end, F_SETFD, FD_CLOEXEC) != 0 || fcntl(end, F_SETFL, O_NONBLOCK) != 0) {
      close(wake_pipe[0]);
      close(wake_pipe[1]);
      wake_pipe[0] = wake_pipe[1] = -1;
      return false;
    }
  }
  return true;
}

// Waits until `fd` can be read (or written), or the wake pipe has news, or `timeout_ms`
// passed (-1: no limit). Returns what poll() or select() returns; `fd_ready` tells whether
// `fd` was among the ready ones (a hang-up counts: the read or write then says so). A
// wake-up empties the pipe: the flags say what came.
int WaitFor(int fd, bool for_writing, int timeout_ms, bool& fd_ready) {
#if defined(ARRAY_EXERCISE_WAIT_WITH_SELECT)
  // Open made sure that every descriptor waited on is below FD_SETSIZE.
  fd_set reads;
  fd_set writes;
  FD_ZERO(&reads);
  FD_ZERO(&writes);
  FD_SET(fd, for_writing ? &writes : &reads);
  FD_SET(wake_pipe[0], &reads);
  timeval limit{};
  if (timeout_ms >= 0) {
    limit.tv_sec = timeout_ms / 1000;
    limit.tv_usec = static_cast<suseconds_t>(timeout_ms % 1000) * 1000;
  }
  const int ready = select(std::max(fd, wake_pipe[0]) + 1, &reads, &writes, nullptr,
                           timeout_ms >= 0 ? &limit : nullptr);
  fd_ready = ready > 0 && FD_ISSET(fd, for_writing ? &writes : &reads);
  const bool woken = ready > 0 && FD_ISSET(wake_pipe[0], &reads);
#else
  std::array<pollfd, 2> wanted{};
  wanted[0].fd = fd;
  wanted[0].events = for_writing ? POLLOUT : POLLIN;
  wanted[1].fd = wake_pipe[0];
  wanted[1].events = POLLIN;
  const int ready = poll(wanted.data(), wanted.size(), timeout_ms);
  fd_ready = ready > 0 && wanted[0].revents != 0;
  const bool woken = ready > 0 && wanted[1].revents != 0;
#endif
  if (woken) DrainWakePipe();
  return ready;
}

// Until the program's process group is the terminal's foreground one: a job started in the
// background stops itself as a job that reads would (SIGTTIN's default action, whatever its
// disposition), and tries again once continued. Where the stop is not made (the job is
// orphaned: nobody could continue it), it looks again now and then. A terminal without
// job control has no foreground group to wait for.
void WaitForForeground(int fd) {
  for (;;) {
    const pid_t foreground = tcgetpgrp(fd);
    if (foreground < 0 || foreground == getpgrp()) return;
    struct sigaction found {};
    SetAction(SIGTTIN, SIG_DFL, 0, &found);
    static_cast<void>(kill(0, SIGTTIN));  // the whole job, as the terminal would
    sigaction(SIGTTIN, &found, nullptr);
    if (tcgetpgrp(fd) == getpgrp()) return;
    timespec pause{0, 100 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

// One line for standard error: `what`, and the system's reason when there is one.
const char* FailureLine(const char* what, int error) {
  static std::array<char, 200> line{};
  const std::span<char> text(line.data(), line.size() - 2);  // room for the line end and NUL
  std::size_t used = runtime::Append("array-exercise: ", text, 0);
  used = runtime::Append(what, text, used);
  if (error != 0) {
    used = runtime::Append(" (", text, used);
    used = runtime::Append(std::strerror(error), text, used);
    used = runtime::Append(")", text, used);
  }
  line[used++] = '\n';
  line[used] = '\0';
  return line.data();
}

}  // namespace

TerminalDevice::TerminalDevice() : frame_(&TerminalDevice::WriteFrame, this) {
  frame_.SetCharset(charset_);
}

void TerminalDevice::WriteFrame(void* device, const char* data, std::size_t size) {
  static_cast<TerminalDevice*>(device)->WriteAll(data, size);
}

bool TerminalDevice::Open() {
  fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) return false;
  // The settings found are the ones to give back: those of the job's own turn.
  WaitForForeground(fd_);
  // Output goes through a writing end of its own that never blocks: a terminal that takes no
  // output keeps the program waiting with the wake pipe in view, never inside write().
  out_fd_ = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (out_fd_ < 0 || tcgetattr(fd_, &saved_) != 0 || !OpenWakePipe()) {
    if (out_fd_ >= 0) close(out_fd_);
    close(fd_);
    fd_ = out_fd_ = -1;
    return false;
  }
#if defined(ARRAY_EXERCISE_WAIT_WITH_SELECT)
  if (std::max({fd_, out_fd_, wake_pipe[0]}) >= FD_SETSIZE) {
    failure_ = FailureLine(kDescriptorTooHigh, 0);
    CloseDescriptors();
    return false;
  }
#endif
  charset_ = CharsetFor(LocaleCodeset());
  input_.Configure(charset_.input, saved_.c_cc[VQUIT] == _POSIX_VDISABLE ? -1 : saved_.c_cc[VQUIT]);
  for (volatile std::sig_atomic_t* flag : {&break_signal, &terminate_signal, &stop_signal,
                                           &continue_signal, &resize_signal, &any_signal}) {
    *flag = 0;
  }
  emergency_settings = saved_;
  emergency_frame = frame_.Data();
  emergency_frame_used = frame_.Used();
  emergency_out_fd = out_fd_;
  emergency_fd = fd_;
  InstallHandlers();
  if (!EnterRaw()) {
    // Never a run in cooked mode: the settings back as far as they changed, and the reason.
    failure_ = FailureLine(kNoRawMode, errno);
    ApplySettings(fd_, TCSANOW, saved_);
    emergency_fd = emergency_out_fd = -1;
    RestoreHandlers();
    CloseDescriptors();
    return false;
  }
  CountTypedAhead(saved_);
  return true;
}

// Keys typed before raw mode went through the settings of the time (`typed_under`): where
// they turned Enter into a line feed, the line feeds waiting are Enter. Raw, the kernel
// counts every waiting byte.
void TerminalDevice::CountTypedAhead(const termios& typed_under) {
  typed_ahead_ = 0;
  int typed_ahead = 0;
  if ((typed_under.c_iflag & ICRNL) != 0 && ioctl(fd_, FIONREAD, &typed_ahead) == 0) {
    typed_ahead_ = static_cast<std::size_t>(std::max(typed_ahead, 0));
  }
}

bool TerminalDevice::EnterRaw() {
  termios raw = saved_;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | INPCK | PARMRK);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  emergency_raw = raw;
  // TCSADRAIN, not TCSAFLUSH: type-ahead counts.
  if (!ApplySettings(fd_, TCSADRAIN, raw)) return false;
  // tcsetattr succeeds when it made any of the changes: what counts is what holds now.
  termios now{};
  if (tcgetattr(fd_, &now) != 0) return false;
  const bool taken = (now.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) == 0 &&
                     (now.c_oflag & OPOST) == 0 &&
                     (now.c_iflag & (IXON | ICRNL | INLCR | IGNCR)) == 0 && now.c_cc[VMIN] == 1 &&
                     now.c_cc[VTIME] == 0;
  if (!taken) errno = 0;
  return taken;
}

void TerminalDevice::CloseDescriptors() {
  close(out_fd_);
  close(fd_);
  fd_ = out_fd_ = -1;
  for (int& end : wake_pipe) {
    close(end);
    end = -1;
  }
}

void TerminalDevice::Close() {
  if (fd_ < 0) return;
  // The rest of the frame, as far as the terminal takes it: Close never throws, and a
  // signal that ends the program ends the wait for a terminal that takes nothing.
  const std::span<const char> rest = frame_.Take();
  std::size_t done = 0;
  while (done < rest.size()) {
    const ssize_t written = write(out_fd_, rest.data() + done, rest.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (terminate_signal != 0 || break_signal != 0) break;
      bool writable = false;
      if (WaitFor(out_fd_, true, -1, writable) < 0 && errno != EINTR) break;
    } else if (written == 0 || errno != EINTR) {
      break;
    }
  }
  // After the output, as it went out; at once when the terminal takes no more of it, or the
  // end came by a signal (the output may never drain).
  const bool at_once = done < rest.size() || terminate_signal != 0 || break_signal != 0;
  const bool restored = ApplySettings(fd_, at_once ? TCSANOW : TCSADRAIN, saved_);
  const int error = errno;
  hung_up_ = hung_up_ || terminate_signal == SIGHUP;
  emergency_fd = emergency_out_fd = -1;
  RestoreHandlers();
  CloseDescriptors();
  // A terminal that hung up has no settings left to restore: nothing to say then.
  if (restored || hung_up_) return;
  restored_ = false;
  // The terminal is still raw: the line begins on a line of its own, at its start, and ends
  // with a carriage return too.
  const bool on_terminal = isatty(STDERR_FILENO) != 0;
  if (on_terminal) runtime::WriteStandardError("\r\n");
  const char* line = FailureLine(kNotRestoredWhat, error);
  const std::size_t length = std::strlen(line);
  runtime::WriteStandardError({line, length - 1});
  runtime::WriteStandardError(on_terminal ? "\r\n" : "\n");
}

void TerminalDevice::Suspend() {
  Flush();
  // The stop is made with the default action of the signal that asked for it, raised while
  // that signal is held back. A SIGCONT drops a stop still held back, as the system does,
  // and a SIGCONT that came before it has cleared the flag: then the stop is dropped here.
  // Either way no stop asked for before the last SIGCONT is made after it.
  const int stop = stop_signal;
  if (stop == 0) return;
  sigset_t held;
  sigset_t before;
  sigemptyset(&held);
  sigaddset(&held, stop);
  sigprocmask(SIG_BLOCK, &held, &before);
  if (!ApplySettings(fd_, TCSADRAIN, saved_)) runtime::WriteStandardError(kNotRestored);
  struct sigaction ours {};
  SetAction(stop, SIG_DFL, 0, &ours);
  // kill, not raise: raise holds every signal back around its call, which would widen the
  // moment in which a SIGCONT on its way is dropped by this stop.
  static_cast<void>(kill(getpid(), stop));
  if (stop_signal == 0) SetAction(stop, SIG_IGN, 0, nullptr);  // drops the one held
  sigprocmask(SIG_SETMASK, &before, nullptr);                  // stops here until SIGCONT
  stop_signal = 0;  // before our handler is back: a stop until then is made at once
  sigaction(stop, &ours, nullptr);
  continue_signal = 0;
  TakeRawAgain();
}

// After a stop: the program may have been continued in the background (it waits for its
// turn again), and whoever had the terminal meanwhile may have changed its modes and its
// screen. A terminal that no longer takes raw mode ends the run, as at start.
void TerminalDevice::TakeRawAgain() {
  WaitForForeground(fd_);
  termios typed_under{};
  const bool known = tcgetattr(fd_, &typed_under) == 0;
  if (!EnterRaw()) {
    runtime::WriteStandardError(FailureLine(kNoRawMode, errno));
    throw ProgramEnd{1};
  }
  if (known) CountTypedAhead(typed_under);
  waiting_ = 0;  // whoever had the terminal may have read them
  repaint_ = true;
}

bool TerminalDevice::ActOnSignals() {
  if (any_signal == 0) return false;
  any_signal = 0;  // before the drain: a signal after this point leaves it set again
  DrainWakePipe();
  if (terminate_signal != 0) throw ProgramEnd{128 + terminate_signal};
  if (stop_signal != 0) Suspend();
  if (continue_signal != 0) {
    // Stopped from outside: whoever had the terminal meanwhile may have changed it.
    continue_signal = 0;
    TakeRawAgain();
  }
  bool news = repaint_;
  if (break_signal != 0 && !break_marked_) {
    break_marked_ = true;
    news = true;
  }
  if (resize_signal != 0) {
    resize_signal = 0;
    resized_ = true;
    news = true;
  }
  return news;
}

bool TerminalDevice::HandleSignals() {
  const bool news = ActOnSignals();
  return std::exchange(unreported_news_, false) || news;
}

ScreenSize TerminalDevice::Size() {
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
  return {size.ws_col, size.ws_row};
}

bool TerminalDevice::TakeRepaint() {
  return std::exchange(repaint_, false);
}

std::optional<ScreenSize> TerminalDevice::TakeNewSize() {
  if (!resized_) return std::nullopt;
  resized_ = false;
  return Size();
}

void TerminalDevice::WriteAll(const char* data, std::size_t size) {
  while (size > 0) {
    // Signals first, before every try: a terminal that takes the frame slowly, or not at
    // all, never keeps a SIGTERM waiting.
    if (ActOnSignals()) unreported_news_ = true;
    const ssize_t written = write(out_fd_, data, size);
    if (written > 0) {
      data += written;
      size -= static_cast<std::size_t>(written);
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A break while the terminal takes nothing: the rest of the frame is dropped, the
      // caller learns of the break and ends.
      if (break_signal != 0) break;
      bool writable = false;
      if (WaitFor(out_fd_, true, -1, writable) < 0 && errno != EINTR) HungUp();
    } else if (written == 0 || errno != EINTR) {
      HungUp();
    }
  }
  // News that came while writing is the caller's when it next waits: wake that wait.
  if (unreported_news_) WakeMainPath();
}

void TerminalDevice::Flush() {
  frame_.Flush();
}

void TerminalDevice::Write(std::span<const std::uint8_t> bytes) {
  frame_.Glyphs(bytes);
}

void TerminalDevice::ClearScreen() {
  frame_.Clear();
}

void TerminalDevice::MoveCursor(int row, int column) {
  frame_.MoveCursor(row, column);
}

void TerminalDevice::HungUp() {
  hung_up_ = true;
  throw ProgramEnd{kHangUpExitCode};  // the end a SIGHUP brings
}

std::optional<Key> TerminalDevice::ReadKey() {
  for (;;) {
    if (const auto key = input_.Next(break_marked_)) return key;
    if (HandleSignals()) return std::nullopt;

    if (waiting_ == 0) {
      // The frame goes out only when no byte is waiting already: time passes from there, so
      // the screen must be complete, while a paste or type-ahead is echoed in one write.
      bool readable = false;
      int ready = frame_.Empty() ? 0 : WaitFor(fd_, false, 0, readable);
      if (ready == 0) {
        Flush();
        ready = WaitFor(fd_, false, input_.WaitLimitMs(), readable);
      }
      if (ready < 0) {
        if (errno == EINTR) continue;
        HungUp();
      }
      if (ready == 0) {
        input_.Quiet();
        continue;
      }
      if (!readable) continue;
      // A hang-up shows as readable too: the read then says so. The bytes known to wait are
      // read without another wait in between.
      int count = 0;
      waiting_ =
          ioctl(fd_, FIONREAD, &count) == 0 && count > 1 ? static_cast<std::size_t>(count) : 1;
    }
    // No further than the key begun: what follows the last key stays for the shell.
    const std::span<std::uint8_t> buffer = input_.Buffer();
    const ssize_t got = read(fd_, buffer.data(), std::min(buffer.size(), input_.ReadLimit()));
    if (got > 0) {
      const auto count = static_cast<std::size_t>(got);
      waiting_ -= std::min(waiting_, count);
      for (std::size_t i = 0; i < count && typed_ahead_ > 0; ++i, --typed_ahead_) {
        if (buffer[i] == '\n') buffer[i] = '\r';
      }
      input_.Received(count);
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      HungUp();  // the terminal hung up
    } else {
      waiting_ = 0;  // interrupted: wait again, with the signals looked at first
    }
  }
}

bool TerminalDevice::BreakMarked() {
  HandleSignals();
  return break_marked_;
}

void TerminalDevice::DropWaitingKeys() {
  tcflush(fd_, TCIFLUSH);
  input_.Drop();
  typed_ahead_ = 0;
  waiting_ = 0;
}

}  // namespace console
