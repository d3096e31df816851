// The built program on a pseudo-terminal, its screen read through a terminal emulator.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exercise_texts.h"
#include "pty_harness.h"

namespace {

using pty_test::Options;
using pty_test::PtyRun;
using pty_test::SameSettings;

using namespace exercise_texts;

const std::string kBreakKey = "\x1c";  // Ctrl+\, the quit character of the settings
const std::string kF1 = "\033OP";
const std::string kUp = "\033[A";

// The numbers of rows first..last, read as one line of `columns` (fields may be cut by the
// line end).
std::vector<int> NumbersInRows(const PtyRun& run, int first, int last, int columns = 80) {
  std::string line;
  for (int r = first; r <= last; ++r) {
    std::string row = run.Row(r);
    if (r < last) row.resize(static_cast<std::size_t>(columns), ' ');
    line += row;
  }
  return Numbers(line);
}

std::vector<int> InInterval(const std::vector<int>& a) {
  std::vector<int> b;
  for (int x : a) {
    if (x >= -1 && x <= 2) b.push_back(x);
  }
  return b;
}

// Waits for the prompt and types the line.
void AnswerPrompt(PtyRun& run, const std::string& typed) {
  ASSERT_TRUE(run.WaitForText(kPromptShown)) << run.Output();
  run.Send(typed);
}

// Waits until the program waits for its final key.
void WaitForB(PtyRun& run) {
  ASSERT_TRUE(run.WaitForText(kExplanation)) << run.Output();
}

// Waits for B, checks the typed line and A's length, ends the wait and the run.
void ExpectRunWithLength(PtyRun& run, const std::string& typed_shown, std::size_t length) {
  WaitForB(run);
  EXPECT_EQ(run.Row(0), kPrompt + typed_shown);
  EXPECT_EQ(Numbers(run.Row(3)).size(), length);
  run.Send(" ");
  EXPECT_EQ(run.WaitForExit(), 0);
}

void ExpectRestored(const PtyRun& run) {
  EXPECT_TRUE(SameSettings(run.SettingsBefore(), run.SettingsNow()))
      << "terminal settings differ after the end";
}

TEST(Terminal, TypicalRunRowByRow) {
  PtyRun run;
  ASSERT_TRUE(run.WaitForText(kPromptShown));
  EXPECT_EQ(run.CursorRow(), 0);
  EXPECT_EQ(run.CursorColumn(), 26);
  run.Send("5\r");
  WaitForB(run);
  run.Send(" ");  // B is complete on the screen before the program reads this key
  EXPECT_EQ(run.WaitForExit(), 0);
  ExpectRestored(run);
  EXPECT_EQ(run.UnreadInput(), 0);
  // The text stays on the screen after the end.
  const std::vector<std::string> rows = run.Rows();
  ASSERT_GE(rows.size(), 7U);
  EXPECT_EQ(rows[0], kPrompt + "5");
  EXPECT_EQ(rows[1], "");
  EXPECT_EQ(rows[2], kHeadingA);
  EXPECT_EQ(rows[3].size(), 15U);
  const std::vector<int> a = Numbers(rows[3]);
  ASSERT_EQ(a.size(), 5U);
  for (int x : a) {
    EXPECT_GE(x, -5);
    EXPECT_LE(x, 5);
  }
  EXPECT_EQ(rows[4], "");
  EXPECT_EQ(rows[5], kHeadingB);
  EXPECT_EQ(rows[6], kExplanation);
  EXPECT_EQ(Numbers(run.Row(7)), InInterval(a));
  EXPECT_EQ(run.Row(7).size(), 3 * InInterval(a).size());
  EXPECT_EQ(run.CursorRow(), 7);
  EXPECT_EQ(run.CursorColumn(), static_cast<int>(run.Row(7).size()));
}

TEST(Terminal, ShortAndWrappedLengths) {
  const struct {
    std::string typed;
    std::size_t elements;
  } cases[] = {{"0", 0}, {"-5", 0}, {"65542", 6}, {"99999", 0}};
  for (const auto& c : cases) {
    PtyRun run;
    AnswerPrompt(run, c.typed + "\r");
    WaitForB(run);
    EXPECT_EQ(Numbers(run.Row(3)).size(), c.elements) << c.typed;
    EXPECT_EQ(run.Row(5), kHeadingB);
    run.Send("x");
    EXPECT_EQ(run.WaitForExit(), 0);
  }
}

TEST(Terminal, ALengthAbove100IsCutTo100) {
  PtyRun run;
  AnswerPrompt(run, "150\r");
  WaitForB(run);
  run.Send(" ");
  EXPECT_EQ(run.WaitForExit(), 0);
  // 100 fields of 3 fill three rows of 80 and 60 columns of a fourth.
  const std::vector<int> a = NumbersInRows(run, 3, 6);
  EXPECT_EQ(a.size(), 100U);
  EXPECT_EQ(run.Row(6).size(), 60U);
  EXPECT_EQ(run.Row(7), "");
  EXPECT_EQ(run.Row(8), kHeadingB);
  EXPECT_EQ(NumbersInRows(run, 10, 24), InInterval(a));
}

TEST(Terminal, AMalformedLengthStopsWithTheReport) {
  PtyRun run;
  AnswerPrompt(run, "5x\r");
  EXPECT_EQ(run.WaitForExit(), 106);
  const std::vector<std::string> rows = run.Rows();
  ASSERT_EQ(rows.size(), 2U) << run.Output();
  EXPECT_EQ(rows[0], kPrompt + "5x");
  EXPECT_EQ(rows[1].rfind("Runtime error 106 at 0002:", 0), 0U) << rows[1];
  EXPECT_EQ(rows[1].back(), '.');
  ExpectRestored(run);
}

TEST(Terminal, TheReportGoesIntoRedirectedStandardOutput) {
  char path[] = "/tmp/array-exercise-report-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  Options options;
  options.stdout_file = path;
  {
    PtyRun run(options);
    AnswerPrompt(run, "abc\r");
    EXPECT_EQ(run.WaitForExit(), 106);
    EXPECT_EQ(run.Rows().size(), 1U) << "nothing of the report on the screen";
  }
  std::ifstream file(path, std::ios::binary);
  const std::string report((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
  std::remove(path);
  EXPECT_EQ(report.rfind("Runtime error 106 at 0002:", 0), 0U) << report;
  EXPECT_EQ(report.size(), 33U);
  EXPECT_EQ(report.substr(report.size() - 3), ".\r\n");
}

TEST(Terminal, KeysComeFromTheTerminalNotStandardInput) {
  Options options;
  options.stdin_from_dev_null = true;
  PtyRun run(options);
  AnswerPrompt(run, "3\r");
  ExpectRunWithLength(run, "3", 3);
}

TEST(Terminal, TheBreakKeyEndsWith255) {
  struct Case {
    const char* where;
    std::string typed;
    int row;
    std::string row_text;
  };
  const Case cases[] = {
      {"at the prompt", kBreakKey, 0, kPrompt + "^C"},
      {"mid-line", "12" + kBreakKey + "3\r", 0, kPrompt + "12^C"},
  };
  for (const Case& c : cases) {
    PtyRun run;
    AnswerPrompt(run, c.typed);
    EXPECT_EQ(run.WaitForExit(), 255) << c.where;
    EXPECT_EQ(run.Row(c.row), c.row_text) << c.where;
    EXPECT_EQ(run.CursorRow(), c.row + 1) << c.where;
    EXPECT_EQ(run.CursorColumn(), 0) << c.where;
    ExpectRestored(run);
    EXPECT_EQ(run.UnreadInput(), 0) << "waiting keys are dropped";
  }
}

TEST(Terminal, TheBreakAtTheWaitBySignalOrKey) {
  const struct {
    const char* name;
    int signal;  // 0: the key
  } cases[] = {{"Ctrl+\\", 0}, {"SIGINT", SIGINT}, {"SIGQUIT", SIGQUIT}};
  for (const auto& c : cases) {
    PtyRun run;
    AnswerPrompt(run, "2\r");
    WaitForB(run);
    if (c.signal != 0) {
      run.Signal(c.signal);
    } else {
      run.Send(kBreakKey);
    }
    EXPECT_EQ(run.WaitForExit(), 255) << c.name;
    const std::string b_row = run.Row(7);
    EXPECT_EQ(b_row.substr(b_row.size() - 2), "^C") << c.name << ": " << b_row;
    ExpectRestored(run);
  }
}

TEST(Terminal, TheBreakKeyIsTheQuitCharacterOfTheSettings) {
  Options options;
  options.quit_char = 0x1d;  // Ctrl+]
  PtyRun run(options);
  // Ctrl+\ is an ordinary control key now, ignored in the line.
  AnswerPrompt(run,
               "1\x1c"
               "2\x1d");
  EXPECT_EQ(run.WaitForExit(), 255);
  EXPECT_EQ(run.Row(0), kPrompt + "12^C");
  ExpectRestored(run);
}

// Keys typed while the program could not read them (stopped here) are dropped by a break
// that comes meanwhile: none of them reaches the shell after the end.
TEST(Terminal, TheBreakDropsTheKeysQueuedInTheTerminal) {
  PtyRun run;
  AnswerPrompt(run, "2\r");
  WaitForB(run);
  run.Signal(SIGSTOP);
  ASSERT_TRUE(run.WaitUntil([&] { return run.ProcessState() == 'T'; }));
  run.Send("xyz");
  run.Signal(SIGINT);
  run.Signal(SIGCONT);
  EXPECT_EQ(run.WaitForExit(), 255);
  EXPECT_EQ(run.UnreadInput(), 0);
  ExpectRestored(run);
}

TEST(Terminal, AnyKeyEndsTheWaitWholeAndWithCodeZero) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"Ctrl+C", "\x03"},
               {"F1", kF1},
               {"Up", kUp},
               {"lone Esc", "\033"},
               {"Ctrl+F5", "\033[15;5~"},
               {"Cyrillic", "\xd0\xb4"}};
  for (const auto& c : cases) {
    PtyRun run;
    AnswerPrompt(run, "1\r");
    WaitForB(run);
    run.Send(c.bytes);
    EXPECT_EQ(run.WaitForExit(), 0) << c.name;
    EXPECT_EQ(run.UnreadInput(), 0) << c.name << ": bytes left for the shell";
    ExpectRestored(run);
  }
}

TEST(Terminal, CursorAndFunctionKeysAreIgnoredInLineInput) {
  PtyRun run;
  AnswerPrompt(run, "1" + std::string("\033[D") + "\033[15~" + kF1 + "\033OA" + "\x03" + "2\r");
  ExpectRunWithLength(run, "12", 12);
}

TEST(Terminal, EditingKeysOnTheTerminal) {
  PtyRun run;
  // Backspace as terminals send it (127), Esc erasing all, Ctrl+F restoring.
  AnswerPrompt(run,
               "19\x7f"
               "4");
  ASSERT_TRUE(run.WaitForText(kPrompt + "14"));
  run.Send("\033");
  ASSERT_TRUE(run.WaitUntil([&] { return run.Row(0) == kPromptShown; }));
  run.Send("\x06\r");
  ExpectRunWithLength(run, "14", 14);
}

TEST(Terminal, CyrillicTypedInUtf8IsEchoedAndRead) {
  PtyRun run;
  AnswerPrompt(run, "\xd0\xb4\r");  // д
  EXPECT_EQ(run.WaitForExit(), 106);
  EXPECT_EQ(run.Row(0), kPrompt + "д");
}

TEST(Terminal, TextEndingInTheLastColumnLeavesAnEmptyLine) {
  Options options;
  options.columns = 72;  // the explanation is 72 characters
  PtyRun run(options);
  AnswerPrompt(run, "4\r");
  WaitForB(run);
  run.Send(" ");
  EXPECT_EQ(run.WaitForExit(), 0);
  EXPECT_EQ(run.Row(6), kExplanation);
  EXPECT_EQ(run.Row(7), "");
  EXPECT_EQ(Numbers(run.Row(8)), InInterval(Numbers(run.Row(3))));
  EXPECT_EQ(run.CursorRow(), 8);
}

TEST(Terminal, ScrollsInAShortTerminal) {
  Options options;
  options.rows = 5;
  PtyRun run(options);
  AnswerPrompt(run, "3\r");
  ASSERT_TRUE(run.WaitUntil([&] { return run.Row(3) == kExplanation; }));
  EXPECT_EQ(Numbers(run.Row(0)).size(), 3U);
  EXPECT_EQ(run.Row(1), "");
  EXPECT_EQ(run.Row(2), kHeadingB);
  EXPECT_EQ(run.CursorRow(), 4);
  run.Send(" ");
  EXPECT_EQ(run.WaitForExit(), 0);
}

TEST(Terminal, FollowsANewSizeWhileTyping) {
  PtyRun run;
  AnswerPrompt(run, "1");
  ASSERT_TRUE(run.WaitForText(kPrompt + "1"));
  run.Resize(72, 25);
  // The terminal's cursor is put back where the model has it: row 1, column 28.
  ASSERT_TRUE(run.WaitUntil([&] { return run.Output().find("\033[1;28H") != std::string::npos; }))
      << run.Output();
  run.Send("3\r");
  WaitForB(run);
  run.Send(" ");
  EXPECT_EQ(run.WaitForExit(), 0);
  EXPECT_EQ(run.Row(0), kPrompt + "13");
  // The explanation fills the 72 columns: the program's own wrap after the last column, then
  // its line end, leave an empty row (a terminal left to wrap by itself would leave none).
  EXPECT_EQ(run.Row(6), kExplanation);
  EXPECT_EQ(run.Row(7), "");
  EXPECT_EQ(Numbers(run.Row(8)), InInterval(Numbers(run.Row(3))));
}

TEST(Terminal, TerminateAndHangUpSignals) {
  const struct {
    int signal;
    int exit_code;
  } cases[] = {{SIGTERM, 143}, {SIGHUP, 129}};
  for (const auto& c : cases) {
    for (const bool at_wait : {false, true}) {
      PtyRun run;
      AnswerPrompt(run, at_wait ? "1\r" : "12");
      if (at_wait) {
        WaitForB(run);
        ASSERT_TRUE(
            run.WaitUntil([&] { return Numbers(run.Row(7)) == InInterval(Numbers(run.Row(3))); }));
      } else {
        ASSERT_TRUE(run.WaitForText(kPrompt + "12"));
      }
      const std::size_t before = run.Output().size();
      run.Signal(c.signal);
      EXPECT_EQ(run.WaitForExit(), c.exit_code);
      EXPECT_EQ(run.Output().size(), before) << "nothing more is written";
      ExpectRestored(run);
    }
  }
}

TEST(Terminal, StopAndContinueMidLine) {
  PtyRun run;
  AnswerPrompt(run, "1");
  ASSERT_TRUE(run.WaitForText(kPrompt + "1"));
  run.Signal(SIGTSTP);
  ASSERT_TRUE(run.WaitUntil([&] { return run.ProcessState() == 'T'; }));
  ExpectRestored(run);  // the terminal is the user's while the program is stopped
  run.Signal(SIGCONT);
  ASSERT_TRUE(run.WaitUntil([&] { return (run.SettingsNow().c_lflag & ICANON) == 0; }));
  run.Send("1\r");
  ExpectRunWithLength(run, "11", 11);  // the half-typed line survived
  ExpectRestored(run);
}

// Stopped from outside (no chance to give the terminal back), and the terminal set back to
// cooked meanwhile: on SIGCONT the program takes raw mode again.
TEST(Terminal, AContinueAfterAStopFromOutsideTakesRawModeAgain) {
  PtyRun run;
  AnswerPrompt(run, "1");
  ASSERT_TRUE(run.WaitForText(kPrompt + "1"));
  run.Signal(SIGSTOP);
  ASSERT_TRUE(run.WaitUntil([&] { return run.ProcessState() == 'T'; }));
  run.SetSettings(run.SettingsBefore());
  run.Signal(SIGCONT);
  ASSERT_TRUE(run.WaitUntil([&] { return (run.SettingsNow().c_lflag & ICANON) == 0; }));
  run.Send("2\r");
  ExpectRunWithLength(run, "12", 12);
  ExpectRestored(run);
}

// Answered without a terminal, on the stream each belongs to.
TEST(CommandLine, HelpVersionAndUnknownOptions) {
  const std::string usage = "Usage: array-exercise [--help | --version]\n";
  const struct {
    std::vector<std::string> arguments;
    int exit_code;
    std::string out_begins;
    std::string err;
  } cases[] = {
      {{"--help"}, 0, usage, ""},
      {{"-h"}, 0, usage, ""},
      {{"--version"}, 0, "array-exercise " ARRAY_EXERCISE_VERSION "\n", ""},
      {{"-V"}, 0, "array-exercise " ARRAY_EXERCISE_VERSION "\n", ""},
      {{"--version", "--help"}, 0, usage, ""},
      {{"--bogus"}, 2, "", "array-exercise: unknown option '--bogus'\n" + usage},
      {{"-h", "x\033[2J"}, 2, "", "array-exercise: unknown option 'x?[2J'\n" + usage},
      // Cyrillic stays; a C1 control (as UTF-8, and raw) and a stray byte do not.
      {{"д\xc2\x9b\x9b\xff"}, 2, "", "array-exercise: unknown option 'д?\?\?'\n" + usage},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = pty_test::CommandUnderTest();
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const pty_test::DetachedResult result = pty_test::RunWithoutTerminal(argv);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.arguments[0];
    EXPECT_EQ(result.out.substr(0, c.out_begins.size()), c.out_begins) << c.arguments[0];
    EXPECT_EQ(result.err, c.err) << c.arguments[0];
    if (c.out_begins == usage) {
      EXPECT_NE(result.out.find("array-exercise(1)"), std::string::npos) << result.out;
    }
  }
}

TEST(Terminal, NoTerminalIsOneClearLine) {
  const pty_test::DetachedResult result = pty_test::RunWithoutTerminal();
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, "");
  ASSERT_FALSE(result.err.empty());
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
}

TEST(Terminal, WritesNoModeSwitchesAndNoControlBytesFromText) {
  PtyRun run;
  AnswerPrompt(run, "3\r");
  WaitForB(run);
  run.Send(" ");
  EXPECT_EQ(run.WaitForExit(), 0);
  const std::string& out = run.Output();
  // The only escape sequences are the clear (twice: the driver's and the entry's).
  std::string stripped = out;
  const std::string clear = "\033[0m\033[H\033[2J";
  int clears = 0;
  for (std::size_t at; (at = stripped.find(clear)) != std::string::npos; ++clears) {
    stripped.erase(at, clear.size());
  }
  EXPECT_EQ(clears, 2);
  for (char c : stripped) {
    const auto u = static_cast<unsigned char>(c);
    EXPECT_TRUE(u >= 0x20 || u == '\r' || u == '\n') << "control byte " << static_cast<int>(u);
  }
}

// The write calls the program made to its terminal, from a strace log of
// `openat,write,close`: writes to the descriptor of the last /dev/tty opened, until it is
// closed (the number may be another file's after that).
std::vector<std::string> TerminalWrites(const std::string& log_path) {
  std::ifstream log(log_path);
  std::vector<std::string> writes;
  std::string fd;  // once /dev/tty is open
  for (std::string line; std::getline(log, line);) {
    if (line.find("\"/dev/tty\"") != std::string::npos) {
      const std::size_t equals = line.rfind("= ");
      if (equals != std::string::npos) fd = line.substr(equals + 2);
    } else if (!fd.empty() && line.rfind("write(" + fd + ",", 0) == 0) {
      writes.push_back(line);
    } else if (!fd.empty() && line.rfind("close(" + fd + ")", 0) == 0) {
      fd.clear();
    }
  }
  return writes;
}

TEST(Terminal, EachFrameIsOneWrite) {
  if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "needs strace";
  char log_path[] = "/tmp/array-exercise-writes-XXXXXX";
  const int log_fd = mkstemp(log_path);
  ASSERT_GE(log_fd, 0);
  close(log_fd);
  Options options;
  options.program = "/usr/bin/env";
  // LeakSanitizer stops the world with ptrace, which a traced program may not.
  options.arguments = {"ASAN_OPTIONS=detect_leaks=0",
                       "/usr/bin/strace",
                       "-qq",
                       "-s",
                       "4096",
                       "-e",
                       "trace=openat,write,close",
                       "-e",
                       "signal=none",
                       "-o",
                       log_path};
  for (const std::string& word : pty_test::CommandUnderTest())
    options.arguments.push_back(word);
  PtyRun run(options);
  AnswerPrompt(run, "5");
  ASSERT_TRUE(run.WaitForText(kPrompt + "5"));
  run.Send("\r");
  WaitForB(run);
  run.Send(" ");
  const int exit_code = run.WaitForExit();
  const std::vector<std::string> writes = TerminalWrites(log_path);
  std::remove(log_path);
  if (exit_code != 0 && writes.empty()) GTEST_SKIP() << "strace cannot trace here";
  EXPECT_EQ(exit_code, 0);
  // The clear and the prompt; the echo of 5; everything from Enter to the end of B. The end
  // has nothing left to write.
  ASSERT_EQ(writes.size(), 3U) << run.Output();
  EXPECT_NE(writes[0].find("\\33[2J"), std::string::npos) << writes[0];
  EXPECT_NE(writes[1].find("\"5\""), std::string::npos) << writes[1];
  EXPECT_NE(writes[2].find("-1<= A(i) <=2\\r\\n"), std::string::npos) << writes[2];
}

}  // namespace

namespace {

TEST(Terminal, TypeAheadCounts) {
  // Typed before the program started: the terminal then still turned Enter into a line feed.
  Options options;
  options.type_ahead = "7\r";
  PtyRun run(options);
  ExpectRunWithLength(run, "7", 7);
}

}  // namespace
