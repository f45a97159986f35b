/* A linear system solved through libqnt_rt.so.2, once by the Fortran LAPACK
 * name and once by the LAPACKE name; the sibling library beside this program
 * forwards both to the machine's reference LAPACK and LAPACKE. */
#include <stdio.h>

void dgesv_(const int *n, const int *nrhs, double *a, const int *lda, int *ipiv, double *b,
            const int *ldb, int *info);
int LAPACKE_dgesv(int layout, int n, int nrhs, double *a, int lda, int *ipiv, double *b,
                  int ldb);
int QNT_Set_Threading_Layer(int code);

static int check(const char *what, int info, const double *x) {
  int ok = info == 0 && x[0] == 1 && x[1] == 2;  /* [4 3; 6 3] x = [10; 12] */
  printf("%-14s info %d, x = [%g; %g] %s\n", what, info, x[0], x[1], ok ? "correct" : "WRONG");
  return ok;
}

int main(void) {
  QNT_Set_Threading_Layer(1); /* sequential */
  double a[4] = {4, 6, 3, 3}, b[2] = {10, 12}; /* column major */
  double a2[4] = {4, 6, 3, 3}, b2[2] = {10, 12};
  int n = 2, nrhs = 1, ipiv[2], ipiv2[2], info = -1;
  dgesv_(&n, &nrhs, a, &n, ipiv, b, &n, &info);
  int info2 = LAPACKE_dgesv(102 /* column major */, n, nrhs, a2, n, ipiv2, b2, n);
  int ok = check("dgesv_", info, b) & check("LAPACKE_dgesv", info2, b2);
  return ok ? 0 : 1;
}
