// The console's device on a POSIX terminal: the only code that touches /dev/tty, termios
// and signals.
//
// The terminal is the controlling one, opened as /dev/tty, never standard input or output,
// and put in raw mode without discarding type-ahead: no echo, no canonical input, no signal
// keys, no flow control, no CR/NL translation either way. The settings found at start are put
// back on every end; a crash restores them from its signal handler. No mode that changes
// what keys send is switched on and nothing is queried.
//
// Output is collected into one frame (vt/vt_frame.h lists every sequence it holds) and
// written in one write(2): before a wait for a key that is not there yet, before a stop, at
// the end, and when the frame is full. A crash writes out the pending frame before it
// restores the settings.
//
// Keys are read no further than the key being decoded needs (a byte at a time but inside a
// character), so what follows the last key the program takes stays in the terminal's input
// queue, in order, for the shell.
//
// The break key is the terminal's quit character (Ctrl+\ unless the settings say otherwise);
// SIGINT and SIGQUIT mark a break too. SIGTERM and SIGHUP, and a hang-up of the terminal, end
// the program with 128 + the signal's number. SIGTSTP gives the terminal back and stops;
// SIGCONT takes raw mode again. SIGWINCH brings the new size. Handlers only set flags and
// wake the main path through a pipe; the work is done there.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "console/device.h"
#include "vt/terminal_charset.h"
#include "vt/vt_frame.h"
#include "vt/vt_input.h"

namespace console {

inline constexpr int kHangUpExitCode = 128 + 1;  // as SIGHUP

class TerminalDevice final : public Device {
 public:
  TerminalDevice();
  ~TerminalDevice() override { Close(); }
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  // Opens the controlling terminal and takes raw mode; false when there is none.
  bool Open();

  ScreenSize Size() override;
  std::optional<ScreenSize> TakeNewSize() override;
  void Write(std::span<const std::uint8_t> bytes) override;
  void ClearScreen() override;
  void MoveCursor(int row, int column) override;
  std::optional<Key> ReadKey() override;
  bool BreakMarked() override;
  void DropWaitingKeys() override;
  void Close() override;

 private:
  // Writes out the frame collected so far.
  void Flush();
  void EnterRaw();
  void Suspend();
  // Acts on the signals that came; true when a break or a new size is news for the caller.
  bool HandleSignals();
  void WriteAll(const char* data, std::size_t size);
  static void WriteFrame(void* device, const char* data, std::size_t size);

  int fd_ = -1;
  termios saved_{};
  TerminalCharset charset_;
  VtInput input_;
  bool break_marked_ = false;
  bool resized_ = false;
  std::size_t typed_ahead_ = 0;  // bytes typed before raw mode, not read yet
  VtFrame frame_;
};

}  // namespace console
