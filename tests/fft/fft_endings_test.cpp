// The endings of the FFT entries when their routine cannot be found and the
// application's exit hook returns. The resolver calls the hook once; the
// CPU variadic DFTI entries then return status 7 without calling it again,
// every other FFT entry calls it a second time and returns its zero. Each
// later call resolves again.
//   DftiWorld: core, interface and DFT device libraries without the FFT
//              routines; the cluster FFT core library has its own.
//   ClusterWorld: the cluster FFT core library without them too.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include "fft_entries.h"

extern "C" {
void QNT_Set_Exit_Handler(void (*)(int));
long DftiCommitDescriptor(void *);
const char *DftiErrorMessage(long);
int dfti_compute_forward_d_(void *, void *);
void *fftw_plan_dft_1d(int, void *, void *, int, unsigned);
double fftw_cost(void *);
int fftwf_alignment_of(float *);
void fftw_execute(void *);
void dfftw_execute_(void *);
void dfftw_plan_dft_cpu_lp64_(void *, void *, void *, void *, void *, void *, void *);
void *fftw_alloc_real(size_t);
long DftiCommitDescriptorDM(void *);
int DFTISETVALUEDMI_INTERNAL_(void *, void *, void *);
long qnt_cdft_DftiFreeDescriptorDM(void *);
}

namespace {

int hooks = 0;
void hook(int status) {
  EXPECT_EQ(status, 2);
  ++hooks;
}

struct Ending {
  const char *entry;
  std::function<long()> call;  // the entry's result, widened
  long result;
  int hook_calls;  // 1: the status ending; 2: the fatal ending
};

// A descriptor that passes the handle checks: signature at byte 56, two
// data arrays.
struct alignas(8) Descriptor {
  unsigned char bytes[1024] = {};
  Descriptor() {
    bytes[56] = 'D', bytes[57] = 'F', bytes[58] = 'T';
    bytes[48] = 2;
  }
} descriptor;
void *h = descriptor.bytes;
void *handle_out = nullptr;

void expect_endings(const Ending *cases, size_t n) {
  QNT_Set_Exit_Handler(hook);
  for (int round = 0; round < 2; ++round) {  // the slot stays empty: again
    for (size_t i = 0; i < n; ++i) {
      const Ending &c = cases[i];
      SCOPED_TRACE(std::string(c.entry) + (round ? ", second call" : ""));
      hooks = 0;
      EXPECT_EQ(c.call(), c.result);
      EXPECT_EQ(hooks, c.hook_calls);
    }
  }
}

TEST(DftiWorld, StatusEndingOfTheCpuVariadicEntries) {
  const Ending cases[] = {
      {"DftiCreateDescriptor", [] { return DftiCreateDescriptor(&handle_out, 36, 32, 1L, 8L); },
       7, 1},
      {"DftiCreateDescriptor_d_1d", [] { return DftiCreateDescriptor_d_1d(&handle_out, 32, 8L); },
       7, 1},
      {"DftiCreateDescriptor_s_1d", [] { return DftiCreateDescriptor_s_1d(&handle_out, 32, 8L); },
       7, 1},
      {"DftiCreateDescriptor_d_md",
       [] { return DftiCreateDescriptor_d_md(&handle_out, 32, 2L, &handle_out); }, 7, 1},
      {"DftiCreateDescriptor_s_md",
       [] { return DftiCreateDescriptor_s_md(&handle_out, 32, 2L, &handle_out); }, 7, 1},
      {"DftiSetValue", [] { return DftiSetValue(h, 4, 1.5); }, 7, 1},
      {"DftiGetValue", [] { return DftiGetValue(h, 0, &handle_out); }, 7, 1},
      {"DftiComputeForward", [] { return DftiComputeForward(h, h, h); }, 7, 1},
      {"DftiComputeBackward", [] { return DftiComputeBackward(h, h, h); }, 7, 1},
  };
  expect_endings(cases, std::size(cases));
}

TEST(DftiWorld, FatalEndingOfTheOtherFftEntries) {
  const Ending cases[] = {
      {"qnt_DftiComputeForward_omp_offload",
       [] { return qnt_DftiComputeForward_omp_offload(h, h, h, h); }, 0, 2},
      {"qnt_DftiComputeBackward_omp_offload",
       [] { return qnt_DftiComputeBackward_omp_offload(h, h, h, h); }, 0, 2},
      {"DftiCommitDescriptor", [] { return DftiCommitDescriptor(h); }, 0, 2},
      {"DftiErrorMessage", [] { return long(DftiErrorMessage(3)); }, 0, 2},
      {"dfti_compute_forward_d_", [] { return long(dfti_compute_forward_d_(&h, h)); }, 0, 2},
      {"fftw_plan_dft_1d", [] { return long(fftw_plan_dft_1d(8, h, h, -1, 64)); }, 0, 2},
      {"fftw_cost", [] { return long(fftw_cost(h) == 0.0 ? 0 : 1); }, 0, 2},
      {"fftwf_alignment_of", [] { return long(fftwf_alignment_of(nullptr)); }, 0, 2},
      {"fftw_execute", [] { return fftw_execute(h), 0L; }, 0, 2},
      {"dfftw_execute_", [] { return dfftw_execute_(&h), 0L; }, 0, 2},
      {"dfftw_plan_dft_cpu_lp64_", [] { return dfftw_plan_dft_cpu_lp64_(h, h, h, h, h, h, h), 0L; },
       0, 2},
      // The allocator has no ending of its own: QNT_malloc's is seen.
      {"fftw_alloc_real", [] { return long(fftw_alloc_real(4)); }, 0, 2},
      // The communicator cannot be converted without the MPI wrapper table:
      // an error status, where calling through null would crash.
      {"DftiCreateDescriptorDM",
       [] { return DftiCreateDescriptorDM(5, &handle_out, 36, 32, 2L, 0L); }, 7, 2},
  };
  expect_endings(cases, std::size(cases));
}

TEST(ClusterWorld, FatalEndingOfTheClusterEntries) {
  const Ending cases[] = {
      {"DftiCreateDescriptorDM",
       [] { return DftiCreateDescriptorDM(5, &handle_out, 36, 32, 0L, 0L); }, 0, 2},
      {"DftiComputeForwardDM", [] { return DftiComputeForwardDM(h, h, h); }, 0, 2},
      {"DftiSetValueDM", [] { return DftiSetValueDM(h, 4, 2.0); }, 0, 2},
      {"dftigetvaluedm_", [] { return dftigetvaluedm_(h, 12, h); }, 0, 2},
      {"DftiCommitDescriptorDM", [] { return DftiCommitDescriptorDM(h); }, 0, 2},
      {"DFTISETVALUEDMI_INTERNAL_", [] { return long(DFTISETVALUEDMI_INTERNAL_(h, h, h)); }, 0,
       2},
      {"qnt_cdft_DftiFreeDescriptorDM", [] { return qnt_cdft_DftiFreeDescriptorDM(h); }, 0, 2},
  };
  expect_endings(cases, std::size(cases));
}

}  // namespace
