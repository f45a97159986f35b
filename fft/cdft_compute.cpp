// DftiComputeForwardDM and DftiComputeBackwardDM: before computing, each asks
// the cluster FFT core library for the descriptor's placement (parameter
// 11) through a second slot; an out-of-place descriptor (44) takes a second
// data array from the variable arguments. Fatal ending on either slot.
#include <stdarg.h>

#include "entry.h"

using namespace qnt_fft;

namespace {

QNT_ENTRY(forward, "DftiComputeForwardDM");
QNT_ENTRY(backward, "DftiComputeBackwardDM");
// The placement query: the value query's routine, in a second slot of each.
QNT_ENTRY_AS(forward_query, "DftiComputeForwardDM.FunctionAddress2", "qnt_cdft_DftiGetValueDM");
QNT_ENTRY_AS(backward_query, "DftiComputeBackwardDM.FunctionAddress2", "qnt_cdft_DftiGetValueDM");

typedef long compute_fn(void *handle, void *first, ...);
typedef long query_fn(void *handle, int parameter, ...);

constexpr int kPlacement = 11, kNotInPlace = 44;

long compute(const Entry &main, const Entry &query, void *handle, void *first, va_list ap) {
  auto *routine = reinterpret_cast<compute_fn *>(resolved(main, Resolver::cluster_core));
  if (routine == nullptr) return fatal_ending();
  auto *placement = reinterpret_cast<query_fn *>(resolved(query, Resolver::cluster_core));
  if (placement == nullptr) return fatal_ending();
  int where = 0;  // compared below even when the query leaves it unset
  long status = placement(handle, kPlacement, &where);
  if (status != 0) return status;
  if (where == kNotInPlace) return routine(handle, first, va_arg(ap, void *));
  return routine(handle, first);
}

}  // namespace

#define DEFINE_COMPUTE_DM(name, upper, lower, main, query)        \
  QNT_EXPORT long name(void *handle, void *first, ...) {         \
    va_list ap;                                                   \
    va_start(ap, first);                                          \
    long status = compute(main, query, handle, first, ap);        \
    va_end(ap);                                                   \
    return status;                                                \
  }                                                               \
  QNT_ALIAS(upper, name, void *, void *, ...);                    \
  QNT_ALIAS(upper##_, name, void *, void *, ...);                 \
  QNT_ALIAS(lower, name, void *, void *, ...);                    \
  QNT_ALIAS(lower##_, name, void *, void *, ...);
DEFINE_COMPUTE_DM(DftiComputeForwardDM, DFTICOMPUTEFORWARDDM, dfticomputeforwarddm, forward,
                  forward_query)
DEFINE_COMPUTE_DM(DftiComputeBackwardDM, DFTICOMPUTEBACKWARDDM, dfticomputebackwarddm, backward,
                  backward_query)
