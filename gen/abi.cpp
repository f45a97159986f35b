#include "abi.h"

namespace {
const char *const k64[] = {"%rdi", "%rsi", "%rdx", "%rcx", "%r8", "%r9"};
const char *const k32[] = {"%edi", "%esi", "%edx", "%ecx", "%r8d", "%r9d"};
const char *const k8[] = {"%dil", "%sil", "%dl", "%cl", "%r8b", "%r9b"};
}  // namespace

const char *reg64(int n) { return k64[n]; }
const char *reg32(int n) { return k32[n]; }
const char *reg8(int n) { return k8[n]; }

bool is_integer_class(char cls) {
  return cls == 'I' || cls == 'P' || cls == 'Q' || cls == 'B' || cls == 'L' || cls == 'R';
}

int stack_words(char cls) { return cls == 'Z' || cls == 'R' ? 2 : cls == 'M' ? 0 : 1; }

Layout layout_of(const std::string &params) {
  Layout l;
  for (char cls : params) {
    Place p{cls};
    if (cls == 'M') {
      // Further addresses the caller leaves on its stack: no register, and
      // no word a trampoline touches.
    } else if (is_integer_class(cls)) {
      // A descriptor takes two registers or, when fewer are left, two stack
      // words; a later integer still takes a register that was left.
      int need = cls == 'R' ? 2 : 1;
      if (l.ints + need <= kIntArgRegs) {
        p.reg = l.ints;
        l.ints += need;
      }
    } else {
      // A double complex needs two vector registers or goes whole to the stack.
      int need = cls == 'Z' ? 2 : 1;
      if (l.xmms + need <= kVecArgRegs) {
        p.reg = l.xmms;
        l.xmms += need;
      }
    }
    if (p.reg < 0) {
      p.slot = l.stack;
      l.stack += stack_words(cls);
    }
    l.params.push_back(p);
  }
  return l;
}
