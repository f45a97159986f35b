// What the FFT family's own entry points share: their slots, the resolution
// step, the status values they produce themselves and the descriptor fields
// they read.
#pragma once

#include <stddef.h>
#include <string.h>

#include "qnt_core.h"

#define QNT_EXPORT extern "C" __attribute__((visibility("default")))

// A further exported name of an own entry, at the entry's address.
#define QNT_ALIAS(name, entry, ...) \
  QNT_EXPORT __attribute__((alias(#entry))) long name(__VA_ARGS__)

extern "C" void *qnt_serv_get_mpi_wrappers(void);

namespace qnt_fft {

// One entry point's slot, named <name>.FunctionAddress like the generated
// trampolines' slots (QNT_ENTRY_AS: any slot name), and the link name its
// resolver is given.
// Slot: null at load, written after every resolution attempt (null too),
// read without the lock.
struct Entry {
  void **slot;
  const char *link;
};
#define QNT_ENTRY_AS(var, slot_name, link)               \
  static void *var##_slot __asm__(slot_name) = nullptr; \
  static const ::qnt_fft::Entry var = {&var##_slot, link}
#define QNT_ENTRY(var, name) QNT_ENTRY_AS(var, name ".FunctionAddress", name)

enum class Resolver { standard, dft_device, cluster_core };
constexpr int kDftDevice = 3;  // device library index of the DFT device library

// The resolution step: an empty slot is resolved under the global lock and
// receives the resolver's result whatever it is. Returns the slot read
// again; null only when an exit hook returned inside the resolver.
inline void *resolved(const Entry &e, Resolver how) {
  void *routine = __atomic_load_n(e.slot, __ATOMIC_ACQUIRE);
  if (routine != nullptr) return routine;
  qnt_sdl_lock();
  switch (how) {
    case Resolver::standard: routine = qnt_sdl_load_function(e.link); break;
    case Resolver::dft_device: routine = qnt_sdl_load_sycl_function(e.link, kDftDevice); break;
    case Resolver::cluster_core: routine = qnt_sdl_load_cdft_core_function(e.link); break;
  }
  __atomic_store_n(e.slot, routine, __ATOMIC_RELEASE);
  qnt_sdl_unlock();
  return __atomic_load_n(e.slot, __ATOMIC_ACQUIRE);
}

// The fatal ending: the exit path once more; the caller then returns 0.
inline long fatal_ending() {
  qnt_serv_iface_exit(2);
  return 0;
}

// Status values the entries produce without calling a routine.
enum Status : long {
  kInvalidConfiguration = 2,
  kInconsistentConfiguration = 3,
  kUncommitted = 5,
  kInternalError = 7,  // also the status ending: the slot still empty
};

// The leading part of the computational library's descriptor, read at
// fixed byte offsets; the entries never write into it.
enum HeaderOffset : size_t {
  kArrayCount = 48,     // int32: data arrays a compute call takes
  kSignature = 56,      // int32: kDescriptorSignature in a live descriptor
  kFunctionTable = 152, // pointer to the descriptor's function table
  kAnswer17 = 240,      // int32: the value of parameter 17
  kFlags = 684,         // int32: bit 4 decides the value of parameter 28
};
constexpr int kDescriptorSignature = 0x00544644;  // "DFT\0" in memory order

template <class T>
T header_field(const void *handle, size_t offset) {
  T value;
  memcpy(&value, static_cast<const char *>(handle) + offset, sizeof value);
  return value;
}

}  // namespace qnt_fft
