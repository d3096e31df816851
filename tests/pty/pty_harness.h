// Runs the built program in a pseudo-terminal of a chosen size and reads its screen through
// a real terminal emulator (libvterm).
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct VTerm;

namespace pty_test {

// The program the suite drives: ARRAY_EXERCISE_PROGRAM when it names one (an unpacked
// package, say), else the one built beside the suite.
std::string ProgramUnderTest();
// How to start it: ARRAY_EXERCISE_LAUNCHER's words first when set (an emulator such as
// "qemu-aarch64 -L /usr/aarch64-linux-gnu" for a program of another architecture).
std::vector<std::string> CommandUnderTest();

struct Options {
  int columns = 80;
  int rows = 25;
  std::string locale = "C.UTF-8";
  bool stdin_from_dev_null = false;
  std::string stdout_file;  // empty: standard output is the terminal
  std::string stderr_file;  // empty: standard error is the terminal
  // When set, every descriptor below it is taken (by /dev/null) before the program starts,
  // so that the terminal the program opens gets this one.
  int first_free_descriptor = 0;
  std::string program = ProgramUnderTest();
  std::vector<std::string> arguments;  // after the program's name
  // Typed before the program starts: the terminal's settings of that time (cooked, with
  // ICRNL) have already handled these bytes when the program takes the terminal.
  std::string type_ahead;
  int quit_char = -1;  // the terminal's quit character (as `stty quit`), -1: the default
};

class PtyRun {
 public:
  explicit PtyRun(const Options& options = {});
  ~PtyRun();
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  void Send(const std::string& bytes);
  void Signal(int signal);
  // To the terminal's foreground process group, as the terminal's own signal keys send it.
  void SignalForeground(int signal);
  void Resize(int columns, int rows);

  // Pumps the program's output into the emulator until `done` holds or the time is up.
  bool WaitUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(10));
  bool WaitForText(const std::string& utf8,
                   std::chrono::milliseconds limit = std::chrono::seconds(10));
  // The exit code once the program ends (128 + n after signal n), -1 when it does not end
  // in time (it is killed then).
  int WaitForExit(std::chrono::milliseconds limit = std::chrono::seconds(10));
  bool Exited() const { return exited_; }
  // The same without reading the terminal: output the program writes meanwhile stays
  // unread (a terminal that takes no output).
  int WaitForExitWithoutReading(std::chrono::milliseconds limit);
  // The signal that ended the program, 0 when it exited.
  int EndSignal() const { return end_signal_; }
  // Types `bytes` without reading the terminal; stops when the terminal has taken nothing
  // for `stall`. Returns how many bytes went in.
  std::size_t SendWithoutReading(const std::string& bytes, std::chrono::milliseconds stall);

  std::string Row(int row) const;         // UTF-8, trailing blanks dropped
  std::vector<std::string> Rows() const;  // up to the last non-empty row
  bool AnyRowContains(const std::string& utf8) const;
  int CursorRow() const;
  int CursorColumn() const;

  // The terminal's settings when the run began, and now.
  const termios& SettingsBefore() const { return before_; }
  termios SettingsNow() const;
  // What another program sharing the terminal could do meanwhile.
  void SetSettings(const termios& settings);
  // Bytes typed but not read by anybody.
  int UnreadInput() const;
  // Those bytes themselves, taken out of the terminal's input queue: what a shell reading
  // the terminal after the program would get.
  std::string TakeUnreadInput();
  const std::string& Output() const { return output_; }
  pid_t Pid() const { return program_pid_; }
  // Closes the terminal's master side under the program.
  void Hangup();
  // The program's state letter from the process table ('T' while stopped).
  char ProcessState() const;
  // The CPU ticks the program has used; -1 where the system has no /proc to tell.
  long CpuTicks() const;

 private:
  void Pump(std::chrono::milliseconds wait);
  void Reap(bool block);

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;          // the job-control shell
  pid_t program_pid_ = -1;  // the program, its foreground job
  bool exited_ = false;
  int exit_code_ = -1;
  int end_signal_ = 0;
  termios before_{};
  VTerm* vt_ = nullptr;
  std::string output_;
  std::string unfinished_;  // the start of a UTF-8 character the emulator has not had yet
};

bool SameSettings(const termios& a, const termios& b);

// In a child just forked: becomes `words` (the first one looked up on PATH); 127 when it
// cannot be run.
[[noreturn]] void Exec(const std::vector<std::string>& words);

// Runs the program with no controlling terminal; returns its exit code and what it wrote.
struct DetachedResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};
DetachedResult RunWithoutTerminal(const std::vector<std::string>& argv = CommandUnderTest());

}  // namespace pty_test
