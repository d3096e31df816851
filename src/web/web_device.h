// The console's device in a web page: the program compiled to WebAssembly over a browser
// terminal (xterm.js), through the page's script (exercise-page.js). The only code that
// touches the page.
//
// Output is the UTF-8 of the code page 866 glyphs, as on a UTF-8 terminal, collected into a
// frame (vt/vt_frame.h lists every sequence it holds) and handed to the terminal in one write
// before a wait for a key that has not come and at the end. Keys are the bytes the terminal
// sends for a key press, the byte stream of an xterm, read through the same key decoder as on
// a POSIX terminal, lone-Esc gap included. A key read suspends the program (Asyncify) until the
// page has bytes or the gap is over.
//
// The break key is Ctrl+\ as on terminals, and Ctrl+Break itself (the page sees the keydown
// of Pause or Cancel with Ctrl and marks the break). The screen is the page's 80 by 25.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "console/device.h"
#include "vt/terminal_charset.h"
#include "vt/vt_frame.h"
#include "vt/vt_input.h"

namespace console {

class WebDevice final : public Device {
 public:
  static constexpr ScreenSize kScreen{80, 25};

  WebDevice();

  ScreenSize Size() override { return kScreen; }
  std::optional<ScreenSize> TakeNewSize() override { return std::nullopt; }
  void Write(std::span<const std::uint8_t> bytes) override;
  void ClearScreen() override;
  void MoveCursor(int row, int column) override;
  std::optional<Key> ReadKey() override;
  bool BreakMarked() override;
  void DropWaitingKeys() override;
  void Close() override;

  // Tells the page that the run ended with `exit_code`; returns it.
  static int Finish(int exit_code);

 private:
  void Flush();

  TerminalCharset charset_;
  VtInput input_;
  bool break_marked_ = false;
  bool closed_ = false;
  VtFrame frame_;
};

}  // namespace console
