// DftiCreateDescriptorDM: checks the dimension, converts the caller's MPI
// communicator through entry 61 of the MPI wrapper table and creates the
// descriptor in the cluster FFT core library. Fatal ending.
#include <stdarg.h>

#include "entry.h"

using namespace qnt_fft;

namespace {

// The slot is named after the entry, the link name is the core's.
QNT_ENTRY_AS(create, "DftiCreateDescriptorDM.FunctionAddress", "qnt_cdft_DftiCreateDescriptorDM");
typedef long create_fn(long communicator, void **handle, int precision, int domain,
                       long dimension, ...);
typedef long convert_fn(long *communicator);

constexpr size_t kConvertCommunicator = 61;  // MPI wrapper table entry, byte 488

}  // namespace

QNT_EXPORT long DftiCreateDescriptorDM(long communicator, void **handle, int precision,
                                       int domain, long dimension, ...) {
  auto *routine = reinterpret_cast<create_fn *>(resolved(create, Resolver::cluster_core));
  if (routine == nullptr) return fatal_ending();
  int d = static_cast<int>(dimension);
  if (d < 1) return kInvalidConfiguration;
  // An exit hook that returns leaves no table to convert through.
  auto *table = static_cast<convert_fn *const *>(qnt_serv_get_mpi_wrappers());
  if (table == nullptr || table[kConvertCommunicator] == nullptr) return kInternalError;
  long cell = communicator;
  long converted = table[kConvertCommunicator](&cell);
  va_list ap;
  va_start(ap, dimension);
  long v = va_arg(ap, long);
  va_end(ap);
  return routine(converted, handle, precision, domain, static_cast<long>(d), v);
}
QNT_ALIAS(DFTICREATEDESCRIPTORDM, DftiCreateDescriptorDM, long, void **, int, int, long, ...);
QNT_ALIAS(DFTICREATEDESCRIPTORDM_, DftiCreateDescriptorDM, long, void **, int, int, long, ...);
QNT_ALIAS(dfticreatedescriptordm, DftiCreateDescriptorDM, long, void **, int, int, long, ...);
QNT_ALIAS(dfticreatedescriptordm_, DftiCreateDescriptorDM, long, void **, int, int, long, ...);
