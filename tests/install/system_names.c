/* A program as Debian's numerical programs are built: linked against the
 * system's BLAS, LAPACK, LAPACKE and FFTW by their own names, knowing nothing
 * of libqnt_rt.so.2. It checks its results against known answers, prints
 * them, then prints the file that serves each routine. The first call
 * loads everything and nothing is printed before it, so a run that cannot
 * load shows the fatal messages alone. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fftw3.h>
#include <lapacke.h>
#include <stdio.h>

void dgemm_(const char *transa, const char *transb, const int *m, const int *n, const int *k,
            const double *alpha, const double *a, const int *lda, const double *b,
            const int *ldb, const double *beta, double *c, const int *ldc, size_t la, size_t lb);
void dgesv_(const int *n, const int *nrhs, double *a, const int *lda, int *ipiv, double *b,
            const int *ldb, int *info);

static const char *const kRoutines[] = {"dgemm_", "dgesv_", "LAPACKE_dgesv", "fftw_execute"};

int main(void) {
  /* column major: [1 3; 2 4] [5 7; 6 8] = [23 31; 34 46] */
  double a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8}, c[4] = {0}, one = 1, zero = 0;
  int two = 2;
  dgemm_("N", "N", &two, &two, &two, &one, a, &two, b, &two, &zero, c, &two, 1, 1);

  /* [4 3; 6 3] x = [10; 12]: x = [1; 2], by LAPACK and by LAPACKE */
  double s[4] = {4, 6, 3, 3}, x[2] = {10, 12}, s2[4] = {4, 6, 3, 3}, x2[2] = {10, 12};
  int nrhs = 1, ipiv[2], info = -1;
  lapack_int ipiv2[2];
  dgesv_(&two, &nrhs, s, &two, ipiv, x, &two, &info);
  lapack_int info2 = LAPACKE_dgesv(LAPACK_COL_MAJOR, 2, 1, s2, 2, ipiv2, x2, 2);

  /* DFT of [0 1 2 3]: [6, -2+2i, -2, -2-2i] */
  fftw_complex *in = fftw_alloc_complex(4), *out = fftw_alloc_complex(4);
  fftw_plan plan = fftw_plan_dft_1d(4, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
  for (int i = 0; i < 4; ++i) in[i][0] = i, in[i][1] = 0;
  fftw_execute(plan);

  int ok = c[0] == 23 && c[1] == 34 && c[2] == 31 && c[3] == 46 && info == 0 && x[0] == 1 &&
           x[1] == 2 && info2 == 0 && x2[0] == 1 && x2[1] == 2 && out[0][0] == 6 &&
           out[1][0] == -2 && out[1][1] == 2 && out[2][0] == -2 && out[3][1] == -2;
  printf("dgemm_ %g %g %g %g\n", c[0], c[1], c[2], c[3]);
  printf("dgesv_ %d %g %g\nLAPACKE_dgesv %d %g %g\n", info, x[0], x[1], (int)info2, x2[0], x2[1]);
  printf("fftw_execute");
  for (int i = 0; i < 4; ++i) printf(" %g%+gi", out[i][0], out[i][1]);
  printf("\n");
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);

  for (size_t i = 0; i < sizeof kRoutines / sizeof kRoutines[0]; ++i) {
    Dl_info served;
    void *entry = dlsym(RTLD_DEFAULT, kRoutines[i]);
    if (entry == NULL || dladdr(entry, &served) == 0) return 1;
    printf("served %s by %s\n", kRoutines[i], served.dli_fname);
  }
  return ok ? 0 : 1;
}
