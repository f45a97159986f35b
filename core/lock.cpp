// The global resolution lock: one 32-bit word, 0 free and 1 held. Every
// resolution and all library loading of the process run under it. It is a
// pure busy-wait and not re-entrant: code that runs while it is held (sibling
// library initialisers, an exit hook called from a resolver) must not enter
// an unresolved entry point.
#include "internal.h"

static int qnt_sdl_locker;

extern "C" {

void qnt_sdl_lock(void) {
  // Every attempt is a locked compare-exchange; no pause, no yield.
  int expected;
  do {
    expected = 0;
  } while (!__atomic_compare_exchange_n(&qnt_sdl_locker, &expected, 1, false, __ATOMIC_ACQUIRE,
                                        __ATOMIC_RELAXED));
}

// A plain store: on x86-64 it publishes the slot store and the loading state
// made before it to the next holder.
void qnt_sdl_unlock(void) { __atomic_store_n(&qnt_sdl_locker, 0, __ATOMIC_RELEASE); }
}
