// The console's device on a POSIX terminal: the only code that touches /dev/tty, termios
// and signals (their plumbing is in terminal_signals.h).
//
// The terminal is the controlling one, opened as /dev/tty, never standard input or output.
// A program started in the background waits until it is the terminal's foreground job
// before it looks at the terminal's settings; SIGTERM, SIGHUP and a break end that wait (as
// every wait), and a job that can never get there (orphaned: its stop is not made) ends as
// at a hang-up. Then it is put in raw mode without discarding type-ahead: no echo, no
// canonical input, no signal keys, no flow control, no CR/NL translation either way; a
// terminal that does not take it is not run on. The settings found at
// start are put back on every end; a crash, and every other signal whose default action ends the
// program, restores them from its handler and then ends the program by that signal. No mode that
// changes what keys send is switched on and nothing is queried.
//
// Output is collected into one frame (vt/vt_frame.h lists every sequence it holds) and
// written in one write(2): before a wait for a key that is not there yet, before a stop, at
// the end, and when the frame is full. The writes go through a descriptor of their own that
// never blocks: a terminal that takes no output leaves the program waiting in poll() (or
// select(), where poll() does not take terminals) with the wake pipe in view, so that
// signals are acted on meanwhile. A crash writes out the pending frame before it restores
// the settings.
//
// Keys are read a byte at a time, so what follows the last key the program takes stays in
// the terminal's input queue, in order, for the shell; bytes known to be waiting are read
// without a wait in between.
//
// The break key is the terminal's quit character (Ctrl+\ unless the settings say otherwise);
// SIGINT and SIGQUIT mark a break too. SIGTERM and SIGHUP, and a hang-up of the terminal, end
// the program with 128 + the signal's number. SIGTSTP, SIGTTIN and SIGTTOU give the
// terminal back and stop by that signal; SIGCONT cancels a stop not yet made, waits for the
// foreground, takes raw mode again and has the console draw the screen again (a terminal
// that has no settings left by then hung up meanwhile: 129, whatever the shell sent). SIGWINCH
// brings the new size. Handlers only set flags and wake the main path through a pipe; the
// work is done there, when the device next reads, writes or is asked about the break.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "console/device.h"
#include "messages/messages.h"
#include "posix_terminal/terminal_signals.h"
#include "vt/terminal_charset.h"
#include "vt/vt_frame.h"
#include "vt/vt_input.h"

namespace console {

class TerminalDevice final : public Device {
 public:
  TerminalDevice();
  ~TerminalDevice() override { Close(); }
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  // Opens the controlling terminal and takes raw mode; false when there is none, or when it
  // does not take raw mode (then OpenFailure() is the line that says so).
  bool Open();
  const char* OpenFailure() const { return failure_; }
  // When Open failed because a signal ended the wait for the job's turn: the exit code it
  // calls for (else 0).
  int OpenEnd() const { return end_code_; }

  ScreenSize Size() override;
  std::optional<ScreenSize> TakeNewSize() override;
  bool TakeRepaint() override;
  void Write(std::span<const std::uint8_t> bytes) override;
  void ClearScreen() override;
  void MoveCursor(int row, int column) override;
  std::optional<Key> ReadKey() override;
  bool BreakMarked() override;
  void DropWaitingKeys() override;
  void Close() override;
  bool Restored() const override { return restored_; }

 private:
  // Writes out the frame collected so far.
  void Flush();
  // Takes raw mode; false when the terminal does not take it.
  bool EnterRaw();
  void TakeRawAgain();
  void CountTypedAhead(const termios& typed_under);
  int EndCode() const;
  bool Gone() const;
  void Suspend();
  // Acts on the signals that came: ends or stops the program, or keeps what the console is
  // to learn (a break, a new size, a repaint), with news_ set.
  void ActOnSignals();
  void SayFailedChange(messages::Id what);
  [[noreturn]] void HungUp();
  void CloseDescriptors();
  void WriteAll(const char* data, std::size_t size);
  static void WriteFrame(void* device, const char* data, std::size_t size);
  static bool KeepWriting(void* device, bool blocked);
  static bool KeepClosing(void* device, bool blocked);

  int fd_ = -1;
  int out_fd_ = -1;  // the same terminal, for writing without blocking
  const char* failure_ = nullptr;
  int end_code_ = 0;
  termios saved_{};
  SignalState signals_;
  TerminalCharset charset_;
  VtInput input_;
  bool news_ = false;  // something for the console to look at came: ReadKey says so first
  bool break_marked_ = false;
  bool resized_ = false;
  bool repaint_ = false;         // the screen is to be drawn again from the model
  std::size_t typed_ahead_ = 0;  // bytes typed before raw mode, not read yet
  std::size_t waiting_ = 0;      // bytes known to wait in the input queue
  bool hung_up_ = false;
  bool restored_ = true;
  VtFrame frame_;
};

}  // namespace console
