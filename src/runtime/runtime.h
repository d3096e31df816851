// Run-time services under the exercise: the pseudo-random generator, rounding, the I/O
// status check, the error stop and the end of the program.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "console/console.h"
#include "runtime/check_places.h"

namespace runtime {

// The generator state: 0 until seeded.
extern std::uint32_t randomSeed;

struct TimeOfDay {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
};

// The local time of day (TZ honoured), to the hundredth of a second.
TimeOfDay LocalTimeOfDay();
// Where SeedFromClock reads the time; tests put a fixed clock here.
using TimeOfDaySource = TimeOfDay (*)();
void SetTimeOfDaySource(TimeOfDaySource source);

// Run-time start-up: every program-wide value of the run-time is zero.
void StartUp();

// seconds * 2^24 + hundredths * 2^16 + hours * 2^8 + minutes.
std::uint32_t SeedFor(TimeOfDay time);
void SeedFromClock();
// The generator's start: `given` when there is one (the command line's seed), else the clock.
void SeedGenerator(std::optional<std::uint32_t> given);

// One step of the generator, then r with 0 <= r < 1 made from the new state.
long double RandomFraction();

// To the nearest signed 32-bit integer, an exact half to the even neighbour; beyond the
// range, the nearest end of it.
std::int32_t RoundHalfEven(long double value);

// The error stop, on its way to the driver.
struct RunError {
  int code = 0;
  Place place;
};

// The check that follows every console operation: a non-zero status of the current console
// starts the error stop at the place of `check` (check_places.h).
void CheckIo(Check check);

// Where the error report goes: standard output in the program.
class ReportSink {
 public:
  virtual ~ReportSink() = default;
  virtual void Write(std::span<const char> text) = 0;
};

// Standard output, written around the console: at the terminal's cursor, or into a file.
// A report that cannot be written is named on standard error; a reader that has gone does
// not end the program by SIGPIPE, so that the exit code stays the error's.
class StandardOutputReport final : public ReportSink {
 public:
  void Write(std::span<const char> text) override;
};

// Text for standard output or standard error, outside the console (there may be none), all
// of it: a write interrupted by a signal is made again, one that would block waits until the
// descriptor takes more. Each returns 0, or the error number of the write that failed (EIO
// for one that took nothing).
[[nodiscard]] int WriteStandardOutput(std::string_view text);
int WriteStandardError(std::string_view line);

// The write-error message ("array-exercise: write error: " and the text of `error`, in the
// user's language), then `detail`, as one line on standard error.
void ReportWriteError(int error, std::string_view detail = {});

// `text` after the `used` bytes of `out`, as far as it fits; returns the bytes now used. For
// the messages built without the heap.
std::size_t Append(std::string_view text, std::span<char> out, std::size_t used);

// "Runtime error NNN at SSSS:OOOO." and 13, 10.
struct Report {
  char text[40] = {};
  std::size_t size = 0;
  std::span<const char> View() const { return {text, size}; }
};
Report FormatReport(const RunError& error);

// Every end, normal or not: the console closed (its output already shown), then the report
// of an error stop, then the exit code to return from the program.
int EndProgram(console::Console& console, int exitCode, const RunError* error, ReportSink& report);

}  // namespace runtime
