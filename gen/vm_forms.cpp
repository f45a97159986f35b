// The vector-math forms besides the jump form: the by-reference adapter
// (vm-fort) with its slow-path stub, the widening control (vm-widen) and
// the dispatch to the wrappers (vm_wrappers.cpp).
#include "vm_forms.h"

#include "abi.h"
#include "emit.h"
#include "form_steps.h"

namespace {

std::string rsp(int off) { return std::to_string(off) + "(%rsp)"; }

// Where pointer argument k of a by-reference name arrives: its register, or
// its caller's stack word, `base` bytes above %rsp being the first.
std::string pointer_place(int k, int base) {
  return k < kIntArgRegs ? reg64(k) : rsp(base + 8 * (k - kIntArgRegs));
}

// The routine's outgoing stack area for a call: its words, padded so that a
// trampoline entered with %rsp = 8 mod 16 calls with %rsp 16-byte aligned.
int call_area(const Layout &l) { return 8 * l.stack + (l.stack % 2 == 0 ? 8 : 0); }

// Entries that keep a frame on every call jump to a body shared by every
// row of the same key, with %r10 = slot and %r11 = link name.
void emit_shared_entry(std::ostream &o, const Row &r, const std::string &slot,
                       const std::string &link, const std::string &body) {
  emit_entry_begin(o, {r.function});
  ins(o) << "leaq " << slot << "(%rip), %r10\n";
  ins(o) << "leaq " << link << "(%rip), %r11\n";
  ins(o) << "jmp " << body << "\n";
  emit_entry_end(o, {r.function});
}

// vm-fort transfer: the pointers where the caller put them (`base` above
// %rsp is its first stack word), the routine in %rax. Every value is read
// through its pointer now, at its width, into the routine's place; the
// arrays are passed on. A routine whose arguments all travel in registers is
// jumped to, leaving the caller's stack as it was; one with stack arguments
// is called with them in an area of the trampoline's own, and the trampoline
// returns when it returns. Scratch: %r11. Arguments are placed in order:
// the routine's register for argument k is never one whose pointer is still
// to be read, since the routine's k-th integer register is at most the k-th.
void emit_fort_transfer(std::ostream &o, const Row &r, int base) {
  Layout l = layout_of(vm_c_params(r.params));
  int area = l.stack > 0 ? call_area(l) : 0;
  if (area > 0) ins(o) << "subq $" << area << ", %rsp\n\t.cfi_adjust_cfa_offset " << area << "\n";
  for (int k = 0, word = 0; k < int(r.params.size()); ++k) {
    const Place &p = l.params[k];
    std::string to = p.reg >= 0 ? "" : rsp(8 * word++);
    emit_vm_read(o, r.params[k], r.width, pointer_place(k, base + area), p, to);
  }
  ins(o) << (area == 0 ? "jmp *%rax\n" : "call *%rax\n");
  emit_fast_path_end(o);
  if (area == 0) return;
  ins(o) << "addq $" << area << ", %rsp\n\t.cfi_adjust_cfa_offset -" << area << "\n";
  ins(o) << "ret\n";
}

// vm-fort entry. Fast path: one load of the slot, one test, the transfer.
// Slow path: a jump to the stub with %r10 = slot and %r11 = link name.
void emit_fort_entry(std::ostream &o, const Row &r, const std::string &slot,
                     const std::string &link, const std::string &stub) {
  emit_entry_begin(o, {r.function});
  ins(o) << "movq " << slot << "(%rip), %rax\n";
  ins(o) << "testq %rax, %rax\n";
  ins(o) << "jz 1f\n";
  emit_fort_transfer(o, r, 8);
  o << "1:\n";
  ins(o) << "leaq " << slot << "(%rip), %r10\n";
  ins(o) << "leaq " << link << "(%rip), %r11\n";
  ins(o) << "jmp " << stub << "\n";
  emit_entry_end(o, {r.function});
}

// vm-fort slow path: keeps the pointer registers whole (nothing is read
// through them yet), resolves under the lock, restores them, reads the slot
// again and takes the transfer, or the fatal ending without reading any
// pointer.
void emit_fort_stub(std::ostream &o, const Row &r, const std::string &label) {
  int regs = std::min(int(r.params.size()), kIntArgRegs);
  int frame = 16 + 8 * regs;
  if (frame % 16 == 0) frame += 8;  // entered with %rsp = 8 mod 16
  emit_local_begin(o, label);
  ins(o) << "subq $" << frame << ", %rsp\n\t.cfi_adjust_cfa_offset " << frame << "\n";
  ins(o) << "movq %r10, 0(%rsp)\n";
  ins(o) << "movq %r11, 8(%rsp)\n";
  for (int k = 0; k < regs; ++k) ins(o) << "movq " << reg64(k) << ", " << rsp(16 + 8 * k) << "\n";
  emit_locked_resolution(o, r, "0(%rsp)", "8(%rsp)");
  for (int k = 0; k < regs; ++k) ins(o) << "movq " << rsp(16 + 8 * k) << ", " << reg64(k) << "\n";
  ins(o) << "movq 0(%rsp), %r10\n";
  ins(o) << "addq $" << frame << ", %rsp\n\t.cfi_adjust_cfa_offset -" << frame << "\n";
  ins(o) << "movq (%r10), %rax\n";
  ins(o) << "testq %rax, %rax\n";
  ins(o) << "jz .L" << label << "_end\n";
  emit_fort_transfer(o, r, 8);
  o << ".L" << label << "_end:\n";
  emit_fatal_ending(o, r.result);
  emit_local_end(o, label);
}

// vm-widen: a _64 control with a 32-bit result, on every call. Frame: slot,
// link name, the argument (C: the whole 64-bit register; by reference: the
// pointer). The slot is resolved when empty; still empty, the exit path with
// 2 and a 64-bit 0. Otherwise the routine is called with the argument's low
// 32 bits (read through the pointer only now) and its 32-bit result comes
// back zero-extended (U) or sign-extended (I).
void emit_widen_body(std::ostream &o, const Row &r, const std::string &label) {
  emit_local_begin(o, label);
  ins(o) << "subq $24, %rsp\n\t.cfi_adjust_cfa_offset 24\n";
  ins(o) << "movq %r10, 0(%rsp)\n";
  ins(o) << "movq %r11, 8(%rsp)\n";
  if (!r.params.empty()) ins(o) << "movq %rdi, 16(%rsp)\n";
  ins(o) << "cmpq $0, (%r10)\n";
  ins(o) << "jne .L" << label << "_call\n";
  emit_locked_resolution(o, r, "0(%rsp)", "8(%rsp)");
  ins(o) << "movq 0(%rsp), %r10\n";
  ins(o) << "cmpq $0, (%r10)\n";
  ins(o) << "jne .L" << label << "_call\n";
  ins(o) << "movl $2, %edi\n";
  ins(o) << "call qnt_serv_iface_exit@PLT\n";
  ins(o) << "xorl %eax, %eax\n";
  ins(o) << "addq $24, %rsp\n\t.cfi_adjust_cfa_offset -24\n";
  ins(o) << "ret\n\t.cfi_adjust_cfa_offset 24\n";
  o << ".L" << label << "_call:\n";
  if (!r.params.empty() && r.width == 0) ins(o) << "movl 16(%rsp), %edi\n";
  if (!r.params.empty() && r.width != 0) {
    ins(o) << "movq 16(%rsp), %r11\n";
    ins(o) << "movl (%r11), %edi\n";
  }
  ins(o) << "movq 0(%rsp), %r11\n";
  ins(o) << "call *(%r11)\n";
  ins(o) << (r.result == 'U' ? "movl %eax, %eax\n" : "movslq %eax, %rax\n");
  ins(o) << "addq $24, %rsp\n\t.cfi_adjust_cfa_offset -24\n";
  ins(o) << "ret\n";
  emit_local_end(o, label);
}

}  // namespace

// One argument of a by-reference name: `from` holds the caller's pointer (a
// register or a memory operand); the value read through it, or the pointer
// itself for an array, goes to `p`'s register or, when `to` is not empty, to
// that stack operand. N: 4 bytes sign-extended or 8 bytes, by `width`; I: 4
// bytes, upper half cleared; S: 4 bytes, D and C: 8 bytes, Z: 8 bytes each
// into two registers (the rest of each register cleared). Scratch: %r11.
void emit_vm_read(std::ostream &o, char cls, int width, const std::string &from, const Place &p,
                  const std::string &to) {
  std::string ptr = from;
  if (from[0] != '%' && cls != 'A') {
    ins(o) << "movq " << from << ", %r11\n";
    ptr = "%r11";
  }
  std::string at = "(" + ptr + ")";
  std::string dst = to.empty() ? (p.reg >= 0 ? reg64(p.reg) : "") : "%r11";
  auto xmm = [&](int extra) { return "%xmm" + std::to_string(p.reg + extra); };
  switch (cls) {
    case 'A':
      if (from[0] != '%' && !to.empty()) {
        ins(o) << "movq " << from << ", %r11\n";
      } else if (from != dst) {
        ins(o) << "movq " << from << ", " << dst << "\n";
      }
      break;
    case 'N': ins(o) << (width == 8 ? "movq " : "movslq ") << at << ", " << dst << "\n"; break;
    case 'I':
      ins(o) << "movl " << at << ", " << (to.empty() ? reg32(p.reg) : "%r11d") << "\n";
      break;
    case 'S': ins(o) << "movss " << at << ", " << xmm(0) << "\n"; break;
    case 'D':
    case 'C': ins(o) << "movsd " << at << ", " << xmm(0) << "\n"; break;
    case 'Z':
      ins(o) << "movsd " << at << ", " << xmm(0) << "\n";
      ins(o) << "movsd 8" << at << ", " << xmm(1) << "\n";
      break;
  }
  if (!to.empty()) ins(o) << "movq %r11, " << to << "\n";
}

bool is_vm_form(const std::string &form) {
  return form == "vm-cwrap" || form == "vm-fort" || form == "vm-fwrap" || form == "vm-widen";
}

std::string vm_check_form(const Row &r) {
  Layout l = layout_of(vm_c_params(r.params));
  for (const Place &p : l.params)
    if (p.reg < 0 && !is_integer_class(p.cls)) return "a scalar beyond the vector registers";
  if (r.form == "vm-widen" && r.params != "" && r.params != "I")
    return "a widening control takes nothing or one 32-bit value";
  return "";
}

std::string vm_stub_key(const Row &r) {
  return r.form + "|" + r.params + "|" + std::to_string(r.width) + "|" + r.result;
}

void emit_vm_trampoline(std::ostream &o, const Row &r, const std::string &slot,
                        const std::string &link, const std::string &stub) {
  if (r.form == "vm-fort") emit_fort_entry(o, r, slot, link, stub);
  else emit_shared_entry(o, r, slot, link, stub);
}

void emit_vm_stub(std::ostream &o, const Row &r, const std::string &label) {
  if (r.form == "vm-fort") emit_fort_stub(o, r, label);
  else if (r.form == "vm-widen") emit_widen_body(o, r, label);
  else emit_wrapper_body(o, r, label);
}
