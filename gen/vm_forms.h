// Vector-math units and controls. A table row of form vm-unit or vm-control
// stands for one function or control; it becomes one trampoline per name
// variant, all sharing the row's one slot and resolving its C name.
//
// vm-unit rows: params is the signature class of the C form, one letter per
// argument: N an INTEGER (count or increment), A an array pointer, S D a
// single or double real scalar, C Z a single or double complex scalar.
// Twelve name variants, L being the C name and W = "vm" + L without its v:
//   L, L_64              jump form (by value, the class mapped N A -> P)
//   W, W_64              vm-cwrap: accuracy-mode wrapper, C convention
//   UPPER(L)_, lower(L)_  vm-fort, width 4: by-reference adapter
//   UPPER(L)_64_, ...    vm-fort, width 8
//   UPPER(W)_, lower(W)_  vm-fwrap, width 4: wrapper, by reference
//   UPPER(W)_64_, ...    vm-fwrap, width 8
//
// vm-control rows: params "-", I (a 32-bit value) or P (a pointer-width value
// passed on untouched); result U (32-bit, zero-extended by the _64 names),
// I (32-bit, sign-extended by them) or P (passed on as it is). Six names, C,
// C_64, UPPER(C)_, UPPER(C)_64_, lower(C)_, lower(C)_64_: the LP64 names and
// every name of a P-result control take the jump form (vm-fort when an I
// value is read through a pointer); the other _64 names take vm-widen.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "abi.h"
#include "gen.h"

bool is_vm_table_form(const std::string &form);
// The trampolines of one vm-unit or vm-control row, or why it is unsound.
std::string expand_vm_row(const Row &row, std::vector<Row> &out);

// The forms produced by the expansion besides the jump form.
bool is_vm_form(const std::string &form);
std::string vm_check_form(const Row &r);
std::string vm_stub_key(const Row &r);
void emit_vm_trampoline(std::ostream &o, const Row &r, const std::string &slot,
                        const std::string &link, const std::string &stub);
void emit_vm_stub(std::ostream &o, const Row &r, const std::string &label);

// The C-convention parameter classes of a vector-math class (N, A -> P).
std::string vm_c_params(const std::string &cls);

// Steps the vector-math emitters share.
// One argument of a by-reference name read (or an array passed on) from the
// caller's pointer in `from` into the routine's place `p`, or into the stack
// operand `to` when it is not empty.
void emit_vm_read(std::ostream &o, char cls, int width, const std::string &from, const Place &p,
                  const std::string &to);
// The body of the accuracy-mode wrappers (vm-cwrap, vm-fwrap) of one key.
void emit_wrapper_body(std::ostream &o, const Row &r, const std::string &label);
