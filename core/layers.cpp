// Threading and interface layer codes. Each is -1 until decided, then fixed
// for the life of the process: by a set-layer call, or from the environment
// the first time a library loading (or a data-fitting call, or a cluster FFT
// loading) needs it. Deciders race without the lock and by different rules,
// so each decides with a compare-and-swap from -1 and goes on with the code
// that won: the interface library loaded and every data-fitting chooser then
// agree on one integer width.
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

#include "internal.h"

namespace {

// The longest value of a layer variable that is read; longer counts as unset.
constexpr size_t kTokenSize = 32;
constexpr int kThreadingRefused = 2;
constexpr unsigned kInterfaceMax = 3;

// Codes are read without the lock; an undecided code is decided only through
// decide() (the loader later replaces an unknown threading code, under the lock).
int load(const int &code) { return __atomic_load_n(&code, __ATOMIC_ACQUIRE); }

// Stores `value` when the code is still -1; returns the code in force.
int decide(int &code, int value) {
  int expected = -1;
  if (__atomic_compare_exchange_n(&code, &expected, value, false, __ATOMIC_ACQ_REL,
                                  __ATOMIC_ACQUIRE))
    return value;
  return expected;
}

bool is_blank(char c) { return c == ' ' || c == '"' || c == '\''; }

// Reads a layer variable: its first token, skipping leading blanks and quotes
// and ending at the next one. False when unset, empty, 32 characters or
// longer, or made only of blanks and quotes.
bool read_layer_variable(const char *name, char (&token)[kTokenSize]) {
  const char *value = getenv(name);
  if (value == nullptr) return false;
  size_t n = qnt_serv_strnlen_s(value, kPathMax);
  if (n < 1 || n >= kTokenSize) return false;
  size_t begin = 0;
  while (begin < n && is_blank(value[begin])) ++begin;
  size_t end = begin;
  while (end < n && !is_blank(value[end])) ++end;
  if (end == begin) return false;
  qnt_serv_memcpy_s(token, kTokenSize, value + begin, end - begin);
  token[end - begin] = '\0';
  return true;
}

bool is_any(const char *token, const char *a, const char *b) {
  return strcmp(token, a) == 0 || strcmp(token, b) == 0;
}

// The threading layer's keywords, compared whole and case-sensitively. The
// words are held in place, not pointed to, so the table needs no relocation.
struct ThreadingKeyword {
  char word[sizeof "SEQUENTIAL"];
  int code;
};
constexpr ThreadingKeyword kThreadingKeywords[] = {
    {"SEQUENTIAL", 1}, {"sequential", 1}, {"SEQ", 1}, {"seq", 1},
    {"GNU", 3},        {"gnu", 3},        {"VTQ", 4}, {"vtq", 4},
};

bool gnu_openmp_present() {
  // Probes only: the handles are neither kept nor closed.
  return dlopen("libgomp.so", kProbeFlags) != nullptr ||
         dlopen("libgomp.so.1", kProbeFlags) != nullptr;
}

int set_threading(int code) {
  return code != kThreadingRefused ? decide(qnt_threading, code) : load(qnt_threading);
}

int set_interface(int code) {
  return unsigned(code) <= kInterfaceMax ? decide(qnt_interface, code) : load(qnt_interface);
}

}  // namespace

extern "C" {

int qnt_threading = -1;
int qnt_interface = -1;

int qnt_decide_threading_layer(void) {
  char token[kTokenSize];
  bool named = read_layer_variable("QNT_THREADING_LAYER", token);
  int code = gnu_openmp_present() ? 3 : 0;  // the probes run in every case
  if (named)
    for (const ThreadingKeyword &k : kThreadingKeywords)
      if (strcmp(token, k.word) == 0) code = k.code;
  return decide(qnt_threading, code);
}

int qnt_decide_cluster_interface_layer(void) {
  char token[kTokenSize];
  int code = read_layer_variable("QNT_INTERFACE_LAYER", token) && is_any(token, "ILP64", "ilp64");
  return decide(qnt_interface, code);
}

int qnt_determine_interface_layer(void) {
  int decided = load(qnt_interface);
  if (decided != -1) return decided;
  char token[kTokenSize];
  int code = 0;
  if (read_layer_variable("QNT_INTERFACE_LAYER", token)) {
    char *rest = nullptr;
    for (char *piece = strtok_r(token, ",", &rest); piece != nullptr;
         piece = strtok_r(nullptr, ",", &rest)) {
      if (is_any(piece, "ILP64", "ilp64")) code |= 1;
      if (is_any(piece, "GNU", "gnu")) code |= 2;
    }
  }
  return decide(qnt_interface, code);
}

int qnt_sdl_get_threading_layer(void) { return load(qnt_threading); }

// The pointer forms read the caller's value only while the code is undecided.
int QNT_Set_Threading_Layer(int code) { return set_threading(code); }
int qnt_set_threading_layer(const int *code) {
  return load(qnt_threading) == -1 ? set_threading(*code) : load(qnt_threading);
}
int qnt_set_threading_layer_(const int *code) { return qnt_set_threading_layer(code); }

int QNT_Set_Interface_Layer(int code) { return set_interface(code); }
int qnt_set_interface_layer(const int *code) {
  return load(qnt_interface) == -1 ? set_interface(*code) : load(qnt_interface);
}
int qnt_set_interface_layer_(const int *code) { return qnt_set_interface_layer(code); }
}
