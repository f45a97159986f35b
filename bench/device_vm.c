/* The device vector-math library of the benchmarks: an offload entry's
 * routine that returns at once, so a call through the library measures the
 * dispatch alone. */
void qnt_vm_vsmul_omp_offload_lp64(int n, const float *a, const float *b, float *r,
                                   void *offload) {
  (void)n;
  (void)a;
  (void)b;
  (void)r;
  (void)offload;
}
