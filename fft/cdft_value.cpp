// DftiSetValueDM and DftiGetValueDM: the value travels as a variable
// argument. Get-value forwards one 8-byte value for any parameter;
// set-value knows the kind of six parameters and refuses the rest with
// status 2. Fatal ending.
#include <stdarg.h>

#include "entry.h"

using namespace qnt_fft;

namespace {

// Set-value's slot carries the exported name, while get-value's slot is named after the entry but
// resolves the core's qnt_cdft_DftiGetValueDM, the link name cdft_compute.cpp's placement slots
// also use; each slot is resolved on its own.
QNT_ENTRY(set_value, "DftiSetValueDM");
QNT_ENTRY_AS(get_value, "DftiGetValueDM.FunctionAddress", "qnt_cdft_DftiGetValueDM");

typedef long set_fn(void *handle, long parameter, ...);
typedef long get_fn(void *handle, int parameter, ...);

}  // namespace

QNT_EXPORT long DftiSetValueDM(void *handle, int parameter, ...) {
  auto *routine = reinterpret_cast<set_fn *>(resolved(set_value, Resolver::cluster_core));
  // fatal_ending returns 0, so if the exit hook returns, the caller sees status 0.
  if (routine == nullptr) return fatal_ending();
  va_list ap;
  va_start(ap, parameter);
  long status;
  // Negative parameters become large unsigned values and reach the default; the routine is
  // resolved before this check, so even a refused parameter loads the core library or ends
  // fatally.
  switch (static_cast<unsigned>(parameter)) {
    case 4:
    // The int parameter is widened to the long that set_fn takes.
    case 5: status = routine(handle, long(parameter), va_arg(ap, double)); break;
    case 11:
    case 18:
    case 19: status = routine(handle, long(parameter), va_arg(ap, int)); break;
    case 1004: status = routine(handle, long(parameter), va_arg(ap, long)); break;
    default: status = kInvalidConfiguration; break;
  }
  va_end(ap);
  return status;
}
QNT_ALIAS(DFTISETVALUEDM, DftiSetValueDM, void *, int, ...);
QNT_ALIAS(DFTISETVALUEDM_, DftiSetValueDM, void *, int, ...);
QNT_ALIAS(dftisetvaluedm, DftiSetValueDM, void *, int, ...);
QNT_ALIAS(dftisetvaluedm_, DftiSetValueDM, void *, int, ...);

QNT_EXPORT long DftiGetValueDM(void *handle, int parameter, ...) {
  auto *routine = reinterpret_cast<get_fn *>(resolved(get_value, Resolver::cluster_core));
  if (routine == nullptr) return fatal_ending();
  va_list ap;
  va_start(ap, parameter);
  // Exactly one long-sized argument is read whatever the parameter, so a pointer passes on at full
  // width.
  long value = va_arg(ap, long);
  va_end(ap);
  return routine(handle, parameter, value);
}
QNT_ALIAS(DFTIGETVALUEDM, DftiGetValueDM, void *, int, ...);
QNT_ALIAS(DFTIGETVALUEDM_, DftiGetValueDM, void *, int, ...);
QNT_ALIAS(dftigetvaluedm, DftiGetValueDM, void *, int, ...);
QNT_ALIAS(dftigetvaluedm_, DftiGetValueDM, void *, int, ...);
