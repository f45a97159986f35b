// qnt_gen forwarders OUT.S TABLE...: routines that forward each distinct link
// name of the tables to a real implementation, for stand-in libraries with
// real maths behind them. Each routine jumps through a slot of its own that
// the stand-in's constructor fills (forward.c); every register and stack word
// reaches the real routine as the trampoline passed it. An unfilled slot
// sends the call to `forward_missing` with the link name in %rdi.
//
// The stand-in finds the slots through `qnt_forward_table`: one record
// {link name, slot address} per routine, `qnt_forward_count` records.
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "emit.h"
#include "gen.h"

int run_forwarders(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qnt_gen forwarders OUT.S [TABLE...]\n");
    return 2;
  }
  std::set<std::string> links;
  if (!collect_link_names(argc, argv, 2, links)) return 1;
  std::ostringstream o, table;
  emit_file_begin(o, "forwarding stand-in routines");
  size_t n = 0;
  for (const std::string &link : links) {
    std::string id = std::to_string(n++);
    emit_slot(o, ".Lforward_slot_" + id);
    emit_string(o, ".Lforward_name_" + id, link);
    emit_routine_begin(o, link);
    ins(o) << "movq .Lforward_slot_" << id << "(%rip), %r11\n";
    ins(o) << "testq %r11, %r11\n";
    ins(o) << "jz 1f\n";
    ins(o) << "jmp *%r11\n";
    o << "1:\n";
    ins(o) << "leaq .Lforward_name_" << id << "(%rip), %rdi\n";
    ins(o) << "jmp forward_missing\n";
    emit_entry_end(o, {link});
    table << "\t.quad .Lforward_name_" << id << ", .Lforward_slot_" << id << "\n";
  }
  o << "\t.section .data.rel.ro,\"aw\"\n\t.p2align 3\n\t.globl qnt_forward_table\n"
       "\t.hidden qnt_forward_table\nqnt_forward_table:\n"
    << table.str() << "\t.globl qnt_forward_count\n\t.hidden qnt_forward_count\n"
    << "qnt_forward_count:\n\t.quad " << n << "\n";
  emit_file_end(o);
  std::ofstream f(argv[1]);
  f << o.str();
  return f ? 0 : 1;
}
