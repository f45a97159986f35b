// The catalog generator turns tables/catalog.tsv into the text block and the
// entries, and refuses a table with a missing, shifted or malformed row: the
// sibling libraries address messages by number, so such a row would make
// them print the wrong text. A refused table leaves neither output behind,
// not even one from an earlier run. Each case edits a copy of the real table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "child_output.h"

#if !defined(QNT_GEN) || !defined(QNT_CATALOG_TSV)
#error "QNT_GEN and QNT_CATALOG_TSV must name the generator and tables/catalog.tsv"
#endif

namespace fs = std::filesystem;

namespace {

constexpr int kEntries = 1458;

struct Table {
  std::vector<std::string> header;  // the leading '#' lines
  std::vector<std::string> rows;    // one per message
};

Table real_table() {
  Table t;
  std::ifstream in(QNT_CATALOG_TSV);
  for (std::string line; std::getline(in, line);)
    (t.rows.empty() && !line.empty() && line[0] == '#' ? t.header : t.rows).push_back(line);
  return t;
}

class CatalogTable : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qnt_catalog_table." + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes the table, then runs the generator on it, exactly as the build
  // does, with no shell between.
  ChildOutput generate(const Table &t) {
    std::ofstream out(table(), std::ios::binary);
    for (const auto *lines : {&t.header, &t.rows})
      for (const std::string &line : *lines) out << line << '\n';
    out.close();
    return RunProgram({QNT_GEN, "catalog", table(), texts(), entries()});
  }

  std::string table() const { return (dir_ / "catalog.tsv").string(); }
  std::string texts() const { return (dir_ / "catalog_texts.inc").string(); }
  std::string entries() const { return (dir_ / "catalog_entries.inc").string(); }

 private:
  fs::path dir_;
};

TEST_F(CatalogTable, WholeTableGivesOneLinePerMessage) {
  const Table t = real_table();
  ASSERT_EQ(static_cast<int>(t.rows.size()), kEntries);
  const ChildOutput run = generate(t);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::ifstream text_lines(texts()), entry_lines(entries());
  std::string text, entry;
  for (int n = 0; n < kEntries; ++n) {
    ASSERT_TRUE(std::getline(text_lines, text) && std::getline(entry_lines, entry)) << n;
    // Each text ends in the NUL that separates it from the next.
    EXPECT_EQ(text.substr(text.size() - 3), "\\0\"") << n;
    // Number and kind as in the row; the offset is checked where the
    // library is compiled and through its texts.
    const std::string &row = t.rows[n];
    const std::string kind = row.substr(row.find('\t') + 1, 1);
    EXPECT_EQ(entry.rfind("{" + std::to_string(n) + ", " + kind + ", ", 0), 0u) << entry;
  }
  EXPECT_FALSE(std::getline(text_lines, text));
  EXPECT_FALSE(std::getline(entry_lines, entry));
}

using Rows = std::vector<std::string>;

struct BrokenTable {
  const char *what;
  void (*edit)(Rows &rows);
  int bad_row;  // index among the edited rows where it is reported; -1: the count
  const char *error;
};

const BrokenTable kBroken[] = {
    {"a row missing", [](Rows &r) { r.erase(r.begin() + 700); }, 700,
     "message number differs from the row's position"},
    {"a row twice", [](Rows &r) { r.insert(r.begin() + 700, r[700]); }, 701,
     "message number differs from the row's position"},
    {"two rows swapped", [](Rows &r) { std::swap(r[700], r[701]); }, 700,
     "message number differs from the row's position"},
    {"a blank line", [](Rows &r) { r.insert(r.begin() + 700, ""); }, 700,
     "expected number, kind and text separated by tabs"},
    {"no text column", [](Rows &r) { r[3] = "3\t4"; }, 3,
     "expected number, kind and text separated by tabs"},
    {"a number that is not one", [](Rows &r) { r[3] = "x3\t4\ttext"; }, 3, "bad message number"},
    {"an empty kind", [](Rows &r) { r[3] = "3\t\ttext"; }, 3, "bad kind"},
    {"a kind of 3", [](Rows &r) { r[3] = "3\t3\ttext"; }, 3, "kind must be 1, 2 or 4"},
    {"a carriage return", [](Rows &r) { r[3] += "\r"; }, 3,
     "raw control character in text (escape it)"},
    {"an unknown escape", [](Rows &r) { r[3] = "3\t4\ttext\\q"; }, 3,
     "unknown escape in text (known: \\n \\t \\\\)"},
    {"the last row missing", [](Rows &r) { r.pop_back(); }, -1, "1457 entries, expected 1458"},
    {"a row past the last", [](Rows &r) { r.push_back("1458\t4\ttext"); }, -1,
     "1459 entries, expected 1458"},
};

TEST_F(CatalogTable, BrokenTablesAreRefusedAndLeaveNoOutput) {
  const Table whole = real_table();
  ASSERT_EQ(static_cast<int>(whole.rows.size()), kEntries);
  for (const BrokenTable &c : kBroken) {
    SCOPED_TRACE(c.what);
    for (const std::string &stale : {texts(), entries()}) std::ofstream(stale) << "stale\n";
    Table t = whole;
    c.edit(t.rows);
    const ChildOutput run = generate(t);
    const std::string where =
        c.bad_row < 0 ? table()
                      : table() + ":" + std::to_string(t.header.size() + c.bad_row + 1);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, where + ": " + c.error + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(texts()));
    EXPECT_FALSE(fs::exists(entries()));
  }
}

}  // namespace
