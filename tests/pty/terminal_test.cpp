// The built program on a pseudo-terminal, its screen read through a terminal emulator.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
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

// A seed on the command line gives the same A at every run, in both of its forms; the last
// one given counts.
TEST(Terminal, TheSeedGivesTheSameArrayEveryTime) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--seed", "42"}, {"--seed=42"}, {"--seed", "7", "--seed", "42"}}) {
    Options options;
    options.arguments = arguments;
    PtyRun run(options);
    AnswerPrompt(run, "5\r");
    WaitForB(run);
    EXPECT_EQ(run.Row(0), kPrompt + "5");
    EXPECT_EQ(run.Row(3), "  3 -1  2  2  0") << testing::PrintToString(arguments);
    EXPECT_EQ(run.Row(7), " -1  2  2  0");
    run.Send(" ");
    EXPECT_EQ(run.WaitForExit(), 0);
    ExpectRestored(run);
  }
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

// The program takes from the terminal only the bytes of the keys it uses: what follows the
// final key, or the line whose end stops the program, is left in the terminal's input queue,
// in order, for the shell; a sequence is taken whole, however long.
TEST(Terminal, WhatFollowsTheLastKeyIsLeftForTheShell) {
  std::string long_sequence = "\033[";
  for (int i = 0; i < 1000; ++i)
    long_sequence += "1;";
  long_sequence += "1~";
  enum class When { kBeforeStart, kAtThePrompt, kAtTheWait };
  const struct {
    const char* name;
    When when;
    std::string bytes;  // sent in one write: one read's worth for the program
    int exit_code;
    std::string left;
    std::string line = "";  // what the prompt's row shows after it, for keys at the prompt
  } cases[] = {
      {"keys after the final one", When::kAtTheWait, "xyz", 0, "yz"},
      {"a line after a cursor key", When::kAtTheWait, kUp + "ls\r", 0, "ls\r"},
      {"a paste with the final key", When::kAtThePrompt, "5\rxls\r", 0, "ls\r", "5"},
      {"a line after a malformed one", When::kAtThePrompt, "5x\rls\r", 106, "ls\r", "5x"},
      // Typed under the settings of the time, which turned Enter into a line feed.
      {"type-ahead", When::kBeforeStart, "7\rqls\r", 0, "ls\n"},
      {"a long sequence at the wait", When::kAtTheWait, long_sequence, 0, ""},
      {"a long sequence in the line", When::kAtThePrompt, long_sequence + "3\r ls", 0, "ls", "3"},
      // A key that turns out malformed takes at most the byte that showed it had ended;
      // nothing after that byte.
      {"a UTF-8 lead of four", When::kAtTheWait, "\xf0ls -l\r", 0, "s -l\r"},
      {"a Latin-1 letter", When::kAtTheWait, "\xe9ls -l\r", 0, "s -l\r"},
      {"a UTF-8 lead of two", When::kAtTheWait, "\xc3ls\r", 0, "s\r"},
      {"Esc Esc and a letter", When::kAtTheWait, "\033\033ls\r", 0, "s\r"},
      {"a sequence cut by Enter", When::kAtTheWait, "\033[1\rls\r", 0, "ls\r"},
      {"a UTF-8 lead typed ahead", When::kBeforeStart, "7\r\xf0ls -l\r", 0, "s -l\n"},
      // The byte that ended it is a key of its own while keys are read: here the Enter.
      {"a lead cut by Enter in the line", When::kAtThePrompt, "3\xf0\rls", 0, "s", "3"},
  };
  for (const auto& c : cases) {
    Options options;
    if (c.when == When::kBeforeStart) options.type_ahead = c.bytes;
    PtyRun run(options);
    if (c.when == When::kAtThePrompt) AnswerPrompt(run, c.bytes);
    std::size_t shown = 0;
    if (c.when == When::kAtTheWait) {
      AnswerPrompt(run, "3\r");
      WaitForB(run);
      ASSERT_TRUE(
          run.WaitUntil([&] { return Numbers(run.Row(7)) == InInterval(Numbers(run.Row(3))); }));
      shown = run.Output().size();
      run.Send(c.bytes);
    }
    EXPECT_EQ(run.WaitForExit(), c.exit_code) << c.name;
    EXPECT_EQ(run.TakeUnreadInput(), c.left) << c.name;
    if (c.when == When::kAtTheWait) {
      EXPECT_EQ(run.Output().size(), shown) << c.name << ": nothing of the key is shown";
    }
    if (c.when == When::kAtThePrompt) {
      EXPECT_EQ(run.Row(0), kPrompt + c.line) << c.name;
    }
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

// Each stop signal: the terminal given back before the stop, raw again after it.
TEST(Terminal, StopAndContinueMidLine) {
  for (const int stop : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    PtyRun run;
    AnswerPrompt(run, "1");
    ASSERT_TRUE(run.WaitForText(kPrompt + "1"));
    run.Signal(stop);
    ASSERT_TRUE(run.WaitUntil([&] { return run.ProcessState() == 'T'; })) << stop;
    ExpectRestored(run);  // the terminal is the user's while the program is stopped
    run.Signal(SIGCONT);
    ASSERT_TRUE(run.WaitUntil([&] { return (run.SettingsNow().c_lflag & ICANON) == 0; }));
    run.Send("1\r");
    ExpectRunWithLength(run, "11", 11);  // the half-typed line survived
    ExpectRestored(run);
  }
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

// Stopped at the final key and continued: the screen is drawn again from the model, row
// for row as it was, the cursor where it was; also where the output scrolled, and on
// screens taller than the classic 25 rows.
TEST(Terminal, AfterAStopTheScreenIsDrawnAgainAsItWas) {
  const struct {
    int columns;
    int rows;
  } sizes[] = {{80, 25}, {80, 40}, {12, 30}};
  for (const auto& size : sizes) {
    Options options;
    options.columns = size.columns;
    options.rows = size.rows;
    PtyRun run(options);
    ASSERT_TRUE(run.WaitForText("Введите")) << run.Output();
    run.Send("100\r");
    // Waiting for the final key: the output of A and B is there, and has stopped.
    ASSERT_TRUE(run.WaitUntil([&] { return run.Output().size() > 600; })) << run.Output();
    std::size_t seen = 0;
    ASSERT_TRUE(run.WaitUntil([&] {
      const bool still = seen == run.Output().size() && seen > 0 && run.ProcessState() == 'S';
      seen = run.Output().size();
      if (!still) usleep(100 * 1000);
      return still;
    }));
    const std::vector<std::string> before = run.Rows();
    ASSERT_GT(before.size(), 5U);
    const int row = run.CursorRow();
    const int column = run.CursorColumn();
    run.Signal(SIGTSTP);
    ASSERT_TRUE(run.WaitUntil([&] { return run.ProcessState() == 'T'; }));
    const std::size_t stopped_at = run.Output().size();
    run.Signal(SIGCONT);
    ASSERT_TRUE(run.WaitUntil(
        [&] { return run.Output().find("\033[2J", stopped_at) != std::string::npos; }));
    run.WaitUntil([&] { return run.Rows() == before; }, std::chrono::seconds(2));
    EXPECT_EQ(run.Rows(), before) << size.columns << "x" << size.rows;
    // Every cursor move of the repaint within the screen (a terminal clamps one beyond it,
    // and paints the bottom row over).
    const std::string repaint = run.Output().substr(stopped_at);
    for (std::size_t at = repaint.find("\033["); at != std::string::npos;
         at = repaint.find("\033[", at + 1)) {
      int move_row = 0;
      int move_column = 0;
      char end = 0;
      if (std::sscanf(repaint.c_str() + at, "\033[%d;%d%c", &move_row, &move_column, &end) == 3 &&
          end == 'H') {
        EXPECT_LE(move_row, size.rows) << size.columns << "x" << size.rows;
        EXPECT_LE(move_column, size.columns) << size.columns << "x" << size.rows;
      }
    }
    EXPECT_EQ(run.CursorRow(), row) << size.columns << "x" << size.rows;
    EXPECT_EQ(run.CursorColumn(), column) << size.columns << "x" << size.rows;
    run.Send(" ");
    EXPECT_EQ(run.WaitForExit(), 0);
  }
}

// The columns of one line of UTF-8: every byte but a continuation byte starts one.
std::size_t Columns(const std::string& line) {
  std::size_t columns = 0;
  for (const char c : line) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++columns;
  }
  return columns;
}

// Answered without a terminal, on the stream each belongs to. The program takes no operands:
// a word, `-`, and anything after `--` is one.
TEST(CommandLine, HelpVersionAndUnknownOptions) {
  const std::string usage = "Usage: array-exercise [--seed N] [--help | --version]\n";
  const std::string unknown = "array-exercise: unknown option '";
  const std::string operand = "array-exercise: extra operand '";
  const std::string missing = "array-exercise: option '--seed";
  const std::string missing_end = "' needs a seed: a whole number from 0 to 4294967295\n";
  const std::string bad_seed = "array-exercise: invalid seed '";
  const std::string seed_range = "a whole number from 0 to 4294967295 is needed\n";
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
      {{"--help", "--"}, 0, usage, ""},
      {{"--"}, 1, "", "array-exercise: no terminal to run on (cannot open /dev/tty)\n"},
      {{"--bogus"}, 2, "", unknown + "--bogus'\n" + usage},
      {{"--", "--help"}, 2, "", operand + "--help'\n" + usage},
      {{"--", "--"}, 2, "", operand + "--'\n" + usage},
      {{"-"}, 2, "", operand + "-'\n" + usage},
      {{"-h", "x\033[2J"}, 2, "", operand + "x?[2J'\n" + usage},
      // A seed that is not one: missing, empty, not decimal digits, beyond 32 bits. It
      // decides before --help, as any argument not understood does.
      {{"--seed"}, 2, "", missing + missing_end + usage},
      {{"--help", "--seed"}, 2, "", missing + missing_end + usage},
      {{"--seed", ""}, 2, "", bad_seed + "': " + seed_range + usage},
      {{"--seed="}, 2, "", bad_seed + "': " + seed_range + usage},
      {{"--seed", "abc", "--help"}, 2, "", bad_seed + "abc': " + seed_range + usage},
      {{"--seed=-1"}, 2, "", bad_seed + "-1': " + seed_range + usage},
      {{"--seed", "+1"}, 2, "", bad_seed + "+1': " + seed_range + usage},
      {{"--seed", " 1"}, 2, "", bad_seed + " 1': " + seed_range + usage},
      {{"--seed", "0x10"}, 2, "", bad_seed + "0x10': " + seed_range + usage},
      {{"--seed", "4294967296"}, 2, "", bad_seed + "4294967296': " + seed_range + usage},
      {{"--seed=99999999999999999999"},
       2,
       "",
       bad_seed + "99999999999999999999': " + seed_range + usage},
      {{"--seed", "\033[2J"}, 2, "", bad_seed + "?[2J': " + seed_range + usage},
      {{"--seeds=1"}, 2, "", unknown + "--seeds=1'\n" + usage},
      {{"--", "--seed", "1"}, 2, "", operand + "--seed'\n" + usage},
      // A good seed, then --help: the help. The largest seed, then no terminal: a run.
      {{"--seed", "4294967295", "--help"}, 0, usage, ""},
      {{"--seed=0"}, 1, "", "array-exercise: no terminal to run on (cannot open /dev/tty)\n"},
      // Cyrillic stays; a C1 control (as UTF-8, and raw) and a stray byte do not.
      {{"д\xc2\x9b\x9b\xff"}, 2, "", operand + "д?\?\?'\n" + usage},
      // Characters of two, three and four bytes stay whole, the first and last of each length.
      {{"--\u0080\u07ff\u0800€\uffff😀\U0010ffff"},
       2,
       "",
       unknown + "--?\u07ff\u0800€\uffff😀\U0010ffff'\n" + usage},
      // A bad continuation byte as the second, third and fourth; a character cut at the end.
      {{"--\xd0"
        "A\xe2\x82"
        "A\xf0\x9f\x98"
        "Aж\xe2\x82"},
       2,
       "",
       unknown + "--?A?\?A?\?\?Aж?\?'\n" + usage},
      // Stray continuation bytes, the leads never used (0xC0, 0xC1, 0xF5 and above).
      {{"--\x80\xbf\xc0\xaf\xc1\xbf\xf5\x80\x80\x80"},
       2,
       "",
       unknown + "--" + std::string(10, '?') + "'\n" + usage},
      // An overlong three- and four-byte form, a surrogate, a value beyond U+10FFFF.
      {{"--\xe0\x9f\xbf\xf0\x8f\xbf\xbf\xed\xa0\x80\xf4\x90\x80\x80"},
       2,
       "",
       unknown + "--" + std::string(14, '?') + "'\n" + usage},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = pty_test::CommandUnderTest();
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const pty_test::DetachedResult result = pty_test::RunWithoutTerminal(argv);
    const std::string name = testing::PrintToString(c.arguments);
    EXPECT_EQ(result.exit_code, c.exit_code) << name;
    EXPECT_EQ(result.out.substr(0, c.out_begins.size()), c.out_begins) << name;
    EXPECT_EQ(result.err, c.err) << name;
    if (c.out_begins == usage) {
      EXPECT_NE(result.out.find("array-exercise(1)"), std::string::npos) << result.out;
      // Each line fits an 80-column terminal without reaching its last column.
      std::istringstream lines(result.out);
      for (std::string line; std::getline(lines, line);)
        EXPECT_LE(Columns(line), 79U) << line;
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
  // The only escape sequence is the clear, once: the driver's and the entry's clear come in
  // the same frame, and the second adds nothing.
  std::string stripped = out;
  const std::string clear = "\033[0m\033[H\033[2J";
  int clears = 0;
  for (std::size_t at; (at = stripped.find(clear)) != std::string::npos; ++clears) {
    stripped.erase(at, clear.size());
  }
  EXPECT_EQ(clears, 1);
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

// One write whenever the program is about to wait, also where the keys come faster than
// the program reads them: a paste is echoed in one write, type-ahead shares the first.
TEST(Terminal, EachFrameIsOneWrite) {
  if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "needs strace";
  const std::string clear = "\\33[2J";
  const std::string end_of_b = "-1<= A(i) <=2\\r\\n";
  const std::string pasted = "5" + std::string(59, ' ');
  const struct {
    const char* name;
    std::string type_ahead;
    std::string line;  // sent at the prompt, before Enter
    // What each write holds: the clear and the prompt; the echo; everything from Enter to
    // the end of B. The end has nothing left to write.
    std::vector<std::string> writes;
  } cases[] = {
      {"typed", "", "5", {clear, "\"5\"", end_of_b}},
      // The prompt takes 26 columns: the paste wraps after 54 of its characters.
      {"pasted",
       "",
       pasted,
       {clear, "\"5" + std::string(53, ' ') + "\\r\\n" + std::string(6, ' ') + "\"", end_of_b}},
      {"typed ahead", "5\r", "", {clear}},  // all of it, up to the end of B
  };
  for (const auto& c : cases) {
    char log_path[] = "/tmp/array-exercise-writes-XXXXXX";
    const int log_fd = mkstemp(log_path);
    ASSERT_GE(log_fd, 0);
    close(log_fd);
    Options options;
    options.type_ahead = c.type_ahead;
    options.program = "/usr/bin/env";
    // LeakSanitizer stops the world with ptrace, which a traced program may not.
    options.arguments = {"ASAN_OPTIONS=detect_leaks=0",
                         "/usr/bin/strace",
                         "-qq",
                         "-s",
                         "4096",
                         "-e",
                         "trace=open,openat,write,close",  // musl opens with open
                         "-e",
                         "signal=none",
                         "-o",
                         log_path};
    for (const std::string& word : pty_test::CommandUnderTest())
      options.arguments.push_back(word);
    PtyRun run(options);
    if (!c.line.empty()) {
      AnswerPrompt(run, c.line);
      ASSERT_TRUE(run.WaitForText(kPrompt + "5"));
      run.Send("\r");
    }
    WaitForB(run);
    run.Send(" ");
    const int exit_code = run.WaitForExit();
    const std::vector<std::string> writes = TerminalWrites(log_path);
    std::remove(log_path);
    if (exit_code != 0 && writes.empty()) GTEST_SKIP() << "strace cannot trace here";
    EXPECT_EQ(exit_code, 0) << c.name;
    ASSERT_EQ(writes.size(), c.writes.size()) << c.name << ": " << run.Output();
    for (std::size_t i = 0; i < writes.size(); ++i) {
      EXPECT_NE(writes[i].find(c.writes[i]), std::string::npos) << c.name << ": " << writes[i];
    }
    EXPECT_NE(writes.back().find(end_of_b), std::string::npos) << c.name;
  }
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
