// Measures the program beside the baseline C program, interleaved, each run in a fresh
// pseudo-terminal of 80x25 with a UTF-8 locale:
//   start-up to prompt, keystroke to echo, Enter to B shown (length 100), lone Esc to exit,
//   peak RSS, binary size; once each under strace (write calls, all syscalls) and under
//   valgrind (heap allocations by their allocation stacks).
// Prints a table of medians and writes the figures as JSON.
//
//   bench PROGRAM BASELINE RUNS JSON_FILE
#include <fcntl.h>
#if __has_include(<pty.h>)  // glibc, musl
#include <pty.h>
#elif __has_include(<util.h>)  // macOS, NetBSD, OpenBSD
#include <util.h>
#else  // FreeBSD
#include <libutil.h>
#endif
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// These strings are matched as raw UTF-8 bytes against the terminal output, so a measured program
// must print them exactly. The space at the end of the prompt counts too: without it EndsWith
// would not hold and WaitFor would run into its time limit.
const std::string kPrompt = "Введите длину массива А:= ";
const std::string kHeadingA = "Вывод массива А";
const std::string kHeadingB = "Вывод массива B";
// The last bytes before B's fields. BShown starts counting after them, so the digits in the
// interval text itself are not taken for elements of B.
const std::string kExplanationEnd = "A(i) <=2";

// Goes through a double-based duration, so fractions of a millisecond survive.
double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// One child process on its own pseudo-terminal, used for a single run. The output is only ever
// appended to, so the conditions given to WaitFor see everything since the start, not just the
// latest read.
class Session {
 public:
  explicit Session(const std::vector<std::string>& argv) {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    // Taken before the fork, so the start-up time includes process creation, exec and loading.
    start_ = Clock::now();
    // The child gets the other end as its controlling terminal, which is what makes opening
    // /dev/tty in the baseline reach this session.
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      setenv("LANG", "C.UTF-8", 1);
      // LC_ALL takes precedence over LANG, so an inherited value would undo the line above.
      unsetenv("LC_ALL");
      setenv("TERM", "xterm-256color", 1);
      std::vector<char*> args;
      for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
      // execvp finds the end of the arguments by this null pointer. The others point into the
      // strings of argv, which stay alive until the exec replaces the process.
      args.push_back(nullptr);
      execvp(args[0], args.data());
      // Reached only when the exec fails. _exit skips the exit handlers and stdio buffers that the
      // fork copied from the parent, which would otherwise run or be written twice.
      _exit(127);
    }
  }
  ~Session() {
    // Once WaitExit has reaped the child, its pid may belong to another process, so it must not be
    // signalled again. Otherwise the child is killed and then reaped, so that no zombie remains.
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
  }

  Clock::time_point Start() const { return start_; }
  const std::string& Output() const { return output_; }

  // Reads until `done` holds; the time it first held.
  Clock::time_point WaitFor(const std::function<bool(const std::string&)>& done) {
    // The condition is tested before the clock, so output that already satisfies it returns at
    // once, even without another read.
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!done(output_)) {
      if (Clock::now() > deadline) {
        std::fprintf(stderr, "bench: timed out; output so far:\n%s\n", output_.c_str());
        std::exit(1);
      }
      // select(), not poll(): poll() does not take terminals everywhere (macOS).
      fd_set reads;
      // select() overwrites the set and may change the timeout, so both are built anew on each
      // pass.
      FD_ZERO(&reads);
      FD_SET(master_, &reads);
      timeval second{1, 0};
      // The one-second limit only makes a silent child come back to the deadline test. It does not
      // delay output, since select() returns as soon as there is something to read.
      if (select(master_ + 1, &reads, nullptr, nullptr, &second) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
    }
    return Clock::now();
  }

  Clock::time_point Send(const std::string& bytes) {
    // Taken before the write, so the measured delay includes delivery through the terminal.
    const auto at = Clock::now();
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      std::perror("bench: write");
    }
    return at;
  }

  // Waits for the end; the time of the end and the peak RSS in KiB.
  std::pair<Clock::time_point, long> WaitExit() {
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child. getrusage for all children would give the largest
    // peak so far, mixing the two programs.
    wait4(pid_, &status, 0, &usage);
    ended_ = true;
    return {Clock::now(), usage.ru_maxrss};
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  Clock::time_point start_;
  std::string output_;
};

// The numbers of A as shown, and how many digits B must show.
std::size_t ExpectedBDigits(const std::string& out) {
  const std::size_t a_start = out.find(kHeadingA);
  const std::size_t b_start = out.find(kHeadingB);
  // Zero also stands for "not there yet". BShown asks only after the explanation has appeared,
  // which follows both headings.
  if (a_start == std::string::npos || b_start == std::string::npos) return 0;
  std::string fields = out.substr(a_start + kHeadingA.size(), b_start - a_start - kHeadingA.size());
  std::string plain;
  // Line breaks are removed rather than read as spaces, so a number split at the screen edge is
  // joined again: "-", CR, LF, "1" reads as -1. The padding of the fields still keeps neighbours
  // apart.
  for (char c : fields) {
    if (c != '\r' && c != '\n') plain += c;
  }
  std::istringstream in(plain);
  std::size_t count = 0;
  // Each value from -1 to 2 is shown with exactly one digit, so the number of values equals the
  // number of digits. For "  3 -1  0 -4  2" the result is 3, from -1, 0 and 2.
  for (int v; in >> v;)
    if (v >= -1 && v <= 2) ++count;
  return count;
}

// B is complete when as many digits follow the explanation as A has values in the interval. This
// works without knowing the random numbers beforehand. If A has none, it holds as soon as the
// explanation has ended.
bool BShown(const std::string& out) {
  const std::size_t end = out.find(kExplanationEnd);
  if (end == std::string::npos) return false;
  std::size_t digits = 0;
  for (std::size_t i = end + kExplanationEnd.size(); i < out.size(); ++i) {
    if (out[i] >= '0' && out[i] <= '9') ++digits;
  }
  return digits == ExpectedBDigits(out);
}

bool EndsWith(const std::string& s, const std::string& tail) {
  // The size test comes first because the unsigned subtraction would wrap around for a string
  // shorter than the tail.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The figures of one run: times in milliseconds, memory in KiB.
struct Sample {
  double startup = 0;
  double echo = 0;
  double enter_to_b = 0;
  double esc_to_exit = 0;
  double rss_kib = 0;
};

// One scripted run: type 100, Enter, then a lone Esc at the wait.
Sample RunOnce(const std::vector<std::string>& argv) {
  Session s(argv);
  Sample sample;
  sample.startup =
      Ms(s.WaitFor([](const std::string& o) { return EndsWith(o, kPrompt); }) - s.Start());
  std::vector<double> echoes;
  std::string typed;
  // Each key is sent only after the echo of the previous one has arrived, so echoes cannot merge
  // into one read and each gets its own time.
  for (const char c : std::string("100")) {
    typed += c;
    const auto sent = s.Send(std::string(1, c));
    // The output must end in the prompt and all digits so far, for the last key the prompt and
    // "100". A program that sends anything after the echoed digit would not match.
    const std::string want = kPrompt + typed;
    echoes.push_back(Ms(s.WaitFor([&](const std::string& o) { return EndsWith(o, want); }) - sent));
  }
  std::sort(echoes.begin(), echoes.end());
  // The middle of three sorted times, so a single slow echo does not count.
  sample.echo = echoes[echoes.size() / 2];
  const auto enter = s.Send("\r");
  sample.enter_to_b = Ms(s.WaitFor(BShown) - enter);
  // Nothing follows the Esc, so this time includes the program's wait for the rest of a key
  // sequence, at least 25 ms in the baseline.
  const auto esc = s.Send("\033");
  const auto [ended, rss] = s.WaitExit();
  sample.esc_to_exit = Ms(ended - esc);
  sample.rss_kib = static_cast<double>(rss);
  return sample;
}

// Takes a copy, so sorting leaves the caller's order alone. An even count averages the middle two:
// 1, 2, 4, 10 gives 3.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty()           ? 0
         : v.size() % 2 == 1 ? v[v.size() / 2]
                             : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

bool Have(const char* tool) {
  const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// The process id keeps benchmarks running at the same time apart, and the suffix separates the
// tools.
std::string TempFile(const char* suffix) {
  char name[64];
  std::snprintf(name, sizeof name, "/tmp/bench-%d-%s", getpid(), suffix);
  return name;
}

// A file that cannot be opened reads as empty, so the parsers find no lines and keep their initial
// values.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// -1 means not measured; main then shows no ratio.
struct SyscallCounts {
  long writes = -1;
  long total = -1;
};

SyscallCounts CountSyscalls(const std::string& program) {
  if (!Have("strace")) return {};
  const std::string file = TempFile("strace");
  SyscallCounts counts;
  // The summary goes to a file because on the terminal it would mix with the output RunOnce
  // matches. The timings of this run are dropped.
  RunOnce({"strace", "-f", "-qq", "-c", "-o", file, "--", program});
  std::istringstream in(ReadFile(file));
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string x; fields >> x;)
      f.push_back(x);
    // Data rows start with a percentage; headings and rulers do not. The calls are the fourth
    // field, but the errors column may be blank, so the name is taken from the end: "40.00
    // 0.000120 12 10 write" gives 10 writes.
    if (f.size() < 5 || !std::isdigit(static_cast<unsigned char>(f[0][0]))) continue;
    const long calls = std::atol(f[3].c_str());
    if (f.back() == "write") counts.writes = calls;
    if (f.back() == "total") counts.total = calls;
  }
  std::remove(file.c_str());
  return counts;
}

// Heap allocations by who made them, from valgrind's tree of allocation stacks.
struct HeapCounts {
  bool measured = false;
  long own_run = 0;                     // the program's own code, during the run
  long own_startup = 0;                 // the program's own code, before the run starts
  std::map<std::string, long> library;  // inside a library call the program made
  long runtime_startup = 0;             // before main: the loader, the C++ run-time's pool
};

HeapCounts CountAllocations(const std::string& program, const std::string& run_function) {
  HeapCounts counts;
  if (!Have("valgrind")) return counts;
  const std::string file = TempFile("xtree.ms");
  // Deep stacks are needed because one cut off before main would be counted as run-time start-up.
  RunOnce({"valgrind", "-q", "--num-callers=64", "--xtree-memory=full",
           "--xtree-memory-file=" + file, "--", program});
  std::istringstream in(ReadFile(file));
  std::remove(file.c_str());
  // The snapshot of total allocated blocks: an indented tree, one stack frame a line.
  bool in_tree = false;
  std::vector<std::string> stack;
  // A frame is the program's own if its text names this file, so the path must be given as
  // valgrind prints it.
  const std::string own_marker = "(in " + program + ")";
  for (std::string line; std::getline(in, line);) {
    if (line.find("totBk : total allocated Blocks") != std::string::npos) {
      in_tree = true;
      continue;
    }
    if (!in_tree) continue;
    if (line.rfind("#", 0) == 0) break;
    // The indentation before "n" is the depth in the tree, and the number after it is the count of
    // children. The root at depth 0 is the grand total and is skipped.
    const std::size_t depth = line.find('n');
    if (depth == std::string::npos || depth == 0) continue;
    const std::size_t colon = line.find(':', depth);
    const long children = std::atol(line.c_str() + depth + 1);
    std::istringstream rest(line.substr(colon + 1));
    long blocks = 0;
    rest >> blocks;
    std::string frame;
    std::getline(rest, frame);
    // Drops what an earlier branch left at this depth or below, so the stack holds exactly the
    // path to this line. After a line at depth 3, one at depth 2 keeps the first frame and
    // replaces the second.
    stack.resize(depth - 1);
    stack.push_back(frame);
    // Only leaves count, since a parent's figure already includes its children's. Lines for places
    // below the threshold name no stack to classify.
    if (children != 0 || blocks == 0 ||
        frame.find("below massif's threshold") != std::string::npos) {
      continue;
    }
    // A whole stack, innermost frame first: classify it.
    counts.measured = true;
    // The index of the innermost frame of the program; the size of the stack means there is none.
    std::size_t own = stack.size();
    for (std::size_t i = 0; i < stack.size(); ++i) {
      if (stack[i].find(own_marker) != std::string::npos) {
        own = i;
        break;
      }
    }
    auto on_stack = [&stack](const std::string& function) {
      return std::any_of(stack.begin(), stack.end(), [&](const std::string& f) {
        return f.find(function) != std::string::npos;
      });
    };
    const bool in_run = on_stack(run_function);
    // Before main: the loader and static initialisers (the C++ run-time's exception pool,
    // also when that run-time is linked into the program).
    if (own == stack.size() || !on_stack(": main (")) {
      counts.runtime_startup += blocks;
    } else if (own == 0) {
      (in_run ? counts.own_run : counts.own_startup) += blocks;
    } else {
      // The frame just inside the program's innermost one is the library function it called.
      // Cutting the address before it and the location after it leaves the bare name as the key.
      std::string callee = stack[own - 1];
      const std::size_t colon_at = callee.find(": ");
      callee = callee.substr(colon_at == std::string::npos ? 0 : colon_at + 2);
      callee = callee.substr(0, callee.find(" ("));
      counts.library[callee] += blocks;
    }
  }
  return counts;
}

long FileSize(const std::string& path) {
  struct stat st {};
  // -1 for a file that cannot be examined, treated like any other missing figure.
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

struct Row {
  std::string metric;
  double program;
  double baseline;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: bench PROGRAM BASELINE RUNS JSON_FILE\n");
    return 2;
  }
  const std::string program = argv[1];
  const std::string baseline = argv[2];
  // Text that is not a number gives 0, which is raised to 1 so that the medians have a sample.
  const int runs = std::max(1, std::atoi(argv[3]));

  std::vector<Sample> ours;
  std::vector<Sample> theirs;
  RunOnce({program});  // warm the caches for both
  RunOnce({baseline});
  for (int i = 0; i < runs; ++i) {
    // Interleaved, and the order alternates, so that drift hits both alike.
    if (i % 2 == 0) {
      ours.push_back(RunOnce({program}));
      theirs.push_back(RunOnce({baseline}));
    } else {
      theirs.push_back(RunOnce({baseline}));
      ours.push_back(RunOnce({program}));
    }
  }
  // The pointer to member lets one function pick any figure out of the samples.
  auto median = [](const std::vector<Sample>& v, double Sample::*field) {
    std::vector<double> values;
    for (const Sample& s : v)
      values.push_back(s.*field);
    return Median(values);
  };

  // Counted in separate runs after the timed ones, because tracing slows a program down and would
  // distort the medians.
  const SyscallCounts our_calls = CountSyscalls(program);
  const SyscallCounts their_calls = CountSyscalls(baseline);
  const HeapCounts our_heap = CountAllocations(program, "RunProgram");
  // With "main" as the run function, all the baseline's own allocations past the start of main
  // count as made during the run.
  const HeapCounts their_heap = CountAllocations(baseline, "main");

  std::vector<Row> rows = {
      {"start-up to prompt (ms)", median(ours, &Sample::startup), median(theirs, &Sample::startup)},
      {"keystroke to echo (ms)", median(ours, &Sample::echo), median(theirs, &Sample::echo)},
      {"Enter to B shown, length 100 (ms)", median(ours, &Sample::enter_to_b),
       median(theirs, &Sample::enter_to_b)},
      {"lone Esc to exit (ms)", median(ours, &Sample::esc_to_exit),
       median(theirs, &Sample::esc_to_exit)},
      {"write calls per run", static_cast<double>(our_calls.writes),
       static_cast<double>(their_calls.writes)},
      {"syscalls per run", static_cast<double>(our_calls.total),
       static_cast<double>(their_calls.total)},
      {"peak RSS (KiB)", median(ours, &Sample::rss_kib), median(theirs, &Sample::rss_kib)},
      {"binary size (bytes)", static_cast<double>(FileSize(program)),
       static_cast<double>(FileSize(baseline))},
  };
  auto heap_rows = [&](const HeapCounts& h, const HeapCounts& b) {
    rows.push_back({"heap allocs: own code during the run", static_cast<double>(h.own_run),
                    static_cast<double>(b.own_run)});
    rows.push_back({"heap allocs: own code at start-up", static_cast<double>(h.own_startup),
                    static_cast<double>(b.own_startup)});
    // Merges the names from both sides. A new entry starts as a pair of zeros, so a function only
    // one program calls shows 0 for the other.
    std::map<std::string, std::pair<long, long>> library;
    for (const auto& [name, n] : h.library)
      library[name].first = n;
    for (const auto& [name, n] : b.library)
      library[name].second = n;
    for (const auto& [name, n] : library) {
      rows.push_back({"heap allocs: inside " + name, static_cast<double>(n.first),
                      static_cast<double>(n.second)});
    }
    rows.push_back({"heap allocs: run-time start-up", static_cast<double>(h.runtime_startup),
                    static_cast<double>(b.runtime_startup)});
  };
  // Only the program's measurement decides. A baseline without any counted stack keeps its zeros.
  if (our_heap.measured) heap_rows(our_heap, their_heap);

  std::printf("%d runs each, medians; ratio = program / baseline\n\n", runs);
  std::printf("| %-44s | %10s | %10s | %6s |\n", "metric", "program", "baseline", "ratio");
  std::printf("|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(12, '-').c_str(),
              std::string(12, '-').c_str(), std::string(8, '-').c_str());
  std::ofstream json(argv[4]);
  json << "{\n  \"runs\": " << runs << ",\n  \"metrics\": [\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    // Rules out division by zero and the -1 of a missing figure. For 3 against 0 the table shows
    // "-" and the JSON has null.
    const bool ratio_known = r.baseline > 0 && r.program >= 0;
    char ratio[16] = "-";
    if (ratio_known) std::snprintf(ratio, sizeof ratio, "%.2f", r.program / r.baseline);
    std::printf("| %-44s | %10.3f | %10.3f | %6s |\n", r.metric.c_str(), r.program, r.baseline,
                ratio);
    json << "    {\"metric\": \"" << r.metric << "\", \"program\": " << r.program
         << ", \"baseline\": " << r.baseline
         << ", \"ratio\": " << (ratio_known ? std::to_string(r.program / r.baseline) : "null")
         << "}" << (i + 1 < rows.size() ? ",\n" : "\n");
  }
  json << "  ]\n}\n";
  return 0;
}
