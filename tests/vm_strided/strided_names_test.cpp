// The strided vector-math names: the tables against the totals of units,
// classes, names and name shapes; the names the casing rule gives; and the
// twelve entries of one unit, each of its own, sharing one slot and handing
// their values on at their widths. (Every name shape of every class is
// checked at register level, on both paths, by the vector-math forms test.)
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "probe.h"
#include "qnt_service.h"
#include "table_rows.h"

namespace {

// The sequential layer, chosen before any test runs: no threading runtime.
const int kLayer = QNT_Set_Threading_Layer(1);

// The strided tables against the totals of functions, units per class,
// names and name shapes.
TEST(StridedNames, Totals) {
  std::set<std::string> names, units;
  std::map<std::string, int> forms;
  std::map<std::string, std::set<std::string>> classes;
  std::istringstream tables(QNT_STRIDED_TABLES);
  for (std::string table; std::getline(tables, table, ',');) {
    for (const TableRow &r : read_table(table)) {
      ASSERT_EQ(r.names.size(), 1u) << r.names[0] << ": every name is an entry of its own";
      EXPECT_TRUE(names.insert(r.names[0]).second) << r.names[0];
      units.insert(r.link);
      ++forms[r.form];
      if (r.form != "jump") classes[r.params].insert(r.link);
    }
  }
  EXPECT_EQ(names.size(), 2736u);
  EXPECT_EQ(units.size(), 228u);
  EXPECT_EQ(forms["jump"], 456);
  EXPECT_EQ(forms["vm-cwrap"], 456);
  EXPECT_EQ(forms["vm-fort"], 912);
  EXPECT_EQ(forms["vm-fwrap"], 912);
  const std::pair<const char *, size_t> per_class[] = {
      {"NANAN", 124 + 40}, {"NANANAN", 36 + 12 + 6}, {"NANSAN", 3}, {"NANDAN", 3},
      {"NANCAN", 1},       {"NANZAN", 1},            {"NANANSSSSAN", 1}, {"NANANDDDDAN", 1}};
  for (const auto &c : per_class) EXPECT_EQ(classes[c.first].size(), c.second) << c.first;
  EXPECT_EQ(classes.size(), 8u);
}

// Names the naming rule gives, letters between digits and the final I of
// stems ending in "pi" included; and spellings it does not give.
TEST(StridedNames, CaseFoldedNames) {
  for (const char *name :
       {"VSPOW2O3I_", "vspow2o3i_", "VDLOG10I_", "vdlog10i_64_", "vmdI0I", "VMDI0I_", "vmsLnI",
        "VSSINCOSPII_", "vssincospii_64_", "VDSINCOSPII_", "vdsincospii_64_", "vssinpii_",
        "VMDATAN2PII_64_", "vsatan2pii_", "vmsacospii_", "VCCISI_", "vmccisi_64_", "VZLOG10I_",
        "VMZLOG10I_", "vzlog10i_", "vmzlog10i_", "VZMULBYCONJI_64_", "vmzmulbyconji_",
        "vmzpowxi_64_", "VDLINEARFRACI_64_", "vmdlinearfraci_", "vmdLinearFracI_64"})
    EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
  for (const char *name : {"vsSinCospiI_", "vssincospiI_", "vdErfI_64_", "vmdErfI_",
                           "VMDERFI_64", "VDERFI64_"})
    EXPECT_EQ(dlsym(RTLD_DEFAULT, name), nullptr) << name;
}

// The first call, through a Fortran wrapper, fills the unit's one slot;
// every one of the twelve entries then reaches the routine of the C name,
// each at an address of its own. Counts and increments arrive whole from
// the C names, sign-extended from the 32-bit Fortran names and whole from
// the 64-bit ones; the wrappers set the mode around the call.
TEST(StridedNames, TwelveEntriesShareOneSlot) {
  using CPlain = void (*)(int64_t, const float *, int64_t, float *, int64_t);
  using CWrap = void (*)(int64_t, const float *, int64_t, float *, int64_t, int64_t);
  using FPlain = void (*)(const void *, const float *, const void *, float *, const void *);
  using FWrap = void (*)(const void *, const float *, const void *, float *, const void *,
                         const int32_t *);
  const char *const names[] = {"VMSERFI_64_", "vsErfI",   "vmsErfI",    "vsErfI_64",
                               "vmsErfI_64",  "VSERFI_",  "VMSERFI_",   "VSERFI_64_",
                               "vserfi_",     "vmserfi_", "vserfi_64_", "vmserfi_64_"};
  const int64_t count = -3, inc = int64_t(0x1234567880000001);  // sign bits in both halves
  const int32_t mode = 5;
  float a[1], r[1];
  std::set<void *> entries;
  probe_reset();
  for (const char *name : names) {
    SCOPED_TRACE(name);
    void *entry = dlsym(RTLD_DEFAULT, name);
    ASSERT_NE(entry, nullptr);
    entries.insert(entry);
    std::string n = name;
    bool fortran = n.back() == '_', wide = n.find("_64") != std::string::npos;
    bool wrapper = n.compare(0, 2, "vm") == 0 || n.compare(0, 2, "VM") == 0;
    unsigned before = probe_count();
    if (!fortran && !wrapper) reinterpret_cast<CPlain>(entry)(count, a, inc, r, inc);
    if (!fortran && wrapper) reinterpret_cast<CWrap>(entry)(count, a, inc, r, inc, mode);
    if (fortran && !wrapper) reinterpret_cast<FPlain>(entry)(&count, a, &inc, r, &inc);
    if (fortran && wrapper) reinterpret_cast<FWrap>(entry)(&count, a, &inc, r, &inc, &mode);
    ASSERT_EQ(probe_count(), before + (wrapper ? 3 : 1));
    const ProbeRecord *routine = probe_at(before + (wrapper ? 1 : 0));
    EXPECT_STREQ(routine->link, "vsErfI");
    bool narrow = fortran && !wide;
    uint64_t want_count = narrow ? uint64_t(int64_t(int32_t(count))) : uint64_t(count);
    uint64_t want_inc = narrow ? uint64_t(int64_t(int32_t(inc))) : uint64_t(inc);
    EXPECT_EQ(routine->regs.gpr[0], want_count);
    EXPECT_EQ(routine->regs.gpr[1], reinterpret_cast<uint64_t>(a));
    EXPECT_EQ(routine->regs.gpr[2], want_inc);
    EXPECT_EQ(routine->regs.gpr[3], reinterpret_cast<uint64_t>(r));
    EXPECT_EQ(routine->regs.gpr[4], want_inc);
    if (wrapper) {
      EXPECT_STREQ(probe_at(before)->link, "vmlSetMode");
      EXPECT_EQ(uint32_t(probe_at(before)->regs.gpr[0]), uint32_t(mode));
      EXPECT_STREQ(probe_at(before + 2)->link, "vmlSetMode");
    }
  }
  EXPECT_EQ(entries.size(), 12u);
}

}  // namespace
