/* A stand-in core for the statistics routines: random-number streams from a
 * small counter-based generator (a 64-bit mix of seed and counter), uniform
 * and Gaussian numbers from it, and a summary-statistics task computing a
 * mean and a variance. Built once with 32-bit INTEGERs behind the task's
 * addresses (the core library) and once with 64-bit ones (the 64-bit
 * interface layer, which the standard resolver asks first). */
#include <math.h>
#include <stdint.h>
#include <stdlib.h>

#include "stats_codes.h"

#ifdef QNT_STATS_ILP64_LAYER
typedef int64_t qint;
#else
typedef int32_t qint;
#endif

struct Stream {
  int brng;
  uint64_t seed, counter;
};

struct Task {
  qint p, n;
  const double *x;
  double *mean, *variance;
};

/* The verbose-mode flag the library's stream creation asks for: quiet. */
static int verbose;
int *qnt_serv_iface_verbose_mode(void) { return &verbose; }

static uint64_t mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

/* The next number in [0, 1) with 53 random bits. */
static double next(struct Stream *s) {
  uint64_t bits = mix(s->seed * 0x9e3779b97f4a7c15ULL + s->counter++);
  return (double)(bits >> 11) * 0x1.0p-53;
}

int vslNewStreamEx(struct Stream **stream, int brng, int n, const unsigned int params[]) {
  if (n < 1) return -1;
  struct Stream *s = malloc(sizeof *s);
  if (s == NULL) return -2;
  s->brng = brng;
  s->seed = params[0];
  s->counter = 0;
  *stream = s;
  return 0;
}

int vslDeleteStream(struct Stream **stream) {
  free(*stream);
  *stream = NULL;
  return 0;
}

int vdRngUniform(int64_t method, struct Stream *s, int64_t n, double r[], double a, double b) {
  if (method != 0) return -3;
  for (int64_t i = 0; i < n; ++i) r[i] = a + (b - a) * next(s);
  return 0;
}

int vdRngGaussian(int64_t method, struct Stream *s, int64_t n, double r[], double mean,
                  double sigma) {
  if (method != 0) return -3;
  for (int64_t i = 0; i < n; ++i) {
    double u = 1.0 - next(s), v = next(s);
    r[i] = mean + sigma * sqrt(-2.0 * log(u)) * cos(6.283185307179586 * v);
  }
  return 0;
}

int vsldSSNewTask(struct Task **task, const qint *p, const qint *n, const qint *xstorage,
                  const double *x, const double *w, const qint *indices) {
  (void)xstorage, (void)w, (void)indices;
  struct Task *t = calloc(1, sizeof *t);
  if (t == NULL) return -2;
  t->p = *p;
  t->n = *n;
  t->x = x;
  *task = t;
  return 0;
}

int vsldSSEditTask(struct Task *task, int parameter, double *where) {
  if (parameter == STATS_EDIT_MEAN) task->mean = where;
  else if (parameter == STATS_EDIT_VARIANCE) task->variance = where;
  else return -4;
  return 0;
}

/* Mean and unbiased variance of each of the p variables (stored by rows). */
int vsldSSCompute(struct Task *task, int64_t estimates, int method) {
  if (method != STATS_METHOD || task->p < 1 || task->n < 2) return -5;
  for (qint j = 0; j < task->p; ++j) {
    const double *x = task->x + j * task->n;
    double sum = 0, squares = 0;
    for (qint i = 0; i < task->n; ++i) sum += x[i];
    double mean = sum / (double)task->n;
    for (qint i = 0; i < task->n; ++i) squares += (x[i] - mean) * (x[i] - mean);
    if (estimates & STATS_MEAN) task->mean[j] = mean;
    if (estimates & STATS_VARIANCE) task->variance[j] = squares / (double)(task->n - 1);
  }
  return 0;
}

int vslSSDeleteTask(struct Task **task) {
  free(*task);
  *task = NULL;
  return 0;
}
