// Shared test helpers: a scripted device, screen rows as readable text, key scripts.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "console/cp866.h"
#include "console/device.h"
#include "console/key.h"
#include "console/screen_model.h"
#include "runtime/runtime.h"

namespace testing_support {

// Whether the C library converts between character sets other than UTF-8 here: a cross
// sysroot run under an emulator has no conversion modules.
bool HaveCharsetConversions();

// UTF-8 for code page 866 bytes, as the PC screen would show them.
std::string Utf8(std::span<const std::uint8_t> cp866);
// Code page 866 for UTF-8 text (run-time twin of Cp866Text, for test input).
std::vector<std::uint8_t> Cp866(const std::string& utf8);

// Row `row` (0-based) of the model as UTF-8, trailing blanks dropped.
std::string Row(const console::ScreenModel& screen, int row);
// Every row up to the last non-empty one.
std::vector<std::string> Rows(const console::ScreenModel& screen);

// Keys for typed text (code page 866 bytes of the UTF-8 given), one key a byte.
std::vector<console::Key> Keys(const std::string& utf8);

struct BreakEvent {};
struct ResizeEvent {
  console::ScreenSize size;
};
using ScriptStep = std::variant<console::Key, BreakEvent, ResizeEvent>;

// A device driven by a script of keys and events. Running out of script ends the program
// with exit code kScriptExhausted, so that a test never hangs. Like a real device it
// collects output into frames and writes one out whenever it waits (every scripted key is
// one it waits for) and at Close: Frames() is what reached the screen each time (a clear
// shows as "<clear>", a cursor move as "<move>").
class ScriptedDevice : public console::Device {
 public:
  static constexpr int kScriptExhausted = 900;

  explicit ScriptedDevice(console::ScreenSize size = {}) : size_(size) {}

  void Type(const std::string& utf8);
  void Press(console::Key key) { script_.emplace_back(key); }
  void Break() { script_.emplace_back(BreakEvent{}); }
  void ResizeTo(console::ScreenSize size) { script_.emplace_back(ResizeEvent{size}); }
  void MarkBreakNow() { break_marked_ = true; }

  console::ScreenSize Size() override { return size_; }
  std::optional<console::ScreenSize> TakeNewSize() override;
  void Write(std::span<const std::uint8_t> bytes) override;
  void ClearScreen() override;
  void MoveCursor(int, int) override;
  std::optional<console::Key> ReadKey() override;
  bool BreakMarked() override { return break_marked_; }
  void DropWaitingKeys() override;
  void Close() override;

  const std::vector<std::string>& Writes() const { return writes_; }
  const std::vector<std::string>& Frames() const { return frames_; }
  std::size_t KeysLeft() const { return script_.size(); }
  int Closes() const { return closes_; }
  int Clears() const { return clears_; }
  bool Dropped() const { return dropped_; }

 private:
  void Flush();

  console::ScreenSize size_;
  std::optional<console::ScreenSize> new_size_;
  std::deque<ScriptStep> script_;
  std::vector<std::string> writes_;
  std::string frame_;
  std::vector<std::string> frames_;
  bool break_marked_ = false;
  bool dropped_ = false;
  int closes_ = 0;
  int clears_ = 0;
  int cursor_moves_ = 0;
};

// A report sink that, like standard output on the terminal, writes at the model's cursor;
// it also keeps the text, and whether `device` was closed (its last frame shown) by then.
class ScreenReport : public runtime::ReportSink {
 public:
  ScreenReport(console::ScreenModel& screen, const ScriptedDevice& device)
      : screen_(screen), device_(device) {}
  void Write(std::span<const char> text) override;
  const std::string& Text() const { return text_; }
  bool WrittenAfterClose() const { return written_after_close_; }

 private:
  console::ScreenModel& screen_;
  const ScriptedDevice& device_;
  std::string text_;
  bool written_after_close_ = false;
};

}  // namespace testing_support
