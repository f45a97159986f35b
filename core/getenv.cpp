// Guarded environment reader and the static C library probe. The reader is
// for sibling libraries; the core reads its own two variables directly.
#include "internal.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

// Above 0: every variable but the served names reads as unset. Written only
// by qnt_serv_set_envmode_variable; read afresh on every call.
static int qnt_disable_env_variables;

// Served even in restricted mode; compared exactly, in this order. Arrays of
// characters, not pointers, so that the table needs no relocation at load.
static constexpr char kServedNames[][sizeof "WEX_BLAS_COMPUTE_MODE"] = {
    "WEX_BLAS_COMPUTE_MODE", "PXR_LD_LIBRARY_PATH", "LD_LIBRARY_PATH", "QNTROOT", "LANG",
};

int qnt_serv_get_envmode_variable(void) { return qnt_disable_env_variables; }

void qnt_serv_set_envmode_variable(int mode) { qnt_disable_env_variables = mode; }

static bool is_served(const char *name) {
  for (const char *served : kServedNames)
    if (strcmp(name, served) == 0) return true;
  return false;
}

// Returns the value's length when it fits with its terminator, 0 when the
// variable is unset, hidden or empty, else minus the length (at most 4096).
// A positive size always leaves a terminated string in the buffer.
int qnt_serv_getenv(const char *name, char *buffer, int size) {
  const char *value = nullptr;
  if (qnt_disable_env_variables <= 0 || is_served(name)) value = getenv(name);
  if (!value) {
    if (size > 0) buffer[0] = '\0';
    return 0;
  }
  int n = static_cast<int>(qnt_serv_strnlen_s(value, kPathMax));
  // The copy takes at most kPathMax bytes; a larger buffer is answered as a
  // value that does not fit, so the caller never reads an unwritten buffer
  // under a positive length.
  if (n < size && static_cast<size_t>(size) <= kPathMax) {
    qnt_serv_strncpy_s(buffer, static_cast<size_t>(size), value, static_cast<size_t>(size));
    return n;
  }
  if (size > 0) buffer[0] = '\0';
  return -n;
}

// A statically linked C library lies in no object the dynamic loader knows.
int qnt_serv_libc_is_static(void) {
  Dl_info info;
  return dladdr(reinterpret_cast<const void *>(&printf), &info) == 0 ? 1 : 0;
}
