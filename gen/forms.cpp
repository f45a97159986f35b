// The jump, call and setter forms: entries, their shared slow-path stubs
// and the endings.
#include "forms.h"

#include "abi.h"
#include "emit.h"
#include "form_steps.h"
#include "vm_forms.h"

namespace {

// The appended values, the batch zero then a hidden length of 1 per
// CHARACTER argument, take the next free integer argument registers, each
// as a full 64-bit value. Returns those left for the stack.
std::vector<int> emit_register_values(std::ostream &o, const Row &r, const Layout &l) {
  std::vector<int> values;
  if (r.batch) values.push_back(0);
  values.insert(values.end(), r.chars, 1);
  int next = l.ints;
  std::vector<int> on_stack;
  for (int v : values) {
    if (next == kIntArgRegs) {
      on_stack.push_back(v);
      continue;
    }
    const char *reg = reg32(next++);
    if (v == 0) ins(o) << "xorl " << reg << ", " << reg << "\n";
    else ins(o) << "movl $" << v << ", " << reg << "\n";
  }
  return on_stack;
}

// Call form: copies the caller's stack arguments below the return address,
// appends the values left for the stack (8 bytes each), calls with %rsp
// 16-byte aligned and returns with both result registers as the routine
// left them. %r11 is the only scratch register.
void emit_call(std::ostream &o, const Layout &l, const std::vector<int> &on_stack) {
  int words = l.stack + int(on_stack.size());
  int area = 8 * words + (words % 2 == 0 ? 8 : 0);  // entered with %rsp = 8 mod 16
  ins(o) << "subq $" << area << ", %rsp\n\t.cfi_adjust_cfa_offset " << area << "\n";
  for (int i = 0; i < l.stack; ++i) {
    ins(o) << "movq " << area + 8 + 8 * i << "(%rsp), %r11\n";
    ins(o) << "movq %r11, " << 8 * i << "(%rsp)\n";
  }
  for (size_t j = 0; j < on_stack.size(); ++j)
    ins(o) << "movq $" << on_stack[j] << ", " << 8 * (l.stack + int(j)) << "(%rsp)\n";
  ins(o) << "call *%rax\n";
  emit_fast_path_end(o);
  ins(o) << "addq $" << area << ", %rsp\n\t.cfi_adjust_cfa_offset -" << area << "\n";
  ins(o) << "ret\n";
}

// Transfer to the routine whose address is in %rax, the same on both paths.
//   jump, setter: jump; the caller's stack is untouched.
//   jump-va: a variadic routine: %eax, its vector-register count, is zeroed
//            and the jump goes through %r11.
//   call:    see emit_call.
void emit_transfer(std::ostream &o, const Row &r) {
  if (r.form == "ref" || r.form == "ref-call") return emit_ref_transfer(o, r);
  if (r.form == "cell") return emit_cell_transfer(o);
  Layout l = layout_of(r.params);
  emit_widening(o, l);
  std::vector<int> on_stack = emit_register_values(o, r, l);
  if (r.form == "call") {
    emit_call(o, l, on_stack);
  } else if (r.form == "jump-va") {
    ins(o) << "movq %rax, %r11\n";
    ins(o) << "xorl %eax, %eax\n";
    ins(o) << "jmp *%r11\n";
  } else {
    ins(o) << "jmp *%rax\n";
  }
  emit_fast_path_end(o);
}

// The ending taken when the slot is still null after resolution, entered
// with the stack as at the trampoline's entry.
//   silent: return the zero of the result class.
//   fatal:  qnt_serv_iface_exit(2) once more, then the zero; without a
//           result the exit path is the last act (a tail jump).
//   hook:   the exit-handler setter's own ending: the installed hook, else
//           exit(2), both as the last act, bypassing the exit path.
void emit_ending(std::ostream &o, const Row &r, const std::string &label) {
  if (r.ending == "silent") {
    emit_zero_result(o, r.result);
    ins(o) << "ret\n";
  } else if (r.ending == "fatal") {
    emit_fatal_ending(o, r.result);
  } else {
    ins(o) << "movq custom_exit(%rip), %rax\n";
    ins(o) << "movl $2, %edi\n";
    ins(o) << "testq %rax, %rax\n";
    ins(o) << "jz .L" << label << "_exit\n";
    ins(o) << "jmp *%rax\n";
    o << ".L" << label << "_exit:\n";
    ins(o) << "jmp exit@PLT\n";
  }
}

}  // namespace

// A stub depends on the parameters in registers (what it saves and widens),
// on how many stack words the call form copies, and on the rest of the row
// but its names; parameters the caller leaves on the stack for a jump do not
// change it.
std::string stub_key(const Row &r) {
  if (is_vm_form(r.form)) return vm_stub_key(r);
  // A reading adapter's stub reads by every code of the row.
  if (r.form == "ref" || r.form == "ref-call")
    return r.form + "|" + r.resolver + "|" + r.params + "|" + r.result + "|" + r.ending;
  Layout l = layout_of(r.params);
  std::string regs;
  for (const Place &p : l.params)
    if (p.reg >= 0) regs += p.cls;
  std::string copied = r.form == "call" ? std::to_string(l.stack) : "-";
  return r.form + "|" + r.resolver + "|" + regs + "|" + copied + "|" + r.result + "|" +
         std::to_string(r.chars) + "|" + (r.batch ? "1" : "0") + "|" + r.ending;
}

std::string check_form(const Row &r) {
  if (r.form == "own") return "";
  if (r.form == "byref") return check_byref(r);
  if (is_vm_form(r.form)) return vm_check_form(r);
  if (r.form == "ref" || r.form == "ref-call") return check_ref(r);
  if (r.form == "choose" || r.form == "choose-ref") return check_chooser(r);
  if (r.form == "cell" && r.params != "PIP") return "the cell form takes pointer, integer, value";
  if (r.form == "verbose" && r.params != "PIP")
    return "the verbose form takes pointer, integer, value";
  if (r.form == "cell" || r.form == "verbose") return r.ending == "fatal" ? "" : "ends fatally";
  Layout l = layout_of(r.params);
  for (const Place &p : l.params)
    if (p.cls == 'M' && (r.form == "call" || r.form == "repass"))
      return "a form that copies the stack needs every parameter declared";
  for (const Place &p : l.params)
    if (p.cls == 'L' && p.reg < 0 && r.form != "repass")
      return "a forwarded length on the stack needs the re-passing form";
  if (r.form == "repass")
    return appended(r) == 0 && r.ending == "fatal"
               ? ""
               : "the re-passing form appends nothing and ends fatally";
  bool fits = l.ints + appended(r) <= kIntArgRegs;
  if (r.form == "call" && fits) return "every appended value fits in a register: use the jump form";
  if (r.form != "call" && !fits)
    return "appended values do not fit in registers: only the call form can carry them";
  if (r.form == "setter" && r.params != "P") return "the setter takes one pointer";
  if (r.form == "jump-va" && l.xmms > 0) return "a variadic entry declares no vector register";
  return "";
}

// The entry of the jump, call and setter forms. Fast path: one load of the
// slot, one test, the transfer above; in the jump forms no stack word is
// read or written and every register but %rax (and the appended or
// re-extended ones) is as the caller left it. Slow path: a jump to the
// signature's stub with %r10 = slot and %r11 = link name. The setter first
// stores its argument as the exit hook, on every call.
void emit_trampoline(std::ostream &o, const Row &r, const std::string &slot,
                     const std::string &link, const std::string &stub) {
  if (is_vm_form(r.form)) return emit_vm_trampoline(o, r, slot, link, stub);
  std::vector<std::string> names = names_of(r);
  emit_entry_begin(o, names);
  if (r.form == "setter") ins(o) << "movq %rdi, custom_exit(%rip)\n";
  ins(o) << "movq " << slot << "(%rip), %rax\n";
  ins(o) << "testq %rax, %rax\n";
  ins(o) << "jz 1f\n";
  emit_transfer(o, r);
  o << "1:\n";
  ins(o) << "leaq " << slot << "(%rip), %r10\n";
  ins(o) << "leaq " << link << "(%rip), %r11\n";
  ins(o) << "jmp " << stub << "\n";
  emit_entry_end(o, names);
}

// Slow path, entered by a jump from the trampoline with the caller's return
// address on top of the stack, %r10 = slot, %r11 = link name. Frame: slot and
// link name, then each declared register parameter at its declared width;
// the stack is 16-byte aligned at every call. The resolver's result goes into
// the slot whatever it is; the slot is then read again.
void emit_stub(std::ostream &o, const Row &r, const std::string &label) {
  if (is_vm_form(r.form)) return emit_vm_stub(o, r, label);
  bool ref = r.form == "ref" || r.form == "ref-call";
  Layout l = layout_of(ref ? ref_saved(r) : r.params);
  int frame = 16;
  std::vector<int> offsets;
  for (const Place &p : l.params) {
    offsets.push_back(frame);
    if (p.reg >= 0) frame += save_size(p.cls);
  }
  if (frame % 16 == 0) frame += 8;  // entered with %rsp = 8 mod 16

  emit_local_begin(o, label);
  ins(o) << "subq $" << frame << ", %rsp\n\t.cfi_adjust_cfa_offset " << frame << "\n";
  ins(o) << "movq %r10, 0(%rsp)\n";
  ins(o) << "movq %r11, 8(%rsp)\n";
  for (size_t i = 0; i < l.params.size(); ++i)
    if (l.params[i].reg >= 0) emit_save(o, l.params[i], offsets[i], false);
  emit_locked_resolution(o, r, "0(%rsp)", "8(%rsp)");
  for (size_t i = 0; i < l.params.size(); ++i)
    if (l.params[i].reg >= 0) emit_save(o, l.params[i], offsets[i], true);
  ins(o) << "movq 0(%rsp), %r10\n";
  ins(o) << "addq $" << frame << ", %rsp\n\t.cfi_adjust_cfa_offset -" << frame << "\n";
  ins(o) << "movq (%r10), %rax\n";
  ins(o) << "testq %rax, %rax\n";
  ins(o) << "jz .L" << label << "_end\n";
  emit_transfer(o, r);
  o << ".L" << label << "_end:\n";
  emit_ending(o, r, label);
  emit_local_end(o, label);
}
