/*
 * Starts a program on the slave side of a pseudo-terminal and plays the user at the master side.
 * The constructor prepares the terminal, then forks a small shell that forks the program; the
 * shell's end repeats the program's, so Reap learns the program's fate from the shell. Output
 * reaches the raw log and the emulator only inside Pump, so the rows and the cursor show the
 * screen as of the last pump, and tests wait before they look. The test keeps its own slave
 * descriptor for the settings and the input queue. RunWithoutTerminal stands apart and uses plain
 * pipes.
 */
#include "pty_harness.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pty_test {
namespace {

using Clock = std::chrono::steady_clock;

// The branch sets the number of bytes, the lead byte carries the top bits and each later byte six
// more. U+0416 takes two: 0xC0 | 0x10 is 0xD0, then 0x80 | 0x16 is 0x96.
void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Follows the shells' convention: exit 3 gives 3, death by signal 9 gives 137. A status that is
// neither, such as a stop, gives -1.
int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// LC_ALL and LC_CTYPE take precedence over LANG, so values inherited from the tester's environment
// would defeat the chosen locale.
void SetEnvironment(const std::string& locale) {
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  unsetenv("LANGUAGE");
  setenv("LANG", locale.c_str(), 1);
  setenv("TERM", "xterm-256color", 1);
}

// How much of `bytes` is whole: all but a UTF-8 character begun at the end and not finished.
std::size_t WholeUtf8(const std::string& bytes) {
  // Three steps back are enough, since a lead byte four from the end has its whole character. For
  // E2 94 at the end, the second step finds E2, which needs 3 bytes and has 2, so both are held
  // back.
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? bytes.size() - back : bytes.size();
  }
  return bytes.size();
}

}  // namespace

// A variable that is set but empty counts as not set.
std::string ProgramUnderTest() {
  const char* chosen = std::getenv("ARRAY_EXERCISE_PROGRAM");
  return chosen != nullptr && *chosen != '\0' ? chosen : ARRAY_EXERCISE_PATH;
}

std::vector<std::string> CommandUnderTest() {
  std::vector<std::string> command;
  // The launcher's value is split at white space only; quotes have no meaning, so a word cannot
  // contain a space.
  if (const char* launcher = std::getenv("ARRAY_EXERCISE_LAUNCHER")) {
    std::istringstream words(launcher);
    for (std::string word; words >> word;)
      command.push_back(word);
  }
  command.push_back(ProgramUnderTest());
  return command;
}

// The order matters: size, settings and type-ahead are all in place before the fork, so the
// program finds them from its first instruction.
PtyRun::PtyRun(const Options& options) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(options.columns);
  size.ws_row = static_cast<unsigned short>(options.rows);
  // posix_openpt and its companions: the same calls on every system (openpty lives in a
  // different header and library on each).
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  // The slave can be opened only after grantpt and unlockpt. O_NOCTTY on both sides keeps this
  // terminal from becoming the test's own controlling terminal.
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    throw std::runtime_error("posix_openpt failed");
  }
  const char* slave_name = ptsname(master_);
  if (slave_name == nullptr || (slave_ = open(slave_name, O_RDWR | O_NOCTTY)) < 0) {
    throw std::runtime_error("the terminal's slave side cannot be opened");
  }
  ioctl(slave_, TIOCSWINSZ, &size);
  if (options.quit_char >= 0) {
    termios settings{};
    tcgetattr(slave_, &settings);
    settings.c_cc[VQUIT] = static_cast<cc_t>(options.quit_char);
    tcsetattr(slave_, TCSANOW, &settings);
  }
  // Saved after the quit character is set, so that a later comparison with these settings does not
  // report that change as the program's.
  tcgetattr(slave_, &before_);
  if (!options.type_ahead.empty() &&
      write(master_, options.type_ahead.data(), options.type_ahead.size()) !=
          static_cast<ssize_t>(options.type_ahead.size())) {
    throw std::runtime_error("type-ahead not written");
  }
  // The line discipline takes what the master wrote in a moment of its own: wait until the
  // slave holds it under the settings of now, so that the program finds it typed ahead. A
  // canonical terminal counts only whole lines, up to the last line end.
  const std::size_t line_end = options.type_ahead.find_last_of("\r\n");
  // Waits about two seconds at most, then goes on regardless. For "ab\rc" the line end is at index
  // 2, so the wait ends once 3 bytes are queued. Type-ahead without a line end is not waited for.
  if (line_end != std::string::npos) {
    for (int i = 0; i < 2000; ++i) {
      int queued = 0;
      if (ioctl(slave_, FIONREAD, &queued) != 0 || static_cast<std::size_t>(queued) > line_end)
        break;
      usleep(1000);
    }
  }
  // Carries the program's process id from the shell to the test, which is not the program's parent
  // and could not learn it otherwise.
  int pid_pipe[2];
  if (pipe(pid_pipe) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ == 0) {
    // A small job-control shell: the session leader, with the program as its foreground job,
    // so that the program's process group is not orphaned and SIGTSTP can stop it.
    setsid();
    // Only a session leader without a controlling terminal can take one, hence after setsid.
    ioctl(slave_, TIOCSCTTY, 0);
    close(master_);  // held only by the test, so that closing it hangs the terminal up
    const pid_t program = fork();
    if (program != 0) {
      // Shell and program both make this call, because either may run first after the fork;
      // whichever comes first, the group exists before it is needed.
      setpgid(program, program);
      [[maybe_unused]] const ssize_t sent = write(pid_pipe[1], &program, sizeof program);
      // A hang-up signals the session leader too. The shell has to outlive it to collect the
      // program's status and pass it on.
      signal(SIGHUP, SIG_IGN);
      int status = 0;
      // Without WUNTRACED a stopped program does not end this wait; only its real end does.
      while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
      }
      if (WIFSIGNALED(status)) {  // ends as the program did, so that the test can tell
        // The program may have left a core file already; the shell's imitation of its death should
        // not add one.
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        // Needed for SIGHUP above all, which the shell ignores: raised while ignored, it would not
        // end the shell.
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
      }
      _exit(ExitCodeOf(status));
    }
    setpgid(0, 0);
    // The program's new group is still in the background, where tcsetpgrp would stop it with
    // SIGTTOU. The default returns right after, since an ignored signal stays ignored across exec.
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(slave_, getpid());
    signal(SIGTTOU, SIG_DFL);
    close(pid_pipe[0]);
    close(pid_pipe[1]);
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    dup2(slave_, STDERR_FILENO);
    close(slave_);
    if (options.stdin_from_dev_null) {
      const int null = open("/dev/null", O_RDONLY);
      dup2(null, STDIN_FILENO);
      close(null);
    }
    // The redirections come after the dup2 calls for the terminal and replace single streams; the
    // others stay on it.
    if (!options.stdout_file.empty()) {
      const int file = open(options.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(file, STDOUT_FILENO);
      close(file);
    }
    if (!options.stderr_file.empty()) {
      const int file = open(options.stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(file, STDERR_FILENO);
      close(file);
    }
    if (options.first_free_descriptor > 0) {
      rlimit limit{};
      getrlimit(RLIMIT_NOFILE, &limit);
      // The soft limit must lie above the wanted descriptor, or open fails before reaching it. The
      // 64 leave room for what the program opens later; the hard limit still caps the result.
      const auto wanted = static_cast<rlim_t>(options.first_free_descriptor) + 64;
      if (limit.rlim_cur < wanted) {
        limit.rlim_cur =
            limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
      }
      // open returns the lowest free number, so the gaps fill from below. With 10 wanted, the loop
      // ends when it gets 9, which stays open, and the program's next open gets 10.
      for (int fd = open("/dev/null", O_RDONLY); fd >= 0 && fd < options.first_free_descriptor - 1;
           fd = open("/dev/null", O_RDONLY)) {
      }
    }
    SetEnvironment(options.locale);
    // The launcher applies only to the program under test; a helper program named by a test runs
    // directly.
    std::vector<std::string> words = options.program == ProgramUnderTest()
                                         ? CommandUnderTest()
                                         : std::vector<std::string>{options.program};
    words.insert(words.end(), options.arguments.begin(), options.arguments.end());
    Exec(words);
  }
  // With the test's copy of the write end closed, the read below gets end of file instead of
  // waiting forever if the shell dies before it writes.
  close(pid_pipe[1]);
  if (read(pid_pipe[0], &program_pid_, sizeof program_pid_) != sizeof program_pid_) {
    throw std::runtime_error("the program did not start");
  }
  close(pid_pipe[0]);
  // Pump reads until nothing is left, and both senders rely on write returning when the terminal
  // is full; with a blocking master they would hang.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  vt_ = vterm_new(options.rows, options.columns);
  vterm_set_utf8(vt_, 1);
  vterm_screen_reset(vterm_obtain_screen(vt_), 1);
}

// The program is killed as well as the shell, since it could otherwise live on. SIGKILL also ends
// a stopped program, so the blocking Reap returns.
PtyRun::~PtyRun() {
  if (!exited_ && pid_ > 0) {
    kill(program_pid_, SIGKILL);
    kill(pid_, SIGKILL);
    Reap(true);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  vterm_free(vt_);
}

// The non-blocking master may take only part of the bytes, so the loop continues from what was
// accepted.
void PtyRun::Send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else {
      Pump(std::chrono::milliseconds(5));  // the program may need to drain its output first
    }
  }
}

// Reaches the program alone, not its process group.
void PtyRun::Signal(int signal) {
  kill(program_pid_, signal);
}

void PtyRun::SignalForeground(int signal) {
  const pid_t group = tcgetpgrp(master_ >= 0 ? master_ : slave_);
  // The check guards the negation: a failed call's -1 would become process 1, and 0 would signal
  // the test's own group.
  if (group > 0) kill(-group, signal);
}

void PtyRun::Resize(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  // Output written for the old size has to be laid out at the old size. The emulator then changes
  // before the kernel's signal goes out, so the program's redraw meets the new size.
  Pump(std::chrono::milliseconds(0));
  vterm_set_size(vt_, rows, columns);
  ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH
}

void PtyRun::Pump(std::chrono::milliseconds wait) {
  // After Hangup there is nothing to read; sleeping keeps the wait loops from spinning.
  if (master_ < 0) {
    usleep(static_cast<useconds_t>(wait.count() * 1000));
    return;
  }
  // select(), not poll(): poll() does not take terminals everywhere (macOS).
  fd_set reads;
  FD_ZERO(&reads);
  FD_SET(master_, &reads);
  // Seconds and microseconds: 1500 ms becomes 1 and 500000.
  timeval limit{static_cast<time_t>(wait.count() / 1000),
                static_cast<suseconds_t>(wait.count() % 1000 * 1000)};
  // The wait bounds only the first byte's arrival. A timeout and an interrupted call both just
  // return, as the callers loop.
  if (select(master_ + 1, &reads, nullptr, nullptr, &limit) <= 0) return;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return;
    output_.append(buffer, static_cast<std::size_t>(n));
    // The emulator gets whole UTF-8 characters only: a read may end inside one.
    unfinished_.append(buffer, static_cast<std::size_t>(n));
    const std::size_t whole = WholeUtf8(unfinished_);
    vterm_input_write(vt_, unfinished_.data(), whole);
    unfinished_.erase(0, whole);
  }
}

// Once collected, the process id may be given to another process, so exited_ bars a second
// waitpid. The shell dies of the program's own signal, which is why its status yields end_signal_.
void PtyRun::Reap(bool block) {
  if (exited_) return;
  int status = 0;
  if (waitpid(pid_, &status, block ? 0 : WNOHANG) == pid_ &&
      (WIFEXITED(status) || WIFSIGNALED(status))) {
    exited_ = true;
    exit_code_ = ExitCodeOf(status);
    end_signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
}

bool PtyRun::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    // What has already arrived is judged before any waiting. The last check after the loop counts
    // output that came in during the final pump.
    Pump(std::chrono::milliseconds(0));
    if (done()) return true;
    Pump(std::chrono::milliseconds(10));
  }
  return done();
}

bool PtyRun::WaitForText(const std::string& utf8, std::chrono::milliseconds limit) {
  return WaitUntil([&] { return AnyRowContains(utf8); }, limit);
}

int PtyRun::WaitForExit(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!exited_ && Clock::now() < deadline) {
    Pump(std::chrono::milliseconds(10));
    Reap(false);
  }
  if (!exited_) {
    // Killing the program is enough: the shell sees the death, ends the same way and is reaped.
    // Afterwards Exited is true and EndSignal gives SIGKILL, though -1 is returned.
    kill(program_pid_, SIGKILL);
    Reap(true);
    return -1;
  }
  Pump(std::chrono::milliseconds(20));  // what it wrote last
  return exit_code_;
}

int PtyRun::WaitForExitWithoutReading(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!exited_ && Clock::now() < deadline) {
    // Sleeps where WaitForExit pumps, so the terminal's output queue can fill and stay full.
    usleep(5 * 1000);
    Reap(false);
  }
  if (!exited_) {
    kill(program_pid_, SIGKILL);
    Reap(true);
    return -1;
  }
  return exit_code_;
}

std::size_t PtyRun::SendWithoutReading(const std::string& bytes, std::chrono::milliseconds stall) {
  std::size_t done = 0;
  auto last_progress = Clock::now();
  while (done < bytes.size() && Clock::now() - last_progress < stall) {
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      // Any accepted byte restarts the stall time, so a slow reader does not end the typing early.
      last_progress = Clock::now();
    } else {
      usleep(2 * 1000);
    }
  }
  return done;
}

std::string PtyRun::Row(int row) const {
  VTermScreen* screen = vterm_obtain_screen(vt_);
  int rows = 0;
  int columns = 0;
  vterm_get_size(vt_, &rows, &columns);
  std::string out;
  for (int column = 0; column < columns; ++column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
    // A cell never written has no character and counts as a blank, which keeps later text in its
    // column.
    if (cell.chars[0] == 0) {
      out += ' ';
      continue;
    }
    // A cell holds a base character and any combining marks after it.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
      AppendUtf8(out, cell.chars[i]);
    }
    // A character two columns wide at column 4 also covers column 5, which is skipped because it
    // holds no character of its own.
    if (cell.width > 1) column += cell.width - 1;
  }
  while (!out.empty() && out.back() == ' ')
    out.pop_back();
  return out;
}

std::vector<std::string> PtyRun::Rows() const {
  int rows = 0;
  int columns = 0;
  vterm_get_size(vt_, &rows, &columns);
  std::vector<std::string> out;
  for (int r = 0; r < rows; ++r)
    out.push_back(Row(r));
  // Only blank rows at the end go; those between stay, so an index here is still the screen's row
  // number.
  while (!out.empty() && out.back().empty())
    out.pop_back();
  return out;
}

// Looks at one row at a time, so text wrapped over two rows is not found.
bool PtyRun::AnyRowContains(const std::string& utf8) const {
  for (const std::string& row : Rows()) {
    if (row.find(utf8) != std::string::npos) return true;
  }
  return false;
}

// Counted from 0, as the emulator does.
int PtyRun::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row;
}

int PtyRun::CursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col;
}

// Asked through the test's own slave descriptor, so it also works after the program has ended, but
// not after Hangup.
termios PtyRun::SettingsNow() const {
  termios now{};
  tcgetattr(slave_, &now);
  return now;
}

void PtyRun::SetSettings(const termios& settings) {
  tcsetattr(slave_, TCSANOW, &settings);
}

namespace {

// The fields of /proc/<pid>/stat after the command's name: field 3 is the state.
std::vector<std::string> StatFields(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::vector<std::string> fields;
  // The name stands in parentheses and may itself contain spaces or parentheses, so the last one
  // marks its end. Two characters on, past the space, is the state.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return fields;
  std::istringstream in(text.substr(close + 2));
  for (std::string field; in >> field;)
    fields.push_back(field);
  return fields;
}

}  // namespace

char PtyRun::ProcessState() const {
  const std::vector<std::string> fields = StatFields(program_pid_);
  if (!fields.empty()) return fields[0][0];
  // No /proc: ps answers the same letter on every system.
  const std::string command = "ps -o stat= -p " + std::to_string(program_pid_);
  FILE* ps = popen(command.c_str(), "r");
  if (ps == nullptr) return '?';
  char state[16] = {};
  const bool got = std::fgets(state, sizeof state, ps) != nullptr;
  pclose(ps);
  const char* letter = state;
  while (*letter == ' ')
    ++letter;
  // ps may pad the state and add flags; from " Ss+" only the S is taken. A process that ps does
  // not list gives '?'.
  return got && *letter != '\0' ? *letter : '?';
}

long PtyRun::CpuTicks() const {
  // The list starts at field 3, so field 14 is at index 11 and field 15 at index 12, which takes
  // 13 entries.
  const std::vector<std::string> fields = StatFields(program_pid_);
  // Fields 14 and 15 of the table: user and system time.
  return fields.size() < 13 ? -1 : std::stol(fields[11]) + std::stol(fields[12]);
}

int PtyRun::UnreadInput() const {
  // In canonical mode the kernel counts only whole lines: look in non-canonical mode.
  termios saved{};
  tcgetattr(slave_, &saved);
  termios peek = saved;
  peek.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  peek.c_cc[VMIN] = 0;
  peek.c_cc[VTIME] = 0;
  // With "ab" typed and no Enter, canonical mode would report 0 and this reports 2. The bytes stay
  // queued, and the saved settings return before anyone compares them.
  tcsetattr(slave_, TCSANOW, &peek);
  int count = 0;
  ioctl(slave_, FIONREAD, &count);
  tcsetattr(slave_, TCSANOW, &saved);
  return count;
}

std::string PtyRun::TakeUnreadInput() {
  termios saved{};
  tcgetattr(slave_, &saved);
  termios peek = saved;  // non-canonical: every byte, not only whole lines; no waiting
  peek.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  peek.c_cc[VMIN] = 0;
  peek.c_cc[VTIME] = 0;
  tcsetattr(slave_, TCSANOW, &peek);
  std::string unread;
  char buffer[4096];
  // With VMIN and VTIME at 0, read returns 0 on an empty queue, which ends the loop instead of
  // blocking it.
  for (ssize_t n; (n = read(slave_, buffer, sizeof buffer)) > 0;)
    unread.append(buffer, static_cast<std::size_t>(n));
  tcsetattr(slave_, TCSANOW, &saved);
  return unread;
}

void PtyRun::Hangup() {
  // The children closed their copies of the master, so this close is the last and hangs the
  // terminal up. The -1 values tell Pump and the destructor that nothing is left to read or close.
  close(master_);
  master_ = -1;
  close(slave_);
  slave_ = -1;
}

// Compared member by member, because a memcmp of the whole structure would also compare any
// padding.
bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// The pointers lead into the words, which must stay alive until execvp. _exit skips the exit
// handlers and stream buffers copied from the test, which would otherwise run or be written twice.
void Exec(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (const std::string& word : words)
    argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

DetachedResult RunWithoutTerminal(const std::vector<std::string>& argv) {
  int out_pipe[2];
  int err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();  // a new session has no controlling terminal
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    // Run without standard input, the test got a pipe's end as descriptor 0; by now 0, 1
    // and 2 are the child's own streams, and stay open.
    for (int fd : {null, out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
      if (fd > STDERR_FILENO) close(fd);
    }
    Exec(argv);
  }
  // The reads below see end of file only when no write end is open, the parent's own included.
  close(out_pipe[1]);
  close(err_pipe[1]);
  DetachedResult result;
  for (auto [fd, text] :
       {std::pair{out_pipe[0], &result.out}, std::pair{err_pipe[0], &result.err}}) {
    char buffer[512];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
      text->append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
  }
  int status = 0;
  // Waits only after both pipes reached their end, so a child blocked on a full standard output is
  // drained first.
  waitpid(pid, &status, 0);
  result.exit_code = ExitCodeOf(status);
  return result;
}

}  // namespace pty_test
