// qnt_gen probes OUT.S TABLE... [--extra NAME]...: recording stand-in routines
// for the tests, one per distinct link name of the tables. Each is entered
// like the real routine and jumps, with %r11 = its link name, to the hidden
// capture entry `probe_capture` linked into the same stand-in library, which
// records the registers and stack words it was given.
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "emit.h"
#include "gen.h"

int run_probes(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: qnt_gen probes OUT.S TABLE... [--extra NAME]...\n");
    return 2;
  }
  std::set<std::string> links;
  if (!collect_link_names(argc, argv, 2, links)) return 1;
  std::ostringstream o;
  emit_file_begin(o, "recording stand-in routines");
  size_t n = 0;
  for (const std::string &link : links) {
    std::string label = ".Lprobe_name_" + std::to_string(n++);
    emit_string(o, label, link);
    emit_routine_begin(o, link);
    ins(o) << "leaq " << label << "(%rip), %r11\n";
    ins(o) << "jmp probe_capture\n";
    emit_entry_end(o, {link});
  }
  emit_file_end(o);
  std::ofstream f(argv[1]);
  f << o.str();
  return f ? 0 : 1;
}
