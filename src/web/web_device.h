// The console's device in a web page: the program compiled to WebAssembly, drawn by the
// page's script (exercise-page.js) in the page itself. The only code that touches the page.
//
// The screen the page shows is the program's own screen model: whenever the program is about
// to wait for a key that has not come, and at the end, the device hands the page the 25 rows
// of 80 cells (the Unicode glyph of each code page 866 byte) and the cursor, in one call, if
// anything changed since the last one. The page draws them as they are.
//
// Keys come from the page whole, one at a time, as it read them off its key and text events:
// a character (its Unicode code point; Enter 13, Backspace 8, Esc 27, Ctrl+letters 1..26), or
// an extended key (function, cursor and editing keys). There is no byte stream to decode and
// so no gap to wait for after Esc. A key read suspends the program (Asyncify) until the page
// has a key or a break.
//
// The break key is Ctrl+\ as on terminals (the page sends it as the key 28, in its place
// among the others), and Ctrl+Break itself (the page marks the break at once). The screen is
// the page's 80 by 25.
//
// The start and the end, between the page and the program:
// - the page passes the program's arguments in the module's `arguments` option, as a command
//   line's after the program's name: `['--seed', N]` for the page's `?seed=N`, nothing when
//   the address has no seed (the run then takes its numbers from the clock);
// - the program's messages go to standard error (the module's `printErr`), the answers of
//   --help and --version to standard output (`print`), as on a terminal;
// - every end calls the page's `exerciseFinished(code)` exactly once, with the exit code: the
//   end of a run, and the command line's own answer too, when no run starts (2 after a bad
//   option or seed, its message on `printErr` first; 0 after --help or --version). The entry
//   (web_device_entry.cpp) makes that call, through Finish.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "console/device.h"

namespace console {

class WebDevice final : public Device {
 public:
  static constexpr ScreenSize kScreen{80, 25};

  // `screen`: the program's model, which the console lays its output out in.
  explicit WebDevice(const ScreenModel& screen) : screen_(screen) {}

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

  // What the page sends for an extended key, for the break of Ctrl+\, and when it has none.
  static constexpr int kExtendedKey = -1;
  static constexpr int kNoKey = -2;
  static constexpr int kQuitKey = 0x1c;
  // A key of the page as the console reads it: a code point the code page lacks is an
  // extended key, as on the PC keyboard.
  static Key KeyFor(int page_key);

 private:
  void Flush();

  const ScreenModel& screen_;
  std::array<char16_t, static_cast<std::size_t>(kScreen.columns) * kScreen.rows> cells_{};
  bool changed_ = false;
  bool break_marked_ = false;
  bool closed_ = false;
};

}  // namespace console
