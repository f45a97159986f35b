/* Sparse matrix-vector products and triangular solves from C, through the
 * inspector-executor C entries, through their by-reference adapters (every
 * argument an address) and through the legacy CSR product with its hidden
 * lengths, all served by the stand-in core. With QNT_ILP64 the "_64" names
 * and 64-bit index arrays, and the legacy product of the 64-bit integer
 * interface layer. Prints each result and exits non-zero on a wrong one. */
#include <stdint.h>
#include <stdio.h>

#include "calls.h"
#include "sparse_codes.h"

#ifdef QNT_ILP64
#define IE(name) name##_64
#else
#define IE(name) name
#endif

typedef int64_t handle_t;
typedef struct sp_descr descr_t;

int IE(qnt_sparse_d_create_csr)(handle_t *, int, int64_t, int64_t, const qint *, const qint *,
                                const qint *, const double *);
int IE(qnt_sparse_d_mv)(int, double, handle_t, descr_t, const double *, double, double *);
int IE(qnt_sparse_d_trsv)(int, double, handle_t, descr_t, const double *, double *);
int IE(qnt_sparse_destroy)(handle_t);
int IE(QNT_SPARSE_D_CREATE_CSR)(handle_t *, const int *, const int64_t *, const int64_t *,
                                const qint *, const qint *, const qint *, const double *);
int IE(QNT_SPARSE_D_MV)(const int *, const double *, const handle_t *, const descr_t *,
                        const double *, const double *, double *);
int IE(QNT_SPARSE_D_TRSV)(const int *, const double *, const handle_t *, const descr_t *,
                          const double *, double *);
int IE(QNT_SPARSE_DESTROY)(const handle_t *);
void qnt_dcsrmv(const char *, cint *, cint *, const double *, const char *, const double *,
                cint *, cint *, cint *, const double *, const double *, double *, int, int);

static int failures;

static void check(const char *what, int status, const double *got, const double *want) {
  print_doubles(what, status, got, 4);
  int ok = status == SP_SUCCESS;
  for (int i = 0; i < 4; ++i) ok = ok && got[i] == want[i];
  if (!ok) {
    printf("  wrong: expected status 0 and %g %g %g %g\n", want[0], want[1], want[2], want[3]);
    ++failures;
  }
}

int main(void) {
  /* Lower triangular, 4 x 4: rows {4}, {1 3}, {. 2 5}, {1 . 1 2}. */
  const double val[8] = {4, 1, 3, 2, 5, 1, 1, 2};
  const qint start0[4] = {0, 1, 3, 5}, end0[4] = {1, 3, 5, 8}, col0[8] = {0, 0, 1, 1, 2, 0, 2, 3};
  const qint start1[4] = {1, 2, 4, 6}, end1[4] = {2, 4, 6, 9}, col1[8] = {1, 1, 2, 2, 3, 1, 3, 4};
  const double x[4] = {1, 2, 3, 4}, ax[4] = {4, 7, 19, 12};
  const descr_t general = {SP_GENERAL, SP_LOWER, SP_NON_UNIT};
  const descr_t lower = {SP_TRIANGULAR, SP_LOWER, SP_NON_UNIT};
  const descr_t lower_unit = {SP_TRIANGULAR, SP_LOWER, SP_UNIT};
  const int no_trans = SP_NON_TRANSPOSE, trans = SP_TRANSPOSE, one_based = 1;
  const int64_t n = 4;
  handle_t a = 0, b = 0;
  double y[4];

  /* The same matrix twice: zero-based through the C entry, one-based
   * through the adapter. */
  int s = IE(qnt_sparse_d_create_csr)(&a, 0, 4, 4, start0, end0, col0, val);
  int t = IE(QNT_SPARSE_D_CREATE_CSR)(&b, &one_based, &n, &n, start1, end1, col1, val);
  printf("create (status %d %d)\n", s, t);
  failures += s != SP_SUCCESS || t != SP_SUCCESS || a == 0 || b == 0;

  for (int i = 0; i < 4; ++i) y[i] = 1;
  s = IE(qnt_sparse_d_mv)(SP_NON_TRANSPOSE, 2.0, b, general, x, 0.5, y);
  check("C mv 2 A x + y / 2", s, y, (const double[]){8.5, 14.5, 38.5, 24.5});

  const double alpha = 1, beta = 0;
  s = IE(QNT_SPARSE_D_MV)(&trans, &alpha, &a, &general, x, &beta, y);
  check("adapter mv A' x", s, y, (const double[]){10, 12, 19, 8});

  s = IE(qnt_sparse_d_trsv)(SP_NON_TRANSPOSE, 2.0, a, lower, ax, y);
  check("C trsv L y = 2 b", s, y, (const double[]){2, 4, 6, 8});

  const double two = 2;
  s = IE(QNT_SPARSE_D_TRSV)(&no_trans, &two, &b, &lower_unit, ax, y);
  check("adapter trsv unit L y = 2 b", s, y, (const double[]){8, 6, 26, -10});

  /* A status the routine chose comes back unchanged. */
  s = IE(QNT_SPARSE_D_TRSV)(&no_trans, &two, &b, &general, ax, y);
  printf("trsv with a general descriptor (status %d)\n", s);
  failures += s != SP_INVALID_VALUE;

  /* The legacy product, one-based, hidden lengths of the two strings. */
  const qint m = 4;
  const double zero = 0;
  qnt_dcsrmv("N", &m, &m, &alpha, "GLNF  ", val, col1, start1, end1, x, &zero, y, 1, 6);
  check("legacy csrmv A x", 0, y, ax);

  s = IE(qnt_sparse_destroy)(a);
  t = IE(QNT_SPARSE_DESTROY)(&b);
  printf("destroy (status %d %d)\n", s, t);
  failures += s != SP_SUCCESS || t != SP_SUCCESS;
  return failures != 0;
}
