/* Routines the forwarding stand-ins build themselves from real ones, where no
 * real library on the machine has the routine in the form the trampolines
 * hand on.
 *
 * Group-batch GEMM from the real dgemm_. It checks what the trampoline
 * appends: a 64-bit 0 after the 15 explicit arguments, then a hidden length
 * of 1 for each of the two CHARACTER arguments. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

void *forward_real(const char *name, int wide);

#define DEFINE_DGEMM_BATCH(fname, blasint, wide)                                                 \
  static void fname(const char *transa, const char *transb, const blasint *m, const blasint *n,   \
                    const blasint *k, const double *alpha, const double **a, const blasint *lda,  \
                    const double **b, const blasint *ldb, const double *beta, double **c,         \
                    const blasint *ldc, const blasint *groups, const blasint *group_size,         \
                    int64_t batch_zero, uint64_t length_a, uint64_t length_b) {                   \
    typedef void gemm_t(const char *, const char *, const blasint *, const blasint *,             \
                        const blasint *, const double *, const double *, const blasint *,         \
                        const double *, const blasint *, const double *, double *,                \
                        const blasint *, uint64_t, uint64_t);                                     \
    if (batch_zero != 0 || length_a != 1 || length_b != 1) {                                      \
      fprintf(stderr, "stand-in: batch zero %lld, lengths %llu %llu\n", (long long)batch_zero,    \
              (unsigned long long)length_a, (unsigned long long)length_b);                        \
      abort();                                                                                    \
    }                                                                                             \
    gemm_t *gemm = (gemm_t *)forward_real("dgemm_", wide);                                        \
    for (blasint g = 0, at = 0; g < *groups; ++g)                                                 \
      for (blasint i = 0; i < group_size[g]; ++i, ++at)                                           \
        gemm(&transa[g], &transb[g], &m[g], &n[g], &k[g], &alpha[g], a[at], &lda[g], b[at],       \
             &ldb[g], &beta[g], c[at], &ldc[g], 1, 1);                                            \
  }

DEFINE_DGEMM_BATCH(dgemm_batch, int32_t, 0)
DEFINE_DGEMM_BATCH(dgemm_batch_64, int64_t, 1)

/* The C forms of the matrix copies take their two selectors as chars by
 * value and their sizes as size_t; the real ones take everything by
 * reference, with 32-bit sizes. */
typedef void omatcopy_t(const char *, const char *, const int *, const int *, const double *,
                        const double *, const int *, double *, const int *);
typedef void imatcopy_t(const char *, const char *, const int *, const int *, const double *,
                        double *, const int *, const int *);

static void c_domatcopy(char ordering, char trans, size_t rows, size_t cols, double alpha,
                        const double *a, size_t lda, double *b, size_t ldb) {
  const int r = (int)rows, c = (int)cols, la = (int)lda, lb = (int)ldb;
  ((omatcopy_t *)forward_real("domatcopy_", 0))(&ordering, &trans, &r, &c, &alpha, a, &la, b, &lb);
}

static void c_dimatcopy(char ordering, char trans, size_t rows, size_t cols, double alpha,
                        double *ab, size_t lda, size_t ldb) {
  const int r = (int)rows, c = (int)cols, la = (int)lda, lb = (int)ldb;
  ((imatcopy_t *)forward_real("dimatcopy_", 0))(&ordering, &trans, &r, &c, &alpha, ab, &la, &lb);
}

/* The stand-in's own routines, by link name. */
void *forward_own(const char *link) {
  static const struct {
    const char *link;
    void *routine;
  } own[] = {
      {"DGEMM_BATCH", (void *)dgemm_batch},
      {"DGEMM_BATCH_64", (void *)dgemm_batch_64},
      {"QNT_Domatcopy", (void *)c_domatcopy},
      {"QNT_Dimatcopy", (void *)c_dimatcopy},
  };
  for (size_t i = 0; i < sizeof own / sizeof own[0]; ++i)
    if (strcmp(link, own[i].link) == 0) return own[i].routine;
  return NULL;
}
