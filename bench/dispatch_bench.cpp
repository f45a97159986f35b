// The cost of a trampoline: its fast path against a direct call of the same
// routine from the same loop, and a resolution with the libraries already
// open.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <type_traits>

#include "qnt_core.h"
#include "qnt_service.h"

namespace {

void *core() {
  static void *handle = dlopen("libqnt_core.so.2", RTLD_NOW | RTLD_NOLOAD);
  return handle;
}

// The real library's or stand-in's routine, as the sibling hands it to the
// library.
template <typename T>
T real(const char *link) {
  return reinterpret_cast<T>(dlsym(core(), link));
}

// Both sides of a comparison run this very loop, calling through a pointer
// of the same type: the same instructions at the same place, the same kind
// of call, the same routine in the end; only what lies between the pointer
// and the routine differs. noipa: no copy of the loop specialised for a
// known pointer.
template <typename F, typename... Args>
__attribute__((noipa)) void calls(benchmark::State &state, F f, Args... args) {
  for (auto _ : state) {
    if constexpr (std::is_void_v<decltype(f(args...))>) {
      f(args...);
      benchmark::ClobberMemory();
    } else {
      benchmark::DoNotOptimize(f(args...));
    }
  }
}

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

// Routines that return at once, so that the entry's share shows: a jump
// form of the service interface and the character comparison.
void BM_Trampoline_GetMaxThreads(benchmark::State &state) {
  calls(state, &QNT_Get_Max_Threads);
}
void BM_Direct_GetMaxThreads(benchmark::State &state) {
  calls(state, real<decltype(&QNT_Get_Max_Threads)>("QNT_GET_MAX_THREADS"));
}
BENCHMARK(BM_Trampoline_GetMaxThreads);
BENCHMARK(BM_Direct_GetMaxThreads);

void BM_Trampoline_Lsame(benchmark::State &state) { calls(state, &lsame_, "a", "a", 1, 1); }
void BM_Direct_Lsame(benchmark::State &state) {
  calls(state, real<decltype(&lsame_)>("LSAME"), "a", "a", 1, 1);
}
BENCHMARK(BM_Trampoline_Lsame);
BENCHMARK(BM_Direct_Lsame);

// Real BLAS and LAPACK behind the entries: a dot product of one element, a
// 4x4 product, a 4x4 system factored and solved (the matrix refreshed each
// time) and a solve with one right-hand side from a kept factorization.
const int kOne = 1, kFour = 4;
const double kX = 1.5, kY = 2.5, kAlpha = 1;
double a4[16], b4[16], c4[16];
const double kSystem[16] = {4, 1, 0, 2, 1, 5, 1, 0, 0, 1, 6, 1, 2, 0, 1, 7};

void BM_Trampoline_Ddot1(benchmark::State &state) {
  calls(state, &ddot_, &kOne, &kX, &kOne, &kY, &kOne);
}
void BM_Direct_Ddot1(benchmark::State &state) {
  calls(state, real<decltype(&ddot_)>("DDOT"), &kOne, &kX, &kOne, &kY, &kOne);
}
BENCHMARK(BM_Trampoline_Ddot1);
BENCHMARK(BM_Direct_Ddot1);

template <typename Dgemm>
void dgemm_4x4(benchmark::State &state, Dgemm dgemm) {
  for (int i = 0; i < 16; ++i) a4[i] = b4[i] = i, c4[i] = 0;
  calls(state, dgemm, "N", "N", &kFour, &kFour, &kFour, &kAlpha, a4,
        &kFour, b4, &kFour, &kAlpha, c4, &kFour);
}
void BM_Trampoline_Dgemm4x4(benchmark::State &state) { dgemm_4x4(state, &dgemm_); }
void BM_Direct_Dgemm4x4(benchmark::State &state) {
  dgemm_4x4(state, real<decltype(&dgemm_)>("DGEMM"));
}
BENCHMARK(BM_Trampoline_Dgemm4x4);
BENCHMARK(BM_Direct_Dgemm4x4);

// The system is copied in before each factorization: the copy is part of
// both sides alike.
template <typename Dgesv>
void refreshed_dgesv(Dgesv dgesv) {
  static double a[16], b[4];
  static int ipiv[4], info;
  std::copy(kSystem, kSystem + 16, a);
  std::fill(b, b + 4, 1.0);
  dgesv(&kFour, &kOne, a, &kFour, ipiv, b, &kFour, &info);
}
void BM_Trampoline_Dgesv4x4(benchmark::State &state) {
  calls(state, &refreshed_dgesv<decltype(&dgesv_)>, &dgesv_);
}
void BM_Direct_Dgesv4x4(benchmark::State &state) {
  calls(state, &refreshed_dgesv<decltype(&dgesv_)>, real<decltype(&dgesv_)>("DGESV"));
}
BENCHMARK(BM_Trampoline_Dgesv4x4);
BENCHMARK(BM_Direct_Dgesv4x4);

template <typename Dgetrs>
void dgetrs_1(benchmark::State &state, Dgetrs dgetrs) {
  static double lu[16], b[4];
  static int ipiv[4], info;
  std::copy(kSystem, kSystem + 16, lu);
  std::fill(b, b + 4, 1.0);
  dgesv_(&kFour, &kOne, lu, &kFour, ipiv, b, &kFour, &info);
  calls(state, dgetrs, "N", &kFour, &kOne, lu, &kFour,
        ipiv, b, &kFour, &info);
}
void BM_Trampoline_Dgetrs1(benchmark::State &state) { dgetrs_1(state, &dgetrs_); }
void BM_Direct_Dgetrs1(benchmark::State &state) {
  dgetrs_1(state, real<decltype(&dgetrs_)>("DGETRS"));
}
BENCHMARK(BM_Trampoline_Dgetrs1);
BENCHMARK(BM_Direct_Dgetrs1);

// A call-form entry (twelve arguments, two hidden lengths appended) whose
// routine returns at once.
const int kZero = 0;
double d0;
void BM_Trampoline_CallForm_Dsymm(benchmark::State &state) {
  calls(state, &dsymm_, "L", "U", &kZero, &kZero, &kAlpha, &kX, &kZero, &kY, &kZero, &kAlpha,
        &d0, &kZero);
}
void BM_Direct_CallForm_Dsymm(benchmark::State &state) {
  calls(state, real<decltype(&dsymm_)>("DSYMM"), "L", "U", &kZero, &kZero, &kAlpha, &kX, &kZero,
        &kY, &kZero, &kAlpha, &d0, &kZero);
}
BENCHMARK(BM_Trampoline_CallForm_Dsymm);
BENCHMARK(BM_Direct_CallForm_Dsymm);

// An offload vector-math entry: a jump to the device library's routine.
float f0;
void BM_Trampoline_Offload_Vsmul(benchmark::State &state) {
  calls(state, &qnt_vm_vsmul_omp_offload_lp64, 0, &f0, &f0, &f0, static_cast<void *>(nullptr));
}
void BM_Direct_Offload_Vsmul(benchmark::State &state) {
  qnt_vm_vsmul_omp_offload_lp64(0, nullptr, nullptr, nullptr, nullptr);  // loads the device library
  void *device = dlopen("libqnt_sycl_vm.so.5", RTLD_NOW | RTLD_NOLOAD);
  calls(state,
        reinterpret_cast<decltype(&qnt_vm_vsmul_omp_offload_lp64)>(
            dlsym(device, "qnt_vm_vsmul_omp_offload_lp64")),
        0, &f0, &f0, &f0, static_cast<void *>(nullptr));
}
BENCHMARK(BM_Trampoline_Offload_Vsmul);
BENCHMARK(BM_Direct_Offload_Vsmul);

// A vector function of zero elements: the C name (a jump), the Fortran name
// (a count read, then a jump) and the accuracy-mode wrappers (two calls of
// VMLSETMODE_ around a call of the routine, in both conventions), each
// against the routine called directly with the C convention.
void BM_Direct_VsCeil(benchmark::State &state) {
  vsCeil(0, &f0, &f0);
  calls(state, real<decltype(&vsCeil)>("vsCeil"), 0, &f0, &f0);
}
void BM_Trampoline_VsCeil(benchmark::State &state) {
  calls(state, &vsCeil, 0, &f0, &f0);
}
void BM_Trampoline_Fortran_VsCeil(benchmark::State &state) {
  calls(state, &vsceil_, &kZero, &f0, &f0);
}
void BM_Trampoline_Wrapper_VmsCeil(benchmark::State &state) {
  calls(state, &vmsCeil, 0, &f0, &f0, 1LL);
}
void BM_Trampoline_FortranWrapper_VmsCeil(benchmark::State &state) {
  calls(state, &VMSCEIL_, &kZero, &f0, &f0, &kOne);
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
