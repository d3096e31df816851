// The exit codes callers rely on, each with its reason: the one table of them. The code that
// ends the program names a code from here; the help, the README, the manual, both zips'
// README.txt and the changelog are held against this table by a test.
#pragma once

#include <array>
#include <string_view>

namespace exit_codes {

// Where a code can occur: a bit for each device.
inline constexpr unsigned kTerminal = 1;  // a POSIX terminal
inline constexpr unsigned kWindows = 2;   // the Windows console
inline constexpr unsigned kWeb = 4;       // the web page
inline constexpr unsigned kEverywhere = kTerminal | kWindows | kWeb;

inline constexpr int kSuccess = 0;
// No terminal (or console) to run on, a terminal that does not take raw mode, or --help or
// --version that cannot be written; also a run that would have ended with 0 but could not
// give the terminal its settings back.
inline constexpr int kFailure = 1;
inline constexpr int kBadArgument = 2;  // an unknown option, an operand, a bad seed
inline constexpr int kBadNumber = 106;  // run-time error 106: the length is not a number
// A signal that ends the program: 128 + its number, as the shells report one.
inline constexpr int kSignalBase = 128;
constexpr int ForSignal(int signal) {
  return kSignalBase + signal;
}
// SIGHUP and SIGTERM have these numbers on every system; the POSIX device checks them.
inline constexpr int kHangUpSignal = 1;
inline constexpr int kTerminateSignal = 15;
// SIGHUP, the terminal hung up; on Windows the console window closed, logoff, shutdown.
inline constexpr int kHangUp = ForSignal(kHangUpSignal);
inline constexpr int kTerminated = ForSignal(kTerminateSignal);  // SIGTERM
inline constexpr int kBreak = 255;                               // the break key, SIGINT, SIGQUIT

struct ExitCode {
  int code;
  unsigned where;
  std::string_view reason;
};

inline constexpr std::array kTable = {
    ExitCode{kSuccess, kEverywhere, "a normal run, ended by the final key; --help, --version"},
    ExitCode{kFailure, kTerminal | kWindows,
             "no terminal to run on, or one that does not take raw mode; --help or "
             "--version cannot be written; the settings not restored after a normal run"},
    ExitCode{kBadArgument, kEverywhere,
             "an unknown option, an operand, or a seed that is not one (missing, not a "
             "number from 0 to 4294967295)"},
    ExitCode{kBadNumber, kEverywhere, "the length is not a number"},
    ExitCode{kHangUp, kTerminal | kWindows,
             "SIGHUP, the terminal hung up; the console window closed, logoff, shutdown"},
    ExitCode{kTerminated, kTerminal, "SIGTERM"},
    ExitCode{kBreak, kEverywhere, "the break key, SIGINT, SIGQUIT"},
};

}  // namespace exit_codes
