// The line editor, read integer and skip line fed arbitrary key presses.
//
// Input: one key a byte, 0xFF an extended key.
//
// Properties: the line never holds more than 126 bytes and its line end; the echo, shown on
// a screen model, shows exactly the stored line; the number read agrees with a reference
// parser written here from the token rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "console/line_editor.h"
#include "console/number_reader.h"
#include "console/screen_model.h"

using console::Key;
using console::LineEditor;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The checks themselves need no coverage feedback: the fuzzer is guided by the code under
// test, and tracing every comparison of a 128-cell row per key costs most of the time.
#define NO_COVERAGE __attribute__((no_sanitize("coverage")))

// The row shows exactly the stored text, then blanks.
NO_COVERAGE void CheckRowShows(const console::ScreenModel& screen,
                               std::span<const std::uint8_t> line, std::size_t text) {
  for (std::size_t c = 0; c < static_cast<std::size_t>(screen.Size().columns); ++c) {
    const std::uint8_t shown = screen.Cell(0, static_cast<int>(c));
    Check(c < text ? shown == line[c] : shown == ' ');
  }
}

// The token rules, written again without looking at the reader: sign, then "$" and hex
// digits (at most 8 once leading zeros are gone) or decimal digits within 32 bits.
NO_COVERAGE std::optional<std::int64_t> Reference(std::span<const std::uint8_t> token) {
  if (token.empty() || token.size() > 32) return std::nullopt;
  std::size_t i = 0;
  bool negative = false;
  if (token[0] == '+' || token[0] == '-') {
    negative = token[0] == '-';
    i = 1;
  }
  if (i < token.size() && token[i] == '$') {
    ++i;
    if (i == token.size()) return std::nullopt;
    while (i + 1 < token.size() && token[i] == '0')
      ++i;
    if (token.size() - i > 8) return std::nullopt;
    std::uint64_t v = 0;
    for (; i < token.size(); ++i) {
      const std::uint8_t c = token[i];
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      if (d < 0) return std::nullopt;
      v = v * 16 + static_cast<std::uint64_t>(d);
    }
    auto pattern = static_cast<std::uint32_t>(v);
    if (negative) pattern = ~pattern + 1;
    return static_cast<std::int32_t>(pattern);
  }
  if (i == token.size()) return std::nullopt;
  std::int64_t v = 0;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return std::nullopt;
    v = v * 10 + (token[i] - '0');
    if (v > 2147483648LL) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < -2147483648LL || v > 2147483647LL) return std::nullopt;
  return v;
}

void CheckRead(std::span<const std::uint8_t> line) {
  std::size_t position = 0;
  const console::IntegerScan scan = console::ScanInteger(line, position);
  std::size_t start = 0;
  while (start < line.size() && line[start] <= 32)
    ++start;
  std::size_t end = start;
  while (end < line.size() && line[end] > 32)
    ++end;
  if (start == line.size()) {
    Check(scan.kind == console::IntegerScan::Kind::kNeedLine);
    return;
  }
  const auto expected = Reference(line.subspan(start, end - start));
  if (expected) {
    Check(scan.kind == console::IntegerScan::Kind::kNumber && scan.value == *expected);
  } else {
    Check(scan.kind == console::IntegerScan::Kind::kMalformed && scan.value == 0);
  }
  Check(position == end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LineEditor editor;
  LineEditor::Echo echo;
  // Wide enough that a whole line never wraps.
  console::ScreenModel screen({LineEditor::kMaxLength + 2, 3});
  for (std::size_t i = 0; i < size; ++i) {
    const Key key = data[i] == 0xFF ? Key::Extended() : Key::Byte(data[i]);
    const bool done = editor.Feed(key, echo);
    for (std::uint8_t b : echo.View())
      screen.Put(b);
    const std::span<const std::uint8_t> line = editor.Line();
    const std::size_t text = done ? line.size() - 2 : line.size();
    Check(text <= static_cast<std::size_t>(LineEditor::kMaxLength));
    CheckRowShows(screen, line, text);
    if (done) {
      Check(line[text] == 13 && line[text + 1] == 10);
      Check(screen.CursorRow() == 1 && screen.CursorColumn() == 0);
      CheckRead(line);
      screen.Clear();
      editor.Begin();
    } else {
      Check(screen.CursorRow() == 0 && screen.CursorColumn() == static_cast<int>(text));
    }
  }
  return 0;
}
