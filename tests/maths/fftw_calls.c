/* FFTW's C interface in both precisions: 1-D, 2-D and 3-D complex
 * transforms, real-to-complex and back, several transforms in one plan and
 * a new-array execution, each printed to full precision. The same program
 * runs against FFTW itself and through libqnt_rt.so.2; the outputs must
 * match bit for bit. */
#include <fftw3.h>
#include <math.h>
#include <stdio.h>

#include "calls.h"

/* Inputs that no transform size makes trivial. */
static double sample(int i, int part) { return sin(0.37 * i + 1.1 * part) + 0.01 * i; }

/* Stamps out one run function per FFTW prefix, so both precisions go through identical plans.
   Every buffer holds N * N = 256 elements; each transform uses a prefix. Steps feed each other:
   the new-array execution overwrites in[0..15] before later transforms read in, and each
   complex-to-real plan reads the out its real-to-complex predecessor wrote. FFTW transforms are
   unnormalised, so the 1-D round trip prints 20 times rin[0..19], up to rounding. The interleaved
   plan reads 8 contiguous inputs per transform and writes element k of transform t to out[3k + t].
   Length 20 real input yields 11 complex outputs; 6x8 yields 6 * 5 = 30. */
#define DEFINE_RUN(P, real, cpx, print)                                                        \
  static void run_##P(const char *tag) {                                                       \
    enum { N = 16, R = 8, C = 6, H = 3, M = 4 };                                               \
    cpx *in = P##_alloc_complex(N * N), *out = P##_alloc_complex(N * N);                       \
    real *rin = P##_alloc_real(N * N), *rout = P##_alloc_real(N * N);                          \
    printf("%s aligned %d\n", tag, P##_alignment_of((real *)in) == 0);                        \
    for (int i = 0; i < N * N; ++i) {                                                          \
      in[i][0] = (real)sample(i, 0), in[i][1] = (real)sample(i, 1);                            \
      rin[i] = (real)sample(i, 2);                                                             \
    }                                                                                          \
    P##_plan p = P##_plan_dft_1d(N, in, out, FFTW_FORWARD, FFTW_ESTIMATE);                     \
    P##_execute(p);                                                                            \
    print("1-D forward", 0, (real *)out, 2 * N);                                               \
    P##_execute_dft(p, out, in);                                                               \
    print("1-D again, new arrays", 0, (real *)in, 2 * N);                                      \
    P##_destroy_plan(p);                                                                       \
    p = P##_plan_dft_2d(R, C, in, out, FFTW_BACKWARD, FFTW_ESTIMATE);                          \
    P##_execute(p);                                                                            \
    print("2-D backward", 0, (real *)out, 2 * R * C);                                          \
    P##_destroy_plan(p);                                                                       \
    p = P##_plan_dft_3d(M, M, M, in, out, FFTW_FORWARD, FFTW_ESTIMATE);                        \
    P##_execute(p);                                                                            \
    print("3-D forward", 0, (real *)out, 2 * M * M * M);                                       \
    P##_destroy_plan(p);                                                                       \
    int n[1] = {R};                                                                            \
    p = P##_plan_many_dft(1, n, H, in, NULL, 1, R, out, NULL, H, 1, FFTW_FORWARD,              \
                          FFTW_ESTIMATE);                                                      \
    P##_execute(p);                                                                            \
    print("three interleaved transforms", 0, (real *)out, 2 * R * H);                          \
    P##_destroy_plan(p);                                                                       \
    p = P##_plan_dft_r2c_1d(N + 4, rin, out, FFTW_ESTIMATE);                                   \
    P##_execute(p);                                                                            \
    print("1-D real to complex", 0, (real *)out, 2 * ((N + 4) / 2 + 1));                       \
    P##_destroy_plan(p);                                                                       \
    p = P##_plan_dft_c2r_1d(N + 4, out, rout, FFTW_ESTIMATE);                                  \
    P##_execute(p);                                                                            \
    print("1-D complex to real", 0, rout, N + 4);                                              \
    P##_destroy_plan(p);                                                                       \
    p = P##_plan_dft_r2c_2d(C, R, rin, out, FFTW_ESTIMATE);                                    \
    P##_execute(p);                                                                            \
    print("2-D real to complex", 0, (real *)out, 2 * C * (R / 2 + 1));                         \
    P##_destroy_plan(p);                                                                       \
    p = P##_plan_dft_c2r_2d(C, R, out, rout, FFTW_ESTIMATE);                                   \
    P##_execute(p);                                                                            \
    print("2-D complex to real", 0, rout, C * R);                                              \
    P##_destroy_plan(p);                                                                       \
    P##_free(in), P##_free(out), P##_free(rin), P##_free(rout);                                \
    P##_cleanup();                                                                             \
  }

/* %.17g for double and %.9g for float print enough digits to recover each value exactly, so equal
   text means equal bits. */
DEFINE_RUN(fftw, double, fftw_complex, print_doubles)
DEFINE_RUN(fftwf, float, fftwf_complex, print_floats)

int main(void) {
  /* Through the library this selects the sequential layer before any FFTW call; in the direct
     build it does nothing. */
  choose_layers();
  /* fftw_init_threads comes before every other FFTW call, and the single-thread setting applies to
     the plans made after it. */
  fftw_init_threads();
  fftw_plan_with_nthreads(1);
  run_fftw("double");
  run_fftwf("single");
  /* Runs only after both runs have destroyed their plans and called their cleanup. */
  fftw_cleanup_threads();
  return 0;
}
