// What the dynamic loader must write when it loads the library, read from
// the built file: its relocations as readelf lists them, its sections as
// they stand. Every relative relocation is a word written at load, and
// .data.rel.ro is data that exists only to be written then: pages of it are
// copied and dirtied in every process that loads the library, whether or
// not it ever uses them. Tables of pointers bring both back; tables of
// offsets or of characters held in place need neither.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "library_file.h"

namespace {

constexpr size_t kMostRelative = 64;
constexpr uint64_t kMostDataRelRo = 4096;

// Relocations of one type in `readelf -rW` output, whose lines read
// "<offset> <info> <type> ...".
size_t count_of(const std::string &relocations, const std::string &type) {
  std::istringstream lines(relocations);
  size_t n = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string offset, info, t;
    if (fields >> offset >> info >> t && t == type) ++n;
  }
  return n;
}

TEST(Relocations, FewRelativeRelocations) {
  const std::string relocations = run({"readelf", "-rW", QNT_LIBRARY});
  // The calls through the library's own exported names keep their slots:
  // a count of none would mean the listing was not read.
  ASSERT_GT(count_of(relocations, "R_X86_64_JUMP_SLOT"), 0u);
  EXPECT_LE(count_of(relocations, "R_X86_64_RELATIVE"), kMostRelative);
}

TEST(Relocations, LittleDataRelRo) {
  const Library lib = read_library(QNT_LIBRARY);
  // Every shared library has a dynamic section: a size of 0 for it would
  // mean the sections were not read.
  ASSERT_GT(lib.section(".dynamic").size(), 0u);
  EXPECT_LE(lib.section(".data.rel.ro").size(), kMostDataRelRo);
}

}  // namespace
