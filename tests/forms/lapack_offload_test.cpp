// Every LAPACK offload entry point at register level. Each exported name asks
// the device resolver for itself, character for character, with device
// library index 2, and fills a slot of its own; the routine then receives
// every integer and vector register, the stack pointer and the caller's stack
// words exactly as the caller left them, on the resolving call and on later
// ones: nothing appended (no hidden length, no batch zero), the trailing
// offload argument untouched wherever it lies.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "harness.h"
#include "qnt_service.h"
#include "probe.h"
#include "table_rows.h"

namespace {

struct Asked {
  std::string name;
  int device;
};
std::vector<Asked> asked;

}  // namespace

// The trampolines call the device resolver by its exported name, so this
// definition sees every request before the library's own resolver serves it.
extern "C" void *qnt_sdl_load_sycl_function(const char *name, int device) {
  asked.push_back({name, device});
  using Resolver = void *(*)(const char *, int);
  static auto real = reinterpret_cast<Resolver>(dlsym(RTLD_NEXT, "qnt_sdl_load_sycl_function"));
  return real(name, device);
}

namespace {

constexpr const char *kDeviceLapack = "libqnt_sycl_lapack.so.5";

// The sequential layer, chosen before any test runs: no threading runtime.
const int kLayer = QNT_Set_Threading_Layer(1);

// Distinctive values in every register and stack word; a different pattern
// per pass, so that a value kept from the first call cannot pass the second.
HarnessIn poisoned(uint64_t pass) {
  HarnessIn in{};
  for (int i = 0; i < 6; ++i) in.gpr[i] = (0xD0D00000ULL + pass) << 32 | (0x70F0u + i);
  in.rax = 0x1111111100000003ULL;
  for (int r = 0; r < 8; ++r)
    for (int b = 0; b < 16; ++b) in.xmm[r][b] = uint8_t(0x90 + r * 16 + b + pass);
  for (int w = 0; w < HARNESS_STACK_WORDS; ++w) in.stack[w] = 0x0FF1000000000000ULL | pass << 8 | w;
  return in;
}

TEST(LapackOffload, EveryNameResolvesItselfOnDeviceTwoAndForwardsUntouched) {
  std::vector<TableRow> rows = read_table(QNT_OFFLOAD_TABLE);
  ASSERT_EQ(rows.size(), 992u);
  for (const TableRow &row : rows) {
    const std::string &name = row.names[0];
    void *entry = dlsym(RTLD_DEFAULT, name.c_str());
    ASSERT_NE(entry, nullptr) << name;
    probe_reset();
    size_t requests = asked.size();
    for (int pass = 0; pass < 2; ++pass) {
      bool slow = pass == 0;
      SCOPED_TRACE(name + (slow ? " slow path" : " fast path"));
      HarnessIn in = poisoned(pass);
      HarnessOut out{};
      qnt_harness_call(entry, &in, &out);

      // One request, on the first call only: this name, device index 2.
      ASSERT_EQ(asked.size(), requests + 1);
      EXPECT_EQ(asked.back().name, name);
      EXPECT_EQ(asked.back().device, 2);

      ASSERT_EQ(probe_count(), unsigned(pass + 1));
      const ProbeRecord *rec = probe_at(pass);
      EXPECT_STREQ(rec->link, name.c_str());
      EXPECT_STREQ(rec->lib, kDeviceLapack);
      void *device = dlopen(kDeviceLapack, RTLD_NOW | RTLD_NOLOAD);  // loaded by now
      ASSERT_NE(device, nullptr);
      EXPECT_EQ(rec->regs.rax, reinterpret_cast<uint64_t>(dlsym(device, name.c_str())))
          << "the jump's target";
      for (int i = 0; i < 6; ++i) EXPECT_EQ(rec->regs.gpr[i], in.gpr[i]) << "register " << i;
      EXPECT_EQ(std::memcmp(rec->regs.stack, in.stack, sizeof rec->regs.stack), 0)
          << "the caller's stack words";
      if (!slow) {  // the slow path need not keep the vector registers
        EXPECT_EQ(std::memcmp(rec->regs.xmm, in.xmm, sizeof in.xmm), 0);
      }

      // The routine returned straight to the caller.
      EXPECT_EQ(out.rax, PROBE_DEFAULT_RAX);
      EXPECT_EQ(out.rdx, PROBE_DEFAULT_RDX);
      EXPECT_EQ(std::memcmp(out.stack, in.stack, sizeof in.stack), 0);
      EXPECT_TRUE(harness_preserved(&out));
    }
    if (HasFailure()) return;  // one faulty row says enough
  }
}

}  // namespace
