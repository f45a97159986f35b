// The accuracy-mode wrappers: the routine runs under the mode passed last,
// and the mode in force before is set again afterwards.
#include "emit.h"
#include "form_steps.h"
#include "vm_forms.h"

namespace {

std::string rsp(int off) { return std::to_string(off) + "(%rsp)"; }

// The wrapper's frame, from %rsp up: the routine's outgoing stack words,
// then the slot and link name it was entered with, the mode (C: the whole
// register or stack word; by reference: the pointer), the first and second
// mode cells and the previous mode (4 bytes each), then the kept arguments.
struct Frame {
  int out, slot, link, mode, cell1, cell2, prev, args, size;
};

Frame frame_of(const Layout &routine, int kept) {
  Frame f;
  f.out = 0;
  f.slot = 8 * routine.stack;
  f.link = f.slot + 8;
  f.mode = f.slot + 16;
  f.cell1 = f.slot + 24;
  f.cell2 = f.slot + 28;
  f.prev = f.slot + 32;
  f.args = f.slot + 40;
  f.size = f.args + kept;
  if (f.size % 16 == 0) f.size += 8;  // entered with %rsp = 8 mod 16
  return f;
}

// VMLSETMODE_, reached through its exported name, with the address of a
// cell of the frame holding `value` (a 4-byte frame operand).
void emit_set_mode(std::ostream &o, const std::string &value, int cell) {
  ins(o) << "movl " << value << ", %eax\n";
  ins(o) << "movl %eax, " << rsp(cell) << "\n";
  ins(o) << "leaq " << rsp(cell) << ", %rdi\n";
  ins(o) << "call VMLSETMODE_@PLT\n";
}

}  // namespace

// Wrapper body, entered by a jump from the wrapper's entry with %r10 = slot
// and %r11 = link name, on every call.
//   vm-cwrap: keeps the class's register arguments at their declared widths
//     (integers whole, S 4 and D 8 bytes, C the whole register, Z two 8-byte
//     halves) and the mode whole, from entry.
//   vm-fwrap: keeps every pointer register whole and the mode pointer (from
//     its register or the caller's stack); reads nothing through them yet.
// An empty slot is resolved under the lock; still empty, the exit path with
// 2 and a return: no mode set, no routine called, no pointer read. Otherwise
// the low 32 bits of the mode (by reference: the 4 bytes behind its pointer)
// go to a cell whose address VMLSETMODE_ receives; its 32-bit result is kept.
// Then the routine's arguments are placed (vm-cwrap: reloaded at their
// widths; vm-fwrap: read through the pointers only now), its stack arguments
// copied from the caller's stack or read into the outgoing area, and the
// routine is called through the slot; its result is dropped. Last the kept
// mode goes to the second cell for VMLSETMODE_, and the wrapper returns
// nothing. The stack is 16-byte aligned at every call; callee-saved
// registers are not touched. The lock is never held across a call of
// VMLSETMODE_ or of the routine.
void emit_wrapper_body(std::ostream &o, const Row &r, const std::string &label) {
  bool by_ref = r.form == "vm-fwrap";
  int n = int(r.params.size());
  Layout routine = layout_of(vm_c_params(r.params));
  Layout with_mode = layout_of(vm_c_params(r.params) + "P");
  std::vector<int> offsets;
  int kept = 0;
  for (int k = 0; k < n; ++k) {
    offsets.push_back(kept);
    const Place &p = routine.params[k];
    if (by_ref && k < kIntArgRegs) kept += 8;
    if (!by_ref && p.reg >= 0) kept += save_size(p.cls);
  }
  Frame f = frame_of(routine, kept);
  auto caller_word = [&](int w) { return rsp(f.size + 8 + 8 * w); };
  // The mode, or its pointer, is the argument after the class's.
  std::string mode;
  if (by_ref) mode = n < kIntArgRegs ? reg64(n) : caller_word(n - kIntArgRegs);
  else mode = with_mode.params[n].reg >= 0 ? reg64(with_mode.params[n].reg) : caller_word(routine.stack);

  emit_local_begin(o, label);
  ins(o) << "subq $" << f.size << ", %rsp\n\t.cfi_adjust_cfa_offset " << f.size << "\n";
  ins(o) << "movq %r10, " << rsp(f.slot) << "\n";
  ins(o) << "movq %r11, " << rsp(f.link) << "\n";
  if (mode[0] != '%') {
    ins(o) << "movq " << mode << ", %r11\n";
    mode = "%r11";
  }
  ins(o) << "movq " << mode << ", " << rsp(f.mode) << "\n";
  for (int k = 0; k < n; ++k) {
    if (by_ref && k < kIntArgRegs) ins(o) << "movq " << reg64(k) << ", " << rsp(f.args + offsets[k]) << "\n";
    if (!by_ref && routine.params[k].reg >= 0) emit_save(o, routine.params[k], f.args + offsets[k], false);
  }
  ins(o) << "cmpq $0, (%r10)\n";
  ins(o) << "jne .L" << label << "_run\n";
  emit_locked_resolution(o, r, rsp(f.slot), rsp(f.link));
  ins(o) << "movq " << rsp(f.slot) << ", %r10\n";
  ins(o) << "cmpq $0, (%r10)\n";
  ins(o) << "jne .L" << label << "_run\n";
  ins(o) << "movl $2, %edi\n";
  ins(o) << "call qnt_serv_iface_exit@PLT\n";
  ins(o) << "addq $" << f.size << ", %rsp\n\t.cfi_adjust_cfa_offset -" << f.size << "\n";
  ins(o) << "ret\n\t.cfi_adjust_cfa_offset " << f.size << "\n";

  o << ".L" << label << "_run:\n";
  if (by_ref) {
    ins(o) << "movq " << rsp(f.mode) << ", %r11\n";
    emit_set_mode(o, "(%r11)", f.cell1);
  } else {
    emit_set_mode(o, rsp(f.mode), f.cell1);
  }
  ins(o) << "movl %eax, " << rsp(f.prev) << "\n";
  for (int k = 0, word = 0; k < n; ++k) {
    const Place &p = routine.params[k];
    std::string to = p.reg >= 0 ? "" : rsp(8 * word++);
    if (by_ref) {
      std::string from = k < kIntArgRegs ? rsp(f.args + offsets[k]) : caller_word(k - kIntArgRegs);
      emit_vm_read(o, r.params[k], r.width, from, p, to);
    } else if (p.reg >= 0) {
      emit_save(o, p, f.args + offsets[k], true);
    } else {
      ins(o) << "movq " << caller_word(word - 1) << ", %r11\n";
      ins(o) << "movq %r11, " << to << "\n";
    }
  }
  ins(o) << "movq " << rsp(f.slot) << ", %r11\n";
  ins(o) << "call *(%r11)\n";
  emit_set_mode(o, rsp(f.prev), f.cell2);
  ins(o) << "addq $" << f.size << ", %rsp\n\t.cfi_adjust_cfa_offset -" << f.size << "\n";
  ins(o) << "ret\n";
  emit_local_end(o, label);
}
