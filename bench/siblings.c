/* Sibling routines for the benchmarks: they return at once, so a call
 * through the library measures the dispatch and nothing else. */
int QNT_GET_MAX_THREADS(void) { return 1; }
int LSAME(const char *a, const char *b, int la, int lb) {
  (void)la;
  (void)lb;
  return *a == *b;
}
