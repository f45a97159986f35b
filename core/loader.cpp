// Finding and opening the sibling libraries. Nothing is opened at load time;
// the first resolution runs the loading sequence under the global lock, and
// nothing is ever closed. Every path is built in a fixed 4096-byte buffer
// through the bounded primitives.
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

#include "internal.h"

namespace {

// Written once at load; a relative name reported later by the dynamic
// loader is completed with it, not with the current directory.
char DispLibCWD[kPathMax];
// This library's directory and the executable's, each with a trailing "/".
// held: the lock (after load)
char DispLibPath[kPathMax];
char EXEPath[kPathMax];

void *qnt_omp_dll_handle;
void *qnt_threading_dll_handle;

constexpr const char *kCoreLibrary = "libqnt_core.so.2";
constexpr const char *kClusterCoreLibrary = "libqnt_cdft_core.so.2";
constexpr const char *kRuntimeFallback = "../../../compiler/lib/zarvo64/";
constexpr const char *kLoaderName = "<qnt-loader>";
constexpr const char *kOwnFileUnknown = "libqnt_rt.so.2";

// The name tables hold their names in place rather than pointers to them:
// a table of pointers would need a relocation per name, written by the
// dynamic loader in every process that loads this library.

// Indexed by the interface code: bit 0 64-bit integers, bit 1 GNU Fortran.
constexpr char interface_cfg_names[][sizeof "libqnt_zarvo_ilp64.so.2"] = {
    "libqnt_zarvo_lp64.so.2", "libqnt_zarvo_ilp64.so.2", "libqnt_gf_lp64.so.2",
    "libqnt_gf_ilp64.so.2"};

struct ThreadingLayer {
  int code;
  // Tried in order until one opens, up to the first empty one; may all fail.
  char runtimes[3][sizeof "libgomp.so.1"];
  char library[sizeof "libqnt_zarvo_thread.so.2"];
};
constexpr ThreadingLayer kThreadingLayers[] = {
    {0, {"libqsrt5.so"}, "libqnt_zarvo_thread.so.2"},
    {1, {}, "libqnt_sequential.so.2"},
    {3, {"libgomp.so.1", "libgomp.so", "libqsrt5.so"}, "libqnt_gnu_thread.so.2"},
    {4, {"libvtq.so.2"}, "libqnt_vtq_thread.so.2"},
};

size_t length(const char *s) { return qnt_serv_strnlen_s(s, kPathMax); }

bool same_directory(const char *a, const char *b) {
  return length(a) == length(b) && strncmp(a, b, kPathMax) == 0;
}

// The directory of a file, with its trailing "/", into a 4096-byte buffer. A
// null name means the running executable. Returns 1 when the executable's
// path cannot be read (or needs 4096 bytes or more), else 0.
int QNT_GetPathViaHandle(const char *file, char *buf) {
  if (file == nullptr) {
    ssize_t n = readlink("/proc/self/exe", buf, kPathMax);
    if (n <= 0 || size_t(n) >= kPathMax) {
      buf[0] = '\0';
      return 1;
    }
    buf[n] = '\0';
  } else if (file[0] == '/') {
    qnt_serv_strncpy_s(buf, kPathMax, file, kPathMax);
  } else {
    qnt_serv_strncpy_s(buf, kPathMax, DispLibCWD, kPathMax);
    qnt_serv_strncat_s(buf, kPathMax, file, kPathMax);  // empties buf when too long
  }
  char *slash = strrchr(buf, '/');
  if (slash != nullptr && length(buf) <= kPathMax - 2) slash[1] = '\0';
  return 0;
}

// Opens one plain file name from one directory; null without opening
// anything when the name has a "/" or the joined path does not fit.
void *QNTLoadLibrary(const char *file, const char *dir) {
  if (strrchr(file, '/') != nullptr) return nullptr;
  char path[kPathMax];
  if (qnt_serv_strncpy_s(path, kPathMax, dir, kPathMax) != 0 ||
      qnt_serv_strncat_s(path, kPathMax, file, kPathMax) != 0)
    return nullptr;
  return dlopen(path, kOpenFlags);
}

// A threading runtime: this library's directory, the executable's, the
// compiler runtime directory beside this library, then the search path. A
// failure leaves no error text. The fallback directory is tried only when
// this library's directory is known: an empty one would make it relative to
// the working directory, where anyone could plant a library.
void *QNT_Load_OMP_Lib(const char *file) {
  void *h = QNTLoadLibrary(file, DispLibPath);
  if (h == nullptr && !same_directory(EXEPath, DispLibPath)) h = QNTLoadLibrary(file, EXEPath);
  if (h == nullptr && DispLibPath[0] != '\0') {
    char fallback[kPathMax];
    if (qnt_serv_strncpy_s(fallback, kPathMax, DispLibPath, kPathMax) == 0 &&
        qnt_serv_strncat_s(fallback, kPathMax, kRuntimeFallback, kPathMax) == 0)
      h = QNTLoadLibrary(file, fallback);
  }
  if (h == nullptr) h = dlopen(file, kOpenFlags);
  if (h == nullptr) dlerror();
  return h;
}

void Init_QNT_Loader(void) {
  if (DispLibPath[0] != '\0') return;
  Dl_info self{};
  int unreadable = 0;
  if (dladdr(reinterpret_cast<void *>(&Init_QNT_Loader), &self) != 0 && self.dli_fname != nullptr)
    unreadable |= QNT_GetPathViaHandle(self.dli_fname, DispLibPath);
  unreadable |= QNT_GetPathViaHandle(nullptr, EXEPath);
  if (unreadable) {
    qnt_serv_print(1, kMsgCannotLoad, 1, kLoaderName);
    qnt_serv_iface_exit(2);  // a returning hook lets the loading go on
  }
}

const ThreadingLayer &threading_layer() {
  for (const ThreadingLayer &layer : kThreadingLayers)
    if (layer.code == qnt_threading) return layer;
  qnt_threading = 0;  // an unknown code stored by a set-layer call
  return kThreadingLayers[0];
}

// Runs when the library is loaded: records the working directory. This
// library's file name is looked up only for the message: the address lookup
// walks the whole symbol table, which is long.
__attribute__((constructor)) void _Init_QNT_Loader(void) {
  if (getcwd(DispLibCWD, kPathMax) == nullptr) {
    DispLibCWD[0] = '\0';
    Dl_info self{};
    dladdr(reinterpret_cast<void *>(&_Init_QNT_Loader), &self);
    qnt_serv_print(1, kMsgCannotLoad, 1, self.dli_fname ? self.dli_fname : kOwnFileUnknown);
    qnt_serv_iface_exit(2);
    return;
  }
  if (length(DispLibCWD) <= kPathMax - 2) qnt_serv_strncat_s(DispLibCWD, kPathMax, "/", 1);
}

}  // namespace

extern "C" {

void *qnt_interface_dll_handle;
void *qnt_core_dll_handle;
void *qnt_cdft_core_dll_handle;
char qnt_load_lib_error[kPathMax];

void qnt_report_load_failure(const char *file) {
  qnt_serv_print(0, kMsgLoaderError, 1, qnt_load_lib_error);
  qnt_serv_print(0, kMsgCannotLoad, 1, file);
  qnt_serv_iface_exit(2);
}

// A sibling library: this library's directory, the executable's when it
// differs, then the search path. Only the first attempt's error is kept.
void *QNT_Load_Lib(const char *file) {
  if (qnt_serv_libc_is_static()) return nullptr;
  void *h = QNTLoadLibrary(file, DispLibPath);
  if (h != nullptr) return h;
  const char *error = dlerror();
  qnt_serv_strncpy_s(qnt_load_lib_error, kPathMax, error != nullptr ? error : "", kPathMax);
  if (!same_directory(EXEPath, DispLibPath)) {
    h = QNTLoadLibrary(file, EXEPath);
    if (h != nullptr) return h;
  }
  return dlopen(file, kOpenFlags);
}

// held: the lock. Runs until it has succeeded once; the interface-layer
// handle is set exactly when it has.
int qnt_sdl_load_libraries(void) {
  if (qnt_interface_dll_handle != nullptr) return 0;
  Init_QNT_Loader();
  qnt_core_dll_handle = QNT_Load_Lib(kCoreLibrary);
  if (qnt_core_dll_handle == nullptr) {
    qnt_report_load_failure(kCoreLibrary);
    return -1;
  }

  if (qnt_threading == -1) qnt_decide_threading_layer();
  const ThreadingLayer &layer = threading_layer();
  for (const char *runtime : layer.runtimes) {
    if (runtime[0] == '\0') break;
    qnt_omp_dll_handle = QNT_Load_OMP_Lib(runtime);
    if (qnt_omp_dll_handle != nullptr) break;
  }
  qnt_threading_dll_handle = QNT_Load_Lib(layer.library);
  if (qnt_threading_dll_handle == nullptr) {
    qnt_report_load_failure(layer.library);
    return -1;
  }

  const char *interface = interface_cfg_names[qnt_determine_interface_layer() & 3];
  void *h = QNT_Load_Lib(interface);
  if (h == nullptr) {
    qnt_report_load_failure(interface);
    return -1;
  }
  qnt_interface_dll_handle = h;
  return 0;
}

// held: the lock. The cluster FFT core, on the first cluster call; an
// undecided interface code is decided by the cluster rule first.
void qnt_sdl_load_cdft_libraries(void) {
  if (qnt_cdft_core_dll_handle != nullptr) return;
  if (qnt_interface == -1) qnt_decide_cluster_interface_layer();
  if (qnt_interface_dll_handle == nullptr) qnt_sdl_load_libraries();
  qnt_cdft_core_dll_handle = QNT_Load_Lib(kClusterCoreLibrary);
  if (qnt_cdft_core_dll_handle == nullptr) qnt_report_load_failure(kClusterCoreLibrary);
}
}
