/* Sibling routines for the benchmarks. The service routines return at once,
 * so a call through the library measures the dispatch alone. DDOT and DGEMM
 * resolve to the real library's own entry points (indirect functions whose
 * resolvers hand out the addresses found at load), so the trampoline reaches
 * exactly the routine a direct call reaches. */
#include <dlfcn.h>
#include <stddef.h>

int QNT_GET_MAX_THREADS(void) { return 1; }
int LSAME(const char *a, const char *b, int la, int lb) {
  (void)la;
  (void)lb;
  return *a == *b;
}

static void *real_ddot, *real_dgemm;

__attribute__((constructor)) static void open_real(void) {
  void *h = dlopen(QNT_REAL_BLAS, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
  if (h == NULL) return;
  real_ddot = dlsym(h, "ddot_");
  real_dgemm = dlsym(h, "dgemm_");
}

static void *pick_ddot(void) { return real_ddot; }
static void *pick_dgemm(void) { return real_dgemm; }
void DDOT(void) __attribute__((ifunc("pick_ddot")));
void DGEMM(void) __attribute__((ifunc("pick_dgemm")));
