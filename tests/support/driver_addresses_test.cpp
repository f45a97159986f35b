// The driver's callp passes QNT_DRIVER_ADDRESSES addresses (driver.h). A
// by-reference name reads through the addresses it declares, a sparse
// adapter before it even tests its slot, so a name that declares more than
// the driver passes would read through whatever words the driver's frame
// holds past them. Every row of every table must fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver.h"
#include "table_rows.h"

namespace {

// The addresses a row's by-reference name takes, all of which its entry may
// read through or pass on; 0 when its names take values (a Fortran name in
// the jump, call or re-passing form reads through none of its addresses
// itself: only its routine does).
size_t addresses(const TableRow &r) {
  // byref: an M, further addresses left where they lie, counts as one.
  if (r.form == "byref" || r.form == "choose-ref" || r.form == "vm-fort") return r.params.size();
  if (r.form == "vm-widen") return r.width != 0 ? r.params.size() : 0;
  if (r.form == "vm-fwrap") return r.params.size() + 1;  // the mode's address last
  if (r.form == "ref" || r.form == "ref-call")  // u and m: constants, none of the caller's
    return r.params.size() - size_t(std::count(r.params.begin(), r.params.end(), 'u')) -
           size_t(std::count(r.params.begin(), r.params.end(), 'm'));
  return 0;
}

std::vector<TableRow> all_rows() {
  std::vector<TableRow> rows;
  std::istringstream tables(QNT_DRIVER_TABLES);
  for (std::string table; std::getline(tables, table, ',');) {
    std::vector<TableRow> t = read_table(table);
    EXPECT_FALSE(t.empty()) << table;
    rows.insert(rows.end(), t.begin(), t.end());
  }
  return rows;
}

TEST(DriverAddresses, CoverEveryByReferenceName) {
  for (const TableRow &r : all_rows())
    EXPECT_LE(addresses(r), size_t(QNT_DRIVER_ADDRESSES)) << r.names.back();
}

// How the count reads one row of each form, so that a form it overlooked
// cannot make the bound above hold for nothing.
TEST(DriverAddresses, CountedPerForm) {
  std::map<std::string, const TableRow *> by_name;
  std::vector<TableRow> rows = all_rows();
  for (const TableRow &r : rows)
    for (const std::string &n : r.names) by_name[n] = &r;
  const struct {
    const char *name;
    size_t addresses;
  } cases[] = {
      {"QNT_SPARSE_Z_TRSM", 10},  // a descriptor and a double complex, one address each
      {"QNT_SPARSE_C_BSR__G_N_SYPR_NOTR_CC", 26},
      {"QNT_SPARSE_D_SV_FWD_KER0", 7},    // the further addresses as one
      {"vslnewstream_", 3},               // a constant of the adapter's own
      {"VIRNGHYPERGEOMETRIC_", 7},        // values for the routine's stack
      {"DFDINTERPOLATEEX1D_", 20},        // a chooser's Fortran name
      {"VDLINEARFRACI_", 11},             // vector math by reference
      {"vmdlinearfraci_64_", 12},         // and its wrapper, the mode's address last
      {"vmlsetmode_64_", 1},              // a widening control by reference
      {"vmlSetMode_64", 0},               // and by value
      {"dgemm_", 0},
      {"dfdInterpolateEx1D", 0},
  };
  for (const auto &c : cases) {
    auto it = by_name.find(c.name);
    ASSERT_NE(it, by_name.end()) << c.name;
    EXPECT_EQ(addresses(*it->second), c.addresses) << c.name;
  }
}

}  // namespace
