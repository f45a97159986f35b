// The cost of a trampoline: its fast path against a direct call of the same
// routine, and a resolution with the libraries already open.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>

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
void dgesv_(const int *, const int *, double *, const int *, int *, double *, const int *, int *);
void dgetrs_(const char *, const int *, const int *, const double *, const int *, const int *,
             double *, const int *, int *);
double ddot_(const int *, const double *, const int *, const double *, const int *);
void dgemm_(const char *, const char *, const int *, const int *, const int *, const double *,
            const double *, const int *, const double *, const int *, const double *, double *,
            const int *);
void dsymm_(const char *, const char *, const int *, const int *, const double *, const double *,
            const int *, const double *, const int *, const double *, double *, const int *);
void qnt_vm_vsmul_omp_offload_lp64(int, const float *, const float *, float *, void *);
void vsCeil(int, const float *, float *);
void vsceil_(const int *, const float *, float *);
void vmsCeil(int, const float *, float *, long long);
void VMSCEIL_(const int *, const float *, float *, const int *);
}
using ddot_t = decltype(&ddot_);
using dsymm_t = decltype(&dsymm_);
using vsmul_t = decltype(&qnt_vm_vsmul_omp_offload_lp64);
using dgesv_t = decltype(&dgesv_);
using dgetrs_t = decltype(&dgetrs_);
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

// A 4x4 system: factor and solve (the matrix is refreshed each time), and a
// solve with one right-hand side from a kept factorization.
const double kSystem[16] = {4, 1, 0, 2, 1, 5, 1, 0, 0, 1, 6, 1, 2, 0, 1, 7};

template <typename Dgesv>
void dgesv_4x4(benchmark::State &state, Dgesv dgesv) {
  const int four = 4, one = 1;
  int ipiv[4], info;
  double a[16], b[4];
  for (auto _ : state) {
    std::copy(kSystem, kSystem + 16, a);
    std::fill(b, b + 4, 1.0);
    dgesv(&four, &one, a, &four, ipiv, b, &four, &info);
    benchmark::DoNotOptimize(b);
  }
}

template <typename Dgetrs>
void dgetrs_1(benchmark::State &state, Dgetrs dgetrs) {
  const int four = 4, one = 1;
  int ipiv[4], info;
  double lu[16], b[4] = {1, 1, 1, 1};
  std::copy(kSystem, kSystem + 16, lu);
  dgesv_(&four, &one, lu, &four, ipiv, b, &four, &info);
  for (auto _ : state) {
    dgetrs("N", &four, &one, lu, &four, ipiv, b, &four, &info);
    benchmark::DoNotOptimize(b);
  }
}

void BM_Trampoline_Dgesv4x4(benchmark::State &state) { dgesv_4x4(state, &dgesv_); }
void BM_Direct_Dgesv4x4(benchmark::State &state) { dgesv_4x4(state, real<dgesv_t>("DGESV")); }
void BM_Trampoline_Dgetrs1(benchmark::State &state) { dgetrs_1(state, &dgetrs_); }
void BM_Direct_Dgetrs1(benchmark::State &state) { dgetrs_1(state, real<dgetrs_t>("DGETRS")); }
BENCHMARK(BM_Trampoline_Dgesv4x4);
BENCHMARK(BM_Direct_Dgesv4x4);
BENCHMARK(BM_Trampoline_Dgetrs1);
BENCHMARK(BM_Direct_Dgetrs1);

void BM_Trampoline_Ddot1(benchmark::State &state) { ddot_n1(state, &ddot_); }
void BM_Direct_Ddot1(benchmark::State &state) { ddot_n1(state, real<ddot_t>("DDOT")); }
void BM_Trampoline_Dgemm4x4(benchmark::State &state) { dgemm_4x4(state, &dgemm_); }
void BM_Direct_Dgemm4x4(benchmark::State &state) { dgemm_4x4(state, real<dgemm_t>("DGEMM")); }
BENCHMARK(BM_Trampoline_Ddot1);
BENCHMARK(BM_Direct_Ddot1);
BENCHMARK(BM_Trampoline_Dgemm4x4);
BENCHMARK(BM_Direct_Dgemm4x4);

// Routines that return at once, so that the trampoline's share shows: a
// call-form entry (twelve arguments, two hidden lengths appended) and an
// offload vector-math entry (a jump to the device library's routine).
void dsymm_0(benchmark::State &state, dsymm_t dsymm) {
  const int zero = 0;
  const double one = 1;
  double a = 0, b = 0, c = 0;
  for (auto _ : state) {
    dsymm("L", "U", &zero, &zero, &one, &a, &zero, &b, &zero, &one, &c, &zero);
    benchmark::ClobberMemory();
  }
}
void BM_Trampoline_CallForm_Dsymm(benchmark::State &state) { dsymm_0(state, &dsymm_); }
void BM_Direct_CallForm_Dsymm(benchmark::State &state) {
  dsymm_0(state, real<dsymm_t>("DSYMM"));
}
BENCHMARK(BM_Trampoline_CallForm_Dsymm);
BENCHMARK(BM_Direct_CallForm_Dsymm);

void vsmul_0(benchmark::State &state, vsmul_t vsmul) {
  float a = 0, b = 0, r = 0;
  for (auto _ : state) {
    vsmul(0, &a, &b, &r, nullptr);
    benchmark::ClobberMemory();
  }
}
void BM_Trampoline_Offload_Vsmul(benchmark::State &state) {
  vsmul_0(state, &qnt_vm_vsmul_omp_offload_lp64);
}
void BM_Direct_Offload_Vsmul(benchmark::State &state) {
  qnt_vm_vsmul_omp_offload_lp64(0, nullptr, nullptr, nullptr, nullptr);  // loads the device library
  void *device = dlopen("libqnt_sycl_vm.so.5", RTLD_NOW | RTLD_NOLOAD);
  vsmul_0(state, reinterpret_cast<vsmul_t>(dlsym(device, "qnt_vm_vsmul_omp_offload_lp64")));
}
BENCHMARK(BM_Trampoline_Offload_Vsmul);
BENCHMARK(BM_Direct_Offload_Vsmul);

// A vector function of zero elements: the C name (a jump), the Fortran name
// (a count read, then a jump) and the accuracy-mode wrappers (two calls of
// VMLSETMODE_ around a call of the routine, in both conventions).
void BM_Direct_VsCeil(benchmark::State &state) {
  float a = 0, r = 0;
  vsCeil(0, &a, &r);
  auto direct = reinterpret_cast<decltype(&vsCeil)>(dlsym(core(), "vsCeil"));
  for (auto _ : state) {
    direct(0, &a, &r);
    benchmark::ClobberMemory();
  }
}
void BM_Trampoline_VsCeil(benchmark::State &state) {
  float a = 0, r = 0;
  for (auto _ : state) {
    vsCeil(0, &a, &r);
    benchmark::ClobberMemory();
  }
}
void BM_Trampoline_Fortran_VsCeil(benchmark::State &state) {
  const int zero = 0;
  float a = 0, r = 0;
  for (auto _ : state) {
    vsceil_(&zero, &a, &r);
    benchmark::ClobberMemory();
  }
}
void BM_Trampoline_Wrapper_VmsCeil(benchmark::State &state) {
  float a = 0, r = 0;
  for (auto _ : state) {
    vmsCeil(0, &a, &r, 1);
    benchmark::ClobberMemory();
  }
}
void BM_Trampoline_FortranWrapper_VmsCeil(benchmark::State &state) {
  const int zero = 0, mode = 1;
  float a = 0, r = 0;
  for (auto _ : state) {
    VMSCEIL_(&zero, &a, &r, &mode);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Direct_VsCeil);
BENCHMARK(BM_Trampoline_VsCeil);
BENCHMARK(BM_Trampoline_Fortran_VsCeil);
BENCHMARK(BM_Trampoline_Wrapper_VmsCeil);
BENCHMARK(BM_Trampoline_FortranWrapper_VmsCeil);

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
