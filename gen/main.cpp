/*
 * Runs one generator mode, chosen by exact match of the first argument; a missing or unknown mode
 * prints usage and returns 2.
 */
#include <cstdio>
#include <cstring>

#include "gen.h"

int main(int argc, char **argv) {
  struct Mode {
    const char *name;
    int (*run)(int, char **);
  };
  static const Mode modes[] = {{"trampolines", run_trampolines},
                               {"probes", run_probes},
                               {"forwarders", run_forwarders},
                               {"dump", run_dump},
                               {"catalog", run_catalog}};
  if (argc >= 2)
    for (const Mode &m : modes)
      if (std::strcmp(argv[1], m.name) == 0) return m.run(argc - 1, argv + 1);
  std::fprintf(stderr, "usage: qnt_gen trampolines|probes|forwarders|dump|catalog ...\n");
  return 2;
}
