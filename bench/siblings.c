/* Sibling routines for the benchmarks. The service routines return at once,
 * so a call through the library measures the dispatch alone. The BLAS and
 * LAPACK names resolve to the real libraries' own entry points (indirect
 * functions whose resolvers hand out the addresses found at load), so the
 * trampoline reaches exactly the routine a direct call reaches. */
#include <dlfcn.h>
#include <stddef.h>

int QNT_GET_MAX_THREADS(void) { return 1; }
/* A call-form routine (twelve arguments and two hidden lengths) that
 * returns at once. */
void DSYMM(void) {}
/* A vector function and the mode setter, returning at once. */
void vsCeil(void) {}
unsigned vmlSetMode(unsigned mode) { return mode; }
int LSAME(const char *a, const char *b, int la, int lb) {
  (void)la;
  (void)lb;
  return *a == *b;
}

static void *real_ddot, *real_dgemm, *real_dgesv, *real_dgetrs;

__attribute__((constructor)) static void open_real(void) {
  void *blas = dlopen(QNT_REAL_BLAS, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
  void *lapack = dlopen(QNT_REAL_LAPACK, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
  if (blas == NULL || lapack == NULL) return;
  real_ddot = dlsym(blas, "ddot_");
  real_dgemm = dlsym(blas, "dgemm_");
  real_dgesv = dlsym(lapack, "dgesv_");
  real_dgetrs = dlsym(lapack, "dgetrs_");
}

static void *pick_ddot(void) { return real_ddot; }
static void *pick_dgemm(void) { return real_dgemm; }
static void *pick_dgesv(void) { return real_dgesv; }
static void *pick_dgetrs(void) { return real_dgetrs; }
void DDOT(void) __attribute__((ifunc("pick_ddot")));
void DGEMM(void) __attribute__((ifunc("pick_dgemm")));
void DGESV(void) __attribute__((ifunc("pick_dgesv")));
void DGETRS(void) __attribute__((ifunc("pick_dgetrs")));
