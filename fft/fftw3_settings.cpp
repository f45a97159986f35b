// The FFTW3 interface's own data: the settings object through which the
// computational library finds the plan-record creator and the allocators
// find their alignment, the plan record's creator and destroyer, and the
// version and compiler strings.
#include <stddef.h>

#include "entry.h"
#include "fftw3_settings.h"

extern "C" {
void *fftw_malloc(size_t bytes);
void fftw_free(void *block);
long DftiFreeDescriptor(void **handle);
}

namespace {

// The plan record: twelve 8-byte words, shared with the computational
// library, which fills it while planning. The record owns the descriptor in
// word 0 and the blocks in words 5 to 7.
constexpr size_t kPlanWords = 12;
enum PlanWord : size_t {
  kDescriptor = 0,
  kOwnedLast = 5,  // words 5, 6, 7: blocks freed from 7 down to 5
  kOwnedFirst = 7,
  kDestroy = 9,
  kUntouched = 11,  // left as allocated
};

void delete_plan(void **record) {
  if (record == nullptr) return;
  for (size_t w = kOwnedFirst; w >= kOwnedLast; --w)
    if (record[w] != nullptr) fftw_free(record[w]);
  if (record[kDescriptor] != nullptr) DftiFreeDescriptor(&record[kDescriptor]);
  fftw_free(record);
}

void **new_plan() {
  auto **record = static_cast<void **>(fftw_malloc(kPlanWords * sizeof(void *)));
  if (record == nullptr) return nullptr;
  for (size_t w = 0; w < kUntouched; ++w) record[w] = nullptr;
  record[kDestroy] = reinterpret_cast<void *>(&delete_plan);
  return record;
}

}  // namespace

// Nothing in this library writes the settings object; the allocators read
// the alignment through the exported symbol on every call, so a value the
// application stores there applies to later allocations. Aligned to 16
// bytes: a caller that declares it as a 40-byte array may read it with
// aligned vector loads, since the x86-64 ABI aligns any array of 16 bytes
// or more to 16.
alignas(16) FftwSettings fftw3_qnt = {0, 1, 0, 1, 0, &new_plan, 64, 0};

QNT_EXPORT const char fftw_version[] = "FFTW 3.3.4 wrappers to  Zarvo Ombrix";
QNT_EXPORT const char fftwf_version[] = "FFTW 3.3.4 wrappers to  Zarvo Ombrix";
QNT_EXPORT const char fftw_cc[] = "";
QNT_EXPORT const char fftwf_cc[] = "";
QNT_EXPORT const char fftw_codelet_optim[] = "";
QNT_EXPORT const char fftwf_codelet_optim[] = "";
