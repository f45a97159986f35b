// The host generator: turns the per-routine tables into assembly.
//   qnt_gen trampolines  one family's trampolines, export list
//   qnt_gen probes       recording stand-in routines for the tests
//   qnt_gen forwarders   stand-in routines forwarding to real implementations
//   qnt_gen dump         the generated assembly of one named routine
//   qnt_gen catalog      the message catalog's text block and entries
#pragma once

#include <set>
#include <string>
#include <vector>

// One trampoline: one row of a family table.
struct Row {
  std::string function;              // defining name
  std::vector<std::string> aliases;  // further exported names of the same trampoline
                                     // (byref: the adapter, a function of its own)
  std::string link;                  // text passed to the resolver (verbose form: two, comma-separated)
  std::string params;                // declared classes, one letter each (see table.cpp)
  char result = '-';                 // '-' or a class letter
  int chars = 0;                     // CHARACTER arguments: a hidden length of 1 each
  bool batch = false;                // a 64-bit 0 appended after the explicit arguments
  std::string resolver;              // std, dev0..dev8, cdft, cdftcore
  std::string form;                  // jump, jump-va, setter, call, repass, byref, ref, ref-call,
                                     // cell, verbose, choose, choose-ref, vm-... (vm_forms.h)
  std::string ending;                // fatal, silent, hook
  std::vector<std::string> slots;    // shared slots named by the table (verbose: two);
                                     // empty: slot_name() derives the slot
  int line = 0;                      // where it stood in its table
  std::string slot;                  // rows expanded from a vector-math unit or control: their
                                     // shared slot's label (else slot_name() derives one)
  int width = 0;                     // by-reference forms: bytes of an INTEGER read through its
                                     // pointer (4 or 8); 0 when the values come by value
};

struct Table {
  std::string family;
  std::vector<Row> rows;
};

// Reads and checks a table; on error prints "<path>:<line>: ..." and returns false.
bool load_table(const std::string &path, const std::string &family, Table &out);

// Counts a table's trampolines: one per row, two for a by-reference unit.
size_t count_trampolines(const Table &t);

// Counts a table's exported names (function plus aliases of every row).
size_t count_names(const Table &t);

// The distinct link names of the tables named by argv[first..argc), with the
// NAME of every "--extra NAME" pair added; false when a table is unsound.
bool collect_link_names(int argc, char **argv, int first, std::set<std::string> &links);

int run_trampolines(int argc, char **argv);
int run_probes(int argc, char **argv);
int run_forwarders(int argc, char **argv);
int run_dump(int argc, char **argv);
int run_catalog(int argc, char **argv);
