// DftiSetValue and DftiGetValue: the value travels as a variable argument
// whose kind the parameter number decides. Set-value checks the handle
// before resolving, so a bad handle loads no library; get-value resolves
// first and answers two parameters from the descriptor itself. Status
// ending: an unresolvable routine gives status 7.
#include <stdarg.h>

#include "entry.h"

using namespace qnt_fft;

namespace {

QNT_ENTRY(set_value, "DftiSetValue");
QNT_ENTRY(get_value, "DftiGetValue");

typedef int value_fn(void *handle, int parameter, ...);
// A descriptor function-table routine: handle, a cell it may write into, and the parameter number.
typedef long table_fn(void *handle, void *cell, int parameter);

enum SetKind : unsigned char { kSetRefused, kSetInt, kSetWide, kSetDouble };
enum GetKind : unsigned char { kGetRefused, kGetPointer, kGetTableFirst, kGetAnswer17, kGetFlag28 };

// Casting the parameter to unsigned sends negative numbers past this bound, so they are refused
// too.
constexpr unsigned kParameters = 29;  // numbers 0 to 28; any other is refused
// Int kinds read an int, wide kinds a long, double kinds a double; numbers 2, 6, 16 and 23 to 25
// are refused with status 3.
constexpr SetKind kSetKinds[kParameters] = {
    kSetInt,     kSetWide,    kSetRefused, kSetInt,  kSetDouble,  kSetDouble,  // 0-5
    kSetRefused, kSetWide,    kSetInt,     kSetInt,  kSetInt,     kSetInt,     // 6-11
    kSetWide,    kSetWide,    kSetWide,    kSetWide, kSetRefused, kSetInt,     // 12-17
    kSetInt,     kSetInt,     kSetWide,    kSetInt,  kSetInt,     kSetRefused, // 18-23
    kSetRefused, kSetRefused, kSetWide,    kSetWide, kSetInt};                 // 24-28
// Number 23 reads as a pointer here but is handled before this table is consulted; 6, 16, 24 and
// 25 are refused.
constexpr GetKind kGetKinds[kParameters] = {
    kGetPointer, kGetPointer, kGetPointer, kGetPointer, kGetTableFirst, kGetTableFirst,  // 0-5
    kGetRefused, kGetPointer, kGetPointer, kGetPointer, kGetPointer,    kGetPointer,     // 6-11
    kGetPointer, kGetPointer, kGetPointer, kGetPointer, kGetRefused,    kGetAnswer17,    // 12-17
    kGetPointer, kGetPointer, kGetPointer, kGetPointer, kGetPointer,    kGetPointer,     // 18-23
    kGetRefused, kGetRefused, kGetPointer, kGetPointer, kGetFlag28};                     // 24-28
constexpr int kPlacementParameter = 23;  // forwarded before any handle check
// kFlag28Bit is 0x10, bit 4 of the flags field; the query answers 51 when it is set and 52 when it
// is clear.
constexpr int kFlag28Bit = 16, kFlag28Set = 51, kFlag28Clear = 52;
// Byte 72 over 8-byte pointers gives index 9.
constexpr size_t kTableEntry = 9;  // the function table's entry at byte 72

bool live(const void *handle) {
  // Reading the signature needs at least 60 readable bytes behind any non-null handle.
  return handle != nullptr && header_field<int>(handle, kSignature) == kDescriptorSignature;
}

// The descriptor's own function-table entry, called for its effect alone.
void call_table_entry(void *handle, int parameter) {
  auto *table = header_field<table_fn *const *>(handle, kFunctionTable);
  long cell = 0;
  // The cell starts at zero and whatever the entry returns or writes is discarded.
  table[kTableEntry](handle, &cell, parameter);
}

}  // namespace

QNT_EXPORT long DftiSetValue(void *handle, int parameter, ...) {
  // A handle without the signature returns 5 before any library is loaded.
  if (!live(handle)) return kUncommitted;
  auto *routine = reinterpret_cast<value_fn *>(resolved(set_value, Resolver::standard));
  if (routine == nullptr) return kInternalError;
  unsigned number = static_cast<unsigned>(parameter);
  SetKind kind = number < kParameters ? kSetKinds[number] : kSetRefused;
  if (kind == kSetRefused) return kInconsistentConfiguration;
  va_list ap;
  va_start(ap, parameter);
  // The int status widens to the long return value with its sign kept.
  int status = 0;
  switch (kind) {
    case kSetInt: status = routine(handle, parameter, va_arg(ap, int)); break;
    case kSetWide: status = routine(handle, parameter, va_arg(ap, long)); break;
    case kSetDouble: status = routine(handle, parameter, va_arg(ap, double)); break;
    case kSetRefused: break;
  }
  va_end(ap);
  return status;
}

QNT_EXPORT long DftiGetValue(void *handle, int parameter, ...) {
  auto *routine = reinterpret_cast<value_fn *>(resolved(get_value, Resolver::standard));
  if (routine == nullptr) return kInternalError;
  va_list ap;
  va_start(ap, parameter);
  long status;
  unsigned number = static_cast<unsigned>(parameter);
  // Placement is forwarded before the liveness check, so it reaches the routine even with a null
  // handle.
  if (parameter == kPlacementParameter) {
    status = routine(handle, parameter, va_arg(ap, void *));
  } else if (!live(handle)) {
    status = kUncommitted;
  } else {
    // For example, parameter 4 calls table entry 9 and then the routine, while 17 is answered from
    // byte 240 without calling the routine.
    GetKind kind = number < kParameters ? kGetKinds[number] : kGetRefused;
    int *answer;
    switch (kind) {
      case kGetTableFirst:
        call_table_entry(handle, parameter);
        // After the table entry runs, the same pointer forwarding as the plain case follows.
        [[fallthrough]];
      case kGetPointer: status = routine(handle, parameter, va_arg(ap, void *)); break;
      case kGetAnswer17:
        answer = va_arg(ap, int *);
        *answer = header_field<int>(handle, kAnswer17);
        status = 0;
        break;
      case kGetFlag28:
        answer = va_arg(ap, int *);
        *answer = header_field<int>(handle, kFlags) & kFlag28Bit ? kFlag28Set : kFlag28Clear;
        status = 0;
        break;
      // Refused numbers, including any at or above 29, return 3 without reading a variable
      // argument.
      default: status = kInconsistentConfiguration; break;
    }
  }
  va_end(ap);
  return status;
}
