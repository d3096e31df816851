// What a handler does is async-signal-safe: it reads and sets the flags of the one
// SignalState (volatile sig_atomic_t) and the plain fields the main path filled in before it
// installed the handlers, reads the message table that main filled in at its start
// (messages::Line), saves and restores errno, and calls only write (the wake pipe, the
// terminal, standard error), tcsetattr, sigprocmask, sigemptyset, sigaddset, sigaction and
// raise, all of which POSIX names async-signal-safe.
#include "posix_terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <string_view>

#include "messages/messages.h"

#if defined(__SANITIZE_ADDRESS__)
#define ARRAY_EXERCISE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARRAY_EXERCISE_SANITIZED 1
#endif
#endif

namespace console {
namespace {

// The handlers' state: the device's, from StartSignals on.
SignalState* state = nullptr;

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

// Wakes the main path: a byte into the wake pipe (which never blocks).
void WakeMainPath() {
  if (state->wake_pipe[1] < 0) return;
  const char byte = 0;
  [[maybe_unused]] const ssize_t ignored = write(state->wake_pipe[1], &byte, 1);
}

void OnSignal(int signal) {
  const int saved_errno = errno;
  switch (signal) {
    case SIGINT:
    case SIGQUIT:
      state->break_signal = 1;
      break;
    case SIGTERM:
    case SIGHUP:
      // The first one says why the program ends: those that came while it was stopped come
      // in the order of their numbers, a hang-up (and the SIGTERM a shell sends its stopped
      // jobs as it goes) first.
      if (state->terminate_signal == 0) state->terminate_signal = signal;
      break;
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
      state->stop_signal = signal;  // the stop is made by the same signal
      break;
    case SIGCONT:
      // As the system does with a stop still pending: a continue cancels a stop not yet made.
      state->stop_signal = 0;
      state->continue_signal = 1;
      break;
    case SIGWINCH:
      state->resize_signal = 1;
      break;
    default:
      break;
  }
  state->news = 1;
  WakeMainPath();
  errno = saved_errno;
}

// The settings found at start, from a handler: true when they are back.
bool EmergencyRestore() {
  if (state->fd < 0 || ApplySettings(*state, state->fd, TCSANOW, state->settings)) return true;
  const std::string_view line = messages::Line(messages::Id::kNotRestored);  // a table read
  [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
  return false;
}

// A signal whose default action ends the program: give the terminal back, then end by the
// same signal (SA_RESETHAND restored the default action). Where this system's default is to
// ignore it after all, the program goes on: raw mode and this handler again.
void OnEndingSignal(int signal) {
  const int saved_errno = errno;
  EmergencyRestore();
  static_cast<void>(raise(signal));
  if (state->fd >= 0) ApplySettings(*state, state->fd, TCSANOW, state->raw);
  SetAction(signal, &OnEndingSignal, kEndingFlags, nullptr);
  errno = saved_errno;
}

#if !defined(ARRAY_EXERCISE_SANITIZED)
// A crash: write out what the frame holds, give the terminal back, then die of the same
// signal (SA_RESETHAND restored the default action).
void OnFatalSignal(int signal) {
  if (state->out_fd >= 0 && state->frame != nullptr && *state->frame_used > 0) {
    // The terminal's writing end does not block: what it does not take now is lost.
    [[maybe_unused]] const ssize_t ignored = write(state->out_fd, state->frame, *state->frame_used);
  }
  EmergencyRestore();
  static_cast<void>(raise(signal));
}
#endif

// Takes `signal` over, keeping what it had for the end. A signal ignored from the start
// stays ignored where `keep_ignored`.
void TakeOver(int signal, void (*handler)(int), int flags, bool keep_ignored) {
  if (state->saved_count == std::size(state->saved)) return;
  SignalState::SavedAction& slot = state->saved[state->saved_count];
  slot.signal = signal;
  SetAction(signal, handler, flags, &slot.action);
  if (keep_ignored && slot.action.sa_handler == SIG_IGN) {
    sigaction(signal, &slot.action, nullptr);
    return;
  }
  ++state->saved_count;
}

void EmptyWakePipe(const SignalState& signals) {
  char sink[64];
  while (read(signals.wake_pipe[0], sink, sizeof sink) > 0) {
  }
}

}  // namespace

bool OpenWakePipe(SignalState& signals) {
  if (pipe(signals.wake_pipe) != 0) return false;
  for (const int end : signals.wake_pipe) {
    // A new pipe has no other status flags to keep.
    if (fcntl(end, F_SETFD, FD_CLOEXEC) != 0 || fcntl(end, F_SETFL, O_NONBLOCK) != 0) {
      CloseWakePipe(signals);
      return false;
    }
  }
  return true;
}

void CloseWakePipe(SignalState& signals) {
  for (int& end : signals.wake_pipe) {
    if (end >= 0) close(end);
    end = -1;
  }
}

void StartSignals(SignalState& signals) {
  for (volatile std::sig_atomic_t* flag :
       {&signals.break_signal, &signals.terminate_signal, &signals.stop_signal,
        &signals.continue_signal, &signals.resize_signal, &signals.news}) {
    *flag = 0;
  }
  state = &signals;
  state->saved_count = 0;
  for (int signal : kFlagSignals)
    TakeOver(signal, &OnSignal, 0, false);
  for (int signal : kEndingSignals)
    TakeOver(signal, &OnEndingSignal, kEndingFlags, true);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
    TakeOver(signal, &OnEndingSignal, kEndingFlags, true);
#endif
#if !defined(ARRAY_EXERCISE_SANITIZED)
  for (int signal : kFatalSignals)
    TakeOver(signal, &OnFatalSignal, kEndingFlags, false);
#endif
}

void StopSignals(SignalState& signals) {
  while (signals.saved_count > 0) {
    --signals.saved_count;
    const SignalState::SavedAction& slot = signals.saved[signals.saved_count];
    sigaction(slot.signal, &slot.action, nullptr);
  }
}

bool TakeNews(SignalState& signals) {
  if (signals.news == 0) return false;
  signals.news = 0;  // before the pipe is emptied: a signal after this sets it again
  EmptyWakePipe(signals);
  return true;
}

bool ApplySettings(const SignalState& signals, int fd, int when, const termios& settings) {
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
    if (signals.terminate_signal != 0) when = TCSANOW;
  }
  const int error = errno;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return applied;
}

void StopBy(SignalState& signals, int stop) {
  // Raised while held back: a SIGCONT drops a stop still held back, as the system does, and
  // one that came before it has cleared the flag, and then the stop is dropped here. One
  // moment no stop a program raises itself can close: a SIGCONT that comes within the kill
  // below, before its handler could run, is dropped by the system as the stop is raised.
  sigset_t held;
  sigset_t before;
  sigemptyset(&held);
  sigaddset(&held, stop);
  sigprocmask(SIG_BLOCK, &held, &before);
  struct sigaction ours {};
  SetAction(stop, SIG_DFL, 0, &ours);
  // kill, not raise: raise holds every signal back around its call, which would widen the
  // moment in which a SIGCONT on its way is dropped by this stop.
  static_cast<void>(kill(getpid(), stop));
  if (signals.stop_signal == 0) SetAction(stop, SIG_IGN, 0, nullptr);  // drops the one held
  sigprocmask(SIG_SETMASK, &before, nullptr);                          // stops here until SIGCONT
  signals.stop_signal = 0;  // before our handler is back: a stop until then is made at once
  sigaction(stop, &ours, nullptr);
  signals.continue_signal = 0;
}

bool WaitForForeground(int fd, SignalState& signals) {
  for (;;) {
    const pid_t foreground = tcgetpgrp(fd);
    if (foreground < 0 || foreground == getpgrp()) {
      signals.continue_signal = 0;  // spent: the continues that brought the program here
      return true;
    }
    if (signals.terminate_signal != 0 || signals.break_signal != 0) return false;
    signals.continue_signal = 0;
    struct sigaction found {};
    SetAction(SIGTTIN, SIG_DFL, 0, &found);
    // The stop and the continue let through, whatever the mask the program was given.
    sigset_t through;
    sigset_t before;
    sigemptyset(&through);
    sigaddset(&through, SIGTTIN);
    sigaddset(&through, SIGCONT);
    sigprocmask(SIG_UNBLOCK, &through, &before);
    static_cast<void>(kill(0, SIGTTIN));  // the whole job, as the terminal would
    sigprocmask(SIG_SETMASK, &before, nullptr);
    sigaction(SIGTTIN, &found, nullptr);
    // Returned without a continue: the system dropped the stop, as it does for a job whose
    // shell is gone (an orphaned process group). Nobody will bring it to the foreground;
    // the terminal is as good as hung up for it.
    if (signals.continue_signal == 0 && signals.terminate_signal == 0 &&
        signals.break_signal == 0 && tcgetpgrp(fd) != getpgrp()) {
      signals.terminate_signal = SIGHUP;
    }
  }
}

}  // namespace console
