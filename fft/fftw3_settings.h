// The FFTW3 interface's settings object, exported as fftw3_qnt and read by
// the computational library by name: its layout is fixed.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct FftwSettings {
  int32_t word0, word4;  // read only by the computational library
  uint64_t word8;
  int32_t word16, pad20;
  void **(*new_plan)();  // the plan-record creator: the only way to it
  int32_t alignment;     // bytes, passed to QNT_malloc by the allocators
  int32_t pad36;
};
static_assert(sizeof(FftwSettings) == 40 && offsetof(FftwSettings, new_plan) == 24 &&
                  offsetof(FftwSettings, alignment) == 32,
              "fixed layout");

extern "C" __attribute__((visibility("default"))) FftwSettings fftw3_qnt;
