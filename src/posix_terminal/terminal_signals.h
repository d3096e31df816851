// The terminal device's signals: the handlers, the signals that end the program and the
// crashes, the wake pipe through which a handler wakes the main path, and the one state a
// handler may touch. The device owns that state and hands it over when it opens.
//
// A handler only reads and sets the state's flags and writes the wake pipe; the handlers
// that end the program put the settings found at start back first (and a crash writes out
// the frame not yet written). The main path learns of what came in one way: TakeNews, then
// the flags.
#pragma once

#include <signal.h>
#include <termios.h>

#include <csignal>
#include <cstddef>

namespace console {

struct SignalState {
  // Set by the handlers, read and cleared by the main path.
  volatile std::sig_atomic_t break_signal = 0;      // SIGINT, SIGQUIT
  volatile std::sig_atomic_t terminate_signal = 0;  // the first SIGTERM or SIGHUP: its number
  volatile std::sig_atomic_t stop_signal = 0;       // SIGTSTP, SIGTTIN or SIGTTOU: its number
  volatile std::sig_atomic_t continue_signal = 0;   // SIGCONT
  volatile std::sig_atomic_t resize_signal = 0;     // SIGWINCH
  volatile std::sig_atomic_t news = 0;              // set after the others: there is news
  int wake_pipe[2] = {-1, -1};                      // both ends never block

  // For the handlers that end the program: the terminal (-1: not the program's now), the
  // settings found at start and the raw ones, and the frame not yet written.
  int fd = -1;
  int out_fd = -1;
  termios settings{};
  termios raw{};
  const char* frame = nullptr;
  const std::size_t* frame_used = nullptr;

  // The actions found at start, given back in reverse order at the end.
  struct SavedAction {
    int signal;
    struct sigaction action;
  };
  SavedAction saved[160] = {};
  std::size_t saved_count = 0;
};

// The wake pipe, both ends non-blocking and closed on exec; false when there is none.
bool OpenWakePipe(SignalState& signals);
void CloseWakePipe(SignalState& signals);

// The flags cleared, then every signal that concerns the terminal taken over, with `signals`
// as the handlers' (its wake pipe open). StopSignals gives every action found back.
void StartSignals(SignalState& signals);
void StopSignals(SignalState& signals);

// Whether a handler has run since the last call; the wake pipe is emptied. The flags then
// say what came.
bool TakeNews(SignalState& signals);

// tcsetattr until it is not interrupted (at once, not after the output, once the program
// is ending by a signal), with SIGTTOU held back: a program moved to the background gives
// the terminal back all the same. Also called by the handlers.
bool ApplySettings(const SignalState& signals, int fd, int when, const termios& settings);

// Stops the program by the default action of `stop`, unless a SIGCONT has cancelled the stop
// meanwhile (it clears signals.stop_signal): no stop asked for before the last SIGCONT is made
// after it. Returns once continued.
void StopBy(SignalState& signals, int stop);

// Until the program's process group is the terminal's foreground one: a job started (or
// continued) in the background stops itself as a job that reads would, whatever SIGTTIN's
// disposition, and tries again once continued. False when, not in the foreground, a signal
// that ends the program or a break has come (the flags say which), also while stopped; a job
// whose stop the system does not make (an orphaned one) ends as a hang-up would, with
// terminate_signal set to SIGHUP. The handlers must be in place. A terminal without job
// control has nothing to wait for.
bool WaitForForeground(int fd, SignalState& signals);

}  // namespace console
