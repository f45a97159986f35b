/* The suite's aligned allocator, which the FFTW3 interface's typed
 * allocators call: blocks that the real fftw_free releases. */
#include <stddef.h>
#include <stdlib.h>

void *QNT_malloc(size_t size, int alignment) {
  void *block = NULL;
  if (alignment < (int)sizeof(void *) || (alignment & (alignment - 1)) != 0) return NULL;
  return posix_memalign(&block, (size_t)alignment, size) == 0 ? block : NULL;
}
