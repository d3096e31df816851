// The built program on a pseudo-terminal in an 8-bit locale: what it writes, byte by byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;  // NOLINT(readability-redundant-declaration): not every system declares it

#include "pty_harness.h"

namespace {

using pty_test::Options;
using pty_test::PtyRun;

// The texts in KOI8-R.
const std::string kPromptKoi8 =
    "\xF7\xD7\xC5\xC4\xC9\xD4\xC5 \xC4\xCC\xC9\xCE\xD5 \xCD\xC1\xD3\xD3\xC9\xD7\xC1 \xE1:= ";
const std::string kHeadingBKoi8 = "\xF7\xD9\xD7\xCF\xC4 \xCD\xC1\xD3\xD3\xC9\xD7\xC1 B";
const std::string kErKoi8 = "\xD2";  // р

// A locale compiled from the C library's sources into a folder of its own, named to the
// programs started meanwhile by LOCPATH: no locale needs to be installed. A C library that
// knows no 8-bit locale (it answers UTF-8 for every name) goes by the locale's name and needs
// none of this; LOCPATH means nothing to it here.
class ScratchLocale {
 public:
  ScratchLocale(const std::string& source, const std::string& charmap)
      : name_(source + "." + charmap) {
    std::error_code error;
    std::string folder =
        (std::filesystem::temp_directory_path(error) / "array-exercise-locale-XXXXXX").string();
    if (error || mkdtemp(folder.data()) == nullptr) return;
    folder_ = folder;
    const std::string target = folder_ + "/" + name_;
    std::vector<std::string> words = {"localedef", "-i", source, "-f", charmap, target};
    std::vector<char*> argv;
    for (std::string& word : words)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int status = -1;
    if (posix_spawnp(&pid, "localedef", &quiet, nullptr, argv.data(), environ) == 0) {
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
    posix_spawn_file_actions_destroy(&quiet);
    made_ = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
            access((target + "/LC_CTYPE").c_str(), R_OK) == 0;
    if (made_) setenv("LOCPATH", folder_.c_str(), 1);
  }
  ~ScratchLocale() {
    unsetenv("LOCPATH");
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  ScratchLocale(const ScratchLocale&) = delete;
  ScratchLocale& operator=(const ScratchLocale&) = delete;

  bool Made() const { return made_; }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  std::string folder_;
  bool made_ = false;
};

std::string Hex(const std::string& bytes) {
  std::string out;
  char byte[4];
  for (char c : bytes) {
    std::snprintf(byte, sizeof byte, "%02X ", static_cast<unsigned char>(c));
    out += byte;
  }
  return out;
}

// The run in KOI8-R: every text in that terminal's bytes, its blanks blanks; a Cyrillic key
// of that terminal is read and echoed as itself, and erased again; the run ends normally.
TEST(TerminalLocale, AKoi8RTerminalGetsItsOwnBytes) {
  const ScratchLocale koi8("ru_RU", "KOI8-R");
  if (!koi8.Made()) {
    GTEST_SKIP() << "no KOI8-R locale can be made here (localedef, or the C library's locale "
                    "sources, ru_RU and the KOI8-R charmap, are missing)";
  }
  Options options;
  options.locale = koi8.Name();
  PtyRun run(options);
  const auto shown = [&run](const std::string& bytes) {
    return run.WaitUntil([&] { return run.Output().find(bytes) != std::string::npos; });
  };
  ASSERT_TRUE(shown(kPromptKoi8)) << Hex(run.Output());
  run.Send("5" + kErKoi8);
  EXPECT_TRUE(shown(kPromptKoi8 + "5" + kErKoi8)) << Hex(run.Output());
  run.Send("\x7f\r");
  EXPECT_TRUE(shown(kHeadingBKoi8)) << Hex(run.Output());
  run.Send(" ");
  EXPECT_EQ(run.WaitForExit(), 0) << Hex(run.Output());
  EXPECT_TRUE(pty_test::SameSettings(run.SettingsBefore(), run.SettingsNow()));
}

}  // namespace
