// Runs of the program with the terminal shim (terminal_shim.cpp) loaded into it.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pty_harness.h"

// The suite is built as the program beside it is: SUITE_SANITIZED with the sanitizers (the
// shim never is, see tests/CMakeLists.txt).
#if defined(__SANITIZE_ADDRESS__)
#define SUITE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SUITE_SANITIZED 1
#endif
#endif

namespace pty_test {

// The program under the terminal shim: `environment` ("NAME=value") for it and for the
// shim, which is loaded first. `seen` is the file the shim creates once it is in. `before`
// comes between the environment and the program: a shell's "-c script sh" that ends in
// `exec "$@"`, say.
inline Options ShimOptions(const std::vector<std::string>& environment, const std::string& seen,
                           const std::vector<std::string>& before = {}) {
  Options options;
  options.program = "/usr/bin/env";
  options.arguments = {"LD_PRELOAD=" TERMINAL_SHIM_PATH, "TERMINAL_SHIM_SEEN=" + seen,
                       // The shim comes before the sanitizers' run-time in the library list.
                       "ASAN_OPTIONS=verify_asan_link_order=0"};
  options.arguments.insert(options.arguments.end(), environment.begin(), environment.end());
  options.arguments.insert(options.arguments.end(), before.begin(), before.end());
  for (const std::string& word : CommandUnderTest())
    options.arguments.push_back(word);
  return options;
}

// A file name for the shim to create, removed again at the end of the test.
class SeenFile {
 public:
  SeenFile() {
    char name[] = "/tmp/array-exercise-shim-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path_ = name;
    std::remove(path_.c_str());
  }
  ~SeenFile() { std::remove(path_.c_str()); }
  SeenFile(const SeenFile&) = delete;
  SeenFile& operator=(const SeenFile&) = delete;
  const std::string& Path() const { return path_; }
  bool Exists() const { return access(path_.c_str(), F_OK) == 0; }

 private:
  std::string path_;
};

}  // namespace pty_test

// The shim makes its file at the program's first write to the terminal, select() or
// tcsetattr().
#define SKIP_UNLESS_SHIM_WAS_IN(run, seen)                                        \
  if (!(run).WaitUntil([&] { return (seen).Exists(); }, std::chrono::seconds(3))) \
  GTEST_SKIP() << "the terminal shim cannot be loaded into the program here"
