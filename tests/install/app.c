/* A program built against the installed library, by the README's compile
 * line, by pkg-config's flags or by CMake's imported target. It prints the
 * file that serves its calls and results computed by the sibling libraries
 * placed beside the installed copy. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>

#include "qnt_service.h"

double cblas_ddot(int n, const double *x, int incx, const double *y, int incy);
void dgesv_(const int *n, const int *nrhs, double *a, const int *lda, int *ipiv, double *b,
            const int *ldb, int *info);

int main(void) {
  if (QNT_Set_Threading_Layer(1) != 1) return 1;
  Dl_info served;
  void *entry = dlsym(RTLD_DEFAULT, "cblas_ddot");
  if (entry == NULL || dladdr(entry, &served) == 0) return 1;

  double x[3] = {1, 2, 3}, y[3] = {4, 5, 6};
  double dot = cblas_ddot(3, x, 1, y, 1);
  double a[4] = {4, 6, 3, 3}, b[2] = {10, 12}; /* column major: x = [1; 2] */
  int n = 2, nrhs = 1, ipiv[2], info = -1;
  dgesv_(&n, &nrhs, a, &n, ipiv, b, &n, &info);
  char version[64];
  QNT_Get_Version_String(version, sizeof version);

  printf("%s\nddot %g\ndgesv %d %g %g\n%s\n", served.dli_fname, dot, info, b[0], b[1], version);
  return 0;
}
