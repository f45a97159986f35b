// Steps shared by the trampoline forms.
#include "form_steps.h"

#include "emit.h"

std::vector<std::string> names_of(const Row &r) {
  std::vector<std::string> names{r.function};
  names.insert(names.end(), r.aliases.begin(), r.aliases.end());
  return names;
}

// Values appended after the explicit arguments: the batch zero, then one
// hidden length per CHARACTER argument.
int appended(const Row &r) { return (r.batch ? 1 : 0) + r.chars; }

// Narrow parameters in registers are widened: a byte (B) to the sign
// extension of its low byte to 32 bits with the upper half cleared, a
// forwarded length (L) to the sign extension of its low 32 bits.
void emit_widening(std::ostream &o, const Layout &l) {
  for (const Place &p : l.params) {
    if (p.reg < 0) continue;
    if (p.cls == 'B') ins(o) << "movsbl " << reg8(p.reg) << ", " << reg32(p.reg) << "\n";
    if (p.cls == 'L') ins(o) << "movslq " << reg32(p.reg) << ", " << reg64(p.reg) << "\n";
  }
}

void emit_zero_result(std::ostream &o, char result) {
  if (result == 'I' || result == 'P' || result == 'U') ins(o) << "xorl %eax, %eax\n";
  if (result == 'S' || result == 'D' || result == 'C' || result == 'Z')
    ins(o) << "xorps %xmm0, %xmm0\n";
  if (result == 'Z') ins(o) << "xorps %xmm1, %xmm1\n";
}

// Declared-width save and restore of one register parameter at frame offset.
// 32-bit integers come back with the upper half cleared, bytes re-extended,
// single and double reals as 4 and 8 bytes (the rest of the register
// cleared), a single complex as the whole register, a double complex as two
// 8-byte halves of two registers.
void emit_save(std::ostream &o, const Place &p, int off, bool restore) {
  auto mem = [&](int extra) { return std::to_string(off + extra) + "(%rsp)"; };
  auto x = [&](int n) { return "%xmm" + std::to_string(n); };
  auto move = [&](const std::string &op, const std::string &reg, const std::string &m) {
    ins(o) << op << " " << (restore ? m : reg) << ", " << (restore ? reg : m) << "\n";
  };
  switch (p.cls) {
    case 'I':
    case 'L': move("movl", reg32(p.reg), mem(0)); break;
    case 'P':
    case 'Q': move("movq", reg64(p.reg), mem(0)); break;
    case 'R':
      move("movq", reg64(p.reg), mem(0));
      move("movl", reg32(p.reg + 1), mem(8));
      break;
    case 'B':
      if (restore) ins(o) << "movsbl " << mem(0) << ", " << reg32(p.reg) << "\n";
      else move("movb", reg8(p.reg), mem(0));
      break;
    case 'S': move("movss", x(p.reg), mem(0)); break;
    case 'D': move("movsd", x(p.reg), mem(0)); break;
    case 'C': move("movups", x(p.reg), mem(0)); break;
    case 'Z':
      move("movsd", x(p.reg), mem(0));
      move("movsd", x(p.reg + 1), mem(8));
      break;
  }
}

// The fatal ending, entered with the stack as at the trampoline's entry:
// qnt_serv_iface_exit(2) once more, then the zero of the result; without a
// result the exit path is the last act (a tail jump).
void emit_fatal_ending(std::ostream &o, char result) {
  ins(o) << "movl $2, %edi\n";
  if (result == '-') {
    ins(o) << "jmp qnt_serv_iface_exit@PLT\n";
    return;
  }
  ins(o) << "subq $8, %rsp\n\t.cfi_adjust_cfa_offset 8\n";
  ins(o) << "call qnt_serv_iface_exit@PLT\n";
  ins(o) << "addq $8, %rsp\n\t.cfi_adjust_cfa_offset -8\n";
  emit_zero_result(o, result);
  ins(o) << "ret\n";
}

int save_size(char cls) { return cls == 'C' || cls == 'Z' || cls == 'R' ? 16 : 8; }

namespace {

const char *resolver_function(const std::string &resolver) {
  if (resolver == "std") return "qnt_sdl_load_function";
  if (resolver == "cdft") return "qnt_sdl_load_cdft_function";
  if (resolver == "cdftcore") return "qnt_sdl_load_cdft_core_function";
  return "qnt_sdl_load_sycl_function";
}

}  // namespace

// The resolution under the global lock, with the stack aligned: the link
// name is read from `link`, the slot's address from `slot` (frame slots, as
// the calls clobber every caller-saved register); the resolver's result goes
// into the slot whatever it is.
void emit_locked_resolution(std::ostream &o, const Row &r, const std::string &slot,
                            const std::string &link) {
  ins(o) << "call qnt_sdl_lock@PLT\n";
  ins(o) << "movq " << link << ", %rdi\n";
  if (r.resolver.compare(0, 3, "dev") == 0) ins(o) << "movl $" << r.resolver.substr(3) << ", %esi\n";
  ins(o) << "call " << resolver_function(r.resolver) << "@PLT\n";
  ins(o) << "movq " << slot << ", %r10\n";
  ins(o) << "movq %rax, (%r10)\n";
  ins(o) << "call qnt_sdl_unlock@PLT\n";
}

