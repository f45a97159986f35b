// The by-reference form: a unit of two exported entries on one slot, the C
// entry in the jump form and, under the C name in upper case, an adapter for
// callers that pass every argument by address.
//
// Adapter contract. The routine's k-th parameter belongs to the adapter's
// k-th argument, an address: in integer register k, or for k >= 6 in the
// caller's stack word k - 6. On entry, before the slot test and on every
// call, it reads each by-value parameter through its address at exactly the
// declared width (I 4 bytes, zero-extended; Q 8; B 1, sign-extended to 32
// bits with the upper half zero; S 4; D and C 8; Z 8 at byte 0 and 8 at
// byte 8 into two vector registers; R 8 at byte 0 and 4 at byte 8) and
// passes each address parameter (P) as it is; it never reads through an
// address after the slot test. The values go where the routine's
// declaration puts them. Registers written: the routine's argument
// registers, %rax, %r10, %r11.
//   Jumping adapter (every stack parameter of the routine is an address
//   already in the caller's stack word that carries it, or there are none):
//   no stack word is read but those that carry addresses, none is written;
//   the transfer is a jump.
//   Calling adapter: an outgoing area below the return address holds the
//   routine's stack parameters (converted values, 32-bit ones zero-extended,
//   and copies of addresses); the routine is called with %rsp 16-byte
//   aligned and its result registers come back unchanged.
// Slow path: the unit's shared stub (the C entry's), with the converted
// values in the argument registers, keeps them at their declared widths,
// resolves and transfers or takes the unit's ending; the calling adapter
// calls the stub, so that the routine, or the ending, returns into the
// adapter's frame. The adapter of a routine whose parameters are all
// addresses converts nothing: the same code as the C entry, under its own
// name (an identity adapter).
#include <cctype>
#include <vector>

#include "abi.h"
#include "emit.h"
#include "forms.h"

namespace {

// Argument registers 0-5, then %rax, the scratch register of the loads.
constexpr int kRax = 6;
const char *const k64[] = {"%rdi", "%rsi", "%rdx", "%rcx", "%r8", "%r9", "%rax"};
const char *const k32[] = {"%edi", "%esi", "%edx", "%ecx", "%r8d", "%r9d", "%eax"};

std::string xmm(int n) { return "%xmm" + std::to_string(n); }

// One integer-register value of the routine: its target register, where the
// adapter's argument is (a register, or a stack word at `off` from %rsp)
// and what is read through it (nullptr: the address itself).
struct Move {
  int target, source, off;
  const char *load;  // movl, movq or movsbl
  int disp;
};

// The read of one integer-class value of class `cls`; `part` 1 is the
// second half of a descriptor.
const char *load_of(char cls, int part) {
  switch (cls) {
    case 'I': return "movl";
    case 'Q': return "movq";
    case 'B': return "movsbl";
    case 'R': return part == 0 ? "movq" : "movl";
    default: return nullptr;
  }
}

// The register a load writes: 32 bits for the 4-byte and 1-byte reads.
std::string reg_for(const char *load, int reg) {
  bool wide = load == nullptr || std::string(load) == "movq";
  return wide ? k64[reg] : k32[reg];
}

// The adapter's argument k: its register, or -1 with its stack offset.
int arg_reg(int k) { return k < kIntArgRegs ? k : -1; }
int arg_off(int k, int base) { return base + 8 * (k - kIntArgRegs); }

// %r11 or the argument register that holds the address of argument k.
std::string address_of(std::ostream &o, int k, int base) {
  if (k < kIntArgRegs) return k64[k];
  ins(o) << "movq " << arg_off(k, base) << "(%rsp), %r11\n";
  return "%r11";
}

void emit_move(std::ostream &o, const Move &m) {
  std::string to = reg_for(m.load, m.target);
  if (m.source < 0) {
    ins(o) << "movq " << m.off << "(%rsp), " << k64[m.target] << "\n";
    if (m.load != nullptr)
      ins(o) << m.load << " " << m.disp << "(" << k64[m.target] << "), " << to << "\n";
  } else if (m.load != nullptr) {
    ins(o) << m.load << " " << m.disp << "(" << k64[m.source] << "), " << to << "\n";
  } else if (m.source != m.target) {
    ins(o) << "movq " << k64[m.source] << ", " << k64[m.target] << "\n";
  }
}

// Emits the moves as one parallel assignment: a move goes once no other
// pending move still reads its target. The calling convention leaves no
// cycle among them (a descriptor moves later values up by one register, a
// scalar earlier ones down, so no two values swap); should a row ever make
// one, the assembler stops the build.
void emit_parallel(std::ostream &o, std::vector<Move> moves) {
  while (!moves.empty()) {
    bool done = false;
    for (size_t i = 0; i < moves.size() && !done; ++i) {
      bool read = false;
      for (size_t j = 0; j < moves.size(); ++j)
        read = read || (j != i && moves[j].source == moves[i].target);
      if (read) continue;
      emit_move(o, moves[i]);
      moves.erase(moves.begin() + i);
      done = true;
    }
    if (!done) {
      o << "\t.error \"by-reference adapter: the register moves form a cycle\"\n";
      return;
    }
  }
}

// The routine's stack words in the calling adapter's outgoing area at %rsp.
void emit_stack_words(std::ostream &o, const Layout &l, int base) {
  for (size_t k = 0; k < l.params.size(); ++k) {
    const Place &p = l.params[k];
    if (p.reg >= 0) continue;
    std::string a = address_of(o, int(k), base);
    for (int part = 0; part < stack_words(p.cls); ++part) {
      std::string to = std::to_string(8 * (p.slot + part)) + "(%rsp)";
      const char *load = load_of(p.cls, part);
      if (load == nullptr) {
        ins(o) << "movq " << a << ", " << to << "\n";
        continue;
      }
      ins(o) << load << " " << 8 * part << "(" << a << "), " << reg_for(load, kRax) << "\n";
      ins(o) << "movq %rax, " << to << "\n";
    }
  }
}

void emit_vector_loads(std::ostream &o, const Layout &l, int base) {
  for (size_t k = 0; k < l.params.size(); ++k) {
    const Place &p = l.params[k];
    if (is_integer_class(p.cls) || p.cls == 'M') continue;
    std::string a = address_of(o, int(k), base);
    const char *op = p.cls == 'S' ? "movss" : "movsd";
    ins(o) << op << " (" << a << "), " << xmm(p.reg) << "\n";
    if (p.cls == 'Z') ins(o) << "movsd 8(" << a << "), " << xmm(p.reg + 1) << "\n";
  }
}

std::vector<Move> register_moves(const Layout &l, int base) {
  std::vector<Move> moves;
  for (size_t k = 0; k < l.params.size(); ++k) {
    const Place &p = l.params[k];
    if (p.reg < 0 || !is_integer_class(p.cls)) continue;
    int source = arg_reg(int(k)), off = source < 0 ? arg_off(int(k), base) : 0;
    for (int part = 0; part < (p.cls == 'R' ? 2 : 1); ++part)
      moves.push_back({p.reg + part, source, off, load_of(p.cls, part), 8 * part});
  }
  return moves;
}

}  // namespace

bool adapter_jumps(const Row &r) {
  Layout l = layout_of(r.params);
  for (size_t k = 0; k < l.params.size(); ++k) {
    const Place &p = l.params[k];
    bool in_place = (p.cls == 'P' || p.cls == 'M') && int(k) >= kIntArgRegs &&
                    p.slot == int(k) - kIntArgRegs;
    if (p.reg < 0 && !in_place) return false;
  }
  return true;
}

std::string check_byref(const Row &r) {
  std::string upper = r.function;
  for (char &c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (r.aliases.size() != 1 || r.aliases[0] != upper)
    return "the adapter's name, the only alias, is the C name in upper case";
  if (r.chars != 0 || r.batch) return "the by-reference form appends nothing";
  Layout l = layout_of(r.params);
  for (size_t k = 0; k < l.params.size(); ++k) {
    char cls = l.params[k].cls;
    if (cls == 'L') return "no forwarded length in the by-reference form";
    if (!is_integer_class(cls) && cls != 'M' && l.params[k].reg < 0)
      return "a scalar beyond the vector registers";
    if (cls == 'M' && (k + 1 != l.params.size() || !adapter_jumps(r)))
      return "further stack addresses end a row whose adapter jumps";
  }
  return "";
}

Row c_entry(const Row &r) {
  Row c = r;
  c.form = "jump";
  c.aliases.clear();
  return c;
}

std::string slot_name(const Row &r) {
  if (!r.slot.empty()) return r.slot;
  if (r.form != "byref") return r.function + ".FunctionAddress";
  bool twin = r.function.size() > 3 && r.function.compare(r.function.size() - 3, 3, "_64") == 0;
  return r.function + (twin ? ".func_64_ptr" : ".funct_ptr");
}

void emit_adapter(std::ostream &o, const Row &r, const std::string &slot,
                  const std::string &link, const std::string &stub) {
  Layout l = layout_of(r.params);
  bool jumps = adapter_jumps(r);
  int area = jumps ? 0 : 8 * l.stack + (l.stack % 2 == 0 ? 8 : 0);  // entered at 8 mod 16
  int base = area + 8;  // the caller's first stack word
  emit_entry_begin(o, r.aliases);
  if (!jumps) {
    ins(o) << "subq $" << area << ", %rsp\n\t.cfi_adjust_cfa_offset " << area << "\n";
    emit_stack_words(o, l, base);
  }
  emit_vector_loads(o, l, base);
  emit_parallel(o, register_moves(l, base));
  ins(o) << "movq " << slot << "(%rip), %rax\n";
  ins(o) << "testq %rax, %rax\n";
  ins(o) << "jz 1f\n";
  ins(o) << (jumps ? "jmp *%rax\n" : "call *%rax\n");
  emit_fast_path_end(o);
  if (!jumps) {
    o << "2:\n";
    ins(o) << "addq $" << area << ", %rsp\n\t.cfi_adjust_cfa_offset -" << area << "\n";
    ins(o) << "ret\n\t.cfi_adjust_cfa_offset " << area << "\n";
  }
  o << "1:\n";
  ins(o) << "leaq " << slot << "(%rip), %r10\n";
  ins(o) << "leaq " << link << "(%rip), %r11\n";
  if (jumps) {
    ins(o) << "jmp " << stub << "\n";
  } else {
    ins(o) << "call " << stub << "\n";
    ins(o) << "jmp 2b\n";
  }
  emit_entry_end(o, r.aliases);
}
