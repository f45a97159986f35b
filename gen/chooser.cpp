// The interface-layer choosers of data fitting: per call, the integer width
// of the interface code in force picks one of two slots and the width at
// which the integer arguments reach the routine.
//
// Argument kinds (the params column): H a task handle (by value; the
// by-reference names read it through the caller's address, 8 bytes), A the
// address of a handle, P an address, I an integer, O an optional integer
// (by-reference names: a null address gives 0).
#include <cctype>

#include "abi.h"
#include "emit.h"
#include "form_steps.h"
#include "forms.h"

namespace {

constexpr const char *kDecide = "chooser_decide";
constexpr const char *kResolve = "chooser_resolve";

bool is_integer(char kind) { return kind == 'I' || kind == 'O'; }

// The routine part of a link name: "dfsEditPtr" -> "seditptr".
std::string part_of(const Row &r) {
  std::string part = r.link.substr(2);
  for (char &c : part) c = char(std::tolower(static_cast<unsigned char>(c)));
  return part;
}

// Where the wide branch of a by-reference name must call: an optional
// integer among the stack arguments is replaced by its value.
bool wide_calls(const Row &r) {
  for (size_t k = kIntArgRegs; k < r.params.size(); ++k)
    if (r.params[k] == 'O') return true;
  return false;
}

// One argument's value into `dest` (%r11 for a stack word), read through
// the caller's address held in `dest`: 8 bytes, or 4 in the narrow branch,
// or 0 for a null address of an optional integer.
void emit_read(std::ostream &o, char kind, bool wide, const std::string &dest,
               const std::string &dest32, const std::string &skip) {
  if (kind == 'O') {
    ins(o) << "testq " << dest << ", " << dest << "\n";
    ins(o) << "jz " << skip << "\n";
  }
  if (wide) ins(o) << "movq (" << dest << "), " << dest << "\n";
  else ins(o) << "movl (" << dest << "), " << dest32 << "\n";
  if (kind == 'O') o << skip << ":\n";
}

// One branch's transfer, %rax = routine. C names: the narrow branch cuts
// integers to their low 32 bits (upper half cleared), the wide branch
// passes everything as it came. By-reference names: handles and integers
// are read through the caller's addresses. The call form copies every
// stack argument (narrowed or read the same way) below the return address.
void emit_branch_transfer(std::ostream &o, const Row &r, bool wide, const std::string &tag) {
  bool byref = r.form == "choose-ref";
  int n = int(r.params.size()), label = 0;
  auto next = [&] { return tag + "_" + std::to_string(label++); };
  for (int k = 0; k < n && k < kIntArgRegs; ++k) {
    char kind = r.params[k];
    if (byref && kind == 'H') ins(o) << "movq (" << reg64(k) << "), " << reg64(k) << "\n";
    if (byref && is_integer(kind)) emit_read(o, kind, wide, reg64(k), reg32(k), next());
    if (!byref && !wide && is_integer(kind)) ins(o) << "movl " << reg32(k) << ", " << reg32(k) << "\n";
  }
  bool call = wide ? byref && wide_calls(r) : n > kIntArgRegs;
  if (!call) {
    ins(o) << "jmp *%rax\n";
    emit_fast_path_end(o);
    return;
  }
  int words = n - kIntArgRegs;
  int area = 8 * words + (words % 2 == 0 ? 8 : 0);  // entered with %rsp = 8 mod 16
  ins(o) << "subq $" << area << ", %rsp\n\t.cfi_adjust_cfa_offset " << area << "\n";
  for (int w = 0; w < words; ++w) {
    char kind = r.params[kIntArgRegs + w];
    std::string from = std::to_string(area + 8 + 8 * w) + "(%rsp)";
    if (!byref && is_integer(kind)) {
      ins(o) << "movl " << from << ", %r11d\n";
    } else {
      ins(o) << "movq " << from << ", %r11\n";
      if (byref && is_integer(kind)) emit_read(o, kind, wide, "%r11", "%r11d", next());
    }
    ins(o) << "movq %r11, " << 8 * w << "(%rsp)\n";
  }
  ins(o) << "call *%rax\n";
  emit_fast_path_end(o);
  ins(o) << "addq $" << area << ", %rsp\n\t.cfi_adjust_cfa_offset -" << area << "\n";
  ins(o) << "ret\n";
}

// Helpers entered by a call from a chooser, so with %rsp = 0 mod 16; both
// keep the six integer argument registers whole (choosers take no real).
void emit_saving_helper(std::ostream &o, const Row &r, const char *label, bool resolve) {
  emit_local_begin(o, label);
  ins(o) << "subq $64, %rsp\n\t.cfi_adjust_cfa_offset 64\n";
  ins(o) << "movq %r10, 0(%rsp)\n";
  ins(o) << "movq %r11, 8(%rsp)\n";
  for (int k = 0; k < kIntArgRegs; ++k)
    ins(o) << "movq " << reg64(k) << ", " << 16 + 8 * k << "(%rsp)\n";
  if (resolve) {
    emit_locked_resolution(o, r, "0(%rsp)", "8(%rsp)");
  } else {
    ins(o) << "call qnt_determine_interface_layer@PLT\n";
    ins(o) << "movq 0(%rsp), %r10\n";
    ins(o) << "movl %eax, (%r10)\n";
  }
  for (int k = 0; k < kIntArgRegs; ++k)
    ins(o) << "movq " << 16 + 8 * k << "(%rsp), " << reg64(k) << "\n";
  ins(o) << "addq $64, %rsp\n\t.cfi_adjust_cfa_offset -64\n";
  ins(o) << "ret\n";
  emit_local_end(o, label);
}

}  // namespace

ChooserCells chooser_cells(const Row &r) {
  std::string part = part_of(r);
  return {"df_" + part + ".qnt_interface", r.function + ".p_" + part + "_lp",
          r.function + ".p_" + part + "_ilp"};
}

std::string check_chooser(const Row &r) {
  if (r.params.empty() || r.result != 'I' || r.resolver != "std" || r.ending != "fatal")
    return "a chooser takes arguments, returns an integer, resolves by the standard resolver "
           "and ends fatally";
  if (r.link.compare(0, 2, "df") != 0 || r.link.size() < 3) return "a chooser's link name is df...";
  if (r.form != "choose-ref") return "";
  for (size_t k = kIntArgRegs; k < r.params.size(); ++k)
    if (r.params[k] == 'H' || (r.params[k] == 'I' && !wide_calls(r)))
      return "a by-reference chooser reads no handle, and an integer only in its call form, "
             "from the stack";
  return "";
}

// Chooser entry. Step 1: the unit's copy of the interface code, filled on
// its first call from qnt_determine_interface_layer (outside the lock, the
// argument registers kept) with one 32-bit store. Step 2: bit 0 picks the
// branch. Step 3: the branch's slot; an empty one is resolved by the
// chunk's helper (lock, standard resolver, store, unlock, registers kept),
// then read again; still empty, the fatal ending: qnt_serv_iface_exit(2),
// then 0, no routine called. Step 4: the branch's transfer (above). Touches
// %rax, %r10, %r11 and, in the call forms, its own outgoing area.
void emit_chooser(std::ostream &o, const Row &r, const std::string &link) {
  ChooserCells cells = chooser_cells(r);
  std::string tag = ".L" + r.function;
  std::vector<std::string> names = names_of(r);
  emit_entry_begin(o, names);
  ins(o) << "movl " << cells.copy << "(%rip), %eax\n";
  ins(o) << "cmpl $-1, %eax\n";
  ins(o) << "jne " << tag << "_known\n";
  ins(o) << "leaq " << cells.copy << "(%rip), %r10\n";
  ins(o) << "call " << kDecide << "\n";
  o << tag << "_known:\n";
  ins(o) << "testb $1, %al\n";
  ins(o) << "jnz " << tag << "_wide\n";
  for (bool wide : {false, true}) {
    const std::string &slot = wide ? cells.wide : cells.narrow;
    std::string branch = tag + (wide ? "_wide" : "_narrow");
    if (wide) o << branch << ":\n";
    ins(o) << "movq " << slot << "(%rip), %rax\n";
    ins(o) << "testq %rax, %rax\n";
    ins(o) << "jnz " << branch << "_go\n";
    ins(o) << "leaq " << slot << "(%rip), %r10\n";
    ins(o) << "leaq " << link << "(%rip), %r11\n";
    ins(o) << "call " << kResolve << "\n";
    ins(o) << "movq " << slot << "(%rip), %rax\n";
    ins(o) << "testq %rax, %rax\n";
    ins(o) << "jz " << tag << "_fail\n";
    o << branch << "_go:\n";
    emit_branch_transfer(o, r, wide, branch);
  }
  o << tag << "_fail:\n";
  ins(o) << "subq $8, %rsp\n\t.cfi_adjust_cfa_offset 8\n";
  ins(o) << "movl $2, %edi\n";
  ins(o) << "call qnt_serv_iface_exit@PLT\n";
  ins(o) << "addq $8, %rsp\n\t.cfi_adjust_cfa_offset -8\n";
  ins(o) << "xorl %eax, %eax\n";
  ins(o) << "ret\n";
  emit_entry_end(o, names);
}

// A unit's copy of the interface code: 32 bits, -1 until its first call.
void emit_interface_copy(std::ostream &o, const std::string &label) {
  o << "\t.data\n\t.p2align 2\n\t.type " << label << ", @object\n\t.size " << label
    << ", 4\n" << label << ":\n\t.long -1\n";
}

void emit_chooser_helpers(std::ostream &o, const Row &r) {
  emit_saving_helper(o, r, kDecide, false);
  emit_saving_helper(o, r, kResolve, true);
}
