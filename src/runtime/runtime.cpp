#include "runtime/runtime.h"

#include "runtime/descriptor_io.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <ctime>

namespace runtime {

std::uint32_t randomSeed = 0;

namespace {

TimeOfDaySource time_of_day_source = &LocalTimeOfDay;

constexpr std::uint32_t kMultiplier = 134775813;

}  // namespace

TimeOfDay LocalTimeOfDay() {
#if defined(_WIN32)
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10};
#else
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10'000'000)};
#endif
}

void SetTimeOfDaySource(TimeOfDaySource source) {
  time_of_day_source = source;
}

void StartUp() {
  randomSeed = 0;
}

std::uint32_t SeedFor(TimeOfDay time) {
  return (static_cast<std::uint32_t>(time.seconds) << 24) |
         (static_cast<std::uint32_t>(time.hundredths) << 16) |
         (static_cast<std::uint32_t>(time.hours) << 8) | static_cast<std::uint32_t>(time.minutes);
}

void SeedFromClock() {
  randomSeed = SeedFor(time_of_day_source());
}

long double RandomFraction() {
  randomSeed = randomSeed * kMultiplier + 1;  // mod 2^32 by unsigned arithmetic
  const auto signed_state = static_cast<std::int32_t>(randomSeed);
  // (s + 2^31) / 2^32, exact: 32 significant bits at most.
  return (static_cast<long double>(signed_state) + 2147483648.0L) / 4294967296.0L;
}

std::int32_t RoundHalfEven(long double value) {
  if (std::isnan(value)) return 0;
  const long double floor = std::floor(value);
  const long double fraction = value - floor;
  long double rounded = floor;
  if (fraction > 0.5L || (fraction == 0.5L && std::fmod(floor, 2.0L) != 0.0L)) rounded += 1.0L;
  rounded = std::clamp(rounded, -2147483648.0L, 2147483647.0L);
  return static_cast<std::int32_t>(rounded);
}

void CheckIo(std::uint16_t segment, unsigned line) {
  const int status = console::CurrentConsole().TakeStatus();
  if (status != 0) throw RunError{status, Place{segment, static_cast<std::uint16_t>(line)}};
}

namespace {

// All of `text` to a file descriptor of the C library; 0, or the error number.
int WriteToDescriptor(int fd, std::span<const char> text) {
  return WriteAll(fd, text);
}

}  // namespace

void StandardOutputReport::Write(std::span<const char> text) {
#if !defined(_WIN32)
  // The terminal's own handlers are given back before the report, so this is the caller's
  // disposition of SIGPIPE, set again afterwards.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction saved {};
  const bool ignored = sigaction(SIGPIPE, &ignore, &saved) == 0;
#else
  // The report's own CR LF, not turned into CR CR LF by the text mode of the C library.
  const int mode = _setmode(1, _O_BINARY);
#endif
  const int error = WriteToDescriptor(1, text);
#if defined(_WIN32)
  if (mode != -1) _setmode(1, mode);
#endif
  if (error != 0) {
    std::array<char, 80> detail{};
    std::size_t used = Append(" (the report: ", detail, 0);
    std::string_view report(text.data(), text.size());
    while (!report.empty() && (report.back() == '\r' || report.back() == '\n'))
      report.remove_suffix(1);
    used = Append(report, detail, used);
    used = Append(")", detail, used);
    ReportWriteError(error, {detail.data(), used});
  }
#if !defined(_WIN32)
  if (ignored) sigaction(SIGPIPE, &saved, nullptr);
#endif
}

int WriteStandardOutput(std::string_view text) {
  return WriteToDescriptor(1, {text.data(), text.size()});
}

int WriteStandardError(std::string_view line) {
  return WriteToDescriptor(2, {line.data(), line.size()});
}

std::size_t Append(std::string_view text, std::span<char> out, std::size_t used) {
  const std::size_t size = std::min(text.size(), out.size() - used);
  std::copy_n(text.data(), size, out.data() + used);
  return used + size;
}

void ReportWriteError(int error, std::string_view detail) {
  std::array<char, 256> line{};
  std::size_t used = Append("array-exercise: write error: ", line, 0);
  used = Append(std::strerror(error), line, used);
  used = Append(detail, line, used);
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
  console.Close();
  if (error != nullptr) report.Write(FormatReport(*error).View());
  // A terminal left as the run made it is not a clean end: never 0 then.
  if (exitCode == 0 && !console.Restored()) return 1;
  return exitCode;
}

}  // namespace runtime
