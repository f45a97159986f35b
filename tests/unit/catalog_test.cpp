// The catalog compiled into the library must hold exactly the texts of
// tables/catalog.tsv, each at its own number: the sibling libraries address
// messages by number and pass arguments for that text's conversions.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "qnt_core.h"

#ifndef QNT_CATALOG_TSV
#error "QNT_CATALOG_TSV must name tables/catalog.tsv as a string literal"
#endif

namespace {

constexpr int kEntries = 1458;

struct TableRow {
  int number;
  int kind;
  std::string text;
};

// Undoes the table's escapes (\n, \t, \\); false on any other.
bool unescape(const std::string &in, std::string &out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      out += in[i];
      continue;
    }
    if (++i == in.size()) return false;
    if (in[i] == 'n')
      out += '\n';
    else if (in[i] == 't')
      out += '\t';
    else if (in[i] == '\\')
      out += '\\';
    else
      return false;
  }
  return true;
}

// Reads every data row; a row that does not parse is reported as a failure.
std::vector<TableRow> read_table() {
  std::vector<TableRow> rows;
  std::ifstream in(QNT_CATALOG_TSV);
  EXPECT_TRUE(in.good()) << "cannot read " << QNT_CATALOG_TSV;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '#') continue;
    const size_t tab1 = line.find('\t');
    const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    TableRow row{-1, -1, ""};
    if (tab2 == std::string::npos || !unescape(line.substr(tab2 + 1), row.text)) {
      ADD_FAILURE() << "malformed row: " << line;
      continue;
    }
    row.number = std::stoi(line.substr(0, tab1));
    row.kind = std::stoi(line.substr(tab1 + 1, tab2 - tab1 - 1));
    rows.push_back(row);
  }
  return rows;
}

TEST(Catalog, TableIsWholeAndInOrder) {
  const std::vector<TableRow> rows = read_table();
  ASSERT_EQ(static_cast<int>(rows.size()), kEntries);
  for (int n = 0; n < kEntries; ++n) {
    EXPECT_EQ(rows[n].number, n) << "row " << n;
    EXPECT_TRUE(rows[n].kind == 1 || rows[n].kind == 2 || rows[n].kind == 4) << "row " << n;
  }
  // Entry 0 is the newline written after every message; asking for number 0
  // means "no message" and gives an empty text instead.
  EXPECT_EQ(rows[0].text, "\n");
  EXPECT_STREQ(qnt_serv_get_msg(0, 0), "");
}

TEST(Catalog, EveryNumberReturnsItsTableText) {
  const std::vector<TableRow> rows = read_table();
  ASSERT_EQ(static_cast<int>(rows.size()), kEntries);
  for (int n = 1; n < kEntries; ++n)
    EXPECT_EQ(std::string(qnt_serv_get_msg(n, 0)), rows[n].text) << "entry " << n;
}

// Fixed texts, independent of the table reader above: the entries the core
// prints itself, and the shapes that escaping could get wrong (an empty text,
// blanks at both ends, "%%", a newline inside).
TEST(Catalog, KnownEntriesHoldTheirExactText) {
  const struct {
    int number;
    const char *text;
  } cases[] = {
      {1, "Zarvo Ombrix FATAL ERROR: Cannot load %s."},
      {3, "Zarvo Ombrix FATAL ERROR: Error on loading function %s."},
      {1430, "ZARVO Ombrix ERROR: %s."},
      {1019, ""},
      {1068, " parameter number %4i had an illegal value "},
      {796, "----------- Out of core time (in percent (%%)) --------------"},
      {1428,
       "The solvers_ee interval generator has failed to find the requested number of "
       "eigenvalues. Try\n increasing the number of requested eigenvalues, as this can "
       "increase likelihood of success."},
      {1457, "Backward error after the iterative refinement process  %e"},
  };
  for (const auto &c : cases) EXPECT_STREQ(qnt_serv_get_msg(c.number, 0), c.text) << c.number;
}

}  // namespace
