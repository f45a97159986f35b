/* The identity of one stand-in library: its file name, which every record it
 * makes carries, and the "open" event logged when the dynamic loader runs its
 * constructor (which happens once, at the first open of the file). */
#include "probe.h"

#ifndef QNT_STANDIN_NAME
#error "QNT_STANDIN_NAME must be the stand-in's file name as a string literal"
#endif

__attribute__((visibility("hidden"))) const char probe_lib_name[] = QNT_STANDIN_NAME;

__attribute__((constructor)) static void standin_opened(void) { probe_opened(probe_lib_name); }
