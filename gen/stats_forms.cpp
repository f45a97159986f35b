// The reading adapters and the stream-creation forms of the statistics
// families. A reading adapter (ref, ref-call) is a trampoline of its own on
// a slot it may share: it reads its caller's scalars only once the slot is
// set, so a failed resolution reads nothing.
#include <string>
#include <vector>

#include "abi.h"
#include "emit.h"
#include "forms.h"

namespace {

// One argument the routine receives: where it comes from in the caller's
// arguments (-1 for a constant) and where it goes.
struct Move {
  char code;
  int from = -1;  // caller's argument number
  int to = -1;    // integer argument number (>= 6: outgoing stack word), or vector register
  bool vector = false;
};

std::vector<Move> moves_of(const std::string &codes) {
  std::vector<Move> moves;
  int from = 0, ints = 0, vecs = 0;
  for (char c : codes) {
    Move m{c};
    if (c != 'u' && c != 'm') m.from = from++;
    m.vector = c == 'f' || c == 'd';
    m.to = m.vector ? vecs++ : ints++;
    moves.push_back(m);
  }
  return moves;
}

int caller_arguments(const std::string &codes) {
  int n = 0;
  for (char c : codes) n += c != 'u' && c != 'm';
  return n;
}

// The caller's argument `k` as an operand: its register, or its stack word
// (`frame` bytes below the entry stack pointer).
std::string source(int k, int frame) {
  if (k < kIntArgRegs) return reg64(k);
  return std::to_string(frame + 8 + 8 * (k - kIntArgRegs)) + "(%rsp)";
}

// An address operand for a read: a register, or the stack word loaded into %r11.
std::string address(std::ostream &o, int k, int frame) {
  if (k < kIntArgRegs) return std::string("(") + reg64(k) + ")";
  ins(o) << "movq " << source(k, frame) << ", %r11\n";
  return "(%r11)";
}

// Emits one move into `dest` (a 64-bit register name; its 32-bit name in
// dest32). INTEGERs of the interface width: 8 bytes when the decided
// interface code has bit 0 set, else (undecided too) 4 bytes sign-extended;
// never more than the caller's INTEGER holds.
void emit_move(std::ostream &o, const Move &m, int frame, const std::string &dest,
               const std::string &dest32) {
  switch (m.code) {
    case 'P': {
      std::string from = source(m.from, frame);
      if (from != dest) ins(o) << "movq " << from << ", " << dest << "\n";
      break;
    }
    case 'q': {
      std::string at = address(o, m.from, frame);
      ins(o) << "movq " << at << ", " << dest << "\n";
      break;
    }
    case 'i': {
      std::string at = address(o, m.from, frame);
      ins(o) << "movl " << at << ", " << dest32 << "\n";
      break;
    }
    case 'n': {
      std::string at = address(o, m.from, frame);
      ins(o) << "testb $1, qnt_interface(%rip)\n";
      ins(o) << "jz 7f\n";
      ins(o) << "cmpl $-1, qnt_interface(%rip)\n";
      ins(o) << "jne 8f\n";
      o << "7:\n";
      ins(o) << "movslq " << at << ", " << dest << "\n";
      ins(o) << "jmp 9f\n";
      o << "8:\n";
      ins(o) << "movq " << at << ", " << dest << "\n";
      o << "9:\n";
      break;
    }
    case 'u': ins(o) << "movl $1, " << dest32 << "\n"; break;
    case 'm': ins(o) << "movl $-1, " << dest32 << "\n"; break;
  }
}

// Moves into registers, in an order in which no move overwrites a register
// that a later one still reads. False when the moves form a cycle.
bool order_moves(std::vector<Move> moves, std::vector<Move> &out) {
  while (!moves.empty()) {
    bool progress = false;
    for (size_t i = 0; i < moves.size(); ++i) {
      bool blocked = false;
      for (size_t j = 0; j < moves.size(); ++j)
        blocked = blocked || (j != i && !moves[i].vector && moves[j].from == moves[i].to &&
                              moves[j].from < kIntArgRegs);
      if (blocked) continue;
      out.push_back(moves[i]);
      moves.erase(moves.begin() + long(i));
      progress = true;
      break;
    }
    if (!progress) return false;
  }
  return true;
}

}  // namespace

std::string check_ref(const Row &r) {
  std::vector<Move> moves = moves_of(r.params), ordered, regs;
  bool call = r.form == "ref-call", on_stack = false;
  for (const Move &m : moves) {
    if (m.vector && m.to >= kVecArgRegs) return "more reals than vector registers";
    if (m.vector || m.to < kIntArgRegs) {
      regs.push_back(m);
      continue;
    }
    on_stack = true;
    if (!call && (m.code != 'P' || m.from != m.to))
      return "a value the routine takes on the stack needs the ref-call form";
  }
  if (call && !on_stack) return "nothing goes on the stack: use the ref form";
  if (!order_moves(regs, ordered)) return "the register moves form a cycle";
  return "";
}

std::string ref_saved(const Row &r) { return std::string(caller_arguments(r.params), 'P'); }

// Reading adapter, fast path and after resolution, %rax = routine:
// every value is read through the caller's address at its width (i 32 bits,
// q 64, n an INTEGER of the decided interface width widened to 64, f and d
// into the next vector register), constants loaded (u 1, m -1), addresses
// passed on (P), all into the routine's argument positions; registers other
// than those, %r10 and %r11 are untouched. ref: a jump, the caller's stack
// untouched. ref-call: the values the routine takes on the stack go into
// an outgoing area, then a call; both result registers come back unchanged.
void emit_ref_transfer(std::ostream &o, const Row &r) {
  std::vector<Move> moves = moves_of(r.params), regs, ordered;
  int words = 0;
  for (const Move &m : moves) {
    if (m.vector || m.to < kIntArgRegs) regs.push_back(m);
    else words = m.to - kIntArgRegs + 1;
  }
  bool call = r.form == "ref-call";
  int area = call ? 8 * words + (words % 2 == 0 ? 8 : 0) : 0;  // entered with %rsp = 8 mod 16
  if (call) ins(o) << "subq $" << area << ", %rsp\n\t.cfi_adjust_cfa_offset " << area << "\n";
  // The outgoing words first: they write no argument register. (In the jump
  // form the routine finds its stack arguments where the caller put them.)
  for (const Move &m : moves) {
    if (!call || m.vector || m.to < kIntArgRegs) continue;
    emit_move(o, m, area, "%r10", "%r10d");
    ins(o) << "movq %r10, " << 8 * (m.to - kIntArgRegs) << "(%rsp)\n";
  }
  order_moves(regs, ordered);
  for (const Move &m : ordered) {
    if (m.vector) {
      std::string at = address(o, m.from, area);
      ins(o) << (m.code == 'f' ? "movss " : "movsd ") << at << ", %xmm" << m.to << "\n";
    } else {
      emit_move(o, m, area, reg64(m.to), reg32(m.to));
    }
  }
  ins(o) << (call ? "call *%rax\n" : "jmp *%rax\n");
  emit_fast_path_end(o);
  if (!call) return;
  ins(o) << "addq $" << area << ", %rsp\n\t.cfi_adjust_cfa_offset -" << area << "\n";
  ins(o) << "ret\n";
}

// Cell form, %rax = routine: the caller's third argument, stored whole in a
// cell of this call's frame, reaches the routine as a one-element array:
// first and second arguments as they came, the 32-bit count 1 third, the
// cell's address fourth. A call, since the cell must outlive the routine's
// run; both result registers come back unchanged.
void emit_cell_transfer(std::ostream &o) {
  ins(o) << "subq $24, %rsp\n\t.cfi_adjust_cfa_offset 24\n";
  ins(o) << "movq %rdx, 8(%rsp)\n";
  ins(o) << "movl $1, %edx\n";
  ins(o) << "leaq 8(%rsp), %rcx\n";
  ins(o) << "call *%rax\n";
  emit_fast_path_end(o);
  ins(o) << "addq $24, %rsp\n\t.cfi_adjust_cfa_offset -24\n";
  ins(o) << "ret\n";
}

// Verbose form: on every call it asks qnt_serv_iface_verbose_mode for the
// verbose flag's address first, keeping its three arguments (pushed whole).
// A non-zero flag takes the first slot and link name in the jump form; a
// zero flag, or a null address (the query's own resolution failed and an
// exit hook returned), takes the second in the cell form. Each path's slow
// path is the stub of its form, entered with %r10 = slot, %r11 = link name.
void emit_verbose_trampoline(std::ostream &o, const Row &r, const std::vector<std::string> &slots,
                             const std::vector<std::string> &links,
                             const std::vector<std::string> &stubs) {
  std::string quiet = ".L" + r.function + "_quiet";
  std::vector<std::string> names{r.function};
  names.insert(names.end(), r.aliases.begin(), r.aliases.end());
  emit_entry_begin(o, names);
  for (int k = 0; k < 3; ++k) ins(o) << "pushq " << reg64(k) << "\n\t.cfi_adjust_cfa_offset 8\n";
  ins(o) << "call qnt_serv_iface_verbose_mode@PLT\n";
  for (int k = 2; k >= 0; --k) ins(o) << "popq " << reg64(k) << "\n\t.cfi_adjust_cfa_offset -8\n";
  ins(o) << "testq %rax, %rax\n";
  ins(o) << "jz " << quiet << "\n";
  ins(o) << "cmpl $0, (%rax)\n";
  ins(o) << "je " << quiet << "\n";
  ins(o) << "movq " << slots[0] << "(%rip), %rax\n";
  ins(o) << "testq %rax, %rax\n";
  ins(o) << "jz 1f\n";
  ins(o) << "jmp *%rax\n";
  emit_fast_path_end(o);
  o << "1:\n";
  ins(o) << "leaq " << slots[0] << "(%rip), %r10\n";
  ins(o) << "leaq " << links[0] << "(%rip), %r11\n";
  ins(o) << "jmp " << stubs[0] << "\n";
  o << quiet << ":\n";
  ins(o) << "movq " << slots[1] << "(%rip), %rax\n";
  ins(o) << "testq %rax, %rax\n";
  ins(o) << "jz 2f\n";
  emit_cell_transfer(o);
  o << "2:\n";
  ins(o) << "leaq " << slots[1] << "(%rip), %r10\n";
  ins(o) << "leaq " << links[1] << "(%rip), %r11\n";
  ins(o) << "jmp " << stubs[1] << "\n";
  emit_entry_end(o, names);
}
