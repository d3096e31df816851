/*
 * Drives a console over a scripted device and a screen model, with no real terminal involved. Each
 * test queues keys or breaks on the device, calls the console, then compares the model's rows and
 * cursor, and in places the device's recorded writes or remaining keys. Keys must be queued before
 * the read that consumes them. Each fixture starts with its own device, model and console, so
 * nothing carries over between tests.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "console/cp866.h"
#include "test_support.h"

namespace {

using console::Console;
using console::Key;
using console::ProgramEnd;
using console::ScreenModel;
using testing_support::Row;
using testing_support::ScriptedDevice;

// The span points into the string's own storage. A temporary argument lives until the end of the
// full expression, so pass the result straight to a call and don't keep it.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

struct Fixture {
  explicit Fixture(console::ScreenSize size = {})
      : device(size), screen(size), textConsole(device, screen) {}
  // Members are initialised in declaration order, so device and screen must stay above
  // textConsole, which is constructed from them.
  ScriptedDevice device;
  ScreenModel screen;
  Console textConsole;
};

TEST(ConsoleWrite, PadsToTheWidthAndNeverCuts) {
  struct {
    std::int32_t value;
    int width;
    const char* shown;
  } const cases[] = {
      {5, 3, "  5"},
      {-5, 3, " -5"},
      {0, 3, "  0"},
      {123, 3, "123"},
      {-123, 3, "-123"},
      {7, 0, "7"},
      {INT32_MIN, 3, "-2147483648"},
      {INT32_MAX, 12, "  2147483647"},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.textConsole.WriteInteger(c.value, c.width);
    EXPECT_EQ(Row(f.screen, 0), c.shown);
    ASSERT_EQ(f.device.Writes().size(), 1U) << "one write per operation";
  }
  Fixture f;
  f.textConsole.WriteText(Bytes("ab"), 5);
  // The first write pads "ab" with 5 - 2 = 3 spaces. This one has 9 characters for a width of 2,
  // so it follows whole, with no padding.
  f.textConsole.WriteText(Bytes("long text"), 2);
  EXPECT_EQ(Row(f.screen, 0), "   ablong text");
}

TEST(ConsoleWrite, WrapsAfterTheLastColumnInTheModelAndOnTheDevice) {
  // Ten digits fill row 0 and already move the cursor to row 1, so the explicit line end leaves
  // row 1 blank and "x" lands on row 2.
  Fixture f({10, 5});
  f.textConsole.WriteText(Bytes("0123456789"));
  f.textConsole.WriteLineEnd();
  f.textConsole.WriteText(Bytes("x"));
  EXPECT_EQ(Row(f.screen, 0), "0123456789");
  EXPECT_EQ(Row(f.screen, 1), "");
  EXPECT_EQ(Row(f.screen, 2), "x");
  // The device is told to go to the next line itself, never left to its own wrap.
  EXPECT_EQ(f.device.Writes()[0], "0123456789\r\n");
  EXPECT_EQ(f.device.Writes()[1], "\r\n");
}

TEST(ConsoleWrite, FollowsANewScreenSize) {
  Fixture f({80, 25});
  f.device.ResizeTo({20, 5});
  f.device.Press(Key::Byte('k'));
  EXPECT_EQ(f.textConsole.ReadKey(), Key::Byte('k'));
  EXPECT_EQ(f.screen.Size(), (console::ScreenSize{20, 5}));
  // At 20 columns, 25 characters leave 5 for row 1; at the old 80 they would all fit on row 0.
  f.textConsole.WriteText(Bytes(std::string(25, 'y')));
  EXPECT_EQ(Row(f.screen, 1), "yyyyy");
}

TEST(ConsoleRead, ReadsTheNumberAndLeavesTypeAhead) {
  Fixture f;
  f.device.Type(" 42 and more\r7");
  EXPECT_EQ(f.textConsole.ReadInteger(), 42);
  EXPECT_EQ(f.textConsole.TakeStatus(), 0);
  // ReadInteger stops after 42, and this call consumes the rest of that line including its Enter.
  f.textConsole.SkipLine();
  EXPECT_EQ(f.device.KeysLeft(), 1U);  // the 7 typed after Enter waits for the next read
  EXPECT_EQ(Row(f.screen, 0), " 42 and more");
  EXPECT_EQ(f.screen.CursorRow(), 1);
}

TEST(ConsoleRead, AnEmptyLineStartsANewInputLineWithoutAPrompt) {
  Fixture f;
  f.textConsole.WriteText(Bytes("> "));
  f.device.Type("\r  \r-12\r");
  EXPECT_EQ(f.textConsole.ReadInteger(), -12);
  EXPECT_EQ(Row(f.screen, 0), ">");
  EXPECT_EQ(Row(f.screen, 1), "");
  EXPECT_EQ(Row(f.screen, 2), "-12");
  EXPECT_EQ(f.screen.CursorRow(), 3);
}

TEST(ConsoleRead, AMalformedNumberSetsStatus106) {
  Fixture f;
  f.device.Type("5x\r");
  EXPECT_EQ(f.textConsole.ReadInteger(), 0);
  EXPECT_EQ(f.textConsole.TakeStatus(), console::kStatusBadNumber);
  // Taking the status also clears it, so a second call gives 0.
  EXPECT_EQ(f.textConsole.TakeStatus(), 0);
}

TEST(ConsoleRead, EditingKeysShowOnTheScreen) {
  Fixture f;
  f.device.Type("12");
  // Byte 127 erases the 2, so the 3 typed later makes 13.
  f.device.Press(Key::Byte(127));
  f.device.Press(Key::Extended());  // a cursor key: ignored
  f.device.Type("3\r");
  EXPECT_EQ(f.textConsole.ReadInteger(), 13);
  EXPECT_EQ(Row(f.screen, 0), "13");
}

TEST(ConsoleBreak, EndsAfterTheKeyReadWithCaretC) {
  Fixture f;
  f.device.Type("12");
  f.device.Break();
  f.device.Type("9\r");
  try {
    f.textConsole.ReadInteger();
    ADD_FAILURE() << "the break did not end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, 255);
  }
  EXPECT_TRUE(f.device.Dropped());
  EXPECT_EQ(f.device.KeysLeft(), 0U);
  EXPECT_EQ(Row(f.screen, 0), "12^C");
  EXPECT_EQ(f.screen.CursorRow(), 1);
}

TEST(ConsoleBreak, EndsAfterAWrite) {
  Fixture f;
  // The break is pending before the write, yet "ab" still appears ahead of the ^C.
  f.device.MarkBreakNow();
  EXPECT_THROW(f.textConsole.WriteText(Bytes("ab")), ProgramEnd);
  EXPECT_EQ(Row(f.screen, 0), "ab^C");
}

TEST(ConsoleClose, ClosesTheDeviceOnce) {
  Fixture f;
  f.textConsole.Close();
  f.textConsole.Close();
  EXPECT_EQ(f.device.Closes(), 1);
}

}  // namespace
