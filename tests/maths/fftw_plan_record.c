/* The FFTW3 plan record's life cycle through libqnt_rt.so.2 with the real
 * FFTW behind it, for valgrind: the record is created through the settings
 * object, given blocks to own, and destroyed through its own destroy word;
 * nothing may leak or be read uninitialised. */
#include <fftw3.h>
#include <stdio.h>
#include <string.h>

#include "calls.h"

/* The settings object as the computational library reads it. */
extern struct {
  int head[6];
  void **(*new_plan)(void);
  int alignment;
} fftw3_qnt;

int main(void) {
  choose_layers();
  for (int round = 0; round < 3; ++round) {
    void **record = fftw3_qnt.new_plan();
    if (record == NULL) return 1;
    for (int w = 0; w < 11; ++w)
      if (w != 9 && record[w] != NULL) return 2;
    /* What a planner leaves there: blocks the record owns. */
    for (int w = 5; w < 5 + round + 1; ++w) record[w] = fftw_alloc_real(64);
    memset(record[5], 0, 64 * sizeof(double));
    ((void (*)(void **))record[9])(record);
  }
  return 0;
}
