/*
 * Turns code page 866 bytes into readable text and back, and plays the part of the terminal for
 * the tests. Rows of the screen model are read through Utf8, and typed text becomes keys through
 * Cp866. ScriptedDevice feeds a queue of steps to the program and gathers its output in one
 * pending frame, which is recorded when the program waits for a key or closes the device.
 * ScreenReport asks that device whether it was closed before a report arrived.
 */
#include "test_support.h"

#if !defined(_WIN32)
#include <iconv.h>
#endif

#include <stdexcept>
#include <utility>

namespace testing_support {

bool HaveCharsetConversions() {
#if defined(_WIN32)
  return false;
#else
  // KOI8-R is the probe for the 8-bit codesets; only a descriptor that did open may be closed.
  iconv_t cd = iconv_open("UTF-8", "KOI8-R");
  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure value is (iconv_t)-1
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
#endif
}

std::string Utf8(std::span<const std::uint8_t> cp866) {
  std::string out;
  for (std::uint8_t b : cp866) {
    // The glyphs fit in three UTF-8 bytes: 0x80 is U+0410, written D0 90, and 0xC4 is U+2500,
    // written E2 94 80.
    const char32_t c = console::kCp866Glyphs[b];
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::vector<std::uint8_t> Cp866(const std::string& utf8) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    char32_t c = lead;
    std::size_t length = 1;
    if (lead >= 0xE0) {
      c = ((lead & 0x0FU) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3FU) << 6) |
          (static_cast<unsigned char>(utf8[i + 2]) & 0x3FU);
      length = 3;
    } else if (lead >= 0xC0) {
      c = ((lead & 0x1FU) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3FU);
      length = 2;
    }
    // ASCII keeps its value and the rest is looked up: D0 90 gives U+0410, then byte 0x80.
    const int b = c < 0x80 ? static_cast<int>(c) : console::Cp866UpperByteFor(c);
    if (b < 0) throw std::invalid_argument("not in code page 866: " + utf8);
    out.push_back(static_cast<std::uint8_t>(b));
    i += length;
  }
  return out;
}

std::string Row(const console::ScreenModel& screen, int row) {
  std::vector<std::uint8_t> cells;
  for (int c = 0; c < screen.Size().columns; ++c)
    cells.push_back(screen.Cell(row, c));
  while (!cells.empty() && cells.back() == ' ')
    cells.pop_back();
  return Utf8(cells);
}

std::vector<std::string> Rows(const console::ScreenModel& screen) {
  std::vector<std::string> rows;
  for (int r = 0; r < screen.Size().rows; ++r)
    rows.push_back(Row(screen, r));
  // Only the end is trimmed: a blank row in between stays as "", so an index here is still the
  // screen row.
  while (!rows.empty() && rows.back().empty())
    rows.pop_back();
  return rows;
}

std::vector<console::Key> Keys(const std::string& utf8) {
  std::vector<console::Key> keys;
  for (std::uint8_t b : Cp866(utf8))
    keys.push_back(console::Key::Byte(b));
  return keys;
}

void ScriptedDevice::Type(const std::string& utf8) {
  for (const console::Key& key : Keys(utf8))
    Press(key);
}

std::optional<console::ScreenSize> ScriptedDevice::TakeNewSize() {
  // A new size is handed out once; the next call gives nullopt until another resize step is read.
  return std::exchange(new_size_, std::nullopt);
}

void ScriptedDevice::Write(std::span<const std::uint8_t> bytes) {
  writes_.emplace_back(bytes.begin(), bytes.end());
  frame_.append(bytes.begin(), bytes.end());
}

void ScriptedDevice::ClearScreen() {
  ++clears_;
  frame_ += "<clear>";
}

void ScriptedDevice::MoveCursor(int, int) {
  ++cursor_moves_;
  frame_ += "<move>";
}

void ScriptedDevice::Flush() {
  // An empty frame is not recorded, so waiting twice without output adds nothing to Frames().
  if (!frame_.empty()) frames_.push_back(std::exchange(frame_, {}));
}

void ScriptedDevice::Close() {
  Flush();
  ++closes_;
}

std::optional<console::Key> ScriptedDevice::ReadKey() {
  Flush();  // about to wait
  if (script_.empty()) throw console::ProgramEnd{kScriptExhausted};
  // Copied, because pop_front destroys the element.
  const ScriptStep step = script_.front();
  script_.pop_front();
  if (const auto* key = std::get_if<console::Key>(&step)) return *key;
  if (std::holds_alternative<BreakEvent>(step)) {
    break_marked_ = true;
    return console::Key::Extended();  // the break key itself, as the keyboard gives it
  }
  // No key comes with a resize; a second one read before TakeNewSize replaces the first.
  new_size_ = std::get<ResizeEvent>(step).size;
  size_ = *new_size_;
  return std::nullopt;
}

void ScriptedDevice::DropWaitingKeys() {
  dropped_ = true;
  // Breaks and resizes go too, so the next ReadKey ends the program unless steps are added.
  script_.clear();
}

void ScreenReport::Write(std::span<const char> text) {
  // Set anew by each call, so it tells about the latest write.
  written_after_close_ = device_.Closes() > 0;
  text_.append(text.begin(), text.end());
  for (char c : text)
    screen_.Put(static_cast<std::uint8_t>(c));
}

}  // namespace testing_support
