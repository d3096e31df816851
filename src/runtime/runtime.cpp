/*
 * Holds the run's shared services: the pseudo-random generator, rounding, the check made after
 * console I/O, and the texts written when a run fails. The generator's whole state is
 * `randomSeed`, which seeding sets and each draw advances, so equal seeds give equal sequences. A
 * failed check leaves CheckIo as a thrown RunError; EndProgram takes such an error, closes the
 * console and hands the formatted report to the sink. Messages about failed writes are built in
 * fixed buffers through Append, which cuts off what does not fit.
 */
#include "runtime/runtime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "messages/exit_codes.h"
#include "messages/messages.h"
#include "runtime/descriptor_io.h"
#include "runtime/system.h"

namespace runtime {

std::uint32_t randomSeed = 0;

namespace {

TimeOfDaySource time_of_day_source = &LocalTimeOfDay;

constexpr std::uint32_t kMultiplier = 134775813;

}  // namespace

void SetTimeOfDaySource(TimeOfDaySource source) {
  time_of_day_source = source;
}

void StartUp() {
  randomSeed = 0;
}

// One byte per field, seconds highest: 13:45:30.07 gives 0x1E070D2D.
std::uint32_t SeedFor(TimeOfDay time) {
  return (static_cast<std::uint32_t>(time.seconds) << 24) |
         (static_cast<std::uint32_t>(time.hundredths) << 16) |
         (static_cast<std::uint32_t>(time.hours) << 8) | static_cast<std::uint32_t>(time.minutes);
}

void SeedFromClock() {
  randomSeed = SeedFor(time_of_day_source());
}

void SeedGenerator(std::optional<std::uint32_t> given) {
  // Tests presence, not value: a given seed of 0 is used as it is and does not fall back to the
  // clock.
  if (given) {
    randomSeed = *given;
  } else {
    SeedFromClock();
  }
}

long double RandomFraction() {
  randomSeed = randomSeed * kMultiplier + 1;  // mod 2^32 by unsigned arithmetic
  // Read as signed, the state shifts the result by one half: from seed 0 the first draw makes the
  // state 1 and returns just above 0.5. The result is at least 0 and always below 1.
  const auto signed_state = static_cast<std::int32_t>(randomSeed);
  // (s + 2^31) / 2^32, exact: 32 significant bits at most.
  return (static_cast<long double>(signed_state) + 2147483648.0L) / 4294967296.0L;
}

std::int32_t RoundHalfEven(long double value) {
  if (std::isnan(value)) return 0;
  const long double floor = std::floor(value);
  const long double fraction = value - floor;
  long double rounded = floor;
  // A tie goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3, odd) gives -2.
  if (fraction > 0.5L || (fraction == 0.5L && std::fmod(floor, 2.0L) != 0.0L)) rounded += 1.0L;
  // Converting a value outside the 32-bit range would be undefined, so large values and infinities
  // end at the nearest limit.
  rounded = std::clamp(rounded, -2147483648.0L, 2147483647.0L);
  return static_cast<std::int32_t>(rounded);
}

void CheckIo(Check check) {
  const int status = console::CurrentConsole().TakeStatus();
  if (status != 0) throw RunError{status, PlaceOf(check)};
}

void ReportUnwrittenReport(int error, std::span<const char> report) {
  std::array<char, 160> detail{};
  const messages::Around around =
      messages::AroundArgument(messages::Text(messages::Id::kTheReport));
  std::size_t used = Append(around.before, detail, 0);
  std::string_view line(report.data(), report.size());
  // The report's own line end would split the message in two.
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
    line.remove_suffix(1);
  used = Append(line, detail, used);
  used = Append(around.after, detail, used);
  ReportWriteError(error, {detail.data(), used});
}

int WriteStandardOutput(std::string_view text) {
  return WriteAll(1, {text.data(), text.size()});
}

int WriteStandardError(std::string_view line) {
  return WriteAll(2, {line.data(), line.size()});
}

std::size_t Append(std::string_view text, std::span<char> out, std::size_t used) {
  // `used` must not exceed the buffer's size, or the unsigned subtraction wraps.
  const std::size_t size = std::min(text.size(), out.size() - used);
  std::copy_n(text.data(), size, out.data() + used);
  return used + size;
}

void ReportWriteError(int error, std::string_view detail) {
  std::array<char, 512> line{};
  const messages::Around around =
      messages::AroundArgument(messages::Text(messages::Id::kWriteError));
  std::size_t used = Append(messages::kProgram, line, 0);
  used = Append(": ", line, used);
  used = Append(around.before, line, used);
  used = Append(std::strerror(error), line, used);
  used = Append(around.after, line, used);
  used = Append(detail, line, used);
  // A full buffer gives up its last character, so the line end always fits.
  used = std::min(used, line.size() - 1);
  line[used++] = '\n';
  static_cast<void>(WriteStandardError({line.data(), used}));
}

Report FormatReport(const RunError& error) {
  Report report;
  auto put = [&report](char c) { report.text[report.size++] = c; };
  auto put_text = [&put](const char* s) {
    while (*s != '\0')
      put(*s++);
  };
  auto put_hex4 = [&put](std::uint16_t v) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4)
      put(kDigits[(v >> shift) & 0xF]);
  };
  // Keeps the code to three digits, 6 as "006", and so the report to 33 characters; `put` checks
  // no bounds.
  const int code = std::clamp(error.code, 0, 999);
  put_text("Runtime error ");
  put(static_cast<char>('0' + code / 100));
  put(static_cast<char>('0' + code / 10 % 10));
  put(static_cast<char>('0' + code % 10));
  put_text(" at ");
  put_hex4(error.place.segment);
  put(':');
  put_hex4(error.place.offset);
  put_text(".\r\n");
  return report;
}

int EndProgram(console::Console& console, int exitCode, const RunError* error, ReportSink& report) {
  // Closed before the report is written and before Restored is asked.
  console.Close();
  if (error != nullptr) report.Write(FormatReport(*error).View());
  // A terminal left as the run made it is not a clean end: never 0 then.
  if (exitCode == exit_codes::kSuccess && !console.Restored()) return exit_codes::kFailure;
  return exitCode;
}

}  // namespace runtime
