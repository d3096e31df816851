// The command line as the program reads it: the seed's form and range, the run's options it
// carries, and the answer it ends in.
#include "main/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using exercise::CommandLine;

CommandLine Read(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "array-exercise");
  return exercise::ReadCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

// Decimal digits only, every value of the 32-bit state and none beyond it.
TEST(Options, ASeedIsADecimalNumberOf32Bits) {
  const struct {
    const char* text;
    std::optional<std::uint32_t> seed;
  } cases[] = {
      {"0", 0U},
      {"42", 42U},
      {"007", 7U},
      {"4294967295", 4294967295U},
      {"00000000004294967295", 4294967295U},
      {"", std::nullopt},
      {"4294967296", std::nullopt},
      {"18446744073709551617", std::nullopt},  // 2^64 + 1: no wrap to 1
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"0x1", std::nullopt},
      {"1e3", std::nullopt},
      {"４２", std::nullopt},  // full-width digits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(exercise::ReadSeed(c.text), c.seed) << '"' << c.text << '"';
  }
}

// The seed reaches the run's options in both forms, the last one given counting; a seed that
// is not one ends the reading with the text that was refused.
TEST(Options, TheSeedReachesTheRunOrIsRefused) {
  const struct {
    std::vector<const char*> arguments;
    CommandLine::Action action;
    std::optional<std::uint32_t> seed;
    std::string refused;
  } cases[] = {
      {{}, CommandLine::Action::kRun, std::nullopt, ""},
      {{"--seed", "42"}, CommandLine::Action::kRun, 42U, ""},
      {{"--seed=42"}, CommandLine::Action::kRun, 42U, ""},
      {{"--seed", "1", "--seed=2"}, CommandLine::Action::kRun, 2U, ""},
      {{"--seed", "--help"}, CommandLine::Action::kBadSeed, std::nullopt, "--help"},
      {{"--seed", "5", "--help"}, CommandLine::Action::kHelp, 5U, ""},
      {{"--seed"}, CommandLine::Action::kSeedMissing, std::nullopt, "--seed"},
      {{"--seed="}, CommandLine::Action::kBadSeed, std::nullopt, ""},
      {{"--seed=x"}, CommandLine::Action::kBadSeed, std::nullopt, "x"},
      {{"--", "--seed", "1"}, CommandLine::Action::kExtraOperand, std::nullopt, "--seed"},
      {{"--seed1"}, CommandLine::Action::kUnknownOption, std::nullopt, "--seed1"},
  };
  for (const auto& c : cases) {
    const CommandLine read = Read(c.arguments);
    const std::string name = testing::PrintToString(c.arguments);
    EXPECT_EQ(read.action, c.action) << name;
    EXPECT_EQ(read.run.seed, c.seed) << name;
    EXPECT_EQ(read.unknown, c.refused) << name;
  }
}

// A run goes to the entry unanswered, with its seed; a refused argument goes as its answer's
// exit code, the message written by then.
TEST(Options, TheDecisionCarriesTheSeedOrTheAnswer) {
  const console::RunOptions run = exercise::DecideRun(Read({"--seed", "42"}));
  EXPECT_FALSE(run.answered.has_value());
  EXPECT_EQ(run.seed, 42U);

  testing::internal::CaptureStderr();
  const console::RunOptions refused = exercise::DecideRun(Read({"--seed", "4294967296"}));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(refused.answered, 2);
  EXPECT_EQ(said.substr(0, said.find('\n')),
            "array-exercise: invalid seed '4294967296': a whole number from 0 to 4294967295 is "
            "needed");
}

}  // namespace
