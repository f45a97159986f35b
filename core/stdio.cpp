// Formatting and stream wrappers over the C library's stdio. The bounded ones
// never write past the size they are given and drop a text that does not fit
// rather than cut it (the count forms excepted, which cut on request); none
// of them calls a runtime-constraint handler. The plain ones hand their
// arguments on and return the C library's result unchanged.
#include "internal.h"

// Largest size handed to vsnprintf by the unbounded-count formatters (2^31).
static constexpr size_t kFormatMax = static_cast<size_t>(1) << 31;

// Per-call buffer of qnt_serv_fprintf_s.
static constexpr size_t kStreamText = 1024;

// A count of all bits set asks the count formatters to cut, not drop.
static constexpr size_t kCutToFit = static_cast<size_t>(-1);

FILE *qnt_serv_fopen(const char *path, const char *mode) { return fopen(path, mode); }

int qnt_serv_fclose(FILE *stream) { return fclose(stream); }

int qnt_serv_vfprintf_s(FILE *stream, const char *format, va_list args) {
  return vfprintf(stream, format, args);
}

int qnt_serv_vfprintf_stdout_s(const char *format, va_list args) {
  return vfprintf(stdout, format, args);
}

int qnt_serv_vfprintf_stderr_s(const char *format, va_list args) {
  return vfprintf(stderr, format, args);
}

int qnt_serv_printf_s(const char *format, ...) {
  va_list args;
  va_start(args, format);
  int result = vfprintf(stdout, format, args);
  va_end(args);
  return result;
}

int qnt_serv_fprintf_stdout_s(const char *format, ...) {
  va_list args;
  va_start(args, format);
  int result = vfprintf(stdout, format, args);
  va_end(args);
  return result;
}

int qnt_serv_fprintf_stderr_s(const char *format, ...) {
  va_list args;
  va_start(args, format);
  int result = vfprintf(stderr, format, args);
  va_end(args);
  return result;
}

int qnt_serv_fprintf_s(FILE *stream, const char *format, ...) {
  char text[kStreamText];
  text[0] = '\0';
  if (format) {
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text, kStreamText, format, args);
    va_end(args);
    if (n < 0 || static_cast<size_t>(n) >= kStreamText) text[0] = '\0';  // drop, never cut
  }
  return fputs(text, stream);
}

// Holds: on success the text and its terminator fit in dmax bytes.
int qnt_serv_vsprintf_s(char *dest, size_t dmax, const char *format, va_list args) {
  if (!format || !dest || dmax == 0) return -1;
  size_t size = dmax < kFormatMax ? dmax : kFormatMax;
  int n = vsnprintf(dest, size, format, args);
  if (n < 0) {
    dest[0] = '\0';
    return -1;
  }
  dest[size - 1] = '\0';
  if (static_cast<size_t>(n) < dmax) return n;
  dest[0] = '\0';
  return -1;
}

int qnt_serv_sprintf_s(char *dest, size_t dmax, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int result = qnt_serv_vsprintf_s(dest, dmax, format, args);
  va_end(args);
  return result;
}

// A count below dmax limits the text to count characters: a longer text is
// cut there and reported as -1.
int qnt_serv_vsnprintf_s(char *dest, size_t dmax, size_t count, const char *format,
                         va_list args) {
  if (!format || !dest || dmax == 0) return -1;
  size_t size = count < dmax ? count + 1 : dmax;
  int n = vsnprintf(dest, size, format, args);
  if (n < 0) {
    dest[0] = '\0';
    return -1;
  }
  dest[size - 1] = '\0';
  if (count < dmax && static_cast<size_t>(n) > count) return -1;
  if (static_cast<size_t>(n) < dmax) return n;
  if (count == kCutToFit) return -1;
  dest[0] = '\0';
  return -1;
}

int qnt_serv_snprintf_s(char *dest, size_t dmax, size_t count, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int result = qnt_serv_vsnprintf_s(dest, dmax, count, format, args);
  va_end(args);
  return result;
}

// Appends at dest, which has *room characters left plus one byte for the
// terminator. Failure and cutting consume the whole room, so later appends
// write nothing but a terminator.
char *qnt_serv_sprintf_char_s(char *dest, size_t *room, const char *format, ...) {
  size_t left = *room;
  size_t advance = left;
  if (format && dest) {
    va_list args;
    va_start(args, format);
    int n = vsnprintf(dest, left + 1, format, args);
    va_end(args);
    if (n < 0) {
      dest[0] = '\0';
    } else {
      dest[left] = '\0';
      if (static_cast<size_t>(n) <= left) advance = static_cast<size_t>(n);
    }
  }
  *room = left - advance;
  // Integer arithmetic: dest may be null here, and offsetting null is undefined.
  return reinterpret_cast<char *>(reinterpret_cast<uintptr_t>(dest) + advance);
}

int qnt_serv_sscanf_s(const char *text, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int result = vsscanf(text, format, args);
  va_end(args);
  return result;
}

int qnt_serv_fscanf_s(FILE *stream, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int result = vfscanf(stream, format, args);
  va_end(args);
  return result;
}
