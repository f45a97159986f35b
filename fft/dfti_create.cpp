// Descriptor creation from C: DftiCreateDescriptor and its 1-D and
// multi-dimensional shortcuts in both precisions. Each resolves first, then
// checks the handle pointer and the dimension, then passes the one variable
// argument on. Status ending: an unresolvable routine gives status 7.
#include <stdarg.h>

#include "entry.h"

using namespace qnt_fft;

namespace {

// Each of the five entries has its own slot, resolved independently by the standard resolver.
QNT_ENTRY(create, "DftiCreateDescriptor");
QNT_ENTRY(create_d_1d, "DftiCreateDescriptor_d_1d");
QNT_ENTRY(create_s_1d, "DftiCreateDescriptor_s_1d");
QNT_ENTRY(create_d_md, "DftiCreateDescriptor_d_md");
QNT_ENTRY(create_s_md, "DftiCreateDescriptor_s_md");

// These routines return int; the exported wrappers return long, so a negative status keeps its
// sign.
typedef int create_fn(void **handle, int precision, int domain, long dimension, ...);
typedef int create_1d_fn(void **handle, int domain, ...);
typedef int create_md_fn(void **handle, int domain, long dimension, ...);

// The dimension counts by its low 32 bits; the routine gets all 64.
bool dimension_accepted(long dimension) {
  // For example, a dimension of 0x100000002 has low bits 2 and is accepted, and the routine still
  // receives 0x100000002; 0, 8 and negative low halves are refused.
  int d = static_cast<int>(dimension);
  return d >= 1 && d <= 7;
}

long create_1d(const Entry &e, void **handle, int domain, va_list ap) {
  // Resolution comes first, so a null handle still loads the library, and an unresolvable routine
  // gives 7 even when the handle is null.
  auto *routine = reinterpret_cast<create_1d_fn *>(resolved(e, Resolver::standard));
  if (routine == nullptr) return kInternalError;
  if (handle == nullptr) return kInconsistentConfiguration;
  // The 1-D shortcuts check no dimension; the single variable argument is read as a long and
  // passed on.
  return routine(handle, domain, va_arg(ap, long));
}

long create_md(const Entry &e, void **handle, int domain, long dimension, va_list ap) {
  auto *routine = reinterpret_cast<create_md_fn *>(resolved(e, Resolver::standard));
  if (routine == nullptr) return kInternalError;
  if (handle == nullptr) return kInconsistentConfiguration;
  // The dimension is checked after the handle, so a null handle with a bad dimension gives 3, not
  // 2.
  if (!dimension_accepted(dimension)) return kInvalidConfiguration;
  return routine(handle, domain, dimension, va_arg(ap, long));
}

}  // namespace

QNT_EXPORT long DftiCreateDescriptor(void **handle, int precision, int domain, long dimension,
                                     ...) {
  auto *routine = reinterpret_cast<create_fn *>(resolved(create, Resolver::standard));
  if (routine == nullptr) return kInternalError;
  if (handle == nullptr) return kInconsistentConfiguration;
  if (!dimension_accepted(dimension)) return kInvalidConfiguration;
  va_list ap;
  va_start(ap, dimension);
  // Only one variable argument is read; anything after it is ignored.
  long v = va_arg(ap, long);
  va_end(ap);
  return routine(handle, precision, domain, dimension, v);
}

// The va_list is started and ended in the exported function itself, since only the function that
// owns the variable arguments can call va_start.
#define DEFINE_CREATE_1D(name, entry)                   \
  QNT_EXPORT long name(void **handle, int domain, ...) { \
    va_list ap;                                          \
    va_start(ap, domain);                                \
    long status = create_1d(entry, handle, domain, ap);  \
    va_end(ap);                                          \
    return status;                                       \
  }
DEFINE_CREATE_1D(DftiCreateDescriptor_d_1d, create_d_1d)
DEFINE_CREATE_1D(DftiCreateDescriptor_s_1d, create_s_1d)

#define DEFINE_CREATE_MD(name, entry)                                   \
  QNT_EXPORT long name(void **handle, int domain, long dimension, ...) { \
    va_list ap;                                                          \
    va_start(ap, dimension);                                             \
    long status = create_md(entry, handle, domain, dimension, ap);       \
    va_end(ap);                                                          \
    return status;                                                       \
  }
DEFINE_CREATE_MD(DftiCreateDescriptor_d_md, create_d_md)
DEFINE_CREATE_MD(DftiCreateDescriptor_s_md, create_s_md)
