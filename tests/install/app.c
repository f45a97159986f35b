/* A program built against the installed library with the README's compile
 * line: it prints the file that serves its calls. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>

#include "qnt_service.h"

int main(void) {
  if (QNT_Set_Threading_Layer(1) != 1) return 1;
  Dl_info info;
  void *entry = dlsym(RTLD_DEFAULT, "QNT_Set_Threading_Layer");
  if (entry == NULL || dladdr(entry, &info) == 0) return 1;
  puts(info.dli_fname);
  return 0;
}
