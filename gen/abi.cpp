#include "abi.h"

namespace {
const char *const k64[] = {"%rdi", "%rsi", "%rdx", "%rcx", "%r8", "%r9"};
const char *const k32[] = {"%edi", "%esi", "%edx", "%ecx", "%r8d", "%r9d"};
const char *const k8[] = {"%dil", "%sil", "%dl", "%cl", "%r8b", "%r9b"};
}  // namespace

const char *reg64(int n) { return k64[n]; }
const char *reg32(int n) { return k32[n]; }
const char *reg8(int n) { return k8[n]; }

bool is_integer_class(char cls) { return cls == 'I' || cls == 'P' || cls == 'B' || cls == 'L'; }

Layout layout_of(const std::string &params) {
  Layout l;
  for (char cls : params) {
    Place p{cls};
    if (is_integer_class(cls)) {
      if (l.ints < kIntArgRegs) p.reg = l.ints++;
    } else {
      // A double complex needs two vector registers or goes whole to the stack.
      int need = cls == 'Z' ? 2 : 1;
      if (l.xmms + need <= kVecArgRegs) {
        p.reg = l.xmms;
        l.xmms += need;
      }
    }
    if (p.reg < 0) l.stack += cls == 'Z' ? 2 : 1;
    l.params.push_back(p);
  }
  return l;
}
