// DftiComputeForward and DftiComputeBackward, CPU and offload forms: the
// descriptor's data-array count decides how many further arrays are read
// from the variable arguments and passed on.
//   CPU: handle checked before resolving; one to four arrays passed; the
//        routine's 32-bit status sign-extended; status ending (7).
//   offload: resolved first in the DFT device library; counts 1, 2 and 4
//        only, null extra arrays refused, then the trailing offload
//        argument; the routine's 64-bit result whole; fatal ending.
#include <stdarg.h>

#include "entry.h"

using namespace qnt_fft;

namespace {

QNT_ENTRY(forward, "DftiComputeForward");
QNT_ENTRY(backward, "DftiComputeBackward");
QNT_ENTRY(forward_offload, "qnt_DftiComputeForward_omp_offload");
QNT_ENTRY(backward_offload, "qnt_DftiComputeBackward_omp_offload");

typedef int compute_fn(void *handle, void *first, ...);
typedef long offload_fn(void *handle, void *first, ...);

long compute(const Entry &e, void *handle, void *first, va_list ap) {
  if (handle == nullptr) return kUncommitted;
  auto *routine = reinterpret_cast<compute_fn *>(resolved(e, Resolver::standard));
  if (routine == nullptr) return kInternalError;
  int count = header_field<int>(handle, kArrayCount);
  if (count <= 1) return routine(handle, first);
  void *second = va_arg(ap, void *);
  if (count == 2) return routine(handle, first, second);
  void *third = va_arg(ap, void *);
  if (count == 3) return routine(handle, first, second, third);
  return routine(handle, first, second, third, va_arg(ap, void *));
}

long compute_offload(const Entry &e, void *handle, void *first, va_list ap) {
  auto *routine = reinterpret_cast<offload_fn *>(resolved(e, Resolver::dft_device));
  if (routine == nullptr) return fatal_ending();
  if (handle == nullptr) return kUncommitted;
  int count = header_field<int>(handle, kArrayCount);
  void *more[3] = {};
  for (int i = 0; i < 3 && i + 2 <= count; ++i)
    if ((more[i] = va_arg(ap, void *)) == nullptr) return kInconsistentConfiguration;
  void *offload = va_arg(ap, void *);
  switch (count) {
    case 1: return routine(handle, first, offload);
    case 2: return routine(handle, first, more[0], offload);
    case 4: return routine(handle, first, more[0], more[1], more[2], offload);
    default: return kUncommitted;
  }
}

}  // namespace

#define DEFINE_COMPUTE(name, how, entry)                        \
  QNT_EXPORT long name(void *handle, void *first, ...) {       \
    va_list ap;                                                 \
    va_start(ap, first);                                        \
    long status = how(entry, handle, first, ap);                \
    va_end(ap);                                                 \
    return status;                                              \
  }
DEFINE_COMPUTE(DftiComputeForward, compute, forward)
DEFINE_COMPUTE(DftiComputeBackward, compute, backward)
DEFINE_COMPUTE(qnt_DftiComputeForward_omp_offload, compute_offload, forward_offload)
DEFINE_COMPUTE(qnt_DftiComputeBackward_omp_offload, compute_offload, backward_offload)
