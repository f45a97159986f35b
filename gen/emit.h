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
// It is placed so that its fast path, from the entry through the first
// instruction marked by emit_fast_path_end (or through its last instruction
// when none is), lies in one 32-byte block and does not end on the block's
// last byte, wherever the path fits: the front end then fetches and caches it
// as one piece, and no branch of it crosses or ends on the boundary. Longer
// paths are packed with the rest.
void emit_entry_begin(std::ostream &o, const std::vector<std::string> &names);
void emit_entry_end(std::ostream &o, const std::vector<std::string> &names);

// A stand-in library's routine, 16-byte aligned as a compiler places a
// function; emit_entry_end ends it.
void emit_routine_begin(std::ostream &o, const std::string &name);

// Marks the end of the open entry's fast path: the instruction just written
// is its jump or call to the routine. Only the first mark of an entry
// counts; outside an entry (slow-path stubs) it does nothing.
void emit_fast_path_end(std::ostream &o);

// A file-local function (slow-path stubs).
void emit_local_begin(std::ostream &o, const std::string &label);
void emit_local_end(std::ostream &o, const std::string &label);

// Zero-filled 8-byte slot and a NUL-terminated string in read-only data.
void emit_slot(std::ostream &o, const std::string &label);
void emit_string(std::ostream &o, const std::string &label, const std::string &text);

// Instruction line with a tab indent.
std::ostream &ins(std::ostream &o);
