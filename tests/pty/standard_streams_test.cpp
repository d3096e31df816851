// What the program writes outside the terminal, when standard output cannot take it: a closed
// descriptor, a full device, a reader that has gone, a descriptor that would block. Every
// case ends within a time bound: a write loop that spins on an error never ends by itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "exercise_texts.h"
#include "pty_harness.h"
#include "terminal_shim.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Outcome {
  int exit_code = -1;  // 128 + n after signal n
  bool in_time = false;
  std::string err;
  double cpu_seconds = 0;  // the program's user and system time
};

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// The program without a terminal, its standard output `out` (-1: closed), its standard
// error collected. `before` starts it: env with the terminal shim, or valgrind, say.
class Detached {
 public:
  Detached(const std::vector<std::string>& arguments, int out, bool ignore_sigpipe,
           const std::vector<std::string>& before = {}) {
    int err_pipe[2];
    if (pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> words = before;
    for (const std::string& word : pty_test::CommandUnderTest())
      words.push_back(word);
    words.insert(words.end(), arguments.begin(), arguments.end());
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      const int null = open("/dev/null", O_RDONLY);
      dup2(null, STDIN_FILENO);
      dup2(err_pipe[1], STDERR_FILENO);
      if (out >= 0) {
        dup2(out, STDOUT_FILENO);
      } else {
        close(STDOUT_FILENO);
      }
      for (const int fd : {null, err_pipe[0], err_pipe[1], out}) {
        if (fd > STDERR_FILENO) close(fd);
      }
      signal(SIGPIPE, ignore_sigpipe ? SIG_IGN : SIG_DFL);
      pty_test::Exec(words);
    }
    close(err_pipe[1]);
    err_ = err_pipe[0];
  }
  ~Detached() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (err_ >= 0) close(err_);
  }
  Detached(const Detached&) = delete;
  Detached& operator=(const Detached&) = delete;

  // Whether the program has not ended yet (it stays to be waited for).
  bool Running() const {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }

  // Waits for the end, at most `limit`; a program still running then is killed.
  Outcome Finish(milliseconds limit = milliseconds(3000)) {
    Outcome outcome;
    const Clock::time_point deadline = Clock::now() + limit;
    const double cpu_before = ChildrenCpuSeconds();
    for (;;) {
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) break;
      pollfd ready{err_, POLLIN, 0};
      if (err_ >= 0 &&
          poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), 50))) > 0) {
        char buffer[512];
        const ssize_t n = read(err_, buffer, sizeof buffer);
        if (n > 0) {
          outcome.err.append(buffer, static_cast<std::size_t>(n));
        } else {
          close(err_);
          err_ = -1;
        }
      } else if (err_ < 0) {
        usleep(10'000);
      }
      int status = 0;
      if (err_ < 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        outcome.in_time = true;
        outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        outcome.cpu_seconds = ChildrenCpuSeconds() - cpu_before;
        break;
      }
    }
    return outcome;
  }

 private:
  pid_t pid_ = -1;
  int err_ = -1;
};

std::string WriteErrorLine(int error) {
  return std::string("array-exercise: write error: ") + std::strerror(error) + "\n";
}

// --help and --version that cannot be written: the reason on standard error and exit code 1,
// at once. (With SIGPIPE at its default a reader that has gone ends the program by SIGPIPE,
// as it ends any tool; a caller that ignores SIGPIPE gets the error.)
TEST(StandardStreams, HelpAndVersionThatCannotBeWrittenEndWithTheReasonAndExitCode1) {
  enum class Out { kClosed, kFull, kReaderGone };
  const struct {
    const char* argument;
    Out out;
    int error;
  } cases[] = {
      {"--help", Out::kClosed, EBADF},     {"--version", Out::kClosed, EBADF},
      {"--help", Out::kFull, ENOSPC},      {"-V", Out::kFull, ENOSPC},
      {"--help", Out::kReaderGone, EPIPE},
  };
  for (const auto& c : cases) {
    int out = -1;
    if (c.out == Out::kFull) {
      out = open("/dev/full", O_WRONLY);
      ASSERT_GE(out, 0);
    } else if (c.out == Out::kReaderGone) {
      int ends[2];
      ASSERT_EQ(pipe(ends), 0);
      close(ends[0]);
      out = ends[1];
    }
    Detached run({c.argument}, out, c.out == Out::kReaderGone);
    if (out >= 0) close(out);
    const Outcome outcome = run.Finish();
    ASSERT_TRUE(outcome.in_time) << c.argument << " still running after 3 s: " << outcome.err;
    EXPECT_EQ(outcome.exit_code, 1) << c.argument;
    EXPECT_EQ(outcome.err, WriteErrorLine(c.error)) << c.argument;
  }
}

// A standard output left non-blocking by someone else and full: the program waits until it
// takes more (it neither fails nor spins meanwhile), and the whole text arrives. As it runs,
// and with junk where its stack held zeros (the shim leaves it behind each write()): a wait
// that hands select() a set of descriptors it never cleared then spins or fails.
TEST(StandardStreams, AStandardOutputThatWouldBlockIsWaitedFor) {
  for (const bool junk : {false, true}) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK), 0);
    const std::string filler(4096, 'x');
    std::size_t filled = 0;
    for (ssize_t n; (n = write(ends[1], filler.data(), filler.size())) > 0;)
      filled += static_cast<std::size_t>(n);
    ASSERT_EQ(errno, EAGAIN);
    const std::vector<std::string> shim = {"/usr/bin/env", "LD_PRELOAD=" TERMINAL_SHIM_PATH,
                                           "TERMINAL_SHIM_JUNK_STACK=1",
                                           "ASAN_OPTIONS=verify_asan_link_order=0"};
    Detached run({"--help"}, ends[1], false, junk ? shim : std::vector<std::string>{});
    close(ends[1]);
    usleep(600'000);
    EXPECT_TRUE(run.Running()) << "a full standard output is no error; junk: " << junk;
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
      out.append(buffer, static_cast<std::size_t>(n));
    close(ends[0]);
    const Outcome outcome = run.Finish();
    if (junk && outcome.err.find("cannot be preloaded") != std::string::npos)
      GTEST_SKIP() << "the terminal shim cannot be loaded here (the pass without it ran)";
    ASSERT_TRUE(outcome.in_time) << "junk: " << junk;
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    ASSERT_GE(out.size(), filled);
    EXPECT_EQ(out.substr(0, 42), std::string(42, 'x'));
    EXPECT_EQ(out.substr(filled, 29), "Usage: array-exercise [--seed");
    EXPECT_EQ(out.back(), '\n');
    // Waiting 0.6 s in a loop of failed writes costs about as much CPU time.
    EXPECT_LT(outcome.cpu_seconds, 0.3) << "the program spun while standard output was full";
  }
}

// A standard output whose write() takes nothing (the shim makes it so): a write error, said
// at once, never a loop of writes that take nothing.
TEST(StandardStreams, AStandardOutputThatTakesNothingIsAWriteError) {
  const std::vector<std::string> shim = {"/usr/bin/env", "LD_PRELOAD=" TERMINAL_SHIM_PATH,
                                         "TERMINAL_SHIM_STDOUT_ZERO=1",
                                         "ASAN_OPTIONS=verify_asan_link_order=0"};
  for (const char* argument : {"--help", "--version"}) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    Detached run({argument}, ends[1], false, shim);
    close(ends[1]);
    const Outcome outcome = run.Finish();
    char byte = 0;
    const bool got_text = read(ends[0], &byte, 1) == 1;
    close(ends[0]);
    if (got_text) GTEST_SKIP() << "the terminal shim cannot be loaded here";
    ASSERT_TRUE(outcome.in_time) << argument << " still running after 3 s";
    EXPECT_EQ(outcome.exit_code, 1) << argument;
    EXPECT_EQ(outcome.err, WriteErrorLine(EIO)) << argument;
  }
}

// The error report into a standard output that cannot take it: exit code 106 still, the
// reason and the report on standard error (here the terminal), the terminal restored; a
// reader that has gone does not turn 106 into death by SIGPIPE.
// The report waits on a standard output that is full and never read: the terminal is given
// back, and with it every signal action the program found, so that SIGTERM or a break end
// the program there as they would end any other.
TEST(StandardStreams, AnErrorReportWaitingOnAFullStandardOutputEndsBySignal) {
  char folder[] = "/tmp/array-exercise-full-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string fifo_path = std::string(folder) + "/out";
  ASSERT_EQ(mkfifo(fifo_path.c_str(), 0600), 0);
  for (const int signal : {SIGTERM, SIGINT}) {
    // Held open (so that the program's open does not wait) and filled; never read.
    const int held = open(fifo_path.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(held, 0);
    const std::string filler(4096, 'x');
    while (write(held, filler.data(), filler.size()) > 0) {
    }
    pty_test::Options options;
    options.stdout_file = fifo_path;
    pty_test::PtyRun run(options);
    ASSERT_TRUE(run.WaitForText(exercise_texts::kPromptShown)) << run.Output();
    run.Send("5x\r");
    run.WaitUntil([] { return false; }, milliseconds(300));
    ASSERT_FALSE(run.Exited()) << "the report did not wait";
    EXPECT_TRUE(pty_test::SameSettings(run.SettingsBefore(), run.SettingsNow()));
    run.Signal(signal);
    EXPECT_NE(run.WaitForExit(milliseconds(2000)), -1) << "signal " << signal;
    EXPECT_EQ(run.EndSignal(), signal);
    close(held);
  }
  std::remove(fifo_path.c_str());
  rmdir(folder);
}

TEST(StandardStreams, AnErrorReportThatCannotBeWrittenKeeps106AndSaysSo) {
  char fifo[] = "/tmp/array-exercise-report-XXXXXX";
  ASSERT_NE(mkdtemp(fifo), nullptr);
  const std::string fifo_path = std::string(fifo) + "/out";
  ASSERT_EQ(mkfifo(fifo_path.c_str(), 0600), 0);
  const struct {
    std::string stdout_file;  // empty: closed
    int error;
    bool takes_nothing = false;  // each write() to it returns 0 (the shim makes it so)
  } cases[] = {
      {"/dev/full", ENOSPC},
      {fifo_path, EPIPE},
      {"", EBADF},
      {"/dev/null", EIO, true},  // last: it is skipped where the shim cannot be loaded
  };
  for (const auto& c : cases) {
    pty_test::SeenFile seen;
    pty_test::Options options =
        c.takes_nothing ? pty_test::ShimOptions({"TERMINAL_SHIM_STDOUT_ZERO=1"}, seen.Path())
                        : pty_test::Options{};
    options.stdout_file = c.stdout_file;
    if (c.stdout_file.empty()) {
      options.program = "/bin/sh";
      options.arguments = {"-c", "exec \"$@\" >&-", "sh"};
      for (const std::string& word : pty_test::CommandUnderTest())
        options.arguments.push_back(word);
    }
    pty_test::PtyRun run(options);
    // The program's open of the pipe waits for this reader, opened after the fork so that no
    // process of the run holds it; it is gone before the report.
    const int reader = c.error == EPIPE ? open(fifo_path.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    if (c.takes_nothing) {
      SKIP_UNLESS_SHIM_WAS_IN(run, seen);
    }
    ASSERT_TRUE(run.WaitForText(exercise_texts::kPromptShown)) << run.Output();
    if (reader >= 0) close(reader);
    run.Send("5x\r");
    EXPECT_EQ(run.WaitForExit(), 106) << c.stdout_file;
    const std::string said = "array-exercise: write error: " + std::string(std::strerror(c.error)) +
                             " (the report: Runtime error 106 at 0002:";
    // The whole report, its place and its full stop, then the line's end: nothing of the
    // report's own line end inside the parenthesis.
    const auto said_whole = [&] {
      const std::string& out = run.Output();
      const std::size_t at = out.find(said);
      if (at == std::string::npos || out.size() < at + said.size() + 7) return false;
      const std::string rest = out.substr(at + said.size(), 7);
      return std::all_of(
                 rest.begin(), rest.begin() + 4,
                 [](char digit) { return std::isxdigit(static_cast<unsigned char>(digit)); }) &&
             rest.substr(4, 2) == ".)" && (rest[6] == '\r' || rest[6] == '\n');
    };
    EXPECT_TRUE(run.WaitUntil(said_whole, milliseconds(2000)))
        << c.stdout_file << ": " << run.Output();
    EXPECT_TRUE(pty_test::SameSettings(run.SettingsBefore(), run.SettingsNow()));
  }
  std::remove(fifo_path.c_str());
  rmdir(fifo);
}

// An unknown option or an extra operand is shown as typed, but for what a terminal would act
// on: the edges of the control bytes, of the C1 controls (as UTF-8) and of the bidirectional
// controls.
TEST(CommandLine, AnArgumentIsShownWithoutWhatATerminalActsOn) {
  const std::string usage = "'\nUsage: array-exercise [--seed N] [--help | --version]\n";
  const struct {
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {{"--a b"}, "array-exercise: unknown option '--a b" + usage},
      {{"--", "a b"}, "array-exercise: extra operand 'a b" + usage},
      {{"-\x1f!~\x7f"}, "array-exercise: unknown option '-?!~?" + usage},
      {{"x\xc2\x9f\xc2\xa0\xc2\xbf"}, "array-exercise: extra operand 'x?\u00a0\u00bf" + usage},
      // The controls of bidirectional text, which reorder what follows them, at their edges.
      {{"--", "\u061b\u061c\u061d\u200d\u200e\u200f\u2010"},
       "array-exercise: extra operand '\u061b?\u061d\u200d??\u2010" + usage},
      {{"--", "\u2027\u2028\u202e\u202f\u2065\u2066\u2069\u206a"},
       "array-exercise: extra operand '\u2027??\u202f\u2065??\u206a" + usage},
      // Cut to a line's worth: its first 100 bytes.
      {{"--" + std::string(98, 'a') + "bc"},
       "array-exercise: unknown option '--" + std::string(98, 'a') + usage},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = pty_test::CommandUnderTest();
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const pty_test::DetachedResult result = pty_test::RunWithoutTerminal(argv);
    EXPECT_EQ(result.exit_code, 2) << c.arguments.back();
    EXPECT_EQ(result.err, c.err) << c.arguments.back();
  }
}

}  // namespace
