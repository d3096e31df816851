#include "posix_terminal/terminal_device.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <utility>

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

// For the emergency restore of a crash: the frame not yet written, and the settings.
int emergency_fd = -1;
termios emergency_settings{};
const char* emergency_frame = nullptr;
const std::size_t* emergency_frame_used = nullptr;

constexpr int kFlagSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction saved_actions[std::size(kFlagSignals) + std::size(kFatalSignals)];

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
      stop_signal = 1;
      break;
    case SIGCONT:
      continue_signal = 1;
      break;
    case SIGWINCH:
      resize_signal = 1;
      break;
    default:
      break;
  }
  any_signal = 1;
  if (wake_pipe[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = write(wake_pipe[1], &byte, 1);
  }
  errno = saved_errno;
}

#if !defined(ARRAY_EXERCISE_SANITIZED)
// A crash: give the terminal back, then die of the same signal (SA_RESETHAND restored the
// default action).
void OnFatalSignal(int signal) {
  if (emergency_fd >= 0) {
    if (emergency_frame != nullptr && *emergency_frame_used > 0) {
      [[maybe_unused]] const ssize_t ignored =
          write(emergency_fd, emergency_frame, *emergency_frame_used);
    }
    tcsetattr(emergency_fd, TCSANOW, &emergency_settings);
  }
  static_cast<void>(raise(signal));
}
#endif

void SetAction(int signal, void (*handler)(int), int flags, struct sigaction* old) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;  // no SA_RESTART: a blocking call returns to look at the flags
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, old);
}

void InstallHandlers() {
  std::size_t slot = 0;
  for (int signal : kFlagSignals)
    SetAction(signal, &OnSignal, 0, &saved_actions[slot++]);
#if !defined(ARRAY_EXERCISE_SANITIZED)  // the sanitizers report crashes themselves
  for (int signal : kFatalSignals) {
    SetAction(signal, &OnFatalSignal, static_cast<int>(SA_RESETHAND | SA_NODEFER),
              &saved_actions[slot++]);
  }
#endif
}

void RestoreHandlers() {
  std::size_t slot = 0;
  for (int signal : kFlagSignals)
    sigaction(signal, &saved_actions[slot++], nullptr);
#if !defined(ARRAY_EXERCISE_SANITIZED)
  for (int signal : kFatalSignals)
    sigaction(signal, &saved_actions[slot++], nullptr);
#endif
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
// passed (-1: no limit). select(), not poll(): poll() does not take terminals everywhere.
// Returns what select() returns; `fd_ready` tells whether `fd` was among the ready ones.
int WaitFor(int fd, bool for_writing, int timeout_ms, bool& fd_ready) {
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
  return ready;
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
  if (tcgetattr(fd_, &saved_) != 0 || !OpenWakePipe()) {
    close(fd_);
    fd_ = -1;
    return false;
  }
  charset_ = CharsetFor(LocaleCodeset());
  input_.Configure(charset_.input, saved_.c_cc[VQUIT] == _POSIX_VDISABLE ? -1 : saved_.c_cc[VQUIT]);
  for (volatile std::sig_atomic_t* flag : {&break_signal, &terminate_signal, &stop_signal,
                                           &continue_signal, &resize_signal, &any_signal}) {
    *flag = 0;
  }
  emergency_settings = saved_;
  emergency_frame = frame_.Data();
  emergency_frame_used = frame_.Used();
  emergency_fd = fd_;
  InstallHandlers();
  EnterRaw();
  // Keys typed before raw mode went through the settings of the time: Enter became a line
  // feed. Raw, the kernel counts every waiting byte.
  int typed_ahead = 0;
  if ((saved_.c_iflag & ICRNL) != 0 && ioctl(fd_, FIONREAD, &typed_ahead) == 0) {
    typed_ahead_ = static_cast<std::size_t>(std::max(typed_ahead, 0));
  }
  return true;
}

void TerminalDevice::EnterRaw() {
  termios raw = saved_;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | INPCK | PARMRK);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSADRAIN, &raw);  // TCSADRAIN, not TCSAFLUSH: type-ahead counts
}

void TerminalDevice::Close() {
  if (fd_ < 0) return;
  // The rest of the frame, as far as the terminal takes it: Close never throws.
  const std::span<const char> rest = frame_.Take();
  for (std::size_t done = 0; done < rest.size();) {
    const ssize_t written = write(fd_, rest.data() + done, rest.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (written == 0 || errno != EINTR) {
      break;
    }
  }
  tcsetattr(fd_, TCSADRAIN, &saved_);
  emergency_fd = -1;
  RestoreHandlers();
  close(fd_);
  fd_ = -1;
  for (int& end : wake_pipe) {
    close(end);
    end = -1;
  }
}

void TerminalDevice::Suspend() {
  Flush();
  tcsetattr(fd_, TCSADRAIN, &saved_);
  struct sigaction ours {};
  SetAction(SIGTSTP, SIG_DFL, 0, &ours);
  static_cast<void>(raise(SIGTSTP));  // stops here until SIGCONT
  sigaction(SIGTSTP, &ours, nullptr);
  EnterRaw();
}

bool TerminalDevice::HandleSignals() {
  if (any_signal == 0) return false;
  any_signal = 0;  // before the drain: a signal after this point leaves it set again
  DrainWakePipe();
  if (terminate_signal != 0) throw ProgramEnd{128 + terminate_signal};
  if (stop_signal != 0) {
    stop_signal = 0;
    Suspend();
  }
  if (continue_signal != 0) {
    // Stopped from outside: whoever had the terminal meanwhile may have changed its modes.
    continue_signal = 0;
    EnterRaw();
  }
  bool news = false;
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

ScreenSize TerminalDevice::Size() {
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
  return {size.ws_col, size.ws_row};
}

std::optional<ScreenSize> TerminalDevice::TakeNewSize() {
  if (!resized_) return std::nullopt;
  resized_ = false;
  return Size();
}

void TerminalDevice::WriteAll(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd_, data, size);
    if (written > 0) {
      data += written;
      size -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      HandleSignals();
    } else if (written < 0 && errno == EAGAIN) {
      bool writable = false;
      if (WaitFor(fd_, true, -1, writable) < 0 && errno == EINTR) HandleSignals();
    } else {
      throw ProgramEnd{kHangUpExitCode};
    }
  }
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

std::optional<Key> TerminalDevice::ReadKey() {
  for (;;) {
    if (const auto key = input_.Next(break_marked_)) return key;
    if (HandleSignals()) return std::nullopt;

    // The frame goes out only when no byte is waiting already: time passes from there, so the
    // screen must be complete, while a paste or type-ahead is echoed in one write.
    bool readable = false;
    int ready = frame_.Empty() ? 0 : WaitFor(fd_, false, 0, readable);
    if (ready == 0) {
      Flush();
      ready = WaitFor(fd_, false, input_.WaitLimitMs(), readable);
    }
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw ProgramEnd{kHangUpExitCode};
    }
    if (ready == 0) {
      input_.Quiet();
      continue;
    }
    if (readable) {  // a hang-up shows as readable too: the read then says so
      // No further than the key begun: what follows the last key stays for the shell.
      const std::span<std::uint8_t> buffer = input_.Buffer();
      const ssize_t got = read(fd_, buffer.data(), std::min(buffer.size(), input_.ReadLimit()));
      if (got > 0) {
        const auto count = static_cast<std::size_t>(got);
        for (std::size_t i = 0; i < count && typed_ahead_ > 0; ++i, --typed_ahead_) {
          if (buffer[i] == '\n') buffer[i] = '\r';
        }
        input_.Received(count);
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        throw ProgramEnd{kHangUpExitCode};  // the terminal hung up: end as SIGHUP does
      }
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
}

}  // namespace console
