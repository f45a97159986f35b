// The names of the vector math on contiguous arrays and of the controls: the
// totals of units, name variants and forms over their tables, and the names
// a caller spells by hand (inner capitals lost in the lower-case names,
// digits kept, "_64" right after the stem), each in the library and
// resolving the unit's C name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "table_rows.h"

namespace {

std::vector<TableRow> vm_rows() {
  std::vector<TableRow> rows;
  std::istringstream tables(QNT_VM_TABLES);
  for (std::string table; std::getline(tables, table, ',');) {
    std::vector<TableRow> t = read_table(table);
    rows.insert(rows.end(), t.begin(), t.end());
  }
  return rows;
}

TEST(VmNames, Totals) {
  std::map<std::string, int> forms;
  std::set<std::string> names, units, controls;
  for (const TableRow &r : vm_rows()) {
    ASSERT_EQ(r.names.size(), 1u) << r.names[0] << ": every name is a trampoline of its own";
    EXPECT_TRUE(names.insert(r.names[0]).second) << r.names[0];
    (r.link.compare(0, 3, "vml") == 0 ? controls : units).insert(r.link);
    ++forms[r.form];
  }
  EXPECT_EQ(names.size(), 3072u);
  EXPECT_EQ(units.size(), 252u);
  EXPECT_EQ(controls.size(), 8u);
  EXPECT_EQ(forms["vm-cwrap"], 504);
  EXPECT_EQ(forms["vm-fwrap"], 1008);
  EXPECT_EQ(forms["vm-fort"], 1008 + 4);  // and the two 32-bit setters' LP64 Fortran names
  EXPECT_EQ(forms["vm-widen"], 15);       // _64 names of the mode and status controls
  EXPECT_EQ(forms["jump"], 504 + 29);     // C names and the other control names
}

// Names as the Parts spell them, with the C name each must resolve.
TEST(VmNames, HandSpelledNamesExist) {
  const std::pair<const char *, const char *> names[] = {
      {"VDCDFNORMINV_", "vdCdfNormInv"}, {"vmdcdfnorminv_64_", "vdCdfNormInv"},
      {"VMDPOW2O3_64_", "vdPow2o3"},     {"vspow3o2_64_", "vsPow3o2"},
      {"vdLog10_64", "vdLog10"},         {"VDJ1_64_", "vdJ1"},
      {"VCCIS_", "vcCIS"},               {"vmzcis_64_", "vzCIS"},
      {"vmzLog10_64", "vzLog10"},        {"VZMULBYCONJ_64_", "vzMulByConj"},
      {"vsatan2pi_64_", "vsAtan2pi"},    {"vmssincos_64_", "vsSinCos"},
      {"VMSJN_64_", "vsJn"},             {"vmslinearfrac_", "vsLinearFrac"},
      {"vmdunpackm_64_", "vdUnpackM"},   {"vspacki_", "vsPackI"},
      {"vmlSetMode", "vmlSetMode"},      {"vmlgetmode_64_", "vmlGetMode"},
      {"VMLCLEARERRORCALLBACK_64_", "vmlClearErrorCallBack"},
      {"vmlClearErrStatus_64", "vmlClearErrStatus"}};
  std::map<std::string, std::string> link_of;
  for (const TableRow &r : vm_rows()) link_of[r.names[0]] = r.link;
  for (const auto &n : names) {
    EXPECT_EQ(link_of[n.first], n.second) << n.first;
    EXPECT_NE(dlsym(RTLD_DEFAULT, n.first), nullptr) << n.first;
  }
  for (const char *absent : {"vsceil", "VSCEIL", "vsCeil_", "vmsCeil_64_", "vsceil64_"})
    EXPECT_EQ(dlsym(RTLD_DEFAULT, absent), nullptr) << absent;
}

}  // namespace
