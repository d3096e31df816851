/*
 * Runs key sequences through a LineEditor and checks both the line it holds and the bytes it
 * echoes. Strings become keys, operator+ joins them, and Feed passes them to the editor one at a
 * time while gathering the echo. The table gives each case a fresh editor. The last two tests keep
 * one editor for two lines with Begin between them, because what the earlier line left behind
 * decides what can be restored.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using console::Key;
using console::LineEditor;

constexpr Key kBackspace = Key::Byte(8);
constexpr Key kDelete = Key::Byte(127);
// Ctrl with a letter gives the letter's place in the alphabet: S is the 19th, and A, D and F give
// 1, 4 and 6.
constexpr Key kCtrlS = Key::Byte(19);
constexpr Key kEsc = Key::Byte(27);
constexpr Key kCtrlA = Key::Byte(1);
constexpr Key kCtrlD = Key::Byte(4);
constexpr Key kCtrlF = Key::Byte(6);
constexpr Key kEnter = Key::Byte(13);

std::vector<Key> Text(const std::string& s) {
  return testing_support::Keys(s);
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::vector<Key> operator+(std::vector<Key> a, Key b) {
  a.push_back(b);
  return a;
}

struct Outcome {
  std::string line;
  std::string echo;
  // The editor's answer to the last key alone; stays false when there were no keys.
  bool done = false;
};

Outcome Feed(LineEditor& editor, const std::vector<Key>& keys) {
  Outcome out;
  LineEditor::Echo echo;
  for (const Key& key : keys) {
    out.done = editor.Feed(key, echo);
    // One echo object serves the whole sequence, so only its first `size` bytes belong to this
    // key.
    out.echo.append(echo.bytes.begin(), echo.bytes.begin() + static_cast<long>(echo.size));
  }
  out.line.assign(editor.Line().begin(), editor.Line().end());
  return out;
}

struct EditCase {
  const char* name;
  std::vector<Key> keys;
  std::string line;
  std::string echo;
};

// gtest finds this through the argument's namespace, so it has to stay in the same one as
// EditCase.
void PrintTo(const EditCase& c, std::ostream* out) {
  *out << c.name;
}

class LineEditorKeys : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditorKeys, StoresAndEchoes) {
  LineEditor editor;
  const Outcome out = Feed(editor, GetParam().keys);
  EXPECT_EQ(out.line, GetParam().line);
  EXPECT_EQ(out.echo, GetParam().echo);
}

// Byte 8 only moves the cursor, so erasing takes three steps: back, a blank over the character,
// back again.
const std::string kErase = "\b \b";

// Erased text can be brought back. In CtrlD, two backspaces cut "123" to "1", then Ctrl+D restores
// and echoes just the "2"; Ctrl+F restores all that is left.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditorKeys,
    ::testing::Values(EditCase{"Enter", Text("5") + kEnter, "5\r\n", "5\r\n"},
                      EditCase{"Backspace", Text("12") + kBackspace, "1", "12" + kErase},
                      EditCase{"Delete", Text("12") + kDelete, "1", "12" + kErase},
                      EditCase{"CtrlS", Text("12") + kCtrlS, "1", "12" + kErase},
                      EditCase{"BackspaceOnEmpty", std::vector<Key>{kBackspace}, "", ""},
                      EditCase{"Esc", Text("123") + kEsc, "", "123" + kErase + kErase + kErase},
                      EditCase{"CtrlA", Text("12") + kCtrlA, "", "12" + kErase + kErase},
                      EditCase{"CtrlD", Text("123") + kBackspace + kBackspace + kCtrlD, "12",
                               "123" + kErase + kErase + "2"},
                      EditCase{"CtrlF", Text("123") + kEsc + kCtrlF, "123",
                               "123" + kErase + kErase + kErase + "123"},
                      // A blank is text like any other: restoring goes on past it.
                      EditCase{"CtrlDAndCtrlFOverABlank",
                               Text("1 3") + kEsc + kCtrlD + kCtrlD + kBackspace + kCtrlF, "1 3",
                               "1 3" + kErase + kErase + kErase + "1 " + kErase + " 3"},
                      EditCase{"CtrlDBeyondFilled", Text("1") + kCtrlD, "1", "1"},
                      EditCase{"Cyrillic", Text("Яё") + kEnter, "\x9F\xF1\r\n", "\x9F\xF1\r\n"},
                      EditCase{
                          "IgnoredKeys",
                          std::vector<Key>{Key::Byte(3), Key::Byte(26), Key::Byte(9), Key::Byte(0),
                                           Key::Byte(10), Key::Byte(31), Key::Extended()},
                          "", ""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(LineEditor, HoldsAtMost126Bytes) {
  LineEditor editor;
  // The last four x's are neither stored nor echoed, yet Enter still adds its two bytes, making
  // 128 in all.
  const Outcome out = Feed(editor, Text(std::string(130, 'x')) + kEnter);
  EXPECT_EQ(out.line, std::string(126, 'x') + "\r\n");
  EXPECT_EQ(out.echo, std::string(126, 'x') + "\r\n");
  EXPECT_TRUE(out.done);
}

TEST(LineEditor, RetainsThePreviousLine) {
  LineEditor editor;
  Feed(editor, Text("1234") + kEnter);
  editor.Begin();
  // The 9 replaces the 1; restoring stops at the previous line's own line end.
  const Outcome out = Feed(editor, Text("9") + kCtrlF + kCtrlD);
  EXPECT_EQ(out.line, "9234");
  EXPECT_EQ(out.echo, "9234");
  EXPECT_FALSE(out.done);
}

TEST(LineEditor, RestoresUpToTheFurthestPositionFilled) {
  LineEditor editor;
  // Leaves x, y, 13, 10, e, f in the six positions. Typing 12345 then covers the old line end,
  // which would have stopped the restoring, and the f still comes back from the first text.
  Feed(editor, Text("abcdef") + kEsc + Text("xy") + kEnter);  // "xy\r\n" over "abcdef"
  editor.Begin();
  const Outcome out = Feed(editor, Text("12345") + kEsc + kCtrlF);
  EXPECT_EQ(out.line, "12345f");
}

}  // namespace
