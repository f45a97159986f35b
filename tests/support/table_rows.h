// Reads a family table the way the tests need it: one row per trampoline,
// with its names and the columns that decide what it does at register level.
// A vector-math unit or control row becomes one row per name variant.
#ifndef QNT_TESTS_TABLE_ROWS_H
#define QNT_TESTS_TABLE_ROWS_H

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct TableRow {
  std::vector<std::string> names;  // the defining name first, then its aliases
  std::string link, params, result, chars, batch, resolver, form, ending;
  int width = 0;  // by-reference vector-math forms: bytes of an INTEGER read through its pointer
};

inline std::vector<TableRow> vm_unit_rows(const TableRow &row);
inline std::vector<TableRow> vm_control_rows(const TableRow &row);

inline std::vector<TableRow> read_table(const std::string &path) {
  std::ifstream f(path);
  std::vector<TableRow> rows;
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream cells(line);
    std::string function, aliases, name;
    TableRow r;
    std::getline(cells, function, '\t');
    std::getline(cells, aliases, '\t');
    for (std::string *c : {&r.link, &r.params, &r.result, &r.chars, &r.batch, &r.resolver,
                           &r.form, &r.ending})
      std::getline(cells, *c, '\t');
    if (r.params == "-") r.params.clear();
    r.names.push_back(function);
    std::istringstream list(aliases == "-" ? "" : aliases);
    while (std::getline(list, name, ',')) r.names.push_back(name);
    std::vector<TableRow> variants{r};
    if (r.form == "vm-unit") variants = vm_unit_rows(r);
    if (r.form == "vm-control") variants = vm_control_rows(r);
    rows.insert(rows.end(), variants.begin(), variants.end());
  }
  return rows;
}

#include "vm_rows.h"

#endif
