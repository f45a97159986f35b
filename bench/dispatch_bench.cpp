// The cost of a trampoline: its fast path against a direct call of the same
// routine, and a resolution with the libraries already open.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include "qnt_core.h"
#include "qnt_service.h"

namespace {

void *core() {
  static void *handle = dlopen("libqnt_core.so.2", RTLD_NOW | RTLD_NOLOAD);
  return handle;
}

void BM_Trampoline_GetMaxThreads(benchmark::State &state) {
  QNT_Get_Max_Threads();  // resolved before timing
  for (auto _ : state) benchmark::DoNotOptimize(QNT_Get_Max_Threads());
}
BENCHMARK(BM_Trampoline_GetMaxThreads);

void BM_Direct_GetMaxThreads(benchmark::State &state) {
  QNT_Get_Max_Threads();
  auto direct = reinterpret_cast<int (*)()>(dlsym(core(), "QNT_GET_MAX_THREADS"));
  benchmark::DoNotOptimize(direct);
  for (auto _ : state) benchmark::DoNotOptimize(direct());
}
BENCHMARK(BM_Direct_GetMaxThreads);

void BM_Trampoline_Lsame(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(lsame_("a", "a", 1, 1));
}
BENCHMARK(BM_Trampoline_Lsame);

void BM_Direct_Lsame(benchmark::State &state) {
  lsame_("a", "a", 1, 1);
  auto direct =
      reinterpret_cast<int (*)(const char *, const char *, int, int)>(dlsym(core(), "LSAME"));
  benchmark::DoNotOptimize(direct);
  for (auto _ : state) benchmark::DoNotOptimize(direct("a", "a", 1, 1));
}
BENCHMARK(BM_Direct_Lsame);

// What a slow path adds to the first call once the libraries are open: the
// lock, the lookup in the interface library and then the core, the unlock.
void BM_Resolution(benchmark::State &state) {
  QNT_Get_Max_Threads();
  for (auto _ : state) {
    qnt_sdl_lock();
    benchmark::DoNotOptimize(qnt_sdl_load_function("QNT_GET_MAX_THREADS"));
    qnt_sdl_unlock();
  }
}
BENCHMARK(BM_Resolution);

}  // namespace

int main(int argc, char **argv) {
  QNT_Set_Threading_Layer(1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
