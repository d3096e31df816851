// Where the program finds itself, the first step to its catalogues: every input given, as a
// system without /proc gives them (argv[0] and PATH), so that each way a lookup can go wrong
// shows here on any system.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "messages/catalogue.h"

namespace {

// The programs the probe finds, and every name it was asked about.
std::set<std::string> runnable;  // NOLINT(cert-err58-cpp): the tests' own, set in each case
std::vector<std::string> asked;  // NOLINT(cert-err58-cpp)

bool Probe(const char* path) {
  asked.emplace_back(path);
  return runnable.count(path) > 0;
}

struct Case {
  const char* what;
  const char* self;        // the system's own name for the program; "" for none
  const char* started_as;  // argv[0]; nullptr for an empty argv
  const char* path;        // PATH; nullptr when unset
  std::set<std::string> runnable;
  const char* found;  // "" for none
};

TEST(Catalogue, TheProgramIsFoundByTheWayItWasStarted) {
  const Case cases[] = {
      {"the system's own name first",
       "/srv/x/bin/array-exercise",
       "array-exercise",
       "/usr/bin",
       {"/usr/bin/array-exercise"},
       "/srv/x/bin/array-exercise"},
      {"a path as started",
       "",
       "build/array-exercise",
       "/usr/bin",
       {"/usr/bin/array-exercise"},
       "build/array-exercise"},
      {"PATH: the first entry that has it, not merely the first",
       "",
       "array-exercise",
       "/usr/bin:/srv/x/bin:/bin",
       {"/srv/x/bin/array-exercise", "/bin/array-exercise"},
       "/srv/x/bin/array-exercise"},
      {"PATH: a short entry after a long one",
       "",
       "array-exercise",
       "/a/much/longer/folder/name:/b",
       {"/b/array-exercise"},
       "/b/array-exercise"},
      {"PATH: the last entry",
       "",
       "array-exercise",
       "/a:/b:/c",
       {"/c/array-exercise"},
       "/c/array-exercise"},
      {"PATH: an empty entry between two is the current folder",
       "",
       "array-exercise",
       "/a::/c",
       {"./array-exercise", "/c/array-exercise"},
       "./array-exercise"},
      {"PATH: an empty first entry",
       "",
       "array-exercise",
       ":/a",
       {"./array-exercise"},
       "./array-exercise"},
      {"PATH: an empty last entry",
       "",
       "array-exercise",
       "/a:",
       {"./array-exercise"},
       "./array-exercise"},
      {"PATH: not there", "", "array-exercise", "/a:/b", {}, ""},
      {"PATH unset", "", "array-exercise", nullptr, {"./array-exercise"}, ""},
      {"a one-character name on PATH", "", "e", "/a:/b", {"/b/e"}, "/b/e"},
      {"a one-character name with its folder", "", "./e", "/a", {}, "./e"},
      // A folder passes an execute test: an empty name must not find the PATH's first one.
      {"an empty argv[0]", "", "", "/a:/b", {"/a/", "/b/", "/a", "/b"}, ""},
      {"no argv[0] at all", "", nullptr, "/a:/b", {"/a/", "/b/", "/a", "/b"}, ""},
  };
  for (const Case& c : cases) {
    runnable = c.runnable;
    asked.clear();
    std::array<char, 64> out{};
    out.fill('#');  // what a name not ended would run into
    const std::string_view found =
        catalogue::ProgramPath(c.self, c.started_as, c.path, &Probe, out);
    EXPECT_EQ(found, c.found) << c.what;
    if (!found.empty()) {
      EXPECT_EQ(out[found.size()], '\0') << c.what;
    }
    for (const std::string& name : asked) {
      EXPECT_EQ(name.find('#'), std::string::npos) << c.what << ": asked about " << name;
    }
  }
}

// A name that does not fit the room is none, never a cut one.
TEST(Catalogue, APathThatDoesNotFitIsNone) {
  runnable = {"/a/array-exercise"};
  std::array<char, 12> out{};
  EXPECT_EQ(catalogue::ProgramPath("/srv/x/bin/array-exercise", "x", "/a", &Probe, out), "");
  EXPECT_EQ(catalogue::ProgramPath("", "array-exercise", "/a", &Probe, out), "");
  EXPECT_EQ(catalogue::ProgramPath("", "/a/array-exercise", "/a", &Probe, out), "");
}

}  // namespace
