// Assembly text helpers shared by every form.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Start and end of a generated file: sections plus the notes that mark it as
// needing no executable stack and as IBT/SHSTK compatible.
void emit_file_begin(std::ostream &o, const std::string &what);
void emit_file_end(std::ostream &o);

// An exported function entered under every name of `names` (one address).
void emit_entry_begin(std::ostream &o, const std::vector<std::string> &names);
void emit_entry_end(std::ostream &o, const std::vector<std::string> &names);

// A file-local function (slow-path stubs).
void emit_local_begin(std::ostream &o, const std::string &label);
void emit_local_end(std::ostream &o, const std::string &label);

// Zero-filled 8-byte slot and a NUL-terminated string in read-only data.
void emit_slot(std::ostream &o, const std::string &label);
void emit_string(std::ostream &o, const std::string &label, const std::string &text);

// Instruction line with a tab indent.
std::ostream &ins(std::ostream &o);
