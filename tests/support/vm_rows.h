// The name variants of a vector-math unit or control row, as the tests expect
// them: one TableRow per name, in the order of the name variants, with the
// form each name takes and, for the by-reference forms, the width of an
// INTEGER read through its pointer.
#ifndef QNT_TESTS_VM_ROWS_H
#define QNT_TESTS_VM_ROWS_H

#include <cctype>
#include <string>
#include <vector>

#include "table_rows.h"

inline std::string vm_cased(std::string s, bool up) {
  for (char &c : s) c = char(up ? std::toupper((unsigned char)c) : std::tolower((unsigned char)c));
  return s;
}

// Classes of the C form: counts, increments and arrays are 64-bit values.
inline std::string vm_c_params(std::string cls) {
  for (char &c : cls)
    if (c == 'N' || c == 'A') c = 'P';
  return cls;
}

inline TableRow vm_variant(const TableRow &row, const std::string &name, const std::string &form,
                           int width) {
  TableRow r = row;
  r.names = {name};
  r.form = form;
  r.width = width;
  if (form == "jump") {
    r.params = vm_c_params(row.params);
    if (r.result == "U") r.result = "I";
  }
  return r;
}

// L, W, L_64, W_64, then upper case and lower case, each L_, W_, L_64_, W_64_.
inline std::vector<TableRow> vm_unit_rows(const TableRow &row) {
  const std::string l = row.names[0], w = "vm" + l.substr(1);
  std::vector<TableRow> out;
  for (const char *suffix : {"", "_64"}) {
    out.push_back(vm_variant(row, l + suffix, "jump", 0));
    out.push_back(vm_variant(row, w + suffix, "vm-cwrap", 0));
  }
  for (bool up : {true, false})
    for (int width : {4, 8}) {
      const char *suffix = width == 8 ? "_64_" : "_";
      out.push_back(vm_variant(row, vm_cased(l, up) + suffix, "vm-fort", width));
      out.push_back(vm_variant(row, vm_cased(w, up) + suffix, "vm-fwrap", width));
    }
  return out;
}

// C, C_64, upper case _ and _64_, lower case _ and _64_.
inline std::vector<TableRow> vm_control_rows(const TableRow &row) {
  const std::string c = row.names[0];
  bool widen = row.result != "P";
  std::vector<TableRow> out{vm_variant(row, c, "jump", 0),
                            vm_variant(row, c + "_64", widen ? "vm-widen" : "jump", 0)};
  for (bool up : {true, false}) {
    std::string cased = vm_cased(c, up);
    out.push_back(vm_variant(row, cased + "_", row.params == "I" ? "vm-fort" : "jump",
                             row.params == "I" ? 4 : 0));
    out.push_back(widen ? vm_variant(row, cased + "_64_", "vm-widen", 4)
                        : vm_variant(row, cased + "_64_", "jump", 0));
  }
  return out;
}

#endif
