// Guarded environment reader: restricted mode, lengths and buffer states, and
// the static C library probe.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qnt_core.h"

namespace {

// Counts calls to the string constraint handler and keeps the last code it got;
// LengthsAndBufferStates expects zero calls for every case, so none of the lengths or buffer
// states below are reported through the handler.
struct Report {
  int calls = 0;
  int code = 0;
};
Report g_str;
void RecordStr(const char *, void *, int code) {
  ++g_str.calls;
  g_str.code = code;
}

// 4095 characters plus the terminator exactly fill the 4096-byte buffer of "longest_copy".
const std::string kLongValue(4095, 'v');

constexpr size_t kBufferSize = 5200;  // room for every size used below
// Cases whose expected buffer is null check that the first byte still holds this fill value.
const char kUntouched = 'X';

class Getenv : public ::testing::Test {
 protected:
  // Each test gets fresh values, so the "changed" written by ModeChangeAppliesToNextRead does not
  // carry over into later tests.
  void SetUp() override {
    setenv("QNT_T_TEN", "0123456789", 1);
    setenv("QNT_T_SEVEN", "seven77", 1);
    setenv("QNT_T_EMPTY", "", 1);
    setenv("QNT_T_4095", kLongValue.c_str(), 1);
    setenv("QNT_T_5000", std::string(5000, 'w').c_str(), 1);
    unsetenv("QNT_T_UNSET");
    // The names the restricted cases expect to be served; each is saved before being set to
    // "served" (6 characters), so TearDown can put it back.
    const char *served[] = {"WEX_BLAS_COMPUTE_MODE", "PXR_LD_LIBRARY_PATH", "LD_LIBRARY_PATH",
                            "QNTROOT", "LANG"};
    for (const char *name : served) {
      const char *old = getenv(name);
      // was_set tells an unset variable apart from one set to an empty string, so TearDown can
      // unset rather than set "".
      saved_.push_back({name, old ? old : "", old != nullptr});
      setenv(name, "served", 1);
    }
    // Differs from LANG only in case; restricted mode must still hide it, while unrestricted mode
    // reads its 5 characters.
    setenv("lang", "lower", 1);
    g_str = Report();
    qnt_serv_set_str_constraint_handler_s(RecordStr);
  }
  // Puts the mode back to 0 and removes the handler, then restores or unsets each served variable.
  void TearDown() override {
    qnt_serv_set_envmode_variable(0);
    qnt_serv_set_str_constraint_handler_s(nullptr);
    for (const Saved &s : saved_) {
      if (s.was_set)
        setenv(s.name.c_str(), s.value.c_str(), 1);
      else
        unsetenv(s.name.c_str());
    }
  }

 private:
  struct Saved {
    std::string name;
    std::string value;
    bool was_set;
  };
  std::vector<Saved> saved_;
};

struct Case {
  const char *name;
  int mode;
  const char *variable;
  int size;
  int result;
  // Result convention in the table: the length when the value is copied, minus the length when it
  // does not fit, and 0 for unset, empty or hidden values; e.g. "0123456789" with size 10 gives
  // -10 and an empty buffer.
  const char *buffer;  // expected string; null: buffer untouched
};

const Case kCases[] = {
    {"fits_with_terminator", 0, "QNT_T_TEN", 11, 10, "0123456789"},
    {"no_room_for_terminator", 0, "QNT_T_TEN", 10, -10, ""},
    {"size_zero_never_writes", 0, "QNT_T_SEVEN", 0, -7, nullptr},
    {"negative_size_never_writes", 0, "QNT_T_SEVEN", -1, -7, nullptr},
    {"unset", 0, "QNT_T_UNSET", 8, 0, ""},
    {"unset_size_zero", 0, "QNT_T_UNSET", 0, 0, nullptr},
    {"empty_value", 0, "QNT_T_EMPTY", 4, 0, ""},
    {"empty_value_size_zero", 0, "QNT_T_EMPTY", 0, 0, nullptr},
    {"longest_copy", 0, "QNT_T_4095", 4096, 4095, kLongValue.c_str()},
    {"length_capped_at_4096", 0, "QNT_T_5000", 4096, -4096, ""},
    // A buffer above 4096 bytes cannot be filled by the bounded copy; it is
    // answered as a value that does not fit instead of an unwritten buffer.
    {"size_above_copy_limit", 0, "QNT_T_TEN", 4097, -10, ""},
    {"size_above_copy_limit_long_value", 0, "QNT_T_5000", 5000, -4096, ""},
    {"restricted_hides_others", 1, "QNT_T_TEN", 11, 0, ""},
    {"restricted_hides_case_variant", 1, "lang", 8, 0, ""},
    {"restricted_any_positive", 2, "QNT_T_TEN", 11, 0, ""},
    {"restricted_serves_wex", 1, "WEX_BLAS_COMPUTE_MODE", 8, 6, "served"},
    {"restricted_serves_pxr", 1, "PXR_LD_LIBRARY_PATH", 8, 6, "served"},
    {"restricted_serves_ld", 1, "LD_LIBRARY_PATH", 8, 6, "served"},
    {"restricted_serves_qntroot", 1, "QNTROOT", 8, 6, "served"},
    {"restricted_serves_lang", 1, "LANG", 8, 6, "served"},
    {"restricted_served_too_long", 1, "LANG", 6, -6, ""},
    {"negative_mode_unrestricted", -1, "QNT_T_TEN", 11, 10, "0123456789"},
    {"unrestricted_lower_case", 0, "lang", 8, 5, "lower"},
};

TEST_F(Getenv, LengthsAndBufferStates) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    // The expected text is copied before the environment can move it.
    std::string expected = c.buffer ? c.buffer : "";
    // A fresh buffer for each case, so the untouched check sees only this call's writes.
    std::vector<char> buffer(kBufferSize, kUntouched);
    qnt_serv_set_envmode_variable(c.mode);
    EXPECT_EQ(qnt_serv_getenv(c.variable, buffer.data(), c.size), c.result);
    if (c.buffer)
      EXPECT_EQ(std::string(buffer.data()), expected);
    else
      EXPECT_EQ(buffer[0], kUntouched);
    EXPECT_EQ(g_str.calls, 0) << "constraint code " << g_str.code;
  }
}

TEST_F(Getenv, ModeFlagStoredUnchanged) {
  EXPECT_EQ(qnt_serv_get_envmode_variable(), 0);
  // Arbitrary values, including both int extremes, must read back exactly; the list ends at 0.
  for (int mode : {1, -1, 7, INT_MIN, INT_MAX, 0}) {
    qnt_serv_set_envmode_variable(mode);
    EXPECT_EQ(qnt_serv_get_envmode_variable(), mode);
  }
}

// The reader consults the flag on every call: no value is cached.
TEST_F(Getenv, ModeChangeAppliesToNextRead) {
  // 16 bytes hold "0123456789" or "changed" with its terminator.
  char buffer[16];
  EXPECT_EQ(qnt_serv_getenv("QNT_T_TEN", buffer, sizeof buffer), 10);
  qnt_serv_set_envmode_variable(1);
  EXPECT_EQ(qnt_serv_getenv("QNT_T_TEN", buffer, sizeof buffer), 0);
  qnt_serv_set_envmode_variable(0);
  // Set after unrestricted mode is back in force; the read returns the new value's length, 7.
  setenv("QNT_T_TEN", "changed", 1);
  EXPECT_EQ(qnt_serv_getenv("QNT_T_TEN", buffer, sizeof buffer), 7);
  EXPECT_STREQ(buffer, "changed");
}

// The test binary is expected to be dynamically linked, so the probe returns 0.
TEST(LibcProbe, DynamicProcessIsNotStatic) { EXPECT_EQ(qnt_serv_libc_is_static(), 0); }

}  // namespace
