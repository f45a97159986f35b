/* Calls the service interface through libqnt_rt.so.2. The library finds its
 * sibling libraries beside this executable. */
#include <stdio.h>
#include <string.h>

#include "qnt_service.h"

int main(void) {
  /* Decide the threading layer before anything else needs it. */
  QNT_Set_Threading_Layer(1);
  char version[64];
  QNT_Get_Version_String(version, sizeof version);
  printf("version:     %s\n", version);
  printf("max threads: %d\n", QNT_Get_Max_Threads() > 0 ? 1 : 0);
  printf("lsame(a,A):  %d\n", lsame_("a", "A", 1, 1));
  double *block = QNT_malloc(64 * sizeof(double), 64);
  printf("aligned:     %d\n", block != NULL && ((size_t)block % 64) == 0);
  QNT_free(block);
  double t0 = dsecnd_();
  printf("clock:       %s\n", dsecnd_() >= t0 ? "monotonic" : "broken");
  printf("threading:   %d\n", qnt_sdl_get_threading_layer());
  return 0;
}
