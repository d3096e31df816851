// Whole runs of the program on a scripted device, read back from the screen model.
#include "main/program.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "exercise_texts.h"
#include "test_support.h"

namespace {

using console::Key;
using console::ScreenModel;
using testing_support::Rows;
using testing_support::ScreenReport;
using testing_support::ScriptedDevice;

// At this time of day the generator gives A = 3, -1, 0, 5, 2.
runtime::TimeOfDay TypicalClock() {
  return {2, 43, 52, 21};
}

using namespace exercise_texts;

struct ProgramRun {
  explicit ProgramRun(console::ScreenSize size = {})
      : device(size), screen(size), report(screen, device) {
    runtime::SetTimeOfDaySource(&TypicalClock);
  }
  ~ProgramRun() { runtime::SetTimeOfDaySource(&runtime::LocalTimeOfDay); }
  int Start(const console::RunOptions& options = {}) {
    return exercise::RunProgram(device, screen, report, options);
  }

  ScriptedDevice device;
  ScreenModel screen;
  ScreenReport report;
};

TEST(Program, TypicalRunRowByRow) {
  ProgramRun run;
  run.device.Type("5\r");
  run.device.Press(Key::Byte(' '));
  EXPECT_EQ(run.Start(), 0);
  const std::vector<std::string> expected = {
      kPrompt + "5", "", kHeadingA, "  3 -1  0  5  2", "", kHeadingB, kExplanation, " -1  0  2",
  };
  EXPECT_EQ(Rows(run.screen), expected);
  EXPECT_EQ(run.screen.CursorRow(), 7);
  EXPECT_EQ(run.screen.CursorColumn(), 9);
  EXPECT_EQ(run.device.KeysLeft(), 0U);
  EXPECT_EQ(run.device.Closes(), 1);
  EXPECT_EQ(run.device.Clears(), 2);  // the driver's clear, then the entry's
  EXPECT_EQ(run.report.Text(), "");
  EXPECT_EQ(exercise::lengthA, 5);
}

// A seed from the command line, not the clock, starts the generator: the same A at any time
// of day. From state 42 the steps are 1365616851, 3768653856, 882243745, 673767206, 84669375.
TEST(Program, TheSeedGivenStartsTheGeneratorInsteadOfTheClock) {
  const struct {
    std::uint32_t seed;
    std::string a;
  } cases[] = {
      {42, "  3 -1  2  2  0"},
      {0, "  0  0 -1  2  3"},
      {4294967295U, "  0  2 -5  1 -1"},
  };
  for (const auto& c : cases) {
    ProgramRun run;  // its clock would give 3, -1, 0, 5, 2
    run.device.Type("5\r");
    run.device.Press(Key::Byte(' '));
    EXPECT_EQ(run.Start({.answered = std::nullopt, .seed = c.seed}), 0);
    EXPECT_EQ(Rows(run.screen).at(3), c.a) << c.seed;
  }
}

// Code page 866 bytes for UTF-8 text, as a string to compare frames with.
std::string Cp866(const std::string& utf8) {
  const std::vector<std::uint8_t> bytes = testing_support::Cp866(utf8);
  return {bytes.begin(), bytes.end()};
}

TEST(Program, OutputReachesTheScreenInOneFrameForEachWait) {
  ProgramRun run;
  run.device.Type("5\r");
  run.device.Press(Key::Byte(' '));
  EXPECT_EQ(run.Start(), 0);
  const std::vector<std::string> expected = {
      Cp866("<clear><clear>" + kPrompt),  // before the first key read
      "5",                                // the echo of the key
      // From Enter to the end of B, all at once.
      Cp866("\r\n\r\n" + kHeadingA + "\r\n  3 -1  0  5  2\r\n\r\n" + kHeadingB + "\r\n" +
            kExplanation + "\r\n -1  0  2"),
  };
  EXPECT_EQ(run.device.Frames(), expected);
}

TEST(Program, EveryEndShowsTheRestOfTheFrame) {
  ProgramRun broken;  // the break: "^C" goes out with the close
  broken.device.Type("1");
  broken.device.Break();
  EXPECT_EQ(broken.Start(), 255);
  ASSERT_FALSE(broken.device.Frames().empty());
  EXPECT_EQ(broken.device.Frames().back(), "^C\r\n");

  ProgramRun stopped;  // the error stop: the echoed line end, then the report
  stopped.device.Type("5x\r");
  EXPECT_EQ(stopped.Start(), 106);
  ASSERT_FALSE(stopped.device.Frames().empty());
  EXPECT_EQ(stopped.device.Frames().back(), "\r\n");
  EXPECT_TRUE(stopped.report.WrittenAfterClose()) << "the report came before the last frame";
}

TEST(Program, AnyKeyEndsTheWait) {
  for (const Key key : {Key::Byte(3), Key::Byte(27), Key::Byte(13), Key::Extended()}) {
    ProgramRun run;
    run.device.Type("1\r");
    run.device.Press(key);
    run.device.Press(Key::Byte('z'));  // never read: exactly one key is awaited
    EXPECT_EQ(run.Start(), 0);
    EXPECT_EQ(run.device.KeysLeft(), 1U);
  }
}

TEST(Program, LengthsOfZeroOrLessShowOnlyTheHeadings) {
  for (const std::string typed : {"0", "-5", "99999"}) {  // 99999 keeps -31073
    ProgramRun run;
    run.device.Type(typed + "\r ");
    EXPECT_EQ(run.Start(), 0);
    const std::vector<std::string> expected = {
        kPrompt + typed, "", kHeadingA, "", "", kHeadingB, kExplanation,
    };
    EXPECT_EQ(Rows(run.screen), expected);
    EXPECT_EQ(run.screen.CursorRow(), 7);
    EXPECT_EQ(run.screen.CursorColumn(), 0);
  }
  EXPECT_EQ(exercise::lengthA, -31073);
}

TEST(Program, KeepsTheLow16BitsOfTheLength) {
  ProgramRun run;
  run.device.Type("65542\r ");
  EXPECT_EQ(run.Start(), 0);
  EXPECT_EQ(exercise::lengthA, 6);
  EXPECT_EQ(Rows(run.screen)[3].size(), 18U);
}

TEST(Program, TheLineAfterAnEmptyOneIsEditedOnItsOwn) {
  ProgramRun run;
  run.device.Type("\r3");
  run.device.Press(Key::Byte(27));  // Esc erases the 3, and only the 3
  run.device.Press(Key::Byte(6));   // Ctrl+F brings it back
  run.device.Type("\r ");
  EXPECT_EQ(run.Start(), 0);
  EXPECT_EQ(exercise::lengthA, 3);
  const std::vector<std::string> rows = Rows(run.screen);
  ASSERT_GE(rows.size(), 5U);
  EXPECT_EQ(rows[0], kPromptShown);
  EXPECT_EQ(rows[1], "3");
  EXPECT_EQ(rows[3], kHeadingA);
  EXPECT_EQ(rows[4], "  3 -1  0");
}

TEST(Program, TheTwentySeventhFieldIsCutByTheLineEnd) {
  ProgramRun run;
  run.device.Type("27\r ");
  EXPECT_EQ(run.Start(), 0);
  const std::vector<std::string> rows = Rows(run.screen);
  ASSERT_GE(rows.size(), 6U);
  EXPECT_EQ(run.screen.Cell(3, 79) == ' ', false);  // 26 fields and two characters fill it
  EXPECT_EQ(rows[4].size(), 1U);                    // the 27th field's last character
  EXPECT_EQ(rows[5], "");  // the line end after A ends that line, then B's gap
  EXPECT_EQ(rows[6], kHeadingB);
}

TEST(Program, ALengthAboveTheCapacityIsCutTo100) {
  for (const std::string typed : {"101", "150", "65636"}) {  // 65636 keeps the low bits 100
    ProgramRun run({300, 25});
    run.device.Type(typed + "\r ");
    EXPECT_EQ(run.Start(), 0);
    EXPECT_EQ(exercise::lengthA, 100);
    const std::vector<std::string> rows = Rows(run.screen);
    ASSERT_GE(rows.size(), 8U);
    EXPECT_EQ(rows[3].size(), 300U);  // 100 fields of 3
    EXPECT_EQ(rows[4], "");
    EXPECT_EQ(rows[5], "");
    EXPECT_EQ(rows[6], kHeadingB);
  }
}

TEST(Program, BHoldsTheElementsOfAWithinTheInterval) {
  ProgramRun run({300, 25});
  run.device.Type("100\r ");
  EXPECT_EQ(run.Start(), 0);
  std::string expected;
  for (std::int16_t i = 1; i <= 100; ++i) {
    const std::int16_t a = exercise::arrayA[i];
    ASSERT_GE(a, -5);
    ASSERT_LE(a, 5);
    if (a >= -1 && a <= 2) expected += (a < 0 ? " " : "  ") + std::to_string(a);
  }
  EXPECT_EQ(Rows(run.screen)[8], expected);
}

// The places the report names, as users and scripts know them: a check keeps its place
// whatever happens to the source around it, and no two checks share one.
TEST(Program, EveryCheckKeepsItsPlace) {
  using runtime::Check;
  const struct {
    Check check;
    const char* place;
  } kPinned[] = {
      {Check::kDriverClearScreen, "0001:0011"},
      {Check::kDriverLineEndAfterInput, "0001:0014"},
      {Check::kDriverHeadingA, "0001:0016"},
      {Check::kDriverLineEndAfterHeadingA, "0001:0018"},
      {Check::kDriverFinalKey, "0001:001C"},
      {Check::kEntryClearScreen, "0002:0010"},
      {Check::kEntryPrompt, "0002:0013"},
      {Check::kEntryLength, "0002:0015"},
      {Check::kEntrySkipLine, "0002:0017"},
      {Check::kPrintElement, "0002:002A"},
      {Check::kFilterLineEndAfterA, "0003:0010"},
      {Check::kFilterEmptyLine, "0003:0012"},
      {Check::kFilterHeadingB, "0003:0014"},
      {Check::kFilterLineEndAfterHeadingB, "0003:0016"},
      {Check::kFilterExplanation, "0003:0018"},
      {Check::kFilterLineEndAfterExplanation, "0003:001A"},
  };
  ASSERT_EQ(std::size(kPinned), runtime::kCheckPlaces.size());
  for (const auto& pinned : kPinned) {
    const runtime::Report report = runtime::FormatReport({106, runtime::PlaceOf(pinned.check)});
    EXPECT_EQ(std::string(report.View().begin(), report.View().end()),
              std::string("Runtime error 106 at ") + pinned.place + ".\r\n")
        << static_cast<int>(pinned.check);
  }
  for (const runtime::CheckPlace& a : runtime::kCheckPlaces) {
    for (const runtime::CheckPlace& b : runtime::kCheckPlaces) {
      EXPECT_TRUE(a.check == b.check || !(a.place == b.place))
          << static_cast<int>(a.check) << " and " << static_cast<int>(b.check);
    }
  }
}

TEST(Program, AMalformedLengthStopsWithTheReportUnderTheInput) {
  ProgramRun run;
  run.device.Type("5x\r ");
  EXPECT_EQ(run.Start(), 106);
  const std::vector<std::string> rows = Rows(run.screen);
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[0], kPrompt + "5x");
  EXPECT_EQ(run.report.Text(), "Runtime error 106 at 0002:0015.\r\n");
  EXPECT_EQ(run.device.Closes(), 1);
  EXPECT_EQ(run.device.KeysLeft(), 1U);  // the key for the wait was never read
}

TEST(Program, TheBreakEndsWith255) {
  // During line input, and at the wait.
  ProgramRun during;
  during.device.Type("1");
  during.device.Break();
  EXPECT_EQ(during.Start(), 255);
  EXPECT_EQ(Rows(during.screen), (std::vector<std::string>{kPrompt + "1^C"}));
  EXPECT_EQ(during.report.Text(), "");

  ProgramRun waiting;
  waiting.device.Type("1\r");
  waiting.device.Break();
  EXPECT_EQ(waiting.Start(), 255);
  const std::vector<std::string> rows = Rows(waiting.screen);
  ASSERT_EQ(rows.size(), 8U);
  EXPECT_EQ(rows[7], "^C");  // A = 3 leaves B empty
  EXPECT_EQ(waiting.screen.CursorRow(), 8);
  EXPECT_EQ(waiting.device.Closes(), 1);
}

TEST(Program, EachRunStartsFromZero) {
  ProgramRun first;
  first.device.Type("3\r ");
  first.Start();
  ASSERT_EQ(exercise::lengthA, 3);
  // The second run ends at its prompt: nothing of it sets A or its length.
  ProgramRun second;
  second.device.Break();
  EXPECT_EQ(second.Start(), 255);
  EXPECT_EQ(exercise::lengthA, 0);
  for (std::int16_t i = 1; i <= 3; ++i)
    EXPECT_EQ(exercise::arrayA[i], 0) << "position " << i;
}

}  // namespace
