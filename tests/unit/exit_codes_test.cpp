// The exit-code table against every document that lists the codes, and the messages against
// their Russian catalogue: a code or a message added in one place only turns these red.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "messages/exit_codes.h"
#include "messages/messages.h"

namespace {

using Codes = std::set<int>;

std::string Read(const std::string& path) {
  std::ifstream in(std::string(ARRAY_EXERCISE_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Codes TableCodes(unsigned where) {
  Codes codes;
  for (const exit_codes::ExitCode& entry : exit_codes::kTable) {
    if ((entry.where & where) != 0) codes.insert(entry.code);
  }
  return codes;
}

// The first group of every match of `pattern` in `text`, as numbers.
Codes Matches(const std::string& text, const std::string& pattern) {
  Codes codes;
  const std::regex expression(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), expression);
       it != std::sregex_iterator(); ++it) {
    codes.insert(std::stoi((*it)[1].str()));
  }
  return codes;
}

// `text` from the line that starts with `from` up to the next line that starts with `to`.
std::string Section(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t start = text.find("\n" + from);
  if (start == std::string::npos) return {};
  const std::size_t end = text.find("\n" + to, start + 1 + from.size());
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The codes of the help's exit-status paragraph ("...: 0 a normal run; 1 ...; 255 ..."): the
// number that opens each item.
Codes HelpCodes(const std::string& help) {
  const std::size_t colon = help.find(": 0 ");
  if (colon == std::string::npos) return {};
  const std::size_t end = help.find("\n\n", colon);
  return Matches(help.substr(colon, end - colon), "(?:^|[:;])\\s+(\\d+) ");
}

TEST(ExitCodes, TheTableHasEachCodeOnceAndTheSignalRule) {
  Codes seen;
  for (const exit_codes::ExitCode& entry : exit_codes::kTable) {
    EXPECT_TRUE(seen.insert(entry.code).second) << entry.code;
    EXPECT_GE(entry.code, 0);
    EXPECT_LE(entry.code, 255);
    EXPECT_FALSE(entry.reason.empty()) << entry.code;
  }
  EXPECT_EQ(exit_codes::kHangUp, 128 + 1);
  EXPECT_EQ(exit_codes::kTerminated, 128 + 15);
}

// Each document lists exactly the codes of its devices, no more and no fewer.
TEST(ExitCodes, EveryDocumentListsTheCodesOfTheTable) {
  const std::string help(messages::kEnglish[static_cast<std::size_t>(messages::Id::kHelp)]);
  const std::string readme = Read("README.md");
  const std::string manual = Read("doc/array-exercise.1.in");
  const struct {
    const char* document;
    Codes listed;
    unsigned where;
  } documents[] = {
      {"--help", HelpCodes(help), exit_codes::kTerminal},
      {"README.md", Matches(Section(readme, "## Exit codes", "## "), "\\n\\|\\s*(\\d+)\\s*\\|"),
       exit_codes::kTerminal | exit_codes::kWindows},
      {"the manual", Matches(Section(manual, ".SH EXIT STATUS", ".SH"), "\\n\\.B (\\d+)\\n"),
       exit_codes::kTerminal},
      {"the Windows README.txt",
       Matches(Read("packaging/windows/README.txt.in"), "\\n    (\\d+)  "), exit_codes::kWindows},
      {"the web README.txt", Matches(Read("packaging/web/README.txt.in"), "\\n    (\\d+)  "),
       exit_codes::kWeb},
  };
  for (const auto& d : documents) {
    EXPECT_EQ(d.listed, TableCodes(d.where)) << d.document;
  }
  // The codes of the other signals: 128 + the number, where signals end the program.
  EXPECT_NE(Section(readme, "## Exit codes", "## ").find("128 + its number"), std::string::npos);
  EXPECT_NE(Section(manual, ".SH EXIT STATUS", ".SH").find("128 + the signal's number"),
            std::string::npos);
}

// The changelog names every code of the table in an item about exit codes.
TEST(ExitCodes, TheChangelogNamesEveryCode) {
  const std::string changes = Read("CHANGELOG.md");
  Codes named;
  std::size_t start = 0;
  while ((start = changes.find("\n- ", start)) != std::string::npos) {
    const std::size_t end = changes.find("\n- ", start + 1);
    const std::string item = changes.substr(start, end - start);
    if (item.find("exit code") != std::string::npos) {
      const Codes numbers = Matches(item, "\\b(\\d{1,3})\\b");
      named.insert(numbers.begin(), numbers.end());
    }
    start = start + 1;
  }
  for (const int code : TableCodes(exit_codes::kEverywhere)) {
    EXPECT_EQ(named.count(code), 1U) << code;
  }
}

// One entry of a .po file.
struct Translation {
  std::string id;
  std::string text;
  bool fuzzy = false;
};

// The entries of a .po file: their strings joined, the escapes of C read.
std::vector<Translation> ReadCatalogue(const std::string& po) {
  std::vector<Translation> entries;
  std::istringstream lines(po);
  Translation entry;
  std::string* field = nullptr;
  const auto finish = [&] {
    if (!entry.id.empty()) entries.push_back(entry);
    entry = {};
    field = nullptr;
  };
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) {
      finish();
    } else if (line.rfind("#,", 0) == 0) {
      entry.fuzzy = line.find("fuzzy") != std::string::npos;
    } else if (line.rfind("msgid ", 0) == 0) {
      field = &entry.id;
      line.erase(0, 6);
    } else if (line.rfind("msgstr ", 0) == 0) {
      field = &entry.text;
      line.erase(0, 7);
    }
    if (field == nullptr || line.size() < 2 || line.front() != '"') continue;
    for (std::size_t k = 1; k + 1 < line.size(); ++k) {
      char c = line[k];
      if (c == '\\') {
        c = line[++k];
        if (c == 'n') c = '\n';
        if (c == 't') c = '\t';
      }
      field->push_back(c);
    }
  }
  finish();
  return entries;
}

std::size_t Columns(const std::string& line) {
  std::size_t columns = 0;
  for (const char c : line) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++columns;
  }
  return columns;
}

std::size_t Arguments(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = text.find("%s"); at != std::string_view::npos; at = text.find("%s", at + 2))
    ++count;
  return count;
}

void CheckCatalogue(const std::vector<Translation>& catalogue) {
  std::size_t translated = 0;  // bytes, which the program's room for translations must hold
  for (std::size_t k = 0; k < messages::kEnglish.size(); ++k) {
    const std::string english(messages::kEnglish[k]);
    const auto it = std::find_if(catalogue.begin(), catalogue.end(),
                                 [&](const Translation& t) { return t.id == english; });
    ASSERT_NE(it, catalogue.end()) << "no translation of: " << english;
    EXPECT_FALSE(it->fuzzy) << english;
    EXPECT_FALSE(it->text.empty()) << english;
    EXPECT_NE(it->text, english);
    EXPECT_EQ(Arguments(it->text), Arguments(english)) << it->text;
    translated += it->text.size();
    for (const std::string* text : {&english, &it->text}) {
      std::istringstream lines(*text);
      for (std::string line; std::getline(lines, line);)
        EXPECT_LE(Columns(line), 79U) << line;
    }
    if (k == static_cast<std::size_t>(messages::Id::kHelp)) {
      EXPECT_EQ(HelpCodes(it->text), HelpCodes(english)) << it->text;
    }
  }
  // Else the program would leave the last of them English.
  EXPECT_LE(translated, messages::kTextRoom);
}

// The catalogues' sources, po/<language>.po.
std::vector<std::string> Catalogues() {
  std::vector<std::string> names;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(ARRAY_EXERCISE_SOURCE_DIR) + "/po")) {
    if (entry.path().extension() == ".po")
      names.push_back("po/" + entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every message has its translation in each catalogue, not marked fuzzy, with its argument;
// the help fits 79 columns in every language and lists the same exit codes.
TEST(Messages, EveryMessageIsTranslatedAndFits) {
  const std::vector<std::string> names = Catalogues();
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    CheckCatalogue(ReadCatalogue(Read(name)));
  }
}

}  // namespace
