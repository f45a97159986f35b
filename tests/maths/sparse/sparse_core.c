/* A small sparse computational core standing in for the real one: CSR
 * matrices behind opaque 64-bit handles, a matrix-vector product and a
 * triangular solve in the inspector-executor form, in both integer models
 * (the plain names take 32-bit index arrays, the "_64" names 64-bit ones),
 * and the legacy CSR product with its two hidden CHARACTER lengths.
 *
 * Built as the core library, it serves the inspector-executor names and the
 * legacy product with 32-bit integers; built with QNT_SPARSE_ILP64_LAYER as
 * the 64-bit integer interface layer, it serves the legacy product with
 * 64-bit integers only, found there before the core's. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "sparse_codes.h"

#ifndef QNT_SPARSE_ILP64_LAYER

/* A matrix: its index arrays widened to 64 bits, zero-based. */
struct csr {
  int64_t rows, cols;
  int64_t *start, *end, *col;
  const double *val;
};

static struct csr *matrix(int64_t handle) { return (struct csr *)(intptr_t)handle; }

/* y[i] of op(A) x, row by row (no transpose) or scattered (transpose). */
static void product(const struct csr *a, int op, const double *x, double *ax) {
  int64_t n = op == SP_TRANSPOSE ? a->cols : a->rows;
  for (int64_t i = 0; i < n; ++i) ax[i] = 0;
  for (int64_t i = 0; i < a->rows; ++i)
    for (int64_t p = a->start[i]; p < a->end[i]; ++p) {
      if (op == SP_TRANSPOSE)
        ax[a->col[p]] += a->val[p] * x[i];
      else
        ax[i] += a->val[p] * x[a->col[p]];
    }
}

static int mv(int op, double alpha, int64_t handle, struct sp_descr d, const double *x,
              double beta, double *y) {
  struct csr *a = matrix(handle);
  if (a == NULL || d.type != SP_GENERAL || (op != SP_NON_TRANSPOSE && op != SP_TRANSPOSE))
    return SP_INVALID_VALUE;
  double ax[SP_MAX_ORDER];
  int64_t n = op == SP_TRANSPOSE ? a->cols : a->rows;
  product(a, op, x, ax);
  for (int64_t i = 0; i < n; ++i) y[i] = alpha * ax[i] + beta * y[i];
  return SP_SUCCESS;
}

/* Forward or backward substitution with the lower or upper triangle. */
static int trsv(int op, double alpha, int64_t handle, struct sp_descr d, const double *x,
                double *y) {
  struct csr *a = matrix(handle);
  if (a == NULL || d.type != SP_TRIANGULAR || op != SP_NON_TRANSPOSE || a->rows != a->cols)
    return SP_INVALID_VALUE;
  int64_t n = a->rows;
  for (int64_t k = 0; k < n; ++k) {
    int64_t i = d.mode == SP_LOWER ? k : n - 1 - k;
    double s = alpha * x[i], diag = 1;
    for (int64_t p = a->start[i]; p < a->end[i]; ++p) {
      int64_t j = a->col[p];
      if (j == i)
        diag = d.diag == SP_UNIT ? 1 : a->val[p];
      else if (d.mode == SP_LOWER ? j < i : j > i)
        s -= a->val[p] * y[j];
    }
    y[i] = s / diag;
  }
  return SP_SUCCESS;
}

static int destroy(int64_t handle) {
  struct csr *a = matrix(handle);
  if (a == NULL) return SP_INVALID_VALUE;
  free(a->start);
  free(a);
  return SP_SUCCESS;
}

#define DEFINE_CREATE_CSR(name, index_t)                                                         \
  int name(int64_t *handle, int base, int64_t rows, int64_t cols, const index_t *start,         \
           const index_t *end, const index_t *col, const double *val) {                         \
    if (handle == NULL || rows < 1 || cols < 1 || rows > SP_MAX_ORDER || cols > SP_MAX_ORDER)   \
      return SP_INVALID_VALUE;                                                                   \
    int64_t nnz = end[rows - 1] - base;                                                          \
    struct csr *a = malloc(sizeof *a);                                                           \
    int64_t *ix = malloc(sizeof(int64_t) * (size_t)(2 * rows + nnz));                            \
    if (a == NULL || ix == NULL) return SP_ALLOC_FAILED;                                         \
    a->rows = rows, a->cols = cols, a->val = val;                                                \
    a->start = ix, a->end = ix + rows, a->col = ix + 2 * rows;                                   \
    for (int64_t i = 0; i < rows; ++i) a->start[i] = start[i] - base, a->end[i] = end[i] - base; \
    for (int64_t p = 0; p < nnz; ++p) a->col[p] = col[p] - base;                                 \
    *handle = (int64_t)(intptr_t)a;                                                              \
    return SP_SUCCESS;                                                                           \
  }

DEFINE_CREATE_CSR(qnt_sparse_d_create_csr, int32_t)
DEFINE_CREATE_CSR(qnt_sparse_d_create_csr_64, int64_t)

/* The integer model reaches the routines through the link name alone: the
 * by-value parameters are the same in both. */
#define DEFINE_ROUTINES(suffix)                                                                \
  int qnt_sparse_d_mv##suffix(int op, double alpha, int64_t a, struct sp_descr d,             \
                              const double *x, double beta, double *y) {                       \
    return mv(op, alpha, a, d, x, beta, y);                                                    \
  }                                                                                            \
  int qnt_sparse_d_trsv##suffix(int op, double alpha, int64_t a, struct sp_descr d,           \
                                const double *x, double *y) {                                  \
    return trsv(op, alpha, a, d, x, y);                                                        \
  }                                                                                            \
  int qnt_sparse_destroy##suffix(int64_t a) { return destroy(a); }

DEFINE_ROUTINES()
DEFINE_ROUTINES(_64)

#endif

/* The legacy product y = alpha op(A) x + beta y with one-based CSR arrays
 * and a six-character matrix description of which only the first ('G') is
 * honoured. The hidden lengths must be the caller's own: 1 and 6. */
#ifdef QNT_SPARSE_ILP64_LAYER
typedef int64_t fint;
#else
typedef int32_t fint;
#endif

void QNT_DCSRMV(const char *transa, const fint *m, const fint *k, const double *alpha,
                const char *descra, const double *val, const fint *indx, const fint *pntrb,
                const fint *pntre, const double *x, const double *beta, double *y,
                int32_t transa_length, int32_t descra_length) {
  if (transa_length != 1 || descra_length != 6 || descra[0] != 'G') {
    fprintf(stderr, "stand-in: lengths %d %d, description %c\n", transa_length, descra_length,
            descra[0]);
    abort();
  }
  int transpose = *transa == 'T' || *transa == 't';
  double ax[SP_MAX_ORDER] = {0};
  for (fint i = 0; i < *m; ++i)
    for (fint p = pntrb[i] - 1; p < pntre[i] - 1; ++p) {
      if (transpose)
        ax[indx[p] - 1] += val[p] * x[i];
      else
        ax[i] += val[p] * x[indx[p] - 1];
    }
  fint n = transpose ? *k : *m;
  for (fint i = 0; i < n; ++i) y[i] = *alpha * ax[i] + *beta * y[i];
}
