// Where each declared parameter travels under the x86-64 System V convention.
#pragma once

#include <string>
#include <vector>

struct Place {
  char cls;       // the parameter's class letter
  int reg = -1;   // integer or vector argument register number (the first of two
                  // for a descriptor or a double complex), -1 on the stack
  int slot = -1;  // first 8-byte stack argument word, when on the stack
};

struct Layout {
  std::vector<Place> params;
  int ints = 0;  // integer argument registers used
  int xmms = 0;  // vector argument registers used (a double complex takes two)
  int stack = 0; // 8-byte stack argument words used
};

Layout layout_of(const std::string &params);

bool is_integer_class(char cls);

// 8-byte stack words a parameter takes when it lies on the stack (M: none
// that the trampoline knows of).
int stack_words(char cls);

const char *reg64(int n);  // %rdi ... %r9
const char *reg32(int n);  // %edi ... %r9d
const char *reg8(int n);   // %dil ... %r9b
constexpr int kIntArgRegs = 6;
constexpr int kVecArgRegs = 8;
