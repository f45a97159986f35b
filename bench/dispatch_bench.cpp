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

extern "C" {
double ddot_(const int *, const double *, const int *, const double *, const int *);
void dgemm_(const char *, const char *, const int *, const int *, const int *, const double *,
            const double *, const int *, const double *, const int *, const double *, double *,
            const int *);
}
using ddot_t = decltype(&ddot_);
using dgemm_t = decltype(&dgemm_);

// The real library's routines, as the sibling hands them to the library.
template <typename T>
T real(const char *link) {
  return reinterpret_cast<T>(dlsym(core(), link));
}

template <typename Ddot>
void ddot_n1(benchmark::State &state, Ddot ddot) {
  const int one = 1;
  const double x = 1.5, y = 2.5;
  for (auto _ : state) benchmark::DoNotOptimize(ddot(&one, &x, &one, &y, &one));
}

template <typename Dgemm>
void dgemm_4x4(benchmark::State &state, Dgemm dgemm) {
  const int four = 4;
  const double one = 1;
  double a[16], b[16], c[16] = {};
  for (int i = 0; i < 16; ++i) a[i] = b[i] = i;
  for (auto _ : state) {
    dgemm("N", "N", &four, &four, &four, &one, a, &four, b, &four, &one, c, &four);
    benchmark::DoNotOptimize(c);
  }
}

void BM_Trampoline_Ddot1(benchmark::State &state) { ddot_n1(state, &ddot_); }
void BM_Direct_Ddot1(benchmark::State &state) { ddot_n1(state, real<ddot_t>("DDOT")); }
void BM_Trampoline_Dgemm4x4(benchmark::State &state) { dgemm_4x4(state, &dgemm_); }
void BM_Direct_Dgemm4x4(benchmark::State &state) { dgemm_4x4(state, real<dgemm_t>("DGEMM")); }
BENCHMARK(BM_Trampoline_Ddot1);
BENCHMARK(BM_Direct_Ddot1);
BENCHMARK(BM_Trampoline_Dgemm4x4);
BENCHMARK(BM_Direct_Dgemm4x4);

// What a slow path adds to the first call once the libraries are open: the
// lock, the lookup in the interface library and then the core, the unlock.
// A name the interface library lacks costs two lookups.
void BM_Resolution(benchmark::State &state, const char *link) {
  QNT_Get_Max_Threads();
  for (auto _ : state) {
    qnt_sdl_lock();
    benchmark::DoNotOptimize(qnt_sdl_load_function(link));
    qnt_sdl_unlock();
  }
}
BENCHMARK_CAPTURE(BM_Resolution, service, "QNT_GET_MAX_THREADS");
BENCHMARK_CAPTURE(BM_Resolution, blas, "DGEMM");

}  // namespace

int main(int argc, char **argv) {
  QNT_Set_Threading_Layer(1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
