// The dispatch cost of the jump-form BLAS entries by where each entry starts
// in its 64-byte cache line. Every entry resolves to a routine of this
// program's own stand-in core that returns at once (all alike, one per link
// name). For each offset, one loop calls every entry at that offset in turn,
// a run of calls each, and the same loop calls the routines those entries
// reach: same call site, same kind of call, same callees, so the difference
// is the entries' fast path alone. The summary gives, per offset, the best
// run of each side and their difference, and the worst offset; run it with
// repetitions, interleaved, so that a moment of noise spoils one run only:
//   offset_bench --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "table_rows.h"

namespace {

using Routine = void (*)();

struct Offset {
  std::vector<Routine> entries, routines;
};

std::map<int, Offset> by_offset;  // entry address mod 64

// Calls in a row to one routine: the steady state of a program that calls
// it in a loop, whatever the size of its offset's group.
constexpr int kRun = 1000;

// A run of calls of each, in order. Out of line, so that both sides run the
// very same instructions apart from their callees.
__attribute__((noinline)) void call_each(const Routine *fns, size_t n) {
  for (size_t i = 0; i < n; ++i)
    for (int k = 0; k < kRun; ++k) fns[i]();
}

void calls(benchmark::State &state, const std::vector<Routine> *fns) {
  for (auto _ : state) call_each(fns->data(), fns->size());
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(fns->size()) * kRun);
}

std::string name(const char *side, int offset) {
  char text[32];
  std::snprintf(text, sizeof text, "%s/at:%02d", side, offset);
  return text;
}

// Every jump-form entry of the table, resolved by a first call; false when
// an entry or its routine cannot be found.
bool load(const char *library, const std::string &table) {
  void *lib = dlopen(library, RTLD_NOW | RTLD_LOCAL), *core = nullptr;
  if (lib == nullptr) return false;
  auto set_layer = reinterpret_cast<int (*)(int)>(dlsym(lib, "QNT_Set_Threading_Layer"));
  if (set_layer == nullptr) return false;
  set_layer(1);  // sequential: the stand-in threading layer beside this program
  for (const TableRow &r : read_table(table)) {
    if (r.form != "jump" && r.form != "jump-va") continue;
    auto entry = reinterpret_cast<Routine>(dlsym(lib, r.names[0].c_str()));
    if (entry == nullptr) return false;
    entry();  // resolves: the routine returns at once whatever the registers hold
    if (core == nullptr) core = dlopen(QNT_CORE, RTLD_NOW | RTLD_NOLOAD);
    auto routine = core ? reinterpret_cast<Routine>(dlsym(core, r.link.c_str())) : nullptr;
    if (routine == nullptr) return false;
    Offset &at = by_offset[int(reinterpret_cast<uintptr_t>(entry) % 64)];
    at.entries.push_back(entry);
    at.routines.push_back(routine);
  }
  return !by_offset.empty();
}

// Keeps the best time per call of every benchmark while the console shows
// them all.
class Best : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns;
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      auto items = run.counters.find("items_per_second");
      if (items == run.counters.end()) continue;
      double per_call = 1e9 / items->second.value;
      auto it = ns.emplace(run.run_name.function_name, per_call).first;
      it->second = std::min(it->second, per_call);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void summarize(const Best &best) {
  std::printf("\nentry offset  entries  through entry  direct  dispatch (ns per call)\n");
  int worst = -1;
  double worst_cost = 0;
  for (const auto &[offset, at] : by_offset) {
    auto entry = best.ns.find(name("dispatch", offset)), direct = best.ns.find(name("direct", offset));
    if (entry == best.ns.end() || direct == best.ns.end()) continue;
    double cost = entry->second - direct->second;
    std::printf("%12d  %7zu  %13.3f  %6.3f  %8.3f\n", offset, at.entries.size(), entry->second,
                direct->second, cost);
    if (worst < 0 || cost > worst_cost) worst = offset, worst_cost = cost;
  }
  if (worst >= 0) std::printf("worst offset: %d, %.3f ns per call\n", worst, worst_cost);
}

}  // namespace

int main(int argc, char **argv) {
  if (!load(QNT_LIBRARY, QNT_BLAS_TABLE)) {
    std::fprintf(stderr, "offset_bench: the entries or their stand-in routines are missing\n");
    return 1;
  }
  for (const auto &[offset, at] : by_offset) {
    benchmark::RegisterBenchmark(name("dispatch", offset).c_str(), calls, &at.entries);
    benchmark::RegisterBenchmark(name("direct", offset).c_str(), calls, &at.routines);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Best best;
  benchmark::RunSpecifiedBenchmarks(&best);
  benchmark::Shutdown();
  summarize(best);
  return 0;
}
