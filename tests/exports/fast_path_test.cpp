// Where every exported entry's fast path lies, read from the built library's
// disassembly. The path runs from the entry through its first indirect jump
// or call (the transfer to the routine), or through its last instruction when
// it has none (an entry that jumps to a shared body). Wherever it fits in 32
// bytes it must lie in one 32-byte block and must not end on the block's last
// byte: a path that straddles a boundary, or a branch that crosses or ends on
// one, costs the front end an extra fetch and, on many cores, its cached
// decoded form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library_file.h"

namespace {

constexpr uint64_t kBlock = 32;

struct Instruction {
  uint64_t address;
  bool leaves;  // an indirect jump or call
};

// The library's code, instruction by instruction, in address order: from
// objdump's lines "  <hex address>:\t<mnemonic> <operands>".
std::vector<Instruction> disassemble() {
  std::istringstream text(run({"objdump", "-d", "--no-show-raw-insn", QNT_LIBRARY}));
  std::vector<Instruction> code;
  for (std::string l; std::getline(text, l);) {
    size_t colon = l.find(":\t");
    if (l.empty() || l[0] != ' ' || colon == std::string::npos) continue;
    std::string op = l.substr(colon + 2);
    if (op.compare(0, 8, "notrack ") == 0) op.erase(0, 8);
    bool leaves = (op.compare(0, 3, "jmp") == 0 || op.compare(0, 4, "call") == 0) &&
                  op.find('*') != std::string::npos;
    code.push_back({std::stoull(l.substr(0, colon), nullptr, 16), leaves});
  }
  return code;
}

// The end (one past the last byte) of the fast path of the function at
// [start, start + size).
uint64_t path_end(const std::vector<Instruction> &code, uint64_t start, uint64_t size) {
  auto it = std::lower_bound(code.begin(), code.end(), start,
                             [](const Instruction &i, uint64_t a) { return i.address < a; });
  for (; it != code.end() && it->address < start + size; ++it)
    if (it->leaves) return it + 1 != code.end() ? (it + 1)->address : start + size;
  return start + size;
}

bool well_placed(uint64_t start, uint64_t end) {
  bool one_block = start / kBlock == (end - 1) / kBlock;
  bool ends_inside = end % kBlock != 0 || end - start == kBlock;
  return one_block && ends_inside;
}

TEST(FastPath, NoPathThatFitsCrossesOrEndsOnABlockBoundary) {
  Library lib = read_library(QNT_LIBRARY);
  std::vector<Instruction> code = disassemble();
  ASSERT_FALSE(code.empty());
  std::map<uint64_t, std::pair<std::string, uint64_t>> entries;  // address -> a name, size
  for (const auto &[name, s] : lib.exported)
    if (s.type == STT_FUNC) entries.emplace(s.value, std::make_pair(name, s.size));
  size_t fitting = 0;
  for (const auto &[start, entry] : entries) {
    uint64_t end = path_end(code, start, entry.second);
    ASSERT_GT(end, start) << entry.first;
    if (end - start > kBlock) continue;
    ++fitting;
    EXPECT_TRUE(well_placed(start, end))
        << entry.first << ": " << end - start << " bytes from block offset " << start % kBlock;
  }
  // Most entries are jump forms, whose whole path is a few instructions.
  EXPECT_GT(fitting, entries.size() / 2);
}

// The rule itself, on paths placed by hand.
TEST(FastPath, Placement) {
  struct Case {
    uint64_t start, end;
    bool good;
  } cases[] = {
      {0, 18, true},    {13, 31, true},   {14, 32, false},  {48, 66, false},
      {32, 64, true},   {33, 64, false},  {60, 68, false},  {40, 72, false},
      {64, 80, true},
  };
  for (const Case &c : cases) EXPECT_EQ(well_placed(c.start, c.end), c.good) << c.start;
}

}  // namespace
