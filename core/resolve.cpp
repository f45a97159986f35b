// The four resolvers. Each expects its caller to hold the global lock, finds
// a link name with dlsym on one library handle at a time, and on failure
// prints its catalog message and calls the exit path, returning null only
// when an exit hook returned.
#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <cstring>

#include "internal.h"

// The ELF header of this library, at the start of its first loaded segment.
extern "C" const ElfW(Ehdr) __ehdr_start __attribute__((visibility("hidden")));

namespace {

constexpr unsigned kDeviceLibraries = 9;

// Indexed by the device library index; entry points use 1 to 7. The names
// are held in place, not pointed to, so the table needs no relocation.
constexpr char sycl_cfg_names[kDeviceLibraries][sizeof "libqnt_sycl_data_fitting.so.5"] = {
    "libqnt_sycl.so.5",        "libqnt_sycl_blas.so.5",   "libqnt_sycl_lapack.so.5",
    "libqnt_sycl_dft.so.5",    "libqnt_sycl_sparse.so.5", "libqnt_sycl_vm.so.5",
    "libqnt_sycl_rng.so.5",    "libqnt_sycl_stats.so.5",  "libqnt_sycl_data_fitting.so.5"};

// held: the lock. Null until the first call with that index loads it; a
// failed load stores null so that the next call tries again.
void *qnt_sycl_dll_handle[kDeviceLibraries];

// This library's program headers. Another object with the very same ones
// is a copy of this library.
const ElfW(Phdr) *own_headers() {
  return reinterpret_cast<const ElfW(Phdr) *>(reinterpret_cast<uintptr_t>(&__ehdr_start) +
                                              __ehdr_start.e_phoff);
}

struct Owner {
  uintptr_t address;
  bool this_library;
};

// Run on each loaded object until one's loaded segments hold the address;
// that object is this library or a copy of it when its program headers are
// this library's.
int find_owner(dl_phdr_info *object, size_t, void *data) {
  auto *owner = static_cast<Owner *>(data);
  for (unsigned i = 0; i < object->dlpi_phnum; ++i) {
    const ElfW(Phdr) &segment = object->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD ||
        owner->address - (object->dlpi_addr + segment.p_vaddr) >= segment.p_memsz)
      continue;
    owner->this_library =
        object->dlpi_phnum == __ehdr_start.e_phnum &&
        memcmp(object->dlpi_phdr, own_headers(), __ehdr_start.e_phnum * sizeof(ElfW(Phdr))) == 0;
    return 1;
  }
  return 0;
}

// A null handle is never searched: dlsym on it would search the whole
// process, this library's own trampolines included. For the same reason a
// routine found in this library, or in a copy of it, counts as not found: a
// sibling library's file that is this library under another name (a link or
// a copy), or a sibling that depends on this library and lacks the routine,
// hands back a trampoline, which would then jump to itself for ever. Telling
// them apart walks the list of loaded objects, not their symbols.
void *lookup(void *handle, const char *name) {
  void *f = handle != nullptr ? dlsym(handle, name) : nullptr;
  if (f == nullptr) return nullptr;
  Owner owner{reinterpret_cast<uintptr_t>(f), false};
  dl_iterate_phdr(find_owner, &owner);
  return owner.this_library ? nullptr : f;
}

void *not_found(const char *name) {
  qnt_serv_print(0, kMsgCannotResolve, 1, name);
  qnt_serv_iface_exit(2);
  return nullptr;
}

// An index outside the table names no library: reported as a failed load,
// without reading or writing outside the tables.
void *bad_device(unsigned index) {
  char what[64];
  qnt_serv_snprintf_s(what, sizeof what, sizeof what - 1, "device library index %u", index);
  qnt_serv_print(0, kMsgLoaderError, 1, "no such device library");
  qnt_serv_print(0, kMsgCannotLoad, 1, what);
  qnt_serv_iface_exit(2);
  return nullptr;
}

}  // namespace

extern "C" {

void *qnt_sdl_load_function(const char *name) {
  if (qnt_interface_dll_handle == nullptr && qnt_sdl_load_libraries() != 0) return nullptr;
  if (void *f = lookup(qnt_interface_dll_handle, name)) return f;
  if (void *f = lookup(qnt_core_dll_handle, name)) return f;
  return not_found(name);
}

void *qnt_sdl_load_sycl_function(const char *name, int device) {
  unsigned index = unsigned(device);
  if (index >= kDeviceLibraries) return bad_device(index);
  void *&handle = qnt_sycl_dll_handle[index];
  if (handle == nullptr) {
    if (qnt_interface_dll_handle == nullptr && qnt_sdl_load_libraries() != 0) return nullptr;
    if (handle == nullptr) {
      handle = QNT_Load_Lib(sycl_cfg_names[index]);
      if (handle == nullptr) {
        qnt_report_load_failure(sycl_cfg_names[index]);
        return nullptr;
      }
    }
  }
  if (void *f = lookup(handle, name)) return f;
  return not_found(name);
}

void *qnt_sdl_load_cdft_function(const char *name) {
  if (qnt_cdft_core_dll_handle == nullptr) qnt_sdl_load_cdft_libraries();
  if (void *f = lookup(qnt_interface_dll_handle, name)) return f;
  if (void *f = lookup(qnt_cdft_core_dll_handle, name)) return f;
  return not_found(name);
}

void *qnt_sdl_load_cdft_core_function(const char *name) {
  if (qnt_cdft_core_dll_handle == nullptr) qnt_sdl_load_cdft_libraries();
  if (void *f = lookup(qnt_cdft_core_dll_handle, name)) return f;
  return not_found(name);
}
}
