// Opening and closing the library, as a process that loads it on demand
// does. This program is not linked against it.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

namespace {

void BM_DlopenDlclose(benchmark::State &state) {
  for (auto _ : state) {
    void *h = dlopen(QNT_LIBRARY, int(state.range(0)) | RTLD_LOCAL);
    if (h == nullptr) state.SkipWithError(dlerror());
    dlclose(h);
  }
}
BENCHMARK(BM_DlopenDlclose)->Arg(RTLD_LAZY)->Arg(RTLD_NOW)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
