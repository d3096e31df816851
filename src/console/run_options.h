// What the command line decided, as one value: main reads it from the arguments, hands it to
// the platform's entry (src/console/device_entry.h), and the entry hands it to the program.
// Nothing else carries a run's options: no global holds them.
#pragma once

#include <cstdint>
#include <optional>

namespace console {

struct RunOptions {
  // Set when the command line was answered instead of a run (--help, --version, a bad
  // argument: the answer already written): its exit code. The entry then opens no device
  // and ends the program with it, as it ends a run.
  std::optional<int> answered;
  // --seed N: where the generator starts instead of the clock.
  std::optional<std::uint32_t> seed;
};

}  // namespace console
