// The re-passing form: the routine always receives exactly its declared
// parameters, each at its declared width, and returns through the trampoline.
#include "emit.h"
#include "form_steps.h"
#include "forms.h"

std::string resolve_helper(const Row &r) { return "resolve_" + r.resolver; }

// A resolution called from inside a trampoline's frame, with %r10 = slot and
// %r11 = link name: takes the lock, resolves, stores the result into the
// slot whatever it is, releases the lock. Clobbers caller-saved registers.
void emit_resolve_helper(std::ostream &o, const Row &r) {
  std::string label = resolve_helper(r);
  emit_local_begin(o, label);
  ins(o) << "pushq %r10\n\t.cfi_adjust_cfa_offset 8\n";
  ins(o) << "pushq %r11\n\t.cfi_adjust_cfa_offset 8\n";
  ins(o) << "subq $8, %rsp\n\t.cfi_adjust_cfa_offset 8\n";
  emit_locked_resolution(o, r, "16(%rsp)", "8(%rsp)");
  ins(o) << "addq $24, %rsp\n\t.cfi_adjust_cfa_offset -24\n";
  ins(o) << "ret\n";
  emit_local_end(o, label);
}

// Re-passing form, on every call, fast path included: a frame holds the
// outgoing stack area and every declared register parameter, saved at its
// declared width before the slot is tested. An empty slot is resolved by the
// helper above; still empty, the fatal ending: the exit path with 2, then the
// zero of the result, the routine never called. Otherwise the declared stack
// parameters are copied into the outgoing area (a 32-bit one, such as a
// forwarded length, zero-extended to its whole slot so that no stale upper
// half reaches a routine that reads 64 bits), the register parameters are
// reloaded at their declared widths, and the routine is called through the
// slot, read again. Nothing behind the declared parameters is passed on.
void emit_repass_trampoline(std::ostream &o, const Row &r, const std::string &slot,
                            const std::string &link) {
  Layout l = layout_of(r.params);
  int area = 8 * l.stack, frame = area;
  std::vector<int> offsets;
  for (const Place &p : l.params) {
    offsets.push_back(frame);
    if (p.reg >= 0) frame += save_size(p.cls);
  }
  if (frame % 16 == 0) frame += 8;  // entered with %rsp = 8 mod 16
  std::string call = ".L" + r.function + "_call";
  std::vector<std::string> names = names_of(r);

  emit_entry_begin(o, names);
  ins(o) << "subq $" << frame << ", %rsp\n\t.cfi_adjust_cfa_offset " << frame << "\n";
  for (size_t i = 0; i < l.params.size(); ++i)
    if (l.params[i].reg >= 0) emit_save(o, l.params[i], offsets[i], false);
  ins(o) << "cmpq $0, " << slot << "(%rip)\n";
  ins(o) << "jne " << call << "\n";
  ins(o) << "leaq " << slot << "(%rip), %r10\n";
  ins(o) << "leaq " << link << "(%rip), %r11\n";
  ins(o) << "call " << resolve_helper(r) << "\n";
  ins(o) << "cmpq $0, " << slot << "(%rip)\n";
  ins(o) << "jne " << call << "\n";
  ins(o) << "movl $2, %edi\n";
  ins(o) << "call qnt_serv_iface_exit@PLT\n";
  emit_zero_result(o, r.result);
  ins(o) << "addq $" << frame << ", %rsp\n\t.cfi_adjust_cfa_offset -" << frame << "\n";
  ins(o) << "ret\n\t.cfi_adjust_cfa_offset " << frame << "\n";
  o << call << ":\n";
  for (int w = 0, k = 0; k < int(l.params.size()); ++k) {
    const Place &p = l.params[k];
    if (p.reg >= 0) continue;
    for (int half = 0; half < stack_words(p.cls); ++half, ++w) {
      std::string from = std::to_string(frame + 8 + 8 * w) + "(%rsp)";
      bool narrow = p.cls == 'I' || p.cls == 'L';
      ins(o) << (narrow ? "movl " : "movq ") << from << (narrow ? ", %r11d\n" : ", %r11\n");
      ins(o) << "movq %r11, " << 8 * w << "(%rsp)\n";
    }
  }
  for (size_t i = 0; i < l.params.size(); ++i)
    if (l.params[i].reg >= 0) emit_save(o, l.params[i], offsets[i], true);
  emit_widening(o, l);
  ins(o) << "movq " << slot << "(%rip), %r11\n";
  ins(o) << "call *%r11\n";
  emit_fast_path_end(o);
  ins(o) << "addq $" << frame << ", %rsp\n\t.cfi_adjust_cfa_offset -" << frame << "\n";
  ins(o) << "ret\n";
  emit_entry_end(o, names);
}
