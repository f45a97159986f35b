// The library's unwind table (.eh_frame), walked as a tool that registers
// or walks the frames walks it: record by record, each by the length that
// heads it, up to the first record of length zero. That record must be
// there and be the section's last four bytes, and the frame records met on
// the way must be the ones the search table (.eh_frame_hdr) counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "library_file.h"

namespace {

constexpr uint8_t kUdata4 = 0x03;  // pointer encoding of a plain 4-byte count

uint32_t word_at(const std::string &bytes, size_t at) {
  uint32_t w;
  std::memcpy(&w, bytes.data() + at, 4);
  return w;
}

struct Walk {
  size_t end_record = std::string::npos;  // offset of the zero-length record
  size_t stopped_at = 0;                  // where the walk left the section
  size_t frames = 0;                      // records that describe a function
  size_t entries = 0;                     // common records
};

Walk walk(const std::string &table) {
  Walk w;
  size_t at = 0;
  while (at + 4 <= table.size()) {
    const uint32_t length = word_at(table, at);
    if (length == 0) {
      w.end_record = at;
      break;
    }
    size_t head = 4;
    uint64_t body = length;
    if (length == 0xffffffff) {  // a 64-bit length follows
      if (at + 12 > table.size()) break;
      std::memcpy(&body, table.data() + at + 4, 8);
      head = 12;
    }
    if (at + head + 4 > table.size()) break;
    // A common record has 0 where a frame record has its common record's distance.
    (word_at(table, at + head) == 0 ? w.entries : w.frames) += 1;
    at += head + body;
  }
  w.stopped_at = at;
  return w;
}

TEST(UnwindTable, EndsWithOneZeroLengthRecord) {
  const Library lib = read_library(QNT_LIBRARY);
  const std::string table = lib.section(".eh_frame");
  const std::string index = lib.section(".eh_frame_hdr");
  ASSERT_FALSE(table.empty());
  ASSERT_GE(index.size(), 12u);
  ASSERT_EQ(uint8_t(index[2]), kUdata4) << "frame count encoded otherwise";

  const Walk w = walk(table);
  ASSERT_NE(w.end_record, std::string::npos)
      << "no zero-length record: the walk left at " << w.stopped_at << " of " << table.size();
  EXPECT_EQ(w.end_record + 4, table.size()) << "records follow the zero-length one";
  EXPECT_GT(w.entries, 0u);
  EXPECT_EQ(w.frames, word_at(index, 8)) << "frames walked, against the search table's count";
}

}  // namespace
