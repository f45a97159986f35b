/* Random numbers and summary statistics through the library's C names:
 * streams are created (through the quiet path of vslNewStream and through
 * its 64-bit name), uniform and Gaussian numbers drawn, their mean and
 * variance computed by a task, and everything deleted again. The program
 * checks its own results and exits 0 when all hold. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include "stats_codes.h"

#ifdef QNT_ILP64
/* The task routines take their sizes by address, so their width follows the integer model. */
typedef int64_t qint;
#else
typedef int32_t qint;
#endif

int vslNewStream(void **stream, int brng, uint64_t seed);
int vslNewStream_64(void **stream, int brng, uint64_t seed);
int vslDeleteStream(void **stream);
int vdRngUniform(int64_t method, void *stream, int64_t n, double r[], double a, double b);
int vdRngGaussian(int64_t method, void *stream, int64_t n, double r[], double mean, double sigma);
int vsldSSNewTask(void **task, const qint *p, const qint *n, const qint *xstorage,
                  const double *x, const double *w, const qint *indices);
int vsldSSEditTask(void *task, int parameter, double *where);
int vsldSSCompute(void *task, int64_t estimates, int method);
int vslSSDeleteTask(void **task);

/* kN numbers are drawn per array, and every stream uses the same generator kBrng. */
enum { kN = 4000, kBrng = 7 };
static int failures;

/* Prints each outcome and counts failures; main's exit status comes from the count. */
static void check(int ok, const char *what) {
  printf("%s %s\n", ok ? "ok" : "FAILED", what);
  failures += !ok;
}

/* Mean and variance through a summary-statistics task. */
static void task_moments(const double *x, qint n, double *mean, double *variance) {
  /* Starts as NULL so the check can see that creation set it. */
  void *task = NULL;
  /* One variable of n observations; weights and indices are passed as NULL. */
  qint p = 1, storage = 0;
  check(vsldSSNewTask(&task, &p, &n, &storage, x, NULL, NULL) == 0 && task != NULL,
        "task created");
  /* The registered addresses are where vsldSSCompute writes its results, so mean and variance are
     filled only by the compute step. */
  check(vsldSSEditTask(task, STATS_EDIT_MEAN, mean) == 0, "mean registered");
  check(vsldSSEditTask(task, STATS_EDIT_VARIANCE, variance) == 0, "variance registered");
  check(vsldSSCompute(task, STATS_MEAN | STATS_VARIANCE, STATS_METHOD) == 0, "task computed");
  check(vslSSDeleteTask(&task) == 0 && task == NULL, "task deleted");
}

/* Two-pass reference: mean first, then squared deviations over n - 1. For x = {1, 3}: mean 2,
   squares 2, variance 2. */
static void own_moments(const double *x, int n, double *mean, double *variance) {
  double sum = 0, squares = 0;
  for (int i = 0; i < n; ++i) sum += x[i];
  *mean = sum / n;
  for (int i = 0; i < n; ++i) squares += (x[i] - *mean) * (x[i] - *mean);
  *variance = squares / (n - 1);
}

/* An absolute tolerance, inclusive at its bound. */
static int close_to(double got, double want, double tolerance) {
  return fabs(got - want) <= tolerance;
}

int main(void) {
  /* Static, so the four 4000-element arrays stay off the stack. */
  static double u[kN], again[kN], other[kN], g[kN];
  void *stream = NULL, *twin = NULL, *third = NULL;
  /* The seed's upper half is no part of the 32-bit seed the generator reads. */
  check(vslNewStream(&stream, kBrng, 777) == 0 && stream != NULL, "stream created");
  /* The low 32 bits of this seed are 777, so this stream must repeat stream's numbers exactly. */
  check(vslNewStream_64(&twin, kBrng, 777 | 0x500000000ULL) == 0 && twin != NULL,
        "stream created through the 64-bit name");
  check(vslNewStream(&third, kBrng, 778) == 0, "stream with another seed created");

  check(vdRngUniform(0, stream, kN, u, -1.0, 3.0) == 0, "uniform numbers drawn");
  check(vdRngUniform(0, twin, kN, again, -1.0, 3.0) == 0, "the same seed drawn again");
  check(vdRngUniform(0, third, kN, other, -1.0, 3.0) == 0, "another seed drawn");
  int same = 1, differs = 0, inside = 1;
  for (int i = 0; i < kN; ++i) {
    same &= u[i] == again[i];
    differs |= u[i] != other[i];
    inside &= u[i] >= -1.0 && u[i] < 3.0;
  }
  check(same, "the same seed gives the same numbers");
  check(differs, "another seed gives other numbers");
  /* Uniform draws are expected in the half-open interval, upper bound excluded. */
  check(inside, "uniform numbers lie in [-1, 3)");

  double mean, variance, own_mean, own_variance;
  task_moments(u, kN, &mean, &variance);
  own_moments(u, kN, &own_mean, &own_variance);
  check(close_to(mean, own_mean, 1e-12) && close_to(variance, own_variance, 1e-12),
        "the task's uniform moments are the data's");
  /* Uniform on [-1, 3): mean (-1 + 3) / 2 = 1, variance (3 - (-1))^2 / 12 = 16/12. */
  check(close_to(mean, 1.0, 0.1) && close_to(variance, 16.0 / 12.0, 0.1),
        "uniform moments near 1 and 4/3");

  /* Draws continue from stream's state after its uniform numbers. */
  check(vdRngGaussian(0, stream, kN, g, 3.0, 2.0) == 0, "Gaussian numbers drawn");
  task_moments(g, kN, &mean, &variance);
  own_moments(g, kN, &own_mean, &own_variance);
  check(close_to(mean, own_mean, 1e-12) && close_to(variance, own_variance, 1e-11),
        "the task's Gaussian moments are the data's");
  check(close_to(mean, 3.0, 0.15) && close_to(sqrt(variance), 2.0, 0.15),
        "Gaussian mean near 3 and deviation near 2");
  /* A method of 1 is expected to be refused, with the nonzero status passed back as is. */
  check(vdRngUniform(1, stream, kN, u, 0.0, 1.0) != 0, "a status comes back unchanged");

  /* Deletion must also set the caller's pointer to NULL. */
  check(vslDeleteStream(&stream) == 0 && stream == NULL, "stream deleted");
  check(vslDeleteStream(&twin) == 0 && vslDeleteStream(&third) == 0, "other streams deleted");
  printf("%d failures\n", failures);
  return failures != 0;
}
