// The Windows build under Wine, in a pseudo-terminal read through libvterm: Wine's console
// shows the Windows console on the terminal and turns the terminal's keys into key events.
//
// Needs ARRAY_EXERCISE_EXE (the .exe) and WINE (wine64) in the environment; the Makefile sets
// them, and WINEPREFIX and WINEDEBUG.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "exercise_texts.h"
#include "pty_harness.h"

namespace {

using pty_test::Options;
using pty_test::PtyRun;

using namespace exercise_texts;

class Wine : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("ARRAY_EXERCISE_EXE");
    const char* wine = std::getenv("WINE");
    if (exe == nullptr || wine == nullptr) GTEST_SKIP() << "no ARRAY_EXERCISE_EXE or WINE";
    options_.program = wine;
    options_.arguments = {exe};
  }

  // Starts the .exe and waits for its prompt.
  std::unique_ptr<PtyRun> Start() {
    auto run = std::make_unique<PtyRun>(options_);
    EXPECT_TRUE(run->WaitForText(kPromptShown, std::chrono::seconds(30))) << run->Output();
    // Wine's console takes the terminal raw a moment after the first output; keys typed
    // before that would be the kernel's to cook.
    EXPECT_TRUE(run->WaitUntil([&] { return (run->SettingsNow().c_lflag & ICANON) == 0; },
                               std::chrono::seconds(30)));
    return run;
  }

  Options options_;
};

TEST_F(Wine, TypicalRunRowByRow) {
  auto run = Start();
  run->Send("5\r");
  ASSERT_TRUE(run->WaitForText(kExplanation)) << run->Output();
  const std::vector<int> a = Numbers(run->Row(3));
  ASSERT_EQ(a.size(), 5U);
  std::vector<int> b;
  for (int x : a) {
    if (x >= -1 && x <= 2) b.push_back(x);
  }
  ASSERT_TRUE(run->WaitUntil([&] { return Numbers(run->Row(7)) == b; }));
  EXPECT_EQ(run->Row(0), kPrompt + "5");
  EXPECT_EQ(run->Row(1), "");
  EXPECT_EQ(run->Row(2), kHeadingA);
  EXPECT_EQ(run->Row(3).size(), 15U);
  EXPECT_EQ(run->Row(4), "");
  EXPECT_EQ(run->Row(5), kHeadingB);
  EXPECT_EQ(run->Row(6), kExplanation);
  EXPECT_EQ(run->Row(7).size(), 3 * b.size());
  run->Send(" ");
  EXPECT_EQ(run->WaitForExit(std::chrono::seconds(30)), 0);
}

// The seed gives the A it gives on a POSIX terminal and on the page; a seed that is not one
// is exit code 2 and its line, before any console is taken.
TEST_F(Wine, TheSeedGivesTheSameArrayAsOnEveryDevice) {
  const std::string exe = options_.arguments[0];
  options_.arguments = {exe, "--seed", "42"};
  auto run = Start();
  run->Send("5\r");
  ASSERT_TRUE(run->WaitForText(kExplanation)) << run->Output();
  ASSERT_TRUE(run->WaitUntil([&] { return run->Row(7) == " -1  2  2  0"; })) << run->Output();
  EXPECT_EQ(run->Row(3), "  3 -1  2  2  0");
  run->Send(" ");
  EXPECT_EQ(run->WaitForExit(std::chrono::seconds(30)), 0);

  const pty_test::DetachedResult bad =
      pty_test::RunWithoutTerminal({options_.program, exe, "--seed=4294967296"});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_EQ(bad.err.rfind("array-exercise: invalid seed '4294967296': a whole number from 0 to "
                          "4294967295 is needed\r\n",
                          0),
            0U)
      << bad.err;
}

TEST_F(Wine, AMalformedLengthStopsWithTheReport) {
  auto run = Start();
  run->Send("5x\r");
  EXPECT_EQ(run->WaitForExit(std::chrono::seconds(30)), 106);
  EXPECT_EQ(run->Row(0), kPrompt + "5x");
  EXPECT_EQ(run->Row(1).rfind("Runtime error 106 at 0002:", 0), 0U) << run->Output();
  EXPECT_EQ(run->Row(2), "");
}

// Ctrl+C among them: Wine signals it as a console event, which is the key all the same.
TEST_F(Wine, ACursorKeyALoneEscOrCtrlCEndsTheWait) {
  for (const std::string key : {"\033[A", "\033", "\033OP", "\x03"}) {
    auto run = Start();
    run->Send("2\r");
    ASSERT_TRUE(run->WaitForText(kExplanation));
    run->Send(key);
    EXPECT_EQ(run->WaitForExit(std::chrono::seconds(30)), 0)
        << "key " << testing::PrintToString(key);
  }
}

TEST_F(Wine, EditingAndIgnoredKeysInTheLine) {
  auto run = Start();
  // Backspace (127 and Ctrl+H), a cursor key and a function key (ignored), Esc erasing all,
  // Ctrl+F restoring. Wine turns a typed Ctrl+C into a console signal, so it is left out.
  run->Send(
      "19\x7f"
      "\033[D\033[15~"
      "5\x08"
      "3");
  ASSERT_TRUE(run->WaitUntil([&] { return run->Row(0) == kPrompt + "13"; })) << run->Row(0);
  run->Send("\033");
  ASSERT_TRUE(run->WaitUntil([&] { return run->Row(0) == kPromptShown; })) << run->Row(0);
  run->Send("\x06\r");
  ASSERT_TRUE(run->WaitForText(kExplanation)) << run->Output();
  EXPECT_EQ(run->Row(0), kPrompt + "13");
  EXPECT_EQ(Numbers(run->Row(3)).size(), 13U);
  run->Send(" ");
  EXPECT_EQ(run->WaitForExit(std::chrono::seconds(30)), 0);
}

// The device's own tests that need a console (skipped where there is none, as in a run of
// the unit tests without a terminal): here, on Wine's console in the pseudo-terminal.
TEST_F(Wine, TheDeviceTestsThatNeedAConsole) {
  std::string unit_tests = options_.arguments[0];
  unit_tests.replace(unit_tests.rfind('/') + 1, std::string::npos, "tests/unit_tests.exe");
  options_.arguments = {unit_tests, "--gtest_filter=WindowsConsoleDevice.*", "--gtest_color=no",
                        "--gtest_brief=1"};
  PtyRun run(options_);
  EXPECT_EQ(run.WaitForExit(std::chrono::seconds(60)), 0) << run.Output();
  EXPECT_FALSE(run.AnyRowContains("SKIPPED")) << run.Output();
}

// The report into a file, byte for byte: its CR LF stays as it is.
TEST_F(Wine, TheReportIntoAFileEndsInOneCrLf) {
  char path[] = "/tmp/array-exercise-wine-report-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  options_.stdout_file = path;
  auto run = Start();
  run->Send("5x\r");
  EXPECT_EQ(run->WaitForExit(std::chrono::seconds(30)), 106);
  std::ifstream file(path, std::ios::binary);
  const std::string report((std::istreambuf_iterator<char>(file)), {});
  std::remove(path);
  EXPECT_EQ(report.rfind("Runtime error 106 at 0002:", 0), 0U) << report;
  EXPECT_EQ(report.size(), 33U) << testing::PrintToString(report);
  EXPECT_EQ(report.substr(report.size() - 3), ".\r\n") << testing::PrintToString(report);
}

// --help names the zip's README (Windows has no manual pages) and fits 79 columns; a help
// that cannot be written ends with the reason and exit code 1, as on POSIX.
TEST_F(Wine, HelpNamesTheReadmeAndItsWriteErrorsAreErrors) {
  const std::string exe = options_.arguments[0];
  const pty_test::DetachedResult help =
      pty_test::RunWithoutTerminal({options_.program, exe, "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("See README.txt"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("array-exercise(1)"), std::string::npos) << help.out;
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_LE(line.size(), 79U) << line;
  }
  const struct {
    const char* redirect;
    std::string err;
  } cases[] = {
      {">/dev/full", "array-exercise: write error: No space left on device\r\n"},
      {">&-", "array-exercise: write error: Bad file descriptor\r\n"},
  };
  for (const auto& c : cases) {
    // Bounded: a write loop that spins on the error would not end by itself.
    const std::string script = std::string("exec timeout 20 \"$0\" \"$1\" --help ") + c.redirect;
    const pty_test::DetachedResult result =
        pty_test::RunWithoutTerminal({"/bin/sh", "-c", script, options_.program, exe});
    EXPECT_EQ(result.exit_code, 1) << c.redirect;
    EXPECT_EQ(result.err, c.err) << c.redirect;
  }
}

// Wine's own errors are let through here: if Wine fails to start the program, its words say
// so beside the missing line.
TEST_F(Wine, NoConsoleIsOneClearLine) {
  const pty_test::DetachedResult result = pty_test::RunWithoutTerminal(
      {"/usr/bin/env", "WINEDEBUG=-all,err+all", options_.program, options_.arguments[0]});
  EXPECT_EQ(result.exit_code, 1) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("no console"), std::string::npos) << result.err;
}

}  // namespace
