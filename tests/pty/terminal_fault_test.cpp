// The built program under hostile input and a hostile terminal: settings left on it, a
// terminal that never drains, settings changes that fail, signals with standard input
// closed.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "exercise_texts.h"
#include "pty_harness.h"
#include "terminal_shim.h"

namespace {

using pty_test::Options;
using pty_test::PtyRun;
using pty_test::SeenFile;
using pty_test::ShimOptions;
using namespace std::chrono_literals;

using exercise_texts::kPromptShown;
const std::string kExplanationEnd = "A(i) <=2";

void ExpectRestored(const PtyRun& run) {
  EXPECT_TRUE(pty_test::SameSettings(run.SettingsBefore(), run.SettingsNow()));
}

TEST(TerminalFaults, ABurstOfRandomBytesAtThePrompt) {
  // Without Enter among them all 10,000 go through the line editor; with it, lines end early.
  for (const bool with_enter : {false, true}) {
    PtyRun run;
    ASSERT_TRUE(run.WaitForText(kPromptShown));
    std::mt19937 random(with_enter ? 2 : 1);
    std::string burst;
    while (burst.size() < 10000) {
      const auto byte = static_cast<char>(random() & 0xFF);
      if (byte == '\x1c') continue;  // never the break key
      if (!with_enter && byte == '\r') continue;
      // With Enter the program may end mid-burst; bytes typed after it gave the terminal back
      // are the terminal's again, and its signal characters would signal the exiting program.
      if (with_enter && (byte == '\x03' || byte == '\x1a')) continue;
      burst += byte;
    }
    run.Send(burst + "\r");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int code = -1;
    while (std::chrono::steady_clock::now() < deadline) {
      code = run.WaitForExit(std::chrono::milliseconds(500));
      if (run.Exited()) break;
      run.Send(" \r");  // still waiting for an Enter, or for its final key
    }
    EXPECT_TRUE(code == 0 || code == 106) << "exit " << code;
    ExpectRestored(run);
  }
}

TEST(TerminalFaults, ResizeStormsWhileTyping) {
  PtyRun run;
  ASSERT_TRUE(run.WaitForText(kPromptShown));
  std::mt19937 random(7);
  for (int i = 0; i < 300; ++i) {
    run.Resize(1 + static_cast<int>(random() % 200), 1 + static_cast<int>(random() % 60));
    if (i % 100 == 0) run.Send("1");
    if (i % 10 == 0) run.WaitUntil([] { return false; }, std::chrono::milliseconds(1));
  }
  run.Resize(1, 1);
  // The explanation is 72 characters: at 72 columns the program's own wrap after it, then
  // its line end, leave an empty row before B (the terminal alone would leave none).
  run.Resize(72, 25);
  run.Send("\r");
  ASSERT_TRUE(run.WaitForText(exercise_texts::kExplanation)) << run.Output().substr(0, 400);
  run.Send(" ");
  EXPECT_EQ(run.WaitForExit(), 0);
  ExpectRestored(run);
  const std::vector<std::string> rows = run.Rows();
  const auto explanation = std::find(rows.begin(), rows.end(), exercise_texts::kExplanation);
  ASSERT_LT(explanation + 2, rows.end()) << run.Output().substr(0, 400);
  EXPECT_EQ(explanation[1], "");
  EXPECT_FALSE(exercise_texts::Numbers(explanation[2]).empty());  // B of 100 elements
}

TEST(TerminalFaults, ClosedUnderTheWaitingProgram) {
  PtyRun run;
  ASSERT_TRUE(run.WaitForText(kPromptShown));
  run.Send("3\r");
  ASSERT_TRUE(run.WaitForText(kExplanationEnd));
  const long before = run.CpuTicks();
  if (before < 0) GTEST_SKIP() << "no /proc here to read the program's CPU time from";
  usleep(500 * 1000);
  EXPECT_LE(run.CpuTicks() - before, 2) << "it uses the CPU while it waits";
  run.Hangup();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run.WaitForExit(std::chrono::seconds(1)), 129);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// The words that start the program from a shell that first runs `script`, then `exec "$@"`.
std::vector<std::string> FromShell(const std::string& script) {
  return {"/bin/sh", "-c", script + " exec \"$@\"", "sh"};
}

Options ThroughShell(const std::string& script) {
  Options options;
  const std::vector<std::string> words = FromShell(script);
  options.program = words[0];
  options.arguments.assign(words.begin() + 1, words.end());
  for (const std::string& word : pty_test::CommandUnderTest())
    options.arguments.push_back(word);
  return options;
}

bool Running(const PtyRun& run) {
  const char state = run.ProcessState();
  return state == 'S' || state == 'R';
}

bool Raw(const PtyRun& run) {
  return (run.SettingsNow().c_lflag & (ICANON | ECHO)) == 0;
}

// The rest of a run at the prompt with "1" typed: a length of 12, the key that ends it.
void FinishRun(PtyRun& run) {
  run.Send("2\r");
  ASSERT_TRUE(run.WaitForText(exercise_texts::kExplanation)) << run.Output().substr(0, 400);
  run.Send(" ");
  EXPECT_EQ(run.WaitForExit(), 0);
  ExpectRestored(run);
}

void TypeOne(PtyRun& run) {
  ASSERT_TRUE(run.WaitForText(kPromptShown)) << run.Output().substr(0, 400);
  run.Send("1");
  ASSERT_TRUE(run.WaitForText(exercise_texts::kPrompt + "1"));
}

// Whether the output holds `line` as a whole line.
bool HoldsLine(const PtyRun& run, const std::string& line) {
  const std::string& out = run.Output();
  for (std::size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) {
    const std::size_t end = at + line.size();
    if (end < out.size() && (out[end] == '\r' || out[end] == '\n')) return true;
  }
  return false;
}

// --- Settings left on the terminal -----------------------------------------------------------

// A read minimum and a read time left on the terminal: the program sets its own, runs, and
// gives them back as it found them.
TEST(TerminalFaults, AReadMinimumAndTimeLeftOnTheTerminal) {
  PtyRun run(ThroughShell("stty min 5 time 3 &&"));
  TypeOne(run);
  EXPECT_TRUE(Raw(run));
  run.Send("2\r");
  ASSERT_TRUE(run.WaitForText(exercise_texts::kExplanation)) << run.Output().substr(0, 400);
  run.Send(" ");
  EXPECT_EQ(run.WaitForExit(), 0);
  const termios now = run.SettingsNow();
  EXPECT_EQ(now.c_cc[VMIN], 5);
  EXPECT_EQ(now.c_cc[VTIME], 3);
  EXPECT_NE(now.c_lflag & ICANON, 0U);
}

// Input flags left on the terminal that change what a key sends: raw mode clears them, the
// program runs (an Enter is an Enter), and they are there again after the end.
TEST(TerminalFaults, InputFlagsLeftOnTheTerminalAreCleared) {
  const struct {
    const char* flags;
    tcflag_t set;
  } cases[] = {{"igncr", IGNCR},
               {"inlcr", INLCR},
               {"-icrnl inlcr", INLCR},
               {"istrip parmrk inpck", ISTRIP | PARMRK | INPCK}};
  for (const auto& [flags, set] : cases) {
    PtyRun run(ThroughShell(std::string("stty ") + flags + " &&"));
    ASSERT_TRUE(run.WaitForText(kPromptShown)) << flags << ": " << run.Output().substr(0, 400);
    const termios raw = run.SettingsNow();
    EXPECT_EQ(raw.c_iflag & (IGNCR | INLCR | ICRNL | ISTRIP | PARMRK | INPCK), 0U) << flags;
    run.Send("2\r");
    ASSERT_TRUE(run.WaitForText(exercise_texts::kExplanation)) << flags;
    run.Send(" ");
    EXPECT_EQ(run.WaitForExit(), 0) << flags;
    EXPECT_EQ(run.SettingsNow().c_iflag & set, set) << flags;
    EXPECT_NE(run.SettingsNow().c_lflag & ICANON, 0U) << flags;
  }
}

// Too few descriptors for the terminal's second one (a limit of 4), or for the wake pipe
// (5): the line that says there is no terminal, and nothing else (no settings said to be
// lost of a terminal never taken).
TEST(TerminalFaults, TooFewDescriptorsForTheTerminalIsOneLine) {
#if defined(SUITE_SANITIZED)
  GTEST_SKIP() << "the sanitizers' run-time wants descriptors of its own";
#endif
  if (pty_test::CommandUnderTest().size() != 1)
    GTEST_SKIP() << "the program runs under a launcher, which wants descriptors of its own";
  for (const char* limit : {"4", "5"}) {
    const SeenFile standard_error;
    // Standard input, output and error only, then the limit.
    Options options = ThroughShell("exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- && ulimit -n " +
                                   std::string(limit) + " &&");
    options.stderr_file = standard_error.Path();
    PtyRun run(options);
    EXPECT_EQ(run.WaitForExit(), 1) << limit;
    std::ifstream file(standard_error.Path());
    const std::string said((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    EXPECT_EQ(said.rfind("array-exercise: ", 0), 0U) << limit << ": " << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << limit << ": " << said;
    EXPECT_EQ(said.find("restored"), std::string::npos) << limit << ": " << said;
  }
}

// A signal the caller ignores stays ignored: it neither ends nor disturbs the run.
TEST(TerminalFaults, ASignalIgnoredByTheCallerStaysIgnored) {
  std::vector<int> signals = {SIGUSR1, SIGALRM, SIGPIPE};
#if defined(SIGRTMIN)
  signals.push_back(SIGRTMIN + 2);
#endif
  for (const int signal : signals) {
    PtyRun run(ThroughShell("trap '' " + std::to_string(signal) + " &&"));
    TypeOne(run);
    run.Signal(signal);
    run.WaitUntil([] { return false; }, 200ms);
    ASSERT_TRUE(Running(run)) << "signal " << signal << " ended the program";
    EXPECT_TRUE(Raw(run)) << signal;
    FinishRun(run);
  }
}

// --- Breaks at the moments between the checks ------------------------------------------------

// A break that comes while raw mode is being taken (the shim holds it there) is acted on at
// the first clear: ^C alone, never the prompt before it. One right after the Enter that ends
// the line (the shim sends it from the read that brings the Enter) is acted on before the
// exercise's output: ^C after the line.
TEST(TerminalFaults, ABreakIsActedOnAtTheNextCheck) {
  {
    SeenFile seen;
    PtyRun run(
        ShimOptions({"TERMINAL_SHIM_TCSETATTR=po", "TERMINAL_SHIM_PAUSE_MS=400"}, seen.Path()));
    SKIP_UNLESS_SHIM_WAS_IN(run, seen);
    run.Signal(SIGINT);
    EXPECT_EQ(run.WaitForExit(), 255);
    EXPECT_EQ(run.Rows(), std::vector<std::string>{"^C"}) << run.Output();
    ExpectRestored(run);
  }
  {
    SeenFile seen;
    PtyRun run(ShimOptions({"TERMINAL_SHIM_SIGNAL_AT=13," + std::to_string(SIGINT)}, seen.Path()));
    SKIP_UNLESS_SHIM_WAS_IN(run, seen);
    TypeOne(run);
    run.Send("2\r");
    EXPECT_EQ(run.WaitForExit(), 255);
    EXPECT_EQ(run.Rows(), std::vector<std::string>{exercise_texts::kPrompt + "12^C"})
        << run.Output();
    ExpectRestored(run);
  }
}

// --- A stop in the middle of a paste --------------------------------------------------------

// The program is stopped while it reads a paste (the shim slows each read down), and the
// rest of the paste is read by somebody else meanwhile: after the continue the screen is
// drawn again at once, without a key, and the run goes on.
TEST(TerminalFaults, AStopInAPasteForgetsTheBytesThatWereWaiting) {
  SeenFile seen;
  PtyRun run(ShimOptions({"TERMINAL_SHIM_READ_PAUSE_MS=5"}, seen.Path()));
  SKIP_UNLESS_SHIM_WAS_IN(run, seen);
  TypeOne(run);
  std::string paste;
  for (int i = 0; i < 200; ++i)
    paste += "2\x7f";
  run.Send(paste);
  run.WaitUntil([] { return false; }, 300ms);
  run.Signal(SIGTSTP);
  ASSERT_TRUE(run.WaitUntil([&] { return run.ProcessState() == 'T'; }));
  ASSERT_FALSE(run.TakeUnreadInput().empty()) << "the paste was read to its end before the stop";
  const std::size_t before = run.Output().size();
  run.Signal(SIGCONT);
  EXPECT_TRUE(
      run.WaitUntil([&] { return run.Output().find("\033[2J", before) != std::string::npos; }, 2s))
      << "not drawn again after the continue";
  ASSERT_TRUE(run.WaitForText(exercise_texts::kPrompt + "1"));
  FinishRun(run);
}

// --- Stops ----------------------------------------------------------------------------------

// Each stop, not only the first, gives the terminal back before it stops.
TEST(TerminalFaults, EveryStopGivesTheTerminalBack) {
  PtyRun run;
  TypeOne(run);
  for (int stop = 1; stop <= 3; ++stop) {
    run.Signal(SIGTSTP);
    ASSERT_TRUE(run.WaitUntil([&] { return run.ProcessState() == 'T'; })) << "stop " << stop;
    EXPECT_TRUE(pty_test::SameSettings(run.SettingsBefore(), run.SettingsNow()))
        << "raw while stopped, stop " << stop;
    run.Signal(SIGCONT);
    ASSERT_TRUE(run.WaitUntil([&] { return Raw(run); })) << "stop " << stop;
  }
  FinishRun(run);
}

// --- Signals that end the program, with standard input closed --------------------------------

// The terminal opens as descriptor 0 then; the handlers give it back all the same.
TEST(TerminalFaults, WithStandardInputClosedAnEndingSignalGivesTheTerminalBack) {
  const rlimit no_core{0, 0};  // the crash signals would leave core files behind
  setrlimit(RLIMIT_CORE, &no_core);
  std::vector<int> signals = {SIGUSR1, SIGALRM};
#if !defined(SUITE_SANITIZED)  // with the sanitizers, they report crashes themselves
  signals.insert(signals.end(), {SIGSEGV, SIGABRT});
#endif
  for (const int signal : signals) {
    PtyRun run(ThroughShell("exec <&-;"));
    ASSERT_TRUE(run.WaitForText(kPromptShown)) << run.Output().substr(0, 400);
    run.Send("4");
    ASSERT_TRUE(run.WaitForText(exercise_texts::kPrompt + "4"));
    run.Signal(signal);
    EXPECT_NE(run.WaitForExit(2s), -1) << "still running after signal " << signal;
    EXPECT_EQ(run.EndSignal(), signal);
    ExpectRestored(run);
  }
}

// Where an ending signal's default action is to ignore it after all (SIGIO on the BSDs and
// macOS; here the shim's raise() ignores SIGUSR1 in its place), the program goes on in raw
// mode, the handler in place for the next one.
TEST(TerminalFaults, AnEndingSignalThatIsIgnoredAfterAllLeavesTheRunRaw) {
  for (const bool input_closed : {false, true}) {
    SeenFile seen;
    PtyRun run(ShimOptions({"TERMINAL_SHIM_RAISE_IGNORED=" + std::to_string(SIGUSR1)}, seen.Path(),
                           input_closed ? FromShell("exec <&-;") : std::vector<std::string>{}));
    SKIP_UNLESS_SHIM_WAS_IN(run, seen);
    TypeOne(run);
    for (int i = 1; i <= 2; ++i) {
      run.Signal(SIGUSR1);
      run.WaitUntil([] { return false; }, 200ms);
      ASSERT_TRUE(Running(run)) << "signal " << i << ", input closed: " << input_closed;
      EXPECT_TRUE(Raw(run)) << "signal " << i << ", input closed: " << input_closed;
    }
    FinishRun(run);
  }
}

// --- A terminal that never drains -------------------------------------------------------------

// The output stalls on its way out, and a signal ends the run at once, with the exit code of
// the break either way, without a key and without the rest of the output: a SIGTERM while the
// program waits at its end to write the break key's ^C, a SIGINT while it writes the
// exercise.
TEST(TerminalFaults, ASignalEndsTheWaitForATerminalThatNeverDrains) {
  const struct {
    const char* stall;  // the output that never goes out
    const char* typed;  // after "1"
    int signal;
  } cases[] = {{"^C", "\x1c", SIGTERM}, {"A(i)", "\r", SIGINT}};
  for (const auto& c : cases) {
    SeenFile seen;
    PtyRun run(ShimOptions({std::string("TERMINAL_SHIM_STALL=") + c.stall}, seen.Path()));
    SKIP_UNLESS_SHIM_WAS_IN(run, seen);
    TypeOne(run);
    run.Send(c.typed);
    run.WaitUntil([] { return false; }, 300ms);
    ASSERT_TRUE(Running(run)) << c.stall << ": ended before the signal, no wait to cut short";
    run.Signal(c.signal);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run.WaitForExit(2s), 255) << c.stall;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << c.stall;
    EXPECT_FALSE(run.AnyRowContains(exercise_texts::kHeadingA)) << c.stall;
    ExpectRestored(run);
  }
}

// The output was taken but never drains (as on systems whose terminals keep it until it is
// read; the shim makes it so): the settings go back at once when the end came by a break or
// a signal, and a SIGTERM cuts short a wait for the drain at a normal end.
TEST(TerminalFaults, AnEndByASignalDoesNotWaitForTheOutputToDrain) {
  const struct {
    const char* name;
    int signal;      // at the final key's wait; 0: the final key
    bool cut_short;  // then a SIGTERM while the end waits for the drain
    int exit_code;
  } cases[] = {{"the break", SIGINT, false, 255},
               {"SIGTERM", SIGTERM, false, 143},
               {"a SIGTERM in the wait", 0, true, 0}};
  for (const auto& c : cases) {
    SeenFile seen;
    PtyRun run(ShimOptions({"TERMINAL_SHIM_NO_DRAIN=A(i)"}, seen.Path()));
    SKIP_UNLESS_SHIM_WAS_IN(run, seen);
    TypeOne(run);
    run.Send("2\r");
    ASSERT_TRUE(run.WaitForText(exercise_texts::kExplanation)) << c.name;
    if (c.signal != 0) {
      run.Signal(c.signal);
    } else {
      run.Send(" ");
      run.WaitUntil([] { return false; }, 300ms);
      ASSERT_TRUE(Running(run)) << c.name << ": the end did not wait for the drain";
      run.Signal(SIGTERM);
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run.WaitForExit(2s), c.exit_code) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << c.name;
    ExpectRestored(run);
  }
}

// --- Settings changes that fail -----------------------------------------------------------------

constexpr char kNoRaw[] = "array-exercise: the terminal cannot be put in raw mode";
constexpr char kNoRawEio[] =
    "array-exercise: the terminal cannot be put in raw mode (Input/output error)";
constexpr char kNotRestoredEio[] =
    "array-exercise: the terminal's settings could not be restored (Input/output error)";

struct SettingsCase {
  const char* calls;  // what each tcsetattr does in turn (see the shim)
  bool stop;          // a stop and continue at the prompt
  bool runs;          // the exercise runs to its end
  int exit_code;
  const char* line;  // the whole line said on standard error; nullptr: none
};

void PrintTo(const SettingsCase& c, std::ostream* out) {
  *out << "tcsetattr calls " << c.calls << (c.stop ? " with a stop" : "");
}

class SettingsChanges : public testing::TestWithParam<SettingsCase> {};

// Retried when interrupted, checked for what holds, and where they fail said in a line of
// its own; a run never goes on in cooked mode.
TEST_P(SettingsChanges, AreRetriedCheckedAndSaid) {
  const SettingsCase& c = GetParam();
  SeenFile seen;
  PtyRun run(ShimOptions({std::string("TERMINAL_SHIM_TCSETATTR=") + c.calls}, seen.Path()));
  SKIP_UNLESS_SHIM_WAS_IN(run, seen);
  if (c.runs || c.stop) {
    TypeOne(run);
    EXPECT_TRUE(Raw(run));
  }
  if (c.stop) {
    run.Signal(SIGTSTP);
    ASSERT_TRUE(run.WaitUntil([&] { return run.ProcessState() == 'T'; }));
    run.Signal(SIGCONT);
  }
  if (c.runs) {
    ASSERT_TRUE(run.WaitUntil([&] { return Raw(run); }));
    run.Send("2\r");
    ASSERT_TRUE(run.WaitForText(exercise_texts::kExplanation)) << run.Output().substr(0, 400);
    run.Send(" ");
  }
  EXPECT_EQ(run.WaitForExit(), c.exit_code);
  if (!c.stop && !c.runs) {
    EXPECT_FALSE(run.AnyRowContains(kPromptShown)) << "it ran in cooked mode";
    EXPECT_EQ(run.Rows().size(), 1U) << run.Output();  // one line, nothing else
  }
  // Only settings that cannot be put back at the end stay changed.
  const bool given_back = c.stop || c.line != kNotRestoredEio;
  if (given_back) ExpectRestored(run);
  if (c.line != nullptr) {
    EXPECT_TRUE(run.WaitUntil([&] { return HoldsLine(run, c.line); }, 1s)) << run.Output();
  }
  if (c.line != nullptr && !c.runs) {
    // The run's last words: nothing after the line's end (no tail of an earlier line).
    std::string out = run.Output();
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    const std::string last = std::string(c.line) + "\n";
    EXPECT_TRUE(out.size() >= last.size() && out.substr(out.size() - last.size()) == last)
        << run.Output();
  }
  if (c.line != nullptr && c.runs && !c.stop) {
    // The end's line: on the screen at the start of a row, though the terminal was left raw,
    // and what comes next starts a row too. (The reason may wrap: the line up to it.)
    const std::string shown = std::string(c.line).substr(0, std::string(c.line).find(" ("));
    const std::vector<std::string> rows = run.Rows();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const std::string& text) {
      return text.find(shown) != std::string::npos;
    });
    ASSERT_NE(row, rows.end()) << run.Output();
    EXPECT_EQ(row->rfind(shown, 0), 0U) << *row;
    EXPECT_EQ(run.CursorColumn(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsChanges,
    testing::Values(
        // Every change interrupted once: taken on the second try, at start and at the end.
        SettingsCase{"eo", false, true, 0, nullptr},
        // Refused at start, or said to be made and not made: the reason where there is one.
        SettingsCase{"f", false, false, 1, kNoRawEio}, SettingsCase{"n", false, false, 1, kNoRaw},
        // The same when raw mode is taken again after a stop: the run ends, exit code 1.
        SettingsCase{"oofo", true, false, 1, kNoRawEio},
        SettingsCase{"oono", true, false, 1, kNoRaw},
        // Not given back for the stop, then refused after it: both said, each line whole.
        SettingsCase{"off", true, false, 1, kNoRawEio},
        // The settings not given back for the stop: said, and the run goes on. Not given
        // back at the end: said, and the end is not a clean one (exit code 1).
        SettingsCase{"ofoo", true, true, 0, kNotRestoredEio},
        SettingsCase{"of", false, true, 1, kNotRestoredEio}));

// A signal that ends the program, where its handler cannot put the settings back: the
// handler says so in the line the message table holds for it, and the program still ends by
// that signal.
TEST(TerminalFaults, AnEndingSignalWhoseRestoreFailsSaysSo) {
  SeenFile seen;
  PtyRun run(ShimOptions({"TERMINAL_SHIM_TCSETATTR=of"}, seen.Path()));
  SKIP_UNLESS_SHIM_WAS_IN(run, seen);
  TypeOne(run);
  run.Signal(SIGUSR1);
  EXPECT_NE(run.WaitForExit(2s), -1) << "still running after SIGUSR1";
  EXPECT_EQ(run.EndSignal(), SIGUSR1);
  EXPECT_TRUE(run.WaitUntil(
      [&] {
        return HoldsLine(run, "array-exercise: the terminal's settings could not be restored");
      },
      1s))
      << run.Output();
}

// A terminal that hangs up while the final restore is being made (the shim holds it there)
// has no settings left to take back: that is no failure, and a run ended by its final key
// keeps 0. The caller ignores SIGHUP (as nohup does), so that the program learns of the
// hang-up from the terminal alone.
TEST(TerminalFaults, AHangUpDuringTheFinalRestoreIsNoFailure) {
  SeenFile seen;
  PtyRun run(ShimOptions({"TERMINAL_SHIM_TCSETATTR=op", "TERMINAL_SHIM_PAUSE_MS=400"}, seen.Path(),
                         FromShell("trap '' HUP &&")));
  SKIP_UNLESS_SHIM_WAS_IN(run, seen);
  TypeOne(run);
  run.Send("2\r");
  ASSERT_TRUE(run.WaitForText(exercise_texts::kExplanation)) << run.Output().substr(0, 400);
  run.Send(" ");
  run.WaitUntil([] { return false; }, 150ms);  // into the held restore
  run.Hangup();
  EXPECT_EQ(run.WaitForExit(2s), 0);
}

// A hang-up while a change of the settings is held by the shim (the restore for a stop, raw
// mode taken again after it, raw mode at the start) ends the program as a hang-up, with
// nothing said: the terminal has no settings left to change, and no one to continue a stop.
// In a shell, the job's shell may take the terminal back meanwhile and then hang up. The
// caller ignores SIGHUP, and standard error is a file, which outlives the terminal.
TEST(TerminalFaults, AHangUpDuringAChangeOfTheSettingsIsAHangUp) {
  const struct {
    const char* moment;
    const char* calls;  // the held one is p
    bool stop;
    bool resume;
  } cases[] = {
      {"the restore for a stop", "op", true, false},
      {"raw mode again after a stop", "oop", true, true},
      {"raw mode at the start", "p", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moment);
    SeenFile seen;
    SeenFile error;
    PtyRun run(ShimOptions(
        {std::string("TERMINAL_SHIM_TCSETATTR=") + c.calls, "TERMINAL_SHIM_PAUSE_MS=400"},
        seen.Path(), FromShell("trap '' HUP && exec 2>'" + error.Path() + "' &&")));
    SKIP_UNLESS_SHIM_WAS_IN(run, seen);
    if (c.stop) {
      TypeOne(run);
      run.Signal(SIGTSTP);
    }
    if (c.resume) {
      ASSERT_TRUE(run.WaitUntil([&] { return run.ProcessState() == 'T'; }));
      run.Signal(SIGCONT);
    }
    run.WaitUntil([] { return false; }, 150ms);  // into the held change
    run.Hangup();
    EXPECT_EQ(run.WaitForExit(2s), 129);
    std::ifstream file(error.Path());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "");
  }
}

// --- What the compiler cannot see ----------------------------------------------------------

// A run under valgrind's memcheck, through a stop and a resize: no value the program left
// uninitialised (a signal set, say) reaches a system call. Valgrind says so in its log.
TEST(TerminalFaults, NoUninitialisedValueReachesASystemCall) {
#if defined(SUITE_SANITIZED)
  GTEST_SKIP() << "valgrind does not run a program built with the sanitizers";
#else
  if (access("/usr/bin/valgrind", X_OK) != 0) GTEST_SKIP() << "needs valgrind";
  const std::vector<std::string> program = pty_test::CommandUnderTest();
  if (program.size() != 1) GTEST_SKIP() << "the program runs under a launcher";
  char log_name[] = "/tmp/array-exercise-memcheck-XXXXXX";
  const int log = mkstemp(log_name);
  ASSERT_GE(log, 0);
  close(log);
  Options options;
  options.program = "/usr/bin/valgrind";
  options.arguments = {"--tool=memcheck", "--leak-check=no", std::string("--log-file=") + log_name,
                       program[0]};
  PtyRun run(options);
  ASSERT_TRUE(run.WaitForText(kPromptShown, 30s)) << run.Output().substr(0, 400);
  run.Send("1");
  ASSERT_TRUE(run.WaitForText(exercise_texts::kPrompt + "1", 30s));
  // Under valgrind the stop itself may not be made; what leads up to it is.
  run.Signal(SIGTSTP);
  run.WaitUntil([&] { return run.ProcessState() == 'T'; }, 3s);
  run.Signal(SIGCONT);
  ASSERT_TRUE(run.WaitUntil([&] { return Raw(run); }, 30s));
  run.Resize(100, 30);
  run.Send("2\r");
  ASSERT_TRUE(run.WaitForText(exercise_texts::kExplanation, 30s)) << run.Output().substr(0, 400);
  run.Send(" ");
  EXPECT_EQ(run.WaitForExit(30s), 0);
  std::ifstream file(log_name);
  const std::string said((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::remove(log_name);
  EXPECT_NE(said.find("ERROR SUMMARY: 0 errors"), std::string::npos) << said;
#endif
}

}  // namespace
