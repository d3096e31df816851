// The built program on a pseudo-terminal in an 8-bit locale: what it writes, byte by byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;  // NOLINT(readability-redundant-declaration): not every system declares it

#include "messages/messages.h"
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

// A folder of the tests' own under the system's temporary one, gone with its contents at
// the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code error;
    std::string folder =
        (std::filesystem::temp_directory_path(error) / "array-exercise-catalogue-XXXXXX").string();
    if (!error && mkdtemp(folder.data()) != nullptr) path_ = folder;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (path_.empty()) return;
    // Given back first what a case took away, so that everything can be removed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
      static_cast<void>(chmod(entry.path().c_str(), 0700));
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The program copied into `prefix` as an installed one (bin/array-exercise and
// share/locale/ru/LC_MESSAGES/array-exercise.mo) or as a build folder (array-exercise and
// locale/ru/...); the path of its catalogue's folder (share/locale or locale).
std::filesystem::path LayOut(const std::string& prefix, bool installed) {
  namespace fs = std::filesystem;
  const fs::path program = fs::path(prefix) / (installed ? "bin/array-exercise" : "array-exercise");
  const fs::path folder = fs::path(prefix) / (installed ? "share/locale" : "locale");
  fs::create_directories(program.parent_path());
  fs::create_directories(folder / "ru/LC_MESSAGES");
  fs::copy_file(pty_test::ProgramUnderTest(), program);
  fs::copy_file(fs::path(ARRAY_EXERCISE_CATALOGUE_DIR) / "ru/LC_MESSAGES/array-exercise.mo",
                folder / "ru/LC_MESSAGES/array-exercise.mo");
  return folder;
}

// The program at `program` in Russian (LANGUAGE=ru in `locale`, a UTF-8 one unless told), with the
// catalogues it finds itself, or those of ARRAY_EXERCISE_LOCALEDIR=`folder`; ended after 10 s.
pty_test::DetachedResult RunInRussian(const std::string& program, const std::string& arguments,
                                      const std::string& folder = "",
                                      const std::string& locale = "C.UTF-8") {
  const std::string script =
      "exec env -u ARRAY_EXERCISE_LOCALEDIR -u LC_ALL -u LC_MESSAGES -u LANG LANGUAGE=ru "
      "LC_ALL=" +
      locale + " " + std::string(folder.empty() ? "" : "ARRAY_EXERCISE_LOCALEDIR=\"$1\" ") +
      "timeout 10 \"$0\" " + arguments;
  return pty_test::RunWithoutTerminal({"sh", "-c", script, program, folder});
}

const std::string kRussianUnknown = "array-exercise: неизвестный параметр «--bogus»\n";
const std::string kEnglishUnknown = "array-exercise: unknown option '--bogus'\n";

// The catalogue beside the program is read only when every folder from the program's own to
// the catalogue, and the catalogue, belong to the program's owner or root and no one else
// may write to them: else anyone who can write there could make the program say anything
// (a program built two folders below a world-writable one reads share/locale in it). The build
// folder's catalogue (locale/ beside the program) the same way.
TEST(TerminalLocale, TheCatalogueBesideTheProgramIsTrustedOnlyAsFarAsTheProgramIs) {
  if (const std::string why = NoTranslationsHere(); !why.empty()) GTEST_SKIP() << why;
  constexpr uid_t kNobody = 65534;
  const struct {
    const char* what;
    bool installed;
    const char* path;  // from the prefix; "" for the prefix
    mode_t mode;       // 0: the mode as made
    bool other_owner;  // owned by another user (only root can give it away)
    bool trusted;
  } cases[] = {
      {"installed, as made", true, "", 0, false, true},
      {"the prefix writable by all, as the temporary folder is", true, "", 01777, false, false},
      {"bin/ writable by its group", true, "bin", 0775, false, false},
      {"share/ writable by all", true, "share", 0757, false, false},
      {"share/locale writable by its group", true, "share/locale", 0775, false, false},
      {"the language's folder writable by all", true, "share/locale/ru", 0777, false, false},
      {"LC_MESSAGES writable by its group", true, "share/locale/ru/LC_MESSAGES", 0775, false,
       false},
      {"the catalogue writable by its group", true, "share/locale/ru/LC_MESSAGES/array-exercise.mo",
       0664, false, false},
      {"share/locale another user's", true, "share/locale", 0, true, false},
      {"the catalogue another user's", true, "share/locale/ru/LC_MESSAGES/array-exercise.mo", 0,
       true, false},
      {"a build folder, as made", false, "", 0, false, true},
      {"a build folder writable by all", false, "", 01777, false, false},
      {"a build folder's locale/ writable by its group", false, "locale", 0775, false, false},
      {"a build folder's locale/ another user's", false, "locale", 0, true, false},
  };
  for (const auto& c : cases) {
    if (c.other_owner && geteuid() != 0) continue;  // no one else's file can be made here
    const ScratchFolder prefix;
    ASSERT_FALSE(prefix.Path().empty());
    LayOut(prefix.Path(), c.installed);
    const std::string changed = prefix.Path() + "/" + c.path;
    if (c.mode != 0) {
      ASSERT_EQ(chmod(changed.c_str(), c.mode), 0) << c.what;
    }
    if (c.other_owner) {
      ASSERT_EQ(chown(changed.c_str(), kNobody, kNobody), 0) << c.what;
    }
    const pty_test::DetachedResult result = RunInRussian(
        prefix.Path() + (c.installed ? "/bin/array-exercise" : "/array-exercise"), "--bogus");
    EXPECT_EQ(result.exit_code, 2) << c.what;
    EXPECT_EQ(FirstLine(result.err), c.trusted ? kRussianUnknown : kEnglishUnknown) << c.what;
  }
}

// The program as built, in its build folder, speaks the language of its locale as the
// installed one does: its catalogue is the build folder's locale/.
TEST(TerminalLocale, TheProgramInItsBuildFolderFindsTheBuildsCatalogue) {
  if (const std::string why = NoTranslationsHere(); !why.empty()) GTEST_SKIP() << why;
  struct stat build {};
  ASSERT_EQ(stat(std::filesystem::path(ARRAY_EXERCISE_PATH).parent_path().c_str(), &build), 0);
  if ((build.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    GTEST_SKIP() << "the build folder is writable by others: its catalogue is not to be trusted";
  const pty_test::DetachedResult result = RunInRussian(ARRAY_EXERCISE_PATH, "--bogus");
  EXPECT_EQ(FirstLine(result.err), kRussianUnknown);
  EXPECT_EQ(FirstLine(RunInRussian(ARRAY_EXERCISE_PATH, "--help").out),
            "Использование: array-exercise [--seed N] [--help | --version]\n");
}

// A catalogue that is no regular file (a FIFO, which would block its open for ever; a
// folder; a device) is none: --version and --help answer at once, in English; so does a
// folder of catalogues given by ARRAY_EXERCISE_LOCALEDIR.
TEST(TerminalLocale, ACatalogueThatIsNoRegularFileNeverBlocks) {
  if (const std::string why = NoTranslationsHere(); !why.empty()) GTEST_SKIP() << why;
  enum class Kind { kFifo, kFolder, kLinkToFifo, kDevice };
  const struct {
    const char* what;
    Kind kind;
    bool given;  // by ARRAY_EXERCISE_LOCALEDIR, not beside the program
  } cases[] = {
      {"a FIFO", Kind::kFifo, false},
      {"a folder", Kind::kFolder, false},
      {"a link to a FIFO", Kind::kLinkToFifo, false},
      {"a device", Kind::kDevice, false},
      {"a FIFO in the folder given", Kind::kFifo, true},
  };
  for (const auto& c : cases) {
    const ScratchFolder prefix;
    ASSERT_FALSE(prefix.Path().empty());
    const std::filesystem::path folder = LayOut(prefix.Path(), true);
    const std::string catalogue = (folder / "ru/LC_MESSAGES/array-exercise.mo").string();
    const std::string fifo = prefix.Path() + "/fifo";
    std::filesystem::remove(catalogue);
    switch (c.kind) {
      case Kind::kFifo:
        ASSERT_EQ(mkfifo(catalogue.c_str(), 0600), 0);
        break;
      case Kind::kFolder:
        ASSERT_EQ(mkdir(catalogue.c_str(), 0700), 0);
        break;
      case Kind::kLinkToFifo:
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        ASSERT_EQ(symlink(fifo.c_str(), catalogue.c_str()), 0);
        break;
      case Kind::kDevice:
        ASSERT_EQ(symlink("/dev/zero", catalogue.c_str()), 0);
        break;
    }
    const std::string program = prefix.Path() + "/bin/array-exercise";
    const std::string given = c.given ? folder.string() : "";
    const pty_test::DetachedResult version = RunInRussian(program, "--version", given);
    EXPECT_EQ(version.exit_code, 0) << c.what << " (124: it blocked)";
    EXPECT_EQ(version.out, "array-exercise " ARRAY_EXERCISE_VERSION "\n") << c.what;
    const pty_test::DetachedResult help = RunInRussian(program, "--help", given);
    EXPECT_EQ(help.exit_code, 0) << c.what << " (124: it blocked)";
    EXPECT_EQ(FirstLine(help.out), "Usage: array-exercise [--seed N] [--help | --version]\n")
        << c.what;
  }
}

// `text` as a string of a PO file.
std::string PoString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A catalogue for Russian in `folder` (ru/LC_MESSAGES/array-exercise.mo) made by msgfmt of
// the translations given, as English text and its translation; false when msgfmt fails.
bool MakeCatalogue(const std::string& folder,
                   const std::vector<std::pair<std::string_view, std::string>>& translations) {
  namespace fs = std::filesystem;
  fs::create_directories(fs::path(folder) / "ru/LC_MESSAGES");
  const std::string source = folder + "/ru.po";
  {
    std::ofstream po(source);
    po << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    for (const auto& [english, translation] : translations)
      po << "\nmsgid " << PoString(english) << "\nmsgstr " << PoString(translation) << "\n";
  }
  const std::string target = folder + "/ru/LC_MESSAGES/array-exercise.mo";
  const pty_test::DetachedResult made =
      pty_test::RunWithoutTerminal({"msgfmt", "-o", target, source});
  EXPECT_EQ(made.exit_code, 0) << made.err;
  return made.exit_code == 0;
}

// A translation reaches the terminal without what a terminal acts on (escape sequences, other
// controls, C1 controls, the bidirectional ones, bytes that are no UTF-8), each a '?', in the
// messages with an argument, in the help, and in the whole lines the devices write.
TEST(TerminalLocale, ATranslationReachesTheTerminalWithoutControls) {
  if (const std::string why = NoTranslationsHere(); !why.empty()) GTEST_SKIP() << why;
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  using messages::Id;
  const auto english = [](Id id) { return messages::kEnglish[static_cast<std::size_t>(id)]; };
  ASSERT_TRUE(
      MakeCatalogue(folder.Path(),
                    {{english(Id::kUnknownOption), "\x1b[2Jнеизвестный\u202e «%s»\x07\u009b"},
                     {english(Id::kUsage), "Использование:\x1b]0;title\x07 array-exercise\u2066\n"},
                     {english(Id::kNoTerminal), "нет\ttерминала\x7f\u2028@@"}}));
  // Bytes that are no UTF-8, which msgfmt would refuse, put in place of the "@@".
  {
    const std::string name = folder.Path() + "/ru/LC_MESSAGES/array-exercise.mo";
    std::ifstream in(name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::size_t at = bytes.find("@@");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 2, "\xff\xc3");
    std::ofstream(name, std::ios::binary) << bytes;
  }
  const pty_test::DetachedResult bogus =
      RunInRussian(ARRAY_EXERCISE_PATH, "--bogus", folder.Path());
  EXPECT_EQ(bogus.err,
            "array-exercise: ?[2Jнеизвестный? «--bogus»??\n"
            "Использование:?]0;title? array-exercise?\n");
  EXPECT_EQ(FirstLine(RunInRussian(ARRAY_EXERCISE_PATH, "--help", folder.Path()).out),
            "Использование:?]0;title? array-exercise?\n");
  const pty_test::DetachedResult alone = RunInRussian(ARRAY_EXERCISE_PATH, "--", folder.Path());
  EXPECT_EQ(alone.exit_code, 1);
  EXPECT_EQ(alone.err, "array-exercise: нет?tерминала????\n");
}

// A translation too long for the room the translations have stays English, and every other
// message keeps its line: a help of 17 KB takes no line of the others, so that without a
// terminal the program still says why it ends.
TEST(TerminalLocale, ATranslationTooLongForItsRoomStaysEnglish) {
  if (const std::string why = NoTranslationsHere(); !why.empty()) GTEST_SKIP() << why;
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  using messages::Id;
  const auto english = [](Id id) { return messages::kEnglish[static_cast<std::size_t>(id)]; };
  std::string long_help = "\n";
  for (int k = 0; k < 180; ++k)
    long_help += "Очень длинная строка справки, которая не помещается.\n";
  ASSERT_GT(long_help.size(), 16384U);
  ASSERT_TRUE(MakeCatalogue(
      folder.Path(),
      {{english(Id::kHelp), long_help},
       {english(Id::kUsage), "Использование: array-exercise [--seed N] [--help | --version]\n"},
       {english(Id::kNoTerminal), "нет терминала для работы"}}));
  const pty_test::DetachedResult help = RunInRussian(ARRAY_EXERCISE_PATH, "--help", folder.Path());
  // Compared as a whole, shown by its size only: a help of 17 KB is no message to read.
  EXPECT_TRUE(help.out == "Использование: array-exercise [--seed N] [--help | --version]\n" +
                              std::string(english(Id::kHelp)) +
                              std::string(english(Id::kSeeManual)))
      << help.out.size() << " bytes, beginning: " << help.out.substr(0, 200);
  const pty_test::DetachedResult alone = RunInRussian(ARRAY_EXERCISE_PATH, "--", folder.Path());
  EXPECT_EQ(alone.exit_code, 1);
  EXPECT_EQ(alone.err, "array-exercise: нет терминала для работы\n");
}

// --version says what it says in every language: it reads no catalogue, so that not even one
// the C library cannot read safely (offsets beyond its end, on which it crashes) touches it.
TEST(TerminalLocale, TheVersionReadsNoCatalogue) {
  if (const std::string why = NoTranslationsHere(); !why.empty()) GTEST_SKIP() << why;
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  namespace fs = std::filesystem;
  const fs::path catalogue = fs::path(folder.Path()) / "ru/LC_MESSAGES/array-exercise.mo";
  fs::create_directories(catalogue.parent_path());
  fs::copy_file(fs::path(ARRAY_EXERCISE_CATALOGUE_DIR) / "ru/LC_MESSAGES/array-exercise.mo",
                catalogue);
  // Every translation's offset (the second word of each pair of the table the header's
  // fifth word points to) far beyond the file, as the file's own byte order has it.
  std::fstream file(catalogue, std::ios::in | std::ios::out | std::ios::binary);
  std::array<unsigned char, 28> header{};
  ASSERT_TRUE(file.read(reinterpret_cast<char*>(header.data()), header.size()));
  const auto word = [&header](std::size_t k) {
    std::uint32_t value = 0;
    for (std::size_t byte = 4; byte-- > 0;)
      value = value << 8 | header[k + byte];
    return value;
  };
  ASSERT_EQ(word(0), 0x950412deU) << "a catalogue in little-endian order";
  for (std::uint32_t k = 0; k < word(8); ++k) {
    file.seekp(static_cast<std::streamoff>(word(16) + 8 * k + 4));
    file.write("\xf0\xff\xff\x7f", 4);
  }
  file.close();
  const pty_test::DetachedResult version =
      RunInRussian(ARRAY_EXERCISE_PATH, "--version", folder.Path());
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "array-exercise " ARRAY_EXERCISE_VERSION "\n");
}

// In a locale of another character set the translation comes converted, and what that set
// calls a control is a '?' (a C1 control of ISO-8859-5), what it shows is kept (KOI8-R's box
// drawing, where UTF-8 has its C1 controls).
TEST(TerminalLocale, ATranslationInAnotherCharacterSetLosesItsControlsOnly) {
  if (const std::string why = NoTranslationsHere(); !why.empty()) GTEST_SKIP() << why;
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  ASSERT_TRUE(MakeCatalogue(
      folder.Path(), {{messages::kEnglish[static_cast<std::size_t>(messages::Id::kNoTerminal)],
                       "нет\u2500\u009b\x1b[m"}}));
  const struct {
    const char* charmap;
    std::string line;
  } cases[] = {
      // н е т, then ─ (0x80) in KOI8-R, which has no C1 controls.
      {"KOI8-R", "\xCE\xC5\xD4\x80??[m"},
      // н е т, then ─ which ISO-8859-5 lacks (the C library writes '-'), and its C1 control
      // 0x9B.
      {"ISO-8859-5", "\xDD\xD5\xE2-??[m"},
  };
  for (const auto& c : cases) {
    const ScratchLocale locale("ru_RU", c.charmap);
    if (!locale.Made()) {
      ADD_FAILURE() << "no " << c.charmap << " locale can be made here (localedef)";
      continue;
    }
    const pty_test::DetachedResult alone =
        RunInRussian(ARRAY_EXERCISE_PATH, "--", folder.Path(), locale.Name());
    EXPECT_EQ(Hex(alone.err), Hex("array-exercise: " + c.line + "\n")) << c.charmap;
  }
}

}  // namespace
