// The built program on a pseudo-terminal under signals at awkward moments and a terminal
// that takes its output badly (short writes, no output at all, settings that do not take).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "exercise_texts.h"
#include "pty_harness.h"
#include "terminal_shim.h"

namespace {

using pty_test::Options;
using pty_test::PtyRun;
using pty_test::SeenFile;
using pty_test::ShimOptions;
using namespace exercise_texts;
using namespace std::chrono_literals;

std::vector<int> InInterval(const std::vector<int>& a) {
  std::vector<int> b;
  for (int x : a) {
    if (x >= -1 && x <= 2) b.push_back(x);
  }
  return b;
}

void ExpectRestored(const PtyRun& run) {
  EXPECT_TRUE(pty_test::SameSettings(run.SettingsBefore(), run.SettingsNow()))
      << "terminal settings differ after the end";
}

// Signals that dump core would leave core files behind.
void NoCoreFiles() {
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

// --- Signals while the terminal takes no output ---------------------------------------------

struct EndCase {
  int signal;
  int exit_code;
};

void PrintTo(const EndCase& c, std::ostream* out) {
  *out << "signal " << c.signal;
}

class WhileOutputIsBlocked : public testing::TestWithParam<EndCase> {};

// Nobody reads the terminal; typing fills it with echo until the program can write no more
// and reads no more. The signal must still end the program at once.
TEST_P(WhileOutputIsBlocked, TheSignalEndsTheProgramAtOnce) {
  PtyRun run;
  ASSERT_TRUE(run.WaitForText(kPromptShown));
  std::string typing;
  for (int i = 0; i < 60000; ++i)
    typing += "1\x7f";  // a digit and its erasure: four bytes of echo for two typed
  const std::size_t typed = run.SendWithoutReading(typing, 300ms);
  ASSERT_LT(typed, typing.size()) << "the terminal took all of the echo";
  run.Signal(GetParam().signal);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run.WaitForExitWithoutReading(2s), GetParam().exit_code);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  ExpectRestored(run);
}

INSTANTIATE_TEST_SUITE_P(Signals, WhileOutputIsBlocked,
                         testing::Values(EndCase{SIGTERM, 143}, EndCase{SIGHUP, 129},
                                         EndCase{SIGINT, 255}, EndCase{SIGQUIT, 255}));

// --- Stops and continues ---------------------------------------------------------------------

// Bursts of stops, continues and resizes, each followed by one SIGCONT: after it the program
// runs (a stop asked for while it was already stopping is not made after it), in raw mode.
TEST(Signals, AfterTheLastContinueTheProgramRuns) {
  PtyRun run;
  ASSERT_TRUE(run.WaitForText(kPromptShown));
  run.Send("1");
  ASSERT_TRUE(run.WaitForText(kPrompt + "1"));
  std::mt19937 random(17);
  const auto pause = [&random](unsigned most_us) {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::microseconds(random() % most_us);
    while (std::chrono::steady_clock::now() < until) {
    }
  };
  constexpr int kSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};
  for (int burst = 0; burst < 200; ++burst) {
    for (int i = 0; i < 300; ++i) {
      run.Signal(kSignals[random() % 3]);
      if (random() % 8 == 0) pause(50);
    }
    // A stop, and another one while the program is acting on the first.
    run.Signal(SIGTSTP);
    pause(100);
    run.Signal(SIGTSTP);
    usleep(3 * 1000);  // the program stops, or has stopped and gone on
    run.Signal(SIGCONT);
    usleep(5 * 1000);
    ASSERT_TRUE(run.WaitUntil([&] { return run.ProcessState() != 'T'; }, 1s))
        << "stopped after the last SIGCONT, burst " << burst;
  }
  ASSERT_TRUE(run.WaitUntil([&] { return (run.SettingsNow().c_lflag & ICANON) == 0; }));
  run.Send("2\r");
  ASSERT_TRUE(run.WaitForText(kExplanation)) << run.Output().substr(0, 200);
  EXPECT_EQ(Numbers(run.Row(3)).size(), 12U);
  run.Send(" ");
  EXPECT_EQ(run.WaitForExit(), 0);
  ExpectRestored(run);
}

// Stops and continues sent back to back, as fast as they go, at the prompt: a continue that
// lands inside the stop's handler must not be undone by it. Repeated, since the moment is
// narrow.
TEST(Signals, ABurstOfStopContinuePairsEndsRunning) {
  PtyRun run;
  ASSERT_TRUE(run.WaitForText(kPromptShown));
  run.Send("1");
  ASSERT_TRUE(run.WaitForText(kPrompt + "1"));
  int stopped = 0;
  for (int burst = 0; burst < 100; ++burst) {
    for (int i = 0; i < 100; ++i) {
      run.Signal(SIGTSTP);
      run.Signal(SIGCONT);
    }
    if (!run.WaitUntil([&] { return run.ProcessState() != 'T'; }, 500ms)) {
      ++stopped;
      run.Signal(SIGCONT);  // on to the next burst
    }
  }
  // One moment no stop a program makes itself can close (see StopBy): a SIGCONT that comes
  // within the program's own kill is dropped by the system as the stop is made. On a loaded
  // machine a burst in a hundred may meet it; a continue lost for a reason of the program's
  // own stops it after most of the bursts.
  EXPECT_LE(stopped, 2) << "bursts of 100 after which it stayed stopped";
  ASSERT_TRUE(run.WaitUntil([&] { return (run.SettingsNow().c_lflag & ICANON) == 0; }));
  run.Send("2\r");
  ASSERT_TRUE(run.WaitForText(kExplanation));
  run.Send(" ");
  EXPECT_EQ(run.WaitForExit(), 0);
  ExpectRestored(run);
}

// A SIGCONT that comes while the program is still giving the terminal back for a SIGTSTP
// (the shim holds it there) cancels that stop, as the system cancels a stop still pending.
TEST(Signals, AContinueCancelsAStopNotYetMade) {
  SeenFile seen;
  // tcsetattr: raw mode, the settings given back for the stop (held), raw mode again, the end.
  PtyRun run(
      ShimOptions({"TERMINAL_SHIM_TCSETATTR=opoo", "TERMINAL_SHIM_PAUSE_MS=400"}, seen.Path()));
  SKIP_UNLESS_SHIM_WAS_IN(run, seen);
  ASSERT_TRUE(run.WaitForText(kPromptShown));
  run.Send("1");
  ASSERT_TRUE(run.WaitForText(kPrompt + "1"));
  run.Signal(SIGTSTP);
  run.WaitUntil([] { return false; }, 100ms);
  run.Signal(SIGCONT);
  run.WaitUntil([] { return false; }, 600ms);
  EXPECT_NE(run.ProcessState(), 'T') << "stopped after the SIGCONT";
  ASSERT_TRUE(run.WaitUntil([&] { return (run.SettingsNow().c_lflag & ICANON) == 0; }, 1s));
  run.Send("2\r");
  ASSERT_TRUE(run.WaitForText(kExplanation));
  run.Send(" ");
  EXPECT_EQ(run.WaitForExit(), 0);
  ExpectRestored(run);
}

// --- Signals that end the program ------------------------------------------------------------

class EndingSignal : public testing::TestWithParam<int> {};

// Sent mid-line: the settings are back, and the program ended by that very signal.
TEST_P(EndingSignal, GivesTheTerminalBackAndEndsByIt) {
  NoCoreFiles();
  PtyRun run;
  ASSERT_TRUE(run.WaitForText(kPromptShown));
  run.Send("4");
  ASSERT_TRUE(run.WaitForText(kPrompt + "4"));
  run.Signal(GetParam());
  EXPECT_NE(run.WaitForExit(2s), -1) << "still running after signal " << GetParam();
  EXPECT_EQ(run.EndSignal(), GetParam());
  ExpectRestored(run);
}

std::vector<int> EndingSignals() {
  std::vector<int> signals = {SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE};
#if defined(SIGXCPU) && defined(SIGXFSZ) && defined(SIGVTALRM) && defined(SIGPROF)
  signals.insert(signals.end(), {SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF});
#endif
#if defined(SIGSYS) && defined(SIGTRAP)
  signals.insert(signals.end(), {SIGSYS, SIGTRAP});
#endif
#if defined(SIGIO) && defined(__linux__)  // elsewhere its default action is to ignore it
  signals.push_back(SIGIO);
#endif
#if defined(SIGPWR) && defined(__linux__)
  signals.push_back(SIGPWR);
#endif
#if defined(SIGSTKFLT)
  signals.push_back(SIGSTKFLT);
#endif
#if defined(SIGEMT)
  signals.push_back(SIGEMT);
#endif
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (const int signal : {SIGRTMIN, SIGRTMIN + 1, SIGRTMAX})
    signals.push_back(signal);
#endif
#if !defined(SUITE_SANITIZED)  // with the sanitizers, they report crashes themselves
  for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    signals.push_back(signal);
#endif
  return signals;
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, testing::ValuesIn(EndingSignals()),
                         [](const testing::TestParamInfo<int>& signal) {
                           return "Signal" + std::to_string(signal.param);
                         });

// --- Wake-ups --------------------------------------------------------------------------------

// A resize arriving just before the program waits (the shim holds the wait back after each
// cursor move) is followed at once, without a key.
TEST(WakeUps, ASignalJustBeforeTheWaitIsActedOn) {
  SeenFile seen;
  PtyRun run(ShimOptions({"TERMINAL_SHIM_PAUSE_MS=400"}, seen.Path()));
  SKIP_UNLESS_SHIM_WAS_IN(run, seen);
  ASSERT_TRUE(run.WaitForText(kPromptShown));
  run.Send("3\r");
  ASSERT_TRUE(run.WaitForText(kExplanation));
  const std::size_t before = run.Output().size();
  run.Resize(80, 20);
  ASSERT_TRUE(run.WaitUntil([&] { return run.Output().find('H', before) != std::string::npos; }))
      << "no cursor move after the resize";
  run.Resize(80, 5);  // the cursor, on row 9, goes to row 5
  EXPECT_TRUE(
      run.WaitUntil([&] { return run.Output().find("\033[5;", before) != std::string::npos; }, 3s))
      << "the second resize waits for a key";
  run.Send(" ");
  EXPECT_EQ(run.WaitForExit(), 0);
  ExpectRestored(run);
}

// Signals at the wait leave nothing behind that keeps the program busy.
TEST(WakeUps, NoBusyWaitAfterSignals) {
  PtyRun run;
  ASSERT_TRUE(run.WaitForText(kPromptShown));
  run.Send("3\r");
  ASSERT_TRUE(run.WaitForText(kExplanation));
  for (int i = 0; i < 3; ++i) {
    run.Resize(80 - i, 25);
    run.Signal(SIGCONT);
  }
  run.WaitUntil([] { return false; }, 200ms);
  const long before = run.CpuTicks();
  if (before < 0) GTEST_SKIP() << "no /proc here to read the program's CPU time from";
  usleep(500 * 1000);
  EXPECT_LE(run.CpuTicks() - before, 2) << "it uses the CPU while it waits";
  run.Send(" ");
  EXPECT_EQ(run.WaitForExit(), 0);
}

// --- A terminal that takes writes in pieces --------------------------------------------------

// Every write takes at most a few bytes, and every other one fails first (EINTR, EAGAIN): the
// screen is the same as ever, also for what is written at the end (the break's ^C).
TEST(ShortWrites, TheScreenIsComplete) {
  {
    SeenFile seen;
    PtyRun run(ShimOptions({"TERMINAL_SHIM_WRITE_MAX=3"}, seen.Path()));
    SKIP_UNLESS_SHIM_WAS_IN(run, seen);
    ASSERT_TRUE(run.WaitForText(kPromptShown)) << run.Output().substr(0, 200);
    run.Send("5\r");
    ASSERT_TRUE(run.WaitForText(kExplanation)) << run.Output().substr(0, 400);
    run.Send(" ");
    EXPECT_EQ(run.WaitForExit(), 0);
    const std::vector<int> a = Numbers(run.Row(3));
    EXPECT_EQ(a.size(), 5U) << run.Row(3);
    EXPECT_EQ(run.Row(3).size(), 15U) << run.Row(3);
    EXPECT_EQ(Numbers(run.Row(7)), InInterval(a));
    EXPECT_EQ(run.Row(7).size(), 3 * InInterval(a).size()) << run.Row(7);
    std::vector<std::string> expected = {kPrompt + "5", "",           kHeadingA, run.Row(3), "",
                                         kHeadingB,     kExplanation, run.Row(7)};
    if (expected.back().empty()) expected.pop_back();
    EXPECT_EQ(run.Rows(), expected);
    ExpectRestored(run);
  }
  {
    SeenFile seen;
    PtyRun run(ShimOptions({"TERMINAL_SHIM_WRITE_MAX=1"}, seen.Path()));
    ASSERT_TRUE(run.WaitForText(kPromptShown)) << run.Output().substr(0, 200);
    run.Send("12");
    ASSERT_TRUE(run.WaitForText(kPrompt + "12"));
    run.Send("\x1c");  // the break key: ^C and the line end are the last frame
    EXPECT_EQ(run.WaitForExit(), 255);
    EXPECT_EQ(run.Rows(), std::vector<std::string>{kPrompt + "12^C"});
    EXPECT_EQ(run.CursorRow(), 1);
    EXPECT_EQ(run.CursorColumn(), 0);
    ExpectRestored(run);
  }
}

// --- Descriptors and settings ----------------------------------------------------------------

// With standard input closed, /dev/tty opens as descriptor 0: still the terminal.
TEST(Descriptors, ClosedStandardInput) {
  Options options;
  options.program = "/bin/sh";
  options.arguments = {"-c", "exec \"$@\" <&-", "sh"};
  for (const std::string& word : pty_test::CommandUnderTest())
    options.arguments.push_back(word);
  PtyRun run(options);
  ASSERT_TRUE(run.WaitForText(kPromptShown)) << run.Output();
  run.Send("3\r");
  ASSERT_TRUE(run.WaitForText(kExplanation)) << run.Output();
  EXPECT_EQ(Numbers(run.Row(3)).size(), 3U);
  run.Send(" ");
  EXPECT_EQ(run.WaitForExit(), 0);
  ExpectRestored(run);
}

}  // namespace

namespace {

// --- Descriptors and hang-ups ----------------------------------------------------------------

// With more than a thousand files open the terminal's descriptors lie beyond what select()
// can hold: a normal run, or where only select() waits on a terminal, one line and exit 1.
TEST(Descriptors, TheTerminalOnADescriptorAbove1024) {
  Options options;
  options.first_free_descriptor = 1030;
  PtyRun run(options);
  ASSERT_TRUE(run.WaitUntil([&] {
    return run.Exited() || run.AnyRowContains(kPromptShown) ||
           run.AnyRowContains("array-exercise:");
  }));
  if (run.AnyRowContains("array-exercise:")) {
    EXPECT_EQ(run.WaitForExit(), 1);
    EXPECT_EQ(run.Rows().size(), 1U) << run.Output();
    EXPECT_TRUE(run.AnyRowContains("array-exercise: too many files open to wait on the terminal"))
        << run.Output();
    return;
  }
  ASSERT_TRUE(run.WaitForText(kPromptShown)) << run.Output();
  run.Send("\033[A4");  // a sequence, waited on for its end
  run.Resize(80, 20);
  ASSERT_TRUE(run.WaitForText(kPrompt + "4"));
  run.Send("\r");
  ASSERT_TRUE(run.WaitForText(kExplanation)) << run.Output();
  run.Send(" ");
  EXPECT_EQ(run.WaitForExit(), 0);
  EXPECT_EQ(exercise_texts::Numbers(run.Row(3)).size(), 4U);
  ExpectRestored(run);
}

// The terminal went away under the program: the end of a hang-up, and nothing on standard
// error about settings of a terminal that no longer exists.
TEST(Descriptors, AHangUpSaysNothing) {
  for (const bool at_wait : {false, true}) {
    const SeenFile standard_error;
    Options options;
    options.stderr_file = standard_error.Path();
    PtyRun run(options);
    ASSERT_TRUE(run.WaitForText(kPromptShown));
    run.Send(at_wait ? "2\r" : "2");
    ASSERT_TRUE(run.WaitForText(at_wait ? kExplanation : kPrompt + "2"));
    run.Hangup();
    EXPECT_EQ(run.WaitForExit(1s), 129);
    std::FILE* file = std::fopen(standard_error.Path().c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char text[256] = {};
    const std::size_t size = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    EXPECT_EQ(size, 0U) << (at_wait ? "at the wait: " : "at the prompt: ") << text;
  }
}

// --- Job control in an interactive shell ----------------------------------------------------

struct ShellCase {
  const char* name;
  std::vector<std::string> command;  // an interactive shell with job control
};

void PrintTo(const ShellCase& c, std::ostream* out) {
  *out << c.name;
}

class InAShell : public testing::TestWithParam<ShellCase> {
 protected:
  // The shell on the terminal, at its first prompt.
  std::unique_ptr<PtyRun> StartShell() {
    Options options;
    options.program = "/usr/bin/env";
    options.arguments = {"PS1=$ ", "ENV=/dev/null", "HISTFILE=/dev/null"};
    for (const std::string& word : GetParam().command)
      options.arguments.push_back(word);
    auto run = std::make_unique<PtyRun>(options);
    if (access(GetParam().command[0].c_str(), X_OK) != 0) return nullptr;
    if (!run->WaitUntil([&] { return run->Row(0).rfind("$", 0) == 0; })) return nullptr;
    return run;
  }

  // The final key, then, once the shell is back (its prompt after B), its exit with the
  // program's code.
  static void EndTheProgramAndTheShell(PtyRun& run) {
    run.Send(" ");
    ASSERT_TRUE(run.WaitUntil([&] {
      const std::string row = run.Row(run.CursorRow());
      return !row.empty() && row.back() == '$';
    })) << run.Output();
    run.Send("exit $?\r");
    EXPECT_EQ(run.WaitForExit(), 0);
  }

  static std::string Program() {
    std::string line;
    for (const std::string& word : pty_test::CommandUnderTest())
      line += "'" + word + "' ";
    return line;
  }
};

// Started in the background with SIGTTOU ignored, the program leaves the terminal alone
// (no clear, the shell's settings) until it is brought to the foreground, then runs.
TEST_P(InAShell, ABackgroundStartWaitsItsTurn) {
  const std::unique_ptr<PtyRun> run = StartShell();
  if (!run) GTEST_SKIP() << GetParam().name << " cannot be started here";
  run->Send("(trap '' TTOU; exec " + Program() + ") &\r");
  // Some shells tell of a job's stop only at their next prompt.
  if (!run->WaitForText("Stopped", 1s)) run->Send("\r");
  ASSERT_TRUE(run->WaitForText("Stopped", 3s)) << run->Output();
  const std::size_t before_fg = run->Output().size();
  EXPECT_EQ(run->Output().find("\033[2J"), std::string::npos) << "the screen was cleared";
  run->Send("echo hi\r");
  ASSERT_TRUE(run->WaitUntil([&] {
    const std::vector<std::string> rows = run->Rows();
    return std::find(rows.begin(), rows.end(), "hi") != rows.end();
  })) << run->Output();
  run->Send("fg\r");
  ASSERT_TRUE(run->WaitForText(kPromptShown)) << run->Output().substr(before_fg);
  run->Send("3\r");
  ASSERT_TRUE(run->WaitForText(kExplanation)) << run->Output().substr(before_fg);
  EndTheProgramAndTheShell(*run);
}

// Stopped with half a line typed, continued by `fg` with the rest typed at once: the screen
// is the program's again (the shell's lines and the terminal's echo gone), the line goes on
// where it was, and the Enter typed under the shell's settings is an Enter.
TEST_P(InAShell, AfterAStopTheScreenAndTheLineAreTheProgramsAgain) {
  const std::unique_ptr<PtyRun> run = StartShell();
  if (!run) GTEST_SKIP() << GetParam().name << " cannot be started here";
  run->Send(Program() + "\r");
  ASSERT_TRUE(run->WaitForText(kPromptShown)) << run->Output();
  run->Send("1");
  ASSERT_TRUE(run->WaitForText(kPrompt + "1"));
  run->SignalForeground(SIGTSTP);
  ASSERT_TRUE(run->WaitForText("Stopped")) << run->Output();
  ASSERT_TRUE(run->WaitUntil([&] { return run->Row(run->CursorRow()).rfind("$", 0) == 0; }));
  run->Send("fg\r2\r");
  ASSERT_TRUE(run->WaitForText(kExplanation, 3s)) << "the Enter was lost: " << run->Output();
  EXPECT_EQ(run->Row(0), kPrompt + "12");
  EXPECT_EQ(run->Row(1), "");
  EXPECT_EQ(run->Row(2), kHeadingA);
  EXPECT_EQ(exercise_texts::Numbers(run->Row(3)).size(), 12U);
  EXPECT_FALSE(run->AnyRowContains("Stopped")) << run->Output();
  EndTheProgramAndTheShell(*run);
}

// --- The wait for the foreground, and hang-ups, in an interactive shell --------------------

// A folder for a run's exit code and standard error, removed at the end of the test.
class RunRecord {
 public:
  RunRecord() {
    char name[] = "/tmp/array-exercise-job-XXXXXX";
    if (mkdtemp(name) != nullptr) folder_ = name;
  }
  ~RunRecord() {
    std::remove(Code().c_str());
    std::remove(Error().c_str());
    rmdir(folder_.c_str());
  }
  RunRecord(const RunRecord&) = delete;
  RunRecord& operator=(const RunRecord&) = delete;
  std::string Code() const { return folder_ + "/code"; }
  std::string Error() const { return folder_ + "/error"; }
  // The program under a shell of its own job that outlives it (it catches what ends the
  // program, which the program then finds in its default action, as a shell leaves it) and
  // notes the program's exit code and standard error.
  std::string Command(const std::string& program) const {
    return "sh -c 'trap : HUP TERM INT; \"$@\" 2>\"$0/error\"; echo $? >\"$0/code\"' '" + folder_ +
           "' " + program;
  }
  // The exit code once noted; -1 when it is not within `limit`.
  int WaitForCode(std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
      if (std::FILE* file = std::fopen(Code().c_str(), "r")) {
        int code = -1;
        const bool read = std::fscanf(file, "%d", &code) == 1;
        std::fclose(file);
        if (read) return code;
      }
      usleep(20 * 1000);
    } while (std::chrono::steady_clock::now() < deadline);
    return -1;
  }
  std::string ErrorText() const {
    std::string text;
    if (std::FILE* file = std::fopen(Error().c_str(), "rb")) {
      char buffer[256];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, n);
      std::fclose(file);
    }
    return text;
  }

 private:
  std::string folder_ = "/tmp";
};

// How the program comes to wait: stopped from outside at the prompt, then perhaps
// continued with `bg` (it stops again, waiting for the foreground), or started with `&`.
enum class Waits { kStopped, kAfterBg, kStartedInTheBackground };

struct WaitingEnd {
  const char* name;
  Waits waits;
  // What ends it: the shell's lines, or "" for a hang-up of the terminal, or "orphan" for the
  // shell killed under the stopped job.
  const char* lines;
  int exit_code;
};

void PrintTo(const WaitingEnd& c, std::ostream* out) {
  *out << c.name;
}

class StoppedInAShell : public testing::TestWithParam<std::tuple<ShellCase, WaitingEnd>> {};

// Stopped, or waiting for the foreground after `bg` or a start in the background: a signal
// that ends the program ends it there with its code, a hang-up of the terminal and the
// shell's death are hang-ups, and nothing is said.
TEST_P(StoppedInAShell, AnEndingSignalOrAHangUpEndsTheWait) {
  const ShellCase& shell = std::get<0>(GetParam());
  const WaitingEnd& end = std::get<1>(GetParam());
  if (access(shell.command[0].c_str(), X_OK) != 0) GTEST_SKIP() << shell.name << " is not here";
  Options options;
  options.program = "/usr/bin/env";
  options.arguments = {"PS1=$ ", "ENV=/dev/null", "HISTFILE=/dev/null"};
  options.arguments.insert(options.arguments.end(), shell.command.begin(), shell.command.end());
  PtyRun run(options);
  ASSERT_TRUE(run.WaitUntil([&] { return run.Row(0).rfind("$", 0) == 0; })) << run.Output();
  const RunRecord record;
  std::string program;
  for (const std::string& word : pty_test::CommandUnderTest())
    program += "'" + word + "' ";
  const bool background = end.waits == Waits::kStartedInTheBackground;
  run.Send(record.Command(program) + (background ? " &\r" : "\r"));
  if (background) {
    // Some shells tell of a job's stop only at their next prompt.
    if (!run.WaitForText("Stopped", 1s)) run.Send("\r");
  } else {
    ASSERT_TRUE(run.WaitForText(kPromptShown)) << run.Output();
    run.SignalForeground(SIGTSTP);
  }
  // The shell tells of the stop, then prompts again.
  ASSERT_TRUE(run.WaitUntil([&] {
    const std::size_t stopped = run.Output().find("Stopped");
    return stopped != std::string::npos && run.Output().find("$ ", stopped) != std::string::npos;
  })) << run.Output();
  // The shell's job is the shell that notes the code: it may tell of the stop before the
  // program has given the terminal back. Typed before that, the shell's lines would be raw.
  ASSERT_TRUE(run.WaitUntil([&] { return (run.SettingsNow().c_oflag & OPOST) != 0; }));
  if (end.waits == Waits::kAfterBg) {
    run.Send("bg\r");
    run.WaitUntil([] { return false; }, 500ms);  // continued, then stopped for its turn
  }
  const std::string lines = end.lines;
  if (lines.empty()) {
    run.Hangup();
  } else if (lines == "orphan") {
    run.Send("kill -KILL $$\r");
  } else {
    run.Send(lines + "\r");
  }
  EXPECT_EQ(record.WaitForCode(3s), end.exit_code) << run.Output();
  EXPECT_EQ(record.ErrorText(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Shells, StoppedInAShell,
    testing::Combine(
        testing::Values(ShellCase{"dash", {"/bin/dash", "-i"}},
                        ShellCase{"bash", {"/bin/bash", "--norc", "--noprofile", "-i"}}),
        testing::Values(
            WaitingEnd{"TerminatedAfterBg", Waits::kAfterBg, "kill -TERM %1; kill -CONT %1", 143},
            WaitingEnd{"HungUpBySignalAfterBg", Waits::kAfterBg, "kill -HUP %1; kill -CONT %1",
                       129},
            WaitingEnd{"BreakAfterBg", Waits::kAfterBg, "kill -INT %1; kill -CONT %1", 255},
            WaitingEnd{"HungUpBySignalWhileStopped", Waits::kStopped, "kill -HUP %1; kill -CONT %1",
                       129},
            WaitingEnd{"TerminalHungUpWhileStopped", Waits::kStopped, "", 129},
            WaitingEnd{"TerminalHungUpAfterBg", Waits::kAfterBg, "", 129},
            WaitingEnd{"OrphanedWhileStopped", Waits::kStopped, "orphan", 129},
            WaitingEnd{"OrphanedAfterBg", Waits::kAfterBg, "orphan", 129},
            WaitingEnd{"TerminatedAtABackgroundStart", Waits::kStartedInTheBackground,
                       "kill -TERM %1; kill -CONT %1", 143},
            WaitingEnd{"BreakAtABackgroundStart", Waits::kStartedInTheBackground,
                       "kill -INT %1; kill -CONT %1", 255},
            WaitingEnd{"TerminalHungUpAtABackgroundStart", Waits::kStartedInTheBackground, "",
                       129})),
    [](const testing::TestParamInfo<std::tuple<ShellCase, WaitingEnd>>& c) {
      return std::string(std::get<0>(c.param).name) + "_" + std::get<1>(c.param).name;
    });

// Started in the background of a job whose shell is gone at once (an orphaned process
// group): nobody can bring it to the foreground. It ends as at a hang-up, at once, and does
// not wait on for ever.
TEST(Signals, AnOrphanedBackgroundStartEnds) {
  Options options;
  options.program = "/bin/sh";
  const RunRecord record;
  std::string program;
  for (const std::string& word : pty_test::CommandUnderTest())
    program += "'" + word + "' ";
  // The job-control shell's subshell starts the program in the background and ends.
  options.arguments = {"-c", "set -m; (" + record.Command(program) + " &); sleep 10"};
  PtyRun run(options);
  EXPECT_EQ(record.WaitForCode(3s), 129) << run.Output();
  EXPECT_EQ(record.ErrorText(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Shells, InAShell,
    testing::Values(ShellCase{"dash", {"/bin/dash", "-i"}},
                    ShellCase{"bash", {"/bin/bash", "--norc", "--noprofile", "-i"}}),
    [](const testing::TestParamInfo<ShellCase>& c) { return std::string(c.param.name); });

}  // namespace
