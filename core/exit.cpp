// The exit path. Every fatal ending of the library passes here; an exit hook
// installed with QNT_Set_Exit_Handler replaces the end of the process.
#include <cstdlib>

#include "internal.h"

extern "C" {

// Written with one aligned store by the exit-handler setter (assembly), read
// here with one aligned load: a reader sees the old or the new hook.
void (*custom_exit)(int status) = nullptr;

void qnt_serv_iface_exit(int status) {
  void (*hook)(int) = __atomic_load_n(&custom_exit, __ATOMIC_RELAXED);
  if (hook != nullptr) {
    hook(status);  // last act: a returning hook returns to our caller
    return;
  }
  exit(status);
}
}
