/*
 * Checks the runtime's random generator, clock seeding, rounding, error report and I/O check. The
 * generator's state, the clock source and the I/O status are shared by the whole process, so tests
 * set the state they need first and put a replaced clock or time zone back afterwards. Element
 * joins generator and rounding to give the array values a fraction stands for.
 */
#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "array_io/array_io.h"
#include "test_support.h"

namespace {

// With a spread of 10 and an offset of 5, a fraction of 0.25 gives 2.5, rounds to 2 and ends as
// -3.
std::int32_t Element(long double fraction) {
  return runtime::RoundHalfEven(fraction * static_cast<long double>(exercise::RandomSpread)) -
         exercise::RandomOffset;
}

TEST(Generator, StepsFromStateZero) {
  // Resets the seed, so the expected states do not depend on tests that ran earlier.
  runtime::StartUp();
  const std::uint32_t states[] = {1, 134775814, 3698175007, 870078620};
  const std::int32_t elements[] = {0, 0, -1, 2};
  for (int i = 0; i < 4; ++i) {
    const long double r = runtime::RandomFraction();
    EXPECT_EQ(runtime::randomSeed, states[i]);
    EXPECT_EQ(Element(r), elements[i]);
  }
}

// Steps back from a wanted state through the inverse of the multiplier.
constexpr std::uint32_t kInverse = 3645876429U;
// Holds because unsigned multiplication wraps at 32 bits; an odd multiplier always has such an
// inverse.
static_assert(134775813U * kInverse == 1U);

// The fraction the generator gives when its step lands on `state`.
long double FractionAt(std::uint32_t state) {
  // The generator multiplies by 134775813 and adds 1, so this undoes the addition first. State 0
  // wraps to 4294967295 before the multiplication, which is well defined for unsigned values.
  runtime::randomSeed = (state - 1U) * kInverse;
  return runtime::RandomFraction();
}

// The state is read as a signed number and shifted up by half the range: 0 lands in the middle,
// 0x80000000 at the bottom, and the top stays one step short of 1.
TEST(Generator, FractionSpansZeroToOne) {
  const struct {
    std::uint32_t state;
    long double fraction;
  } cases[] = {
      {0, 0.5L},
      {0x80000000U, 0.0L},
      {0x7FFFFFFFU, 1.0L - 1.0L / 4294967296.0L},
      {1, (1.0L + 2147483648.0L) / 4294967296.0L},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FractionAt(c.state), c.fraction);
    EXPECT_EQ(runtime::randomSeed, c.state);
  }
}

bool IsExactHalf(long double x) {
  // Exact comparison is sound here: a 32-bit fraction times ten needs at most 36 significant bits.
  return x - std::floor(x) == 0.5L;
}

TEST(Generator, OnlyTwoStatesGiveExactHalves) {
  EXPECT_EQ(FractionAt(3221225472U) * 10.0L, 2.5L);
  EXPECT_EQ(Element(FractionAt(3221225472U)), 2 - 5);
  EXPECT_EQ(FractionAt(1073741824U) * 10.0L, 7.5L);
  EXPECT_EQ(Element(FractionAt(1073741824U)), 8 - 5);
  // An r near any of the ten halves k/20 (k odd) gives none, but for those two states: a
  // fraction carried with fewer bits would round a neighbourhood onto each half.
  for (std::uint32_t k = 1; k < 20; k += 2) {
    // For k = 1 the rounded value is 214748365; subtracting 2147483648 makes it negative, and the
    // cast wraps it to state 2362232013.
    const auto centre = static_cast<std::uint32_t>(
        std::llround(static_cast<long double>(k) * 4294967296.0L / 20.0L) - 2147483648LL);
    for (std::uint32_t offset = 0; offset <= 2 * 512; ++offset) {
      const std::uint32_t state = centre - 512U + offset;
      // These are k = 5 and k = 15, the fractions 0.25 and 0.75. For the other k, k/20 is no whole
      // multiple of 1/4294967296.
      if (state == 3221225472U || state == 1073741824U) continue;
      ASSERT_FALSE(IsExactHalf(FractionAt(state) * 10.0L)) << "state " << state;
    }
  }
}

TEST(Seed, FromTheTimeOfDay) {
  // The expected seed is 0x384E0C22, whose bytes are 56, 78, 12 and 34: seconds, hundredths,
  // hours, minutes.
  EXPECT_EQ(runtime::SeedFor({12, 34, 56, 78}), 944639010U);
  runtime::SetTimeOfDaySource([] { return runtime::TimeOfDay{12, 34, 56, 78}; });
  runtime::SeedFromClock();
  EXPECT_EQ(runtime::randomSeed, 944639010U);
  runtime::SetTimeOfDaySource(&runtime::LocalTimeOfDay);
}

#if !defined(_WIN32)  // the time zone comes from the system settings there
TEST(Seed, LocalTimeHonoursTheTimeZone) {
  const char* old = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer getenv returned.
  const std::string saved = old != nullptr ? old : "";
  setenv("TZ", "UTC0", 1);
  tzset();
  const runtime::TimeOfDay utc = runtime::LocalTimeOfDay();
  setenv("TZ", "XYZ-5", 1);  // five hours east of UTC, no daylight saving
  tzset();
  const runtime::TimeOfDay east = runtime::LocalTimeOfDay();
  if (old != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    // An empty TZ is not the same as an unset one, so the variable is removed again.
    unsetenv("TZ");
  }
  tzset();
  // Adding a day keeps the difference positive past midnight: 22:10 against 03:10 gives -1140 +
  // 1440 = 300.
  const int difference = ((east.hours - utc.hours) * 60 + east.minutes - utc.minutes + 1440) % 1440;
  // The minute may change between the two clock readings.
  EXPECT_NEAR(difference, 300, 1);
  EXPECT_GE(east.hundredths, 0);
  EXPECT_LE(east.hundredths, 99);
}
#endif

// Values just beside a half must go to the nearer side, and those outside the 32-bit range stop at
// its limits.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  struct {
    long double value;
    std::int32_t rounded;
  } const cases[] = {
      {0.5L, 0},    {1.5L, 2},          {2.5L, 2},           {7.5L, 8},
      {-0.5L, 0},   {-1.5L, -2},        {-2.5L, -2},         {2.4999L, 2},
      {2.5001L, 3}, {-2.5001L, -3},     {9.99L, 10},         {0.0L, 0},
      {-7.0L, -7},  {1e12L, INT32_MAX}, {-1e12L, INT32_MIN}, {2147483646.5L, 2147483646},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runtime::RoundHalfEven(c.value), c.rounded) << static_cast<double>(c.value);
  }
}

// The code is padded to three decimal digits, and both halves of the place to four upper-case hex
// digits.
TEST(Report, NamesCodeAndPlace) {
  const runtime::Report report = runtime::FormatReport({106, {0x0002, 0x001B}});
  EXPECT_EQ(std::string(report.View().begin(), report.View().end()),
            "Runtime error 106 at 0002:001B.\r\n");
  const runtime::Report small = runtime::FormatReport({7, {0xABCD, 0x0001}});
  EXPECT_EQ(std::string(small.View().begin(), small.View().end()),
            "Runtime error 007 at ABCD:0001.\r\n");
}

TEST(CheckIo, StopsOnlyOnAStatusAndNamesTheCheck) {
  testing_support::ScriptedDevice device;
  device.Type("x\r");
  console::ScreenModel screen;
  console::Console textConsole(device, screen);
  EXPECT_NO_THROW(runtime::CheckIo(runtime::Check::kEntryLength));
  // "x" is no number, so this leaves status 106 pending without throwing; the next CheckIo raises
  // it.
  textConsole.ReadInteger();
  runtime::Place first;
  try {
    runtime::CheckIo(runtime::Check::kFilterHeadingB);
    ADD_FAILURE() << "no error stop";
  } catch (const runtime::RunError& error) {
    EXPECT_EQ(error.code, 106);
    first = error.place;
  }
  // The place belongs to the check that found the status, not to the read that caused it.
  EXPECT_EQ(first.segment, 0x0003);
  EXPECT_EQ(first.offset, 0x0014);
  EXPECT_NO_THROW(runtime::CheckIo(runtime::Check::kFilterHeadingB));  // the status was cleared
}

}  // namespace
