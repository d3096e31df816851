// The exercise's text console: text and integer output through the screen model, the key
// wait, and the integer read from the edited input line.
//
// Output reaches the screen in frames: the device writes what was laid out in one piece when
// it is about to wait for a key or the program ends, so the screen is exactly the model
// whenever a person can act. After each write and each key read
// (every key of line input too) a marked break drops the waiting keys, writes "^C" and a
// line end, and ends the program with exit code 255. A failing operation leaves a non-zero
// status (106: a number of a bad form) for the caller's check.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "console/device.h"
#include "console/key.h"
#include "console/line_editor.h"
#include "console/screen_model.h"
#include "messages/exit_codes.h"

namespace console {

inline constexpr int kStatusBadNumber = exit_codes::kBadNumber;
inline constexpr int kBreakExitCode = exit_codes::kBreak;

class Console {
 public:
  // Starts the console on `device`, showing through `screen`; it becomes the current one.
  Console(Device& device, ScreenModel& screen);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void ClearScreen();
  // Blanks first up to `width`; the text is never cut.
  void WriteText(std::span<const std::uint8_t> text, int width = 0);
  // Decimal, no leading zeros, "-" right before the digits, blanks first up to `width`.
  void WriteInteger(std::int32_t value, int width = 0);
  void WriteLineEnd();

  // One key press, not echoed.
  Key ReadKey();
  // The next number of the input line, reading new lines as needed; 0 and status 106 when
  // the next token is not a number.
  std::int32_t ReadInteger();
  // Drops the rest of the input line and its line end.
  void SkipLine();

  // The status of the last operations, cleared by reading it.
  int TakeStatus();
  // Closes the console: the device is left as it was found. Idempotent.
  void Close();
  // After Close: whether the device was left as it was found.
  bool Restored() const { return device_.Restored(); }

  const ScreenModel& Screen() const { return screen_; }

 private:
  void Show(std::span<const std::uint8_t> bytes);
  void CheckBreak();
  void FollowResize();
  void Repaint();
  void ReadLine();

  Device& device_;
  ScreenModel& screen_;
  LineEditor editor_;
  LineEditor::Echo echo_;
  std::size_t line_position_ = 0;
  bool line_pending_ = false;  // a read line with bytes still to scan
  int status_ = 0;
  bool closed_ = false;
  std::array<std::uint8_t, 1024> out_{};
};

// The console the exercise writes to: the one started last and not yet destroyed.
Console& CurrentConsole();

}  // namespace console
