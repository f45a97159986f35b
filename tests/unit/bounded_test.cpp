// Bounds-checked string and memory primitives: result codes, the report each
// violation makes to its handler, and the exact bytes left in the destination.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "qnt_core.h"

using namespace std::string_literals;

namespace {

// One handler slot's evidence: the number of calls and the arguments of the latest one. Each call
// overwrites message, ptr and code, so only `calls` tells one report from several.
struct Report {
  int calls = 0;
  std::string message;
  void *ptr = nullptr;
  int code = 0;
};

// Globals, because a handler is a bare function pointer with no context argument, so the recorders
// can only reach fixed objects.
Report g_str;
Report g_mem;

void Record(Report *r, const char *message, void *ptr, int code) {
  ++r->calls;
  // A null message becomes "(null)" rather than being assigned to std::string, which would be
  // undefined, and a failure then prints it readably.
  r->message = message ? message : "(null)";
  r->ptr = ptr;
  r->code = code;
}
// Two entry points with the handler signature, each bound to its own slot, so a report sent to the
// wrong handler lands in the wrong Report and fails the other slot's zero-call check.
void RecordStr(const char *m, void *p, int c) { Record(&g_str, m, p, c); }
void RecordMem(const char *m, void *p, int c) { Record(&g_mem, m, p, c); }

// A null message means: no report expected.
void ExpectReport(const Report &r, const char *message, int code) {
  // Prints the stray message, if any, so the failure says what was reported.
  if (!message) {
    EXPECT_EQ(r.calls, 0) << "unexpected report: " << r.message;
    return;
  }
  // Exactly one call, a null pointer argument, and a code equal to the one the function returned:
  // RunStrCases and the memcpy test pass c.code for both.
  EXPECT_EQ(r.calls, 1);
  EXPECT_EQ(r.message, message);
  EXPECT_EQ(r.ptr, nullptr);
  EXPECT_EQ(r.code, code);
}

// Called before every table case, because SetUp runs once per TEST_F while one test loops over
// many cases.
void ResetReports() {
  g_str = Report();
  g_mem = Report();
}

// Wraps raw bytes, embedded NULs included, in a std::string so EXPECT_EQ compares whole images and
// prints both sides.
std::string Bytes(const void *p, size_t n) { return std::string(static_cast<const char *>(p), n); }

// Largest dmax and slen the string functions accept: 4096 passes and 4097 gets 403 in the tables
// below.
constexpr size_t kMaxString = 4096;
// Largest memcpy_s dmax, 256 MiB; MemcpyLargestBlock shows one byte more is refused with 403.
constexpr size_t kMaxBlock = 268435456;

// Every test records both handler slots and checks that a function reports
// to its own slot only.
class Bounded : public ::testing::Test {
 protected:
  // Installs the recorders; TearDown installs null, which the setter test shows becomes the
  // ignoring handler.
  void SetUp() override {
    ResetReports();
    qnt_serv_set_str_constraint_handler_s(RecordStr);
    qnt_serv_set_mem_constraint_handler_s(RecordMem);
  }
  void TearDown() override {
    qnt_serv_set_str_constraint_handler_s(nullptr);
    qnt_serv_set_mem_constraint_handler_s(nullptr);
  }
};

// Destinations start as 'X' bytes, so "untouched" and the bytes behind a
// cleared first byte are visible in the expected image.
constexpr size_t kArea = kMaxString + 16;

// One call of a string function and the destination image it must leave behind. With null_dest the
// image is empty, so only the code and report are checked.
struct StrCase {
  const char *name;
  bool null_dest;
  std::string init;  // the destination's bytes before the call
  size_t dmax;
  const char *src;
  size_t slen;
  int code;
  const char *message;  // null: success, no report
  std::string image;    // destination bytes afterwards
};

// Traces: cut_to_slen copies 3 of "abcdef" and writes "abc\0", leaving the 'X' bytes after it. In
// no_room_for_terminator, "abcd" needs 5 bytes but dmax is 4: 'b','c','d' are already written when
// the failure clears byte 0, giving "\0bcdX". Failures after dmax is accepted clear byte 0, while
// dmax failures leave the area untouched. dmax is checked before src.
const StrCase kCopyCases[] = {
    {"cut_to_slen", false, ""s, 10, "abcdef", 3, 0, nullptr, "abc\0XX"s},
    {"slen_equals_length", false, ""s, 10, "abcd", 4, 0, nullptr, "abcd\0X"s},
    {"fits_exactly", false, ""s, 5, "abcd", 10, 0, nullptr, "abcd\0X"s},
    {"empty_source", false, ""s, 4, "", 10, 0, nullptr, "\0XXX"s},
    {"no_room_for_terminator", false, ""s, 4, "abcd", 10, 406, "strncpy_s: not enough space for src",
     "\0bcdX"s},
    {"null_dest", true, ""s, 10, "abc", 3, 400, "strncpy_s: dest is null", ""s},
    {"dmax_zero", false, ""s, 0, "abc", 3, 401, "strncpy_s: dmax is 0", "XXXX"s},
    {"dmax_zero_before_null_src", false, ""s, 0, nullptr, 3, 401, "strncpy_s: dmax is 0", "XXXX"s},
    {"dmax_above_max", false, ""s, kMaxString + 1, "abc", 3, 403, "strncpy_s: dmax exceeds max",
     "XXXX"s},
    {"dmax_at_max", false, ""s, kMaxString, "abc", 3, 0, nullptr, "abc\0X"s},
    {"null_src", false, ""s, 10, nullptr, 3, 400, "strncpy_s: src is null", "\0XXX"s},
    {"slen_zero", false, ""s, 10, "abc", 0, 401, "strncpy_s: slen is zero", "\0XXX"s},
    {"slen_above_max", false, ""s, 10, "abc", kMaxString + 1, 403, "strncpy_s: slen exceeds max",
     "\0XXX"s},
    {"slen_at_max", false, ""s, 10, "abc", kMaxString, 0, nullptr, "abc\0X"s},
};

// Unlike strncpy_s, a null src and an oversized slen are caught before dmax, and those early
// failures leave the area untouched. In no_room_for_terminator, "ab" plus "cd" needs 5 bytes in a
// dmax of 4, so "cd" is written and then byte 0 is cleared. In dest_unterminated, no NUL within
// dmax 4 gives 407.
const StrCase kCatCases[] = {
    {"appends", false, "ab\0"s, 5, "cd", 10, 0, nullptr, "abcd\0X"s},
    {"empty_dest", false, "\0"s, 3, "xy", 10, 0, nullptr, "xy\0X"s},
    {"cut_to_slen", false, "ab\0"s, 10, "cdef", 2, 0, nullptr, "abcd\0X"s},
    {"slen_zero_rewrites_terminator", false, "ab\0"s, 10, "cd", 0, 0, nullptr, "ab\0X"s},
    {"no_room_for_terminator", false, "ab\0"s, 4, "cd", 10, 406, "strncat_s: not enough space for src",
     "\0bcdX"s},
    {"dest_unterminated", false, "abcd"s, 4, "x", 10, 407, "strncat_s: dest unterminated", "\0bcdX"s},
    {"null_dest", true, ""s, 10, "cd", 10, 400, "strncat_s: dest is null", ""s},
    {"null_src", false, "ab\0"s, 10, nullptr, 10, 400, "strncat_s: src is null", "ab\0X"s},
    {"null_src_before_dmax_zero", false, "ab\0"s, 0, nullptr, 10, 400, "strncat_s: src is null",
     "ab\0X"s},
    {"slen_above_max_before_dmax_zero", false, "ab\0"s, 0, "cd", kMaxString + 1, 403,
     "strncat_s: slen exceeds max", "ab\0X"s},
    {"dmax_zero", false, "ab\0"s, 0, "cd", 10, 401, "strncat_s: dmax is 0", "ab\0X"s},
    {"dmax_above_max", false, "ab\0"s, kMaxString + 1, "cd", 10, 403, "strncat_s: dmax exceeds max",
     "ab\0X"s},
    {"dmax_at_max", false, "ab\0"s, kMaxString, "cd", kMaxString, 0, nullptr, "abcd\0X"s},
};

void RunStrCases(const StrCase *cases, size_t n,
                 int (*fn)(char *, size_t, const char *, size_t)) {
  for (size_t i = 0; i < n; ++i) {
    const StrCase &c = cases[i];
    SCOPED_TRACE(c.name);
    // kArea is kMaxString + 16 bytes, so every dmax in the tables, up to 4097, describes memory
    // that exists.
    static char area[kArea];
    memset(area, 'X', sizeof area);
    memcpy(area, c.init.data(), c.init.size());
    ResetReports();
    EXPECT_EQ(fn(c.null_dest ? nullptr : area, c.dmax, c.src, c.slen), c.code);
    ExpectReport(g_str, c.message, c.code);
    EXPECT_EQ(g_mem.calls, 0);
    // Compares only the first image.size() bytes; anything further on is not checked.
    EXPECT_EQ(Bytes(area, c.image.size()), c.image);
  }
}

TEST_F(Bounded, StrncpyCodesMessagesAndDestination) {
  RunStrCases(kCopyCases, std::size(kCopyCases), qnt_serv_strncpy_s);
}

TEST_F(Bounded, StrncatCodesMessagesAndDestination) {
  RunStrCases(kCatCases, std::size(kCatCases), qnt_serv_strncat_s);
}

// Source and destination inside one buffer: the walk fails where it meets the
// other object, after the bytes before that point were already written.
struct OverlapCase {
  const char *name;
  std::string init;
  size_t dest_off;
  size_t src_off;
  size_t dmax;
  int code;
  std::string image;
};

// Traces, slen 10. In dest_runs_into_src, 'c','d' go to offsets 0 and 1, then dest reaches src at
// 2, giving 404 and byte 0 cleared: "\0dcdef". In src_runs_into_dest, 'a','b' go to offsets 2 and
// 3, then src reaches dest at 2 and that byte is cleared: "ab\0bef". In
// source_ends_before_meeting, "yz\0" never reaches offset 4, so the copy succeeds.
const OverlapCase kCopyOverlaps[] = {
    {"same_pointer", "abcdef\0"s, 0, 0, 10, 404, "\0bcdef\0"s},
    {"dest_runs_into_src", "abcdef\0"s, 0, 2, 10, 404, "\0dcdef\0"s},
    {"src_runs_into_dest", "abcdef\0"s, 2, 0, 10, 404, "ab\0bef\0"s},
    {"source_ends_before_meeting", "abcdyz\0"s, 0, 4, 10, 0, "yz\0dyz\0"s},
};

// Traces. In dest_walk_reaches_src, the search for dest's terminator hits src at offset 3 before
// anything is written. In append_runs_into_src, 'w','x' go to offsets 2 and 3, then the write
// reaches src at 4. In src_runs_into_dest, 'a','b' go to 4 and 5, then src reaches dest at 2, and
// area[2] is cleared.
const OverlapCase kCatOverlaps[] = {
    {"same_pointer", "ab\0"s, 0, 0, 5, 404, "\0b\0"s},
    {"dest_walk_reaches_src", "abcdef\0"s, 0, 3, 10, 404, "\0bcdef\0"s},
    {"append_runs_into_src", "ab\0Xwxyz\0"s, 0, 4, 10, 404, "\0bwxwxyz\0"s},
    {"src_runs_into_dest", "abcd\0XXXX"s, 2, 0, 8, 404, "ab\0dabXXX"s},
};

void RunOverlaps(const OverlapCase *cases, size_t n,
                 int (*fn)(char *, size_t, const char *, size_t), const char *message) {
  for (size_t i = 0; i < n; ++i) {
    const OverlapCase &c = cases[i];
    SCOPED_TRACE(c.name);
    char area[32];
    memset(area, 'X', sizeof area);
    memcpy(area, c.init.data(), c.init.size());
    ResetReports();
    // slen is fixed at 10 for every overlap case, so the result depends only on the offsets, the
    // dmax and the strings in the area.
    EXPECT_EQ(fn(area + c.dest_off, c.dmax, area + c.src_off, 10), c.code);
    ExpectReport(g_str, c.code ? message : nullptr, c.code);
    EXPECT_EQ(Bytes(area, c.image.size()), c.image);
  }
}

TEST_F(Bounded, StrncpyOverlap) {
  RunOverlaps(kCopyOverlaps, std::size(kCopyOverlaps), qnt_serv_strncpy_s,
              "strncpy_s: overlapping objects");
}

TEST_F(Bounded, StrncatOverlap) {
  RunOverlaps(kCatOverlaps, std::size(kCatOverlaps), qnt_serv_strncat_s,
              "strncat_s: overlapping objects");
}

// No terminator within the first four bytes; ASan catches a read past them.
const char kUnterminated[4] = {'a', 'b', 'c', 'd'};

// A null string returns 0 with no report even when dmax is 0 or too large, so the null check comes
// first. The dmax failures return 0 and report. In "unterminated", dmax 4 stops the count at 4
// before any fifth byte is read.
TEST_F(Bounded, StrnlenResultsAndReports) {
  struct Case {
    const char *name;
    const char *s;
    size_t dmax;
    size_t result;
    const char *message;
    int code;
  } const cases[] = {
      {"null_string_dmax_zero", nullptr, 0, 0, nullptr, 0},
      {"null_string_dmax_above_max", nullptr, kMaxString + 1, 0, nullptr, 0},
      {"dmax_zero", "abc", 0, 0, "strnlen_s: dmax is 0", 401},
      {"dmax_above_max", "abc", kMaxString + 1, 0, "strnlen_s: dmax exceeds max", 403},
      {"dmax_at_max", "abc", kMaxString, 3, nullptr, 0},
      {"stops_at_dmax", "abc", 2, 2, nullptr, 0},
      {"empty", "", 1, 0, nullptr, 0},
      {"unterminated", kUnterminated, 4, 4, nullptr, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ResetReports();
    EXPECT_EQ(qnt_serv_strnlen_s(c.s, c.dmax), c.result);
    ExpectReport(g_str, c.message, c.code);
    EXPECT_EQ(g_mem.calls, 0);
  }
}

// Strings of the largest size: 4096 bytes are accepted by all three string
// functions, 4097 refused with the destination untouched.
TEST_F(Bounded, LargestStringSize) {
  std::string fill(kMaxString - 1, 's');  // plus terminator: exactly 4096 bytes
  std::vector<char> dest(kMaxString + 1, 'X');

  // 4095 characters plus the NUL make 4096 bytes, so the count stops at the NUL, just inside dmax.
  EXPECT_EQ(qnt_serv_strnlen_s(fill.c_str(), kMaxString), kMaxString - 1);
  EXPECT_EQ(qnt_serv_strncpy_s(dest.data(), kMaxString, fill.c_str(), kMaxString), 0);
  EXPECT_EQ(std::string(dest.data()), fill);
  // Empties dest so that strncat_s appends to nothing and must reproduce fill.
  dest[0] = '\0';
  EXPECT_EQ(qnt_serv_strncat_s(dest.data(), kMaxString, fill.c_str(), kMaxString), 0);
  EXPECT_EQ(std::string(dest.data()), fill);
  EXPECT_EQ(g_str.calls, 0);

  // A 4096-character source needs 4097 bytes.
  std::string over(kMaxString, 's');
  EXPECT_EQ(qnt_serv_strncpy_s(dest.data(), kMaxString, over.c_str(), kMaxString), 406);
  // The failed copy still clears the first byte of dest.
  EXPECT_EQ(dest[0], '\0');
  // No NUL within dmax, so the result is dmax itself.
  EXPECT_EQ(qnt_serv_strnlen_s(over.c_str(), kMaxString), kMaxString);
}

// One memcpy_s call. src_kind picks a null source, a separate buffer, or a block inside the
// destination's own area at src_off. state says what must be at dest_off afterwards: unchanged,
// dmax zero bytes, or the smax source bytes.
struct MemCase {
  const char *name;
  bool null_dest;
  size_t dest_off;
  size_t dmax;
  enum { kNullSrc, kOtherSrc, kAreaSrc } src_kind;
  size_t src_off;  // into the area, for kAreaSrc
  size_t smax;
  int code;
  const char *message;
  enum { kUntouched, kZeroed, kCopied } state;
};

// Overlap is judged against the whole dmax span, not just the smax bytes. source_inside_dest_size
// fails even though its copied ranges [0,10) and [50,60) do not meet.
// source_right_after_dest_size, at offset 100, succeeds. same_pointer is accepted. Failures once
// dest and dmax pass zero all dmax bytes. Null dest is checked before dmax 0, and smax 0 before a
// null src.
const MemCase kMemCases[] = {
    {"copies", false, 0, 100, MemCase::kOtherSrc, 0, 37, 0, nullptr, MemCase::kCopied},
    {"smax_equals_dmax", false, 0, 100, MemCase::kOtherSrc, 0, 100, 0, nullptr, MemCase::kCopied},
    {"same_pointer", false, 0, 100, MemCase::kAreaSrc, 0, 10, 0, nullptr, MemCase::kCopied},
    {"dest_right_after_source", false, 10, 50, MemCase::kAreaSrc, 0, 10, 0, nullptr,
     MemCase::kCopied},
    {"source_right_after_dest_size", false, 0, 100, MemCase::kAreaSrc, 100, 10, 0, nullptr,
     MemCase::kCopied},
    {"null_dest", true, 0, 100, MemCase::kOtherSrc, 0, 10, 400, "memcpy_s: dest is NULL",
     MemCase::kUntouched},
    {"null_dest_before_dmax_zero", true, 0, 0, MemCase::kOtherSrc, 0, 10, 400,
     "memcpy_s: dest is NULL", MemCase::kUntouched},
    {"dmax_zero", false, 0, 0, MemCase::kOtherSrc, 0, 10, 401, "memcpy_s: dmax is 0",
     MemCase::kUntouched},
    {"dmax_above_max", false, 0, kMaxBlock + 1, MemCase::kOtherSrc, 0, 10, 403,
     "memcpy_s: dmax exceeds max", MemCase::kUntouched},
    {"smax_zero", false, 0, 100, MemCase::kOtherSrc, 0, 0, 401, "memcpy_s: smax is 0",
     MemCase::kZeroed},
    {"smax_zero_before_null_src", false, 0, 100, MemCase::kNullSrc, 0, 0, 401,
     "memcpy_s: smax is 0", MemCase::kZeroed},
    {"smax_exceeds_dmax", false, 0, 100, MemCase::kOtherSrc, 0, 101, 403,
     "memcpy_s: smax exceeds dmax", MemCase::kZeroed},
    {"null_src", false, 0, 100, MemCase::kNullSrc, 0, 10, 400, "memcpy_s: src is NULL",
     MemCase::kZeroed},
    {"source_inside_dest_size", false, 0, 100, MemCase::kAreaSrc, 50, 10, 404,
     "memcpy_s: overlap undefined", MemCase::kZeroed},
    {"dest_inside_source_block", false, 5, 50, MemCase::kAreaSrc, 0, 10, 404,
     "memcpy_s: overlap undefined", MemCase::kZeroed},
};

TEST_F(Bounded, MemcpyCodesMessagesAndDestination) {
  for (const MemCase &c : kMemCases) {
    SCOPED_TRACE(c.name);
    unsigned char area[200];
    unsigned char other[120];
    // i*7+3 is never zero for i below 200, so zeroed bytes stand out. The other buffer's different
    // pattern shows a copy from the wrong source.
    for (size_t i = 0; i < sizeof area; ++i) area[i] = static_cast<unsigned char>(i * 7 + 3);
    for (size_t i = 0; i < sizeof other; ++i) other[i] = static_cast<unsigned char>(0xC0 + i);
    const unsigned char *src = c.src_kind == MemCase::kNullSrc    ? nullptr
                               : c.src_kind == MemCase::kOtherSrc ? other
                                                                  : area + c.src_off;
    // The expected image is built from area's bytes before the call, because src may point into
    // area.
    std::vector<unsigned char> expected(area, area + sizeof area);
    if (c.state == MemCase::kZeroed) memset(expected.data() + c.dest_off, 0, c.dmax);
    if (c.state == MemCase::kCopied) {
      std::vector<unsigned char> block(src, src + c.smax);
      memcpy(expected.data() + c.dest_off, block.data(), c.smax);
    }
    ResetReports();
    EXPECT_EQ(qnt_serv_memcpy_s(c.null_dest ? nullptr : area + c.dest_off, c.dmax, src, c.smax),
              c.code);
    ExpectReport(g_mem, c.message, c.code);
    EXPECT_EQ(g_str.calls, 0);
    EXPECT_EQ(Bytes(area, sizeof area), Bytes(expected.data(), expected.size()));
  }
}

// The largest block is accepted; it needs a real 256 MiB destination because
// the overlap test spans the whole destination size.
TEST_F(Bounded, MemcpyLargestBlock) {
  // A real mapping of the full maximum, so the whole dmax span memcpy_s takes is backed by memory.
  void *big = mmap(nullptr, kMaxBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(big, MAP_FAILED);
  const char src[] = "sixteen bytes!!";
  EXPECT_EQ(qnt_serv_memcpy_s(big, kMaxBlock, src, sizeof src), 0);
  EXPECT_EQ(Bytes(big, sizeof src), Bytes(src, sizeof src));
  EXPECT_EQ(g_mem.calls, 0);
  EXPECT_EQ(qnt_serv_memcpy_s(big, kMaxBlock + 1, src, sizeof src), 403);
  ExpectReport(g_mem, "memcpy_s: dmax exceeds max", 403);
  munmap(big, kMaxBlock);
}

// Every head alignment and length around the 16-word block: exactly the
// requested bytes change.
TEST(MemPrim, SetFillsExactlyTheRange) {
  // Offsets 0 to 7 from a 16-aligned base with lengths up to 90 stay inside 112 bytes. The 0x11
  // bytes around the range expose any write outside it.
  for (int value : {0x00, 0xA5}) {
    for (size_t off = 0; off < 8; ++off) {
      for (uint32_t len = 0; len <= 90; ++len) {
        alignas(16) unsigned char area[112];
        memset(area, 0x11, sizeof area);
        std::vector<unsigned char> expected(area, area + sizeof area);
        memset(expected.data() + off, value, len);
        qnt_serv_mem_prim_set(area + off, len, value);
        ASSERT_EQ(Bytes(area, sizeof area), Bytes(expected.data(), expected.size()))
            << "value " << value << " offset " << off << " length " << len;
      }
    }
  }
}

// Whatever the overlap, direction and alignment of the two blocks, the result
// equals a copy through a separate buffer.
TEST(MemPrim, MoveMatchesCopyThroughSeparateBuffer) {
  constexpr size_t kSpread = 16;  // offsets 0..15 give every pair of alignments
  constexpr uint32_t kLongest = 100;
  for (size_t src_off = 0; src_off < kSpread; ++src_off) {
    for (size_t dest_off = 0; dest_off < kSpread; ++dest_off) {
      for (uint32_t len = 0; len <= kLongest; ++len) {
        // 16 + 100 + 8 bytes hold the furthest block, offset 15 plus length 100, for either
        // pointer.
        alignas(16) unsigned char area[kSpread + kLongest + 8];
        for (size_t i = 0; i < sizeof area; ++i) area[i] = static_cast<unsigned char>(i + 1);
        std::vector<unsigned char> expected(area, area + sizeof area);
        // The source bytes are taken from area before the move, giving the
        // copy-through-a-separate-buffer result the move must match.
        std::vector<unsigned char> block(area + src_off, area + src_off + len);
        std::copy(block.begin(), block.end(), expected.begin() + dest_off);
        qnt_serv_mem_prim_move(area + dest_off, area + src_off, len);
        ASSERT_EQ(Bytes(area, sizeof area), Bytes(expected.data(), expected.size()))
            << "src offset " << src_off << " dest offset " << dest_off << " length " << len;
      }
    }
  }
}

TEST_F(Bounded, InvokersPassArgumentsToTheirOwnSlot) {
  struct Case {
    const char *name;
    void (*invoke)(const char *, void *, int);
    Report *target;
    Report *other;
  } const cases[] = {
      {"str", qnt_serv_invoke_safe_str_constraint_handler, &g_str, &g_mem},
      {"mem", qnt_serv_invoke_safe_mem_constraint_handler, &g_mem, &g_str},
  };
  int token = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ResetReports();
    // The message, pointer and code pass through unchanged, including a negative code, and only
    // the matching slot's handler runs.
    c.invoke("any text", &token, -7);
    EXPECT_EQ(c.target->calls, 1);
    EXPECT_EQ(c.target->message, "any text");
    EXPECT_EQ(c.target->ptr, &token);
    EXPECT_EQ(c.target->code, -7);
    EXPECT_EQ(c.other->calls, 0);
  }
}

// Each setter returns the handler it replaces. After null is installed, the next set returns
// qnt_serv_ignore_handler_s. Reinstalling the recorder leaves the state SetUp made, which TearDown
// then resets.
TEST_F(Bounded, SettersReturnPreviousAndMapNullToIgnore) {
  struct Case {
    const char *name;
    qnt_constraint_handler_t (*set)(qnt_constraint_handler_t);
    void (*invoke)(const char *, void *, int);
    qnt_constraint_handler_t installed;  // by SetUp
    Report *report;
  } const cases[] = {
      {"str", qnt_serv_set_str_constraint_handler_s, qnt_serv_invoke_safe_str_constraint_handler,
       RecordStr, &g_str},
      {"mem", qnt_serv_set_mem_constraint_handler_s, qnt_serv_invoke_safe_mem_constraint_handler,
       RecordMem, &g_mem},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ResetReports();
    EXPECT_EQ(c.set(nullptr), c.installed);
    c.invoke("dropped", nullptr, 1);  // reaches the ignoring handler
    EXPECT_EQ(c.report->calls, 0);
    EXPECT_EQ(c.set(c.installed), &qnt_serv_ignore_handler_s);
  }
}

// Runs in a freshly started copy of this program, where no setter has run.
TEST(BoundedDeathTest, FirstSetterCallReturnsNull) {
  // With the "threadsafe" style, gtest re-runs this program for the death test, so the child's
  // setters start from their first call.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Each failed check sets its own bit, so a nonzero exit code names the failed checks. _exit
  // skips atexit handlers and stdio flushing in the child.
  EXPECT_EXIT(
      {
        int failures = 0;
        if (qnt_serv_set_str_constraint_handler_s(nullptr) != nullptr) failures |= 1;
        if (qnt_serv_set_mem_constraint_handler_s(nullptr) != nullptr) failures |= 2;
        if (qnt_serv_set_str_constraint_handler_s(nullptr) != qnt_serv_ignore_handler_s)
          failures |= 4;
        if (qnt_serv_set_mem_constraint_handler_s(nullptr) != qnt_serv_ignore_handler_s)
          failures |= 8;
        _exit(failures);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
