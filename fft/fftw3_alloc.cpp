// The FFTW3 interface's typed allocators: n elements, aligned as the
// settings object says at the time of the call, from QNT_malloc. A count
// whose byte size does not fit in 64 bits is refused with null, nothing
// allocated, rather than wrapped to a small block.
#include <stddef.h>
#include <stdint.h>

#include "entry.h"
#include "fftw3_settings.h"

extern "C" void *QNT_malloc(size_t bytes, int alignment);

namespace {

template <unsigned kShift>
void *allocate(size_t n) {
  if (n > SIZE_MAX >> kShift) return nullptr;
  return QNT_malloc(n << kShift, fftw3_qnt.alignment);
}

}  // namespace

QNT_EXPORT void *fftw_alloc_complex(size_t n) { return allocate<4>(n); }
QNT_EXPORT void *fftw_alloc_real(size_t n) { return allocate<3>(n); }
QNT_EXPORT void *fftwf_alloc_complex(size_t n) { return allocate<3>(n); }
QNT_EXPORT void *fftwf_alloc_real(size_t n) { return allocate<2>(n); }
