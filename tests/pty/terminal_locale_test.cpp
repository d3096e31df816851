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
#include <sstream>
#include <string>
#include <vector>

extern char** environ;  // NOLINT(readability-redundant-declaration): not every system declares it

#include "pty_harness.h"

namespace {

using pty_test::Options;
using pty_test::PtyRun;

// The suites of this binary read the program's messages in English: whatever language the
// developer's own environment asks for is dropped before any test starts a program (the
// tests of the languages set their own).
const bool kMessagesInEnglish = [] {
  unsetenv("LANGUAGE");
  unsetenv("LC_ALL");
  setenv("LC_MESSAGES", "C", 1);
  return true;
}();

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

// The translations are this build's: another program under test (ARRAY_EXERCISE_PROGRAM: a
// cross-build, which has no gettext) answers in English, whatever its locale.
// Why the translations cannot be checked here; empty when they can.
std::string NoTranslationsHere() {
  if (!ARRAY_EXERCISE_NLS) return "built without gettext (ARRAY_EXERCISE_NLS is OFF)";
  if (pty_test::ProgramUnderTest() != ARRAY_EXERCISE_PATH)
    return "the program under test is another build: " + pty_test::ProgramUnderTest();
  return {};
}

// What the program says without a terminal, each answer of the command line and the device:
// --help, an unknown option, a help that cannot be written, no terminal to run on.
struct Answers {
  std::string help;
  std::string unknown;
  std::string write_error;
  std::string no_terminal;
};

// The program run by `env` with the language's variables cleared, then `assignments`; the
// catalogues of this build, not the installed ones.
Answers AnswersUnder(const std::string& assignments) {
  const std::string program = pty_test::ProgramUnderTest();
  const auto run = [&](const std::string& tail) {
    const std::string script =
        "exec env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LC_CTYPE -u LANG "
        "ARRAY_EXERCISE_LOCALEDIR=\"$1\" " +
        assignments + " \"$0\" " + tail;
    return pty_test::RunWithoutTerminal(
        {"sh", "-c", script, program, ARRAY_EXERCISE_CATALOGUE_DIR});
  };
  return {run("--help").out, run("--bogus").err, run("--help >/dev/full").err, run("--").err};
}

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n') + 1);
}

// The help and the messages in Russian under a Russian locale, in the locale's own character
// set (the KOI8-R help is the UTF-8 one converted); English under C, whatever LANGUAGE says,
// and where LC_MESSAGES is not Russian. Every line of the help fits 79 columns.
TEST(TerminalLocale, TheCommandLineSpeaksTheLanguageOfTheLocale) {
  if (const std::string why = NoTranslationsHere(); !why.empty()) GTEST_SKIP() << why;
  const Answers english = {
      "Usage: array-exercise [--seed N] [--help | --version]\n",
      "array-exercise: unknown option '--bogus'\n",
      "array-exercise: write error: No space left on device\n",
      "array-exercise: no terminal to run on (cannot open /dev/tty)\n",
  };
  const Answers russian = {
      "Использование: array-exercise [--seed N] [--help | --version]\n",
      "array-exercise: неизвестный параметр «--bogus»\n",
      "array-exercise: ошибка записи: ",
      "array-exercise: нет терминала для работы (не удаётся открыть /dev/tty)\n",
  };
  const auto expect = [](const Answers& got, const Answers& want, const std::string& name) {
    EXPECT_EQ(FirstLine(got.help), want.help) << name;
    EXPECT_EQ(FirstLine(got.unknown), want.unknown) << name;
    EXPECT_EQ(got.write_error.substr(0, want.write_error.size()), want.write_error) << name;
    EXPECT_EQ(got.no_terminal, want.no_terminal) << name;
    std::istringstream lines(got.help);
    for (std::string line; std::getline(lines, line);) {
      std::size_t columns = 0;
      for (const char c : line)
        columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
      EXPECT_LE(columns, 79U) << name << ": " << line;
    }
  };
  const struct {
    const char* assignments;
    const Answers* want;
  } cases[] = {
      {"LC_ALL=C", &english},
      {"LANGUAGE=ru LC_ALL=C", &english},  // LANGUAGE counts only beside a locale other than C
      {"LANGUAGE=ru LC_ALL=C.UTF-8", &russian},
      {"LANGUAGE=ru:en LANG=C.UTF-8", &russian},
      {"LANGUAGE=en LC_ALL=C.UTF-8", &english},
  };
  for (const auto& c : cases)
    expect(AnswersUnder(c.assignments), *c.want, c.assignments);

  const ScratchLocale utf8("ru_RU", "UTF-8");
  if (!utf8.Made()) GTEST_SKIP() << "no ru_RU.UTF-8 locale can be made here (localedef)";
  expect(AnswersUnder("LC_ALL=" + utf8.Name()), russian, utf8.Name());
  expect(AnswersUnder("LANG=" + utf8.Name()), russian, "LANG=" + utf8.Name());
  expect(AnswersUnder("LANG=" + utf8.Name() + " LC_MESSAGES=C"), english, "LC_MESSAGES=C");
}

TEST(TerminalLocale, TheRussianHelpOfAKoi8RLocaleIsInKoi8R) {
  if (const std::string why = NoTranslationsHere(); !why.empty()) GTEST_SKIP() << why;
  const ScratchLocale koi8("ru_RU", "KOI8-R");
  if (!koi8.Made()) GTEST_SKIP() << "no KOI8-R locale can be made here (localedef)";
  const Answers got = AnswersUnder("LC_ALL=" + koi8.Name());
  // "Использование:" in KOI8-R.
  EXPECT_EQ(Hex(got.help.substr(0, 14)), "E9 D3 D0 CF CC D8 DA CF D7 C1 CE C9 C5 3A ");
}

// Installed, the program finds its catalogue in share/locale beside its bin/ folder, wherever
// the prefix is (the package's /usr, a tarball unpacked in a home), started by its path or
// by its name on PATH.
TEST(TerminalLocale, TheInstalledProgramFindsItsCatalogueBesideIt) {
  if (const std::string why = NoTranslationsHere(); !why.empty()) GTEST_SKIP() << why;
  namespace fs = std::filesystem;
  std::error_code error;
  std::string prefix = (fs::temp_directory_path(error) / "array-exercise-prefix-XXXXXX").string();
  ASSERT_FALSE(error);
  ASSERT_NE(mkdtemp(prefix.data()), nullptr);
  const fs::path catalogue = "share/locale/ru/LC_MESSAGES/array-exercise.mo";
  fs::create_directories(fs::path(prefix) / "bin");
  fs::create_directories((fs::path(prefix) / catalogue).parent_path());
  fs::copy_file(pty_test::ProgramUnderTest(), fs::path(prefix) / "bin/array-exercise");
  fs::copy_file(fs::path(ARRAY_EXERCISE_CATALOGUE_DIR) / "ru/LC_MESSAGES/array-exercise.mo",
                fs::path(prefix) / catalogue);
  const std::string environment =
      "exec env -u ARRAY_EXERCISE_LOCALEDIR -u LC_ALL -u LANG LANGUAGE=ru LC_MESSAGES=C.UTF-8 "
      "LC_CTYPE=C.UTF-8 PATH=\"$0/bin:$PATH\" ";
  for (const char* started_as : {"\"$0/bin/array-exercise\"", "array-exercise"}) {
    const pty_test::DetachedResult result =
        pty_test::RunWithoutTerminal({"sh", "-c", environment + started_as + " --bogus", prefix});
    EXPECT_EQ(result.exit_code, 2) << started_as;
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')),
              "array-exercise: неизвестный параметр «--bogus»")
        << started_as;
  }
  fs::remove_all(prefix, error);
}

}  // namespace
