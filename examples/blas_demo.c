/* A matrix product through libqnt_rt.so.2, once by the Fortran name and once
 * by the CBLAS name; the sibling library beside this program forwards both to
 * the machine's reference BLAS. */
#include <stdio.h>

void dgemm_(const char *transa, const char *transb, const int *m, const int *n, const int *k,
            const double *alpha, const double *a, const int *lda, const double *b, const int *ldb,
            const double *beta, double *c, const int *ldc);
void cblas_dgemm(int layout, int transa, int transb, int m, int n, int k, double alpha,
                 const double *a, int lda, const double *b, int ldb, double beta, double *c,
                 int ldc);
int QNT_Set_Threading_Layer(int code);

static int check(const char *what, const double *c) {
  static const double expected[4] = {23, 34, 31, 46};  /* [1 3; 2 4] x [5 7; 6 8] */
  int ok = 1;
  for (int i = 0; i < 4; ++i) ok = ok && c[i] == expected[i];
  printf("%-12s [%g %g; %g %g] %s\n", what, c[0], c[2], c[1], c[3], ok ? "correct" : "WRONG");
  return ok;
}

int main(void) {
  QNT_Set_Threading_Layer(1); /* sequential */
  const double a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8}, one = 1, zero = 0;
  const int two = 2;
  double c[4] = {0}, d[4] = {0};
  dgemm_("N", "N", &two, &two, &two, &one, a, &two, b, &two, &zero, c, &two);
  cblas_dgemm(102 /* column major */, 111, 111, 2, 2, 2, 1.0, a, 2, b, 2, 0.0, d, 2);
  int ok = check("dgemm_", c) & check("cblas_dgemm", d);
  return ok ? 0 : 1;
}
