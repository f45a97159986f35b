// Trampoline forms: what one table row becomes in assembly.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "gen.h"

// Trampolines whose rows give the same key share one slow-path stub.
std::string stub_key(const Row &r);

// "" when the row's form can carry what the row declares, else why not.
std::string check_form(const Row &r);

// The exported entry: every name of the row at one address.
void emit_trampoline(std::ostream &o, const Row &r, const std::string &slot,
                     const std::string &link, const std::string &stub);

// The slow path shared by every row with the same stub_key.
void emit_stub(std::ostream &o, const Row &r, const std::string &label);

// The re-passing form: no stub; it resolves through the chunk's resolution
// helper for its resolver, emitted once per chunk.
void emit_repass_trampoline(std::ostream &o, const Row &r, const std::string &slot,
                            const std::string &link);
std::string resolve_helper(const Row &r);
void emit_resolve_helper(std::ostream &o, const Row &r);

// The by-reference form (byref.cpp): the C entry is the row as a jump-form
// trampoline; the adapter, the row's alias, converts and then shares its
// slot and its slow-path stub.
std::string check_byref(const Row &r);
bool adapter_jumps(const Row &r);
Row c_entry(const Row &r);
void emit_adapter(std::ostream &o, const Row &r, const std::string &slot,
                  const std::string &link, const std::string &stub);

// The slot's symbol: <function>.FunctionAddress; a by-reference unit's
// <function>.funct_ptr, or .func_64_ptr for a _64 name.
std::string slot_name(const Row &r);

// The statistics families' reading adapters (ref, ref-call), the cell form
// and the verbose form (stats_forms.cpp).
std::string check_ref(const Row &r);
std::string ref_saved(const Row &r);  // what the slow path keeps: one P per register argument
void emit_ref_transfer(std::ostream &o, const Row &r);
void emit_cell_transfer(std::ostream &o);
void emit_verbose_trampoline(std::ostream &o, const Row &r, const std::vector<std::string> &slots,
                             const std::vector<std::string> &links,
                             const std::vector<std::string> &stubs);

// The interface-layer choosers (chooser.cpp): their cells, the unit's copy
// of the interface code shared by the rows of one link name and two slots
// per row; the entry; the two helpers emitted once per chunk.
struct ChooserCells {
  std::string copy, narrow, wide;
};
ChooserCells chooser_cells(const Row &r);
std::string check_chooser(const Row &r);
void emit_interface_copy(std::ostream &o, const std::string &label);
void emit_chooser(std::ostream &o, const Row &r, const std::string &link);
void emit_chooser_helpers(std::ostream &o, const Row &r);
