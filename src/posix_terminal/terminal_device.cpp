#include "posix_terminal/terminal_device.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "messages/exit_codes.h"
#include "messages/messages.h"
#include "posix_terminal/terminal_locale.h"
#include "runtime/descriptor_io.h"
#include "runtime/runtime.h"

namespace console {
namespace {

// The device's messages on standard error (src/messages).
constexpr messages::Id kNotRestored = messages::Id::kNotRestored;
constexpr messages::Id kNoRawMode = messages::Id::kNoRawMode;
// Where select() waits: the terminal's descriptor beyond its sets.
constexpr messages::Id kDescriptorTooHigh = messages::Id::kDescriptorTooHigh;
static_assert(SIGHUP == exit_codes::kHangUpSignal && SIGTERM == exit_codes::kTerminateSignal);

// One line for standard error: `what`, and the system's reason when there is one. On a raw
// terminal (`raw`) it begins on a line of its own and ends with a carriage return too.
const char* FailureLine(messages::Id what, int error, bool raw = false) {
  static std::array<char, 400> line{};
  const std::span<char> text(line.data(), line.size() - 3);  // room for the line end and NUL
  std::size_t used = runtime::Append(raw ? "\r\n" : "", text, 0);
  used = runtime::Append(messages::kProgram, text, used);
  used = runtime::Append(": ", text, used);
  used = runtime::Append(messages::Text(what), text, used);
  if (error != 0) {
    used = runtime::Append(" (", text, used);
    used = runtime::Append(std::strerror(error), text, used);
    used = runtime::Append(")", text, used);
  }
  if (raw) line[used++] = '\r';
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
  // Output goes through a writing end of its own that never blocks: a terminal that takes no
  // output keeps the program waiting with the wake pipe in view, never inside write().
  out_fd_ = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (out_fd_ < 0 || !OpenWakePipe(signals_)) {
    CloseDescriptors();
    return false;
  }
  for (const int fd : {fd_, out_fd_, signals_.wake_pipe[0]}) {
    if (runtime::CanWaitOn(fd)) continue;
    failure_ = FailureLine(kDescriptorTooHigh, 0);
    CloseDescriptors();
    return false;
  }
  // The handlers first, the terminal not the program's yet (signals_.fd is -1): the wait for
  // the job's turn ends with a signal that ends the program.
  StartSignals(signals_);
  // The settings found are the ones to give back: those of the job's own turn.
  const bool turn = WaitForForeground(fd_, signals_);
  if (!turn || tcgetattr(fd_, &saved_) != 0) {
    // A terminal without settings after the wait hung up meanwhile, whatever the shell that
    // went with it sent its jobs.
    end_code_ = Gone() ? exit_codes::kHangUp : EndCode();
    StopSignals(signals_);
    CloseDescriptors();
    return false;
  }
  charset_ = CharsetFor(LocaleCodeset());
  input_.Configure(charset_.input, saved_.c_cc[VQUIT] == _POSIX_VDISABLE ? -1 : saved_.c_cc[VQUIT]);
  signals_.settings = saved_;
  signals_.frame = frame_.Data();
  signals_.frame_used = frame_.Used();
  // The terminal is the handlers' once all they read of it is in place.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  signals_.out_fd = out_fd_;
  signals_.fd = fd_;
  if (!EnterRaw()) {
    // Never a run in cooked mode: the settings back as far as they changed, and the reason;
    // a terminal that hung up meanwhile is a hang-up, with nothing to say.
    const int error = errno;
    if (Gone()) {
      end_code_ = exit_codes::kHangUp;
    } else {
      failure_ = FailureLine(kNoRawMode, error);
    }
    ApplySettings(signals_, fd_, TCSANOW, saved_);
    signals_.fd = signals_.out_fd = -1;
    StopSignals(signals_);
    CloseDescriptors();
    return false;
  }
  CountTypedAhead(saved_);
  return true;
}

// True when the terminal has no settings to read: it hung up (a descriptor that is not open
// is no hang-up).
bool TerminalDevice::Gone() const {
  termios now{};
  return tcgetattr(fd_, &now) != 0 && errno != EBADF;
}

// The end that the signals which came call for: SIGTERM or SIGHUP (the hang-up its own), else
// the break; 0 when none came.
int TerminalDevice::EndCode() const {
  if (signals_.terminate_signal != 0) return exit_codes::ForSignal(signals_.terminate_signal);
  return signals_.break_signal != 0 ? exit_codes::kBreak : 0;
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
  signals_.raw = raw;
  // TCSADRAIN, not TCSAFLUSH: type-ahead counts.
  if (!ApplySettings(signals_, fd_, TCSADRAIN, raw)) return false;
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
  if (out_fd_ >= 0) close(out_fd_);
  if (fd_ >= 0) close(fd_);
  fd_ = out_fd_ = -1;
  CloseWakePipe(signals_);
}

// While closing, the wait for a terminal that takes nothing ends with a signal that ends
// the program.
bool TerminalDevice::KeepClosing(void* device, bool blocked) {
  const SignalState& signals = static_cast<TerminalDevice*>(device)->signals_;
  return !blocked || (signals.terminate_signal == 0 && signals.break_signal == 0);
}

void TerminalDevice::Close() {
  if (fd_ < 0) return;
  // The rest of the frame, as far as the terminal takes it: Close never throws.
  const std::span<const char> rest = frame_.Take();
  std::size_t done = 0;
  runtime::WriteAll(out_fd_, rest, {&KeepClosing, this, signals_.wake_pipe[0]}, &done);
  // After the output, as it went out; at once when the terminal takes no more of it, or the
  // end came by a signal (the output may never drain).
  const bool at_once =
      done < rest.size() || signals_.terminate_signal != 0 || signals_.break_signal != 0;
  const bool restored = ApplySettings(signals_, fd_, at_once ? TCSANOW : TCSADRAIN, saved_);
  const int error = errno;
  hung_up_ = hung_up_ || signals_.terminate_signal == SIGHUP || (!restored && Gone());
  signals_.fd = signals_.out_fd = -1;
  StopSignals(signals_);
  CloseDescriptors();
  // A terminal that hung up has no settings left to restore: nothing to say then.
  if (restored || hung_up_) return;
  restored_ = false;
  runtime::WriteStandardError(FailureLine(kNotRestored, error, isatty(STDERR_FILENO) != 0));
}

void TerminalDevice::Suspend() {
  Flush();
  const int stop = signals_.stop_signal;
  if (stop == 0) return;
  if (!ApplySettings(signals_, fd_, TCSADRAIN, saved_)) SayFailedChange(kNotRestored);
  StopBy(signals_, stop);
  TakeRawAgain();
}

// After a stop: the program may have been continued in the background (it waits for its
// turn again), and whoever had the terminal meanwhile may have changed its modes and its
// screen. A terminal that no longer takes raw mode ends the run, as at start.
void TerminalDevice::TakeRawAgain() {
  const bool turn = WaitForForeground(fd_, signals_);
  // A terminal that has no settings left hung up while the program was stopped, whatever
  // the shell that went with it sent its jobs (bash: SIGTERM).
  termios typed_under{};
  if (tcgetattr(fd_, &typed_under) != 0) HungUp();
  if (!turn) throw ProgramEnd{EndCode()};
  if (!EnterRaw()) {
    SayFailedChange(kNoRawMode);
    throw ProgramEnd{exit_codes::kFailure};
  }
  CountTypedAhead(typed_under);
  waiting_ = 0;  // whoever had the terminal may have read them
  repaint_ = true;
  news_ = true;
}

void TerminalDevice::ActOnSignals() {
  if (!TakeNews(signals_)) return;
  if (signals_.terminate_signal != 0)
    throw ProgramEnd{exit_codes::ForSignal(signals_.terminate_signal)};
  if (signals_.stop_signal != 0) Suspend();
  if (signals_.continue_signal != 0) {
    // Stopped from outside: whoever had the terminal meanwhile may have changed it.
    signals_.continue_signal = 0;
    TakeRawAgain();
  }
  if (signals_.break_signal != 0 && !break_marked_) {
    break_marked_ = true;
    news_ = true;
  }
  if (signals_.resize_signal != 0) {
    signals_.resize_signal = 0;
    resized_ = true;
    news_ = true;
  }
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

// Signals first, before every try: a terminal that takes the frame slowly, or not at all,
// never keeps a SIGTERM waiting. A break while the terminal takes nothing drops the rest of
// the frame: the caller learns of the break and ends.
bool TerminalDevice::KeepWriting(void* device, bool blocked) {
  auto& self = *static_cast<TerminalDevice*>(device);
  self.ActOnSignals();
  return !blocked || self.signals_.break_signal == 0;
}

void TerminalDevice::WriteAll(const char* data, std::size_t size) {
  const int error =
      runtime::WriteAll(out_fd_, {data, size}, {&KeepWriting, this, signals_.wake_pipe[0]});
  if (error != 0 && error != ECANCELED) HungUp();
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

// A change of the settings during the run failed: said, with its reason. A terminal that hung
// up meanwhile has no settings left to change, and no one to continue a stop: then the
// hang-up ends the program, and nothing is said.
void TerminalDevice::SayFailedChange(messages::Id what) {
  const int error = errno;
  if (Gone()) HungUp();
  runtime::WriteStandardError(FailureLine(what, error));
}

void TerminalDevice::HungUp() {
  hung_up_ = true;
  throw ProgramEnd{exit_codes::kHangUp};  // the end a SIGHUP brings
}

std::optional<Key> TerminalDevice::ReadKey() {
  const int wake = signals_.wake_pipe[0];
  for (;;) {
    if (const auto key = input_.Next(break_marked_)) return key;
    ActOnSignals();
    if (std::exchange(news_, false)) return std::nullopt;

    if (waiting_ == 0) {
      // The frame goes out only when no byte is waiting already: time passes from there, so
      // the screen must be complete, while a paste or type-ahead is echoed in one write.
      bool readable = false;
      int ready = frame_.Empty() ? 0 : runtime::Wait(fd_, false, wake, 0, readable);
      if (ready == 0) {
        Flush();
        if (news_) continue;  // news that came while the frame went out is the caller's
        ready = runtime::Wait(fd_, false, wake, input_.WaitLimitMs(), readable);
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
      waiting_ = 0;  // interrupted: wait again, the signals looked at first
    }
  }
}

bool TerminalDevice::BreakMarked() {
  ActOnSignals();
  return break_marked_;
}

void TerminalDevice::DropWaitingKeys() {
  tcflush(fd_, TCIFLUSH);
  input_.Drop();
  typed_ahead_ = 0;
  waiting_ = 0;
}

}  // namespace console
