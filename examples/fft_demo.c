/* A discrete Fourier transform through libqnt_rt.so.2 by the FFTW3 names:
 * allocation, planning, execution and clean-up; the sibling library beside
 * this program forwards them to the machine's FFTW. */
#include <fftw3.h>
#include <stdio.h>

int QNT_Set_Threading_Layer(int code);

int main(void) {
  QNT_Set_Threading_Layer(1); /* sequential */
  enum { n = 4 };
  fftw_complex *in = fftw_malloc(n * sizeof *in), *out = fftw_malloc(n * sizeof *out);
  fftw_plan plan = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
  for (int i = 0; i < n; ++i) in[i][0] = i + 1, in[i][1] = 0; /* planned first, then filled */
  fftw_execute(plan);
  static const double expected[n][2] = {{10, 0}, {-2, 2}, {-2, 0}, {-2, -2}}; /* DFT of 1 2 3 4 */
  int ok = 1;
  for (int i = 0; i < n; ++i) ok = ok && out[i][0] == expected[i][0] && out[i][1] == expected[i][1];
  printf("fftw_execute  [%g%+gi %g%+gi %g%+gi %g%+gi] %s\n", out[0][0], out[0][1], out[1][0],
         out[1][1], out[2][0], out[2][1], out[3][0], out[3][1], ok ? "correct" : "WRONG");
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
  return ok ? 0 : 1;
}
