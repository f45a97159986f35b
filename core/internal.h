// Index of the dispatch core: what lives where, and the state shared between
// its files. Nothing declared here is exported.
//
//   lock.cpp      qnt_sdl_lock / qnt_sdl_unlock and the lock word
//   resolve.cpp   the four resolvers and the device library table
//   loader.cpp    load-time initializer, directory discovery, library loading
//   layers.cpp    threading and interface layer codes, set-layer calls
//   exit.cpp      exit path and the exit hook
//   messages.cpp  catalog message printing
//   catalog.cpp   the message catalog (texts generated from tables/catalog.tsv)
//   getenv.cpp    guarded environment reader, static C library probe
//   bounded.cpp   bounds-checked string and memory primitives, handlers
//   stdio.cpp     formatting and stream wrappers
//   hooks.cpp     exported allocator hooks
#ifndef QNT_CORE_INTERNAL_H
#define QNT_CORE_INTERNAL_H

#define QNT_BUILDING_CORE 1
#include "qnt_core.h"

#define QNT_HIDDEN __attribute__((visibility("hidden")))

extern "C" {

// Largest string the bounded primitives accept, and the size of every path
// buffer of the loader.
constexpr size_t kPathMax = 4096;

// Dynamic-loader flags: lazy binding with global visibility for every sibling
// library; lazy binding without loading for the GNU OpenMP probe.
constexpr int kOpenFlags = 0x101;
constexpr int kProbeFlags = 0x5;

// in exit.cpp: the user exit hook, null until QNT_Set_Exit_Handler stores one.
// The exit-handler setter (generated assembly) writes it directly.
QNT_HIDDEN extern void (*custom_exit)(int status);

// in layers.cpp
QNT_HIDDEN extern int qnt_threading;
QNT_HIDDEN extern int qnt_interface;
// Each decides a code still -1 and returns the code in force, whoever won.
QNT_HIDDEN int qnt_decide_threading_layer(void);  // held: the lock
QNT_HIDDEN int qnt_decide_cluster_interface_layer(void);  // held: the lock

// in loader.cpp; every function but the initializer runs with the lock held.
QNT_HIDDEN extern void *qnt_interface_dll_handle;
QNT_HIDDEN extern void *qnt_core_dll_handle;
QNT_HIDDEN extern void *qnt_cdft_core_dll_handle;
QNT_HIDDEN extern char qnt_load_lib_error[kPathMax];
QNT_HIDDEN int qnt_sdl_load_libraries(void);
QNT_HIDDEN void qnt_sdl_load_cdft_libraries(void);
QNT_HIDDEN void *QNT_Load_Lib(const char *file);
// Messages 1430 (the first attempt's loader error) and 1, then the exit path.
QNT_HIDDEN void qnt_report_load_failure(const char *file);

// in catalog.cpp: the format text of entry n (0 <= n < kCatalogSize).
constexpr int kCatalogSize = 1458;
QNT_HIDDEN const char *qnt_catalog_text(int number);

// Catalog entries the core prints itself.
constexpr int kMsgCannotLoad = 1;
constexpr int kMsgCannotResolve = 3;
constexpr int kMsgLoaderError = 1430;
}

#endif
