// Bounds-checked string and memory primitives: result codes, the report each
// violation makes to its handler, and the exact bytes left in the destination.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "qnt_core.h"

using namespace std::string_literals;

namespace {

struct Report {
  int calls = 0;
  std::string message;
  void *ptr = nullptr;
  int code = 0;
};

Report g_str;
Report g_mem;

void Record(Report *r, const char *message, void *ptr, int code) {
  ++r->calls;
  r->message = message ? message : "(null)";
  r->ptr = ptr;
  r->code = code;
}
void RecordStr(const char *m, void *p, int c) { Record(&g_str, m, p, c); }
void RecordMem(const char *m, void *p, int c) { Record(&g_mem, m, p, c); }

// A null message means: no report expected.
void ExpectReport(const Report &r, const char *message, int code) {
  if (!message) {
    EXPECT_EQ(r.calls, 0) << "unexpected report: " << r.message;
    return;
  }
  EXPECT_EQ(r.calls, 1);
  EXPECT_EQ(r.message, message);
  EXPECT_EQ(r.ptr, nullptr);
  EXPECT_EQ(r.code, code);
}

std::string Bytes(const void *p, size_t n) { return std::string(static_cast<const char *>(p), n); }

constexpr size_t kMaxString = 4096;
constexpr size_t kMaxBlock = 268435456;

// Every test records both handler slots and checks that a function reports
// to its own slot only.
class Bounded : public ::testing::Test {
 protected:
  void SetUp() override {
    g_str = Report();
    g_mem = Report();
    qnt_serv_set_str_constraint_handler_s(RecordStr);
    qnt_serv_set_mem_constraint_handler_s(RecordMem);
  }
  void TearDown() override {
    qnt_serv_set_str_constraint_handler_s(nullptr);
    qnt_serv_set_mem_constraint_handler_s(nullptr);
  }
  void ResetReports() {
    g_str = Report();
    g_mem = Report();
  }
};

// Destinations start as 'X' bytes, so "untouched" and the bytes behind a
// cleared first byte are visible in the expected image.
constexpr size_t kArea = kMaxString + 16;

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
    static char area[kArea];
    memset(area, 'X', sizeof area);
    memcpy(area, c.init.data(), c.init.size());
    g_str = Report();
    g_mem = Report();
    EXPECT_EQ(fn(c.null_dest ? nullptr : area, c.dmax, c.src, c.slen), c.code);
    ExpectReport(g_str, c.message, c.code);
    EXPECT_EQ(g_mem.calls, 0);
    EXPECT_EQ(Bytes(area, c.image.size()), c.image);
  }
}

TEST_F(Bounded, StrncpyCodesMessagesAndDestination) {
  RunStrCases(kCopyCases, std::size(kCopyCases), qnt_serv_strncpy_s);
}

TEST_F(Bounded, StrncatCodesMessagesAndDestination) {
  RunStrCases(kCatCases, std::size(kCatCases), qnt_serv_strncat_s);
}
}  // namespace
