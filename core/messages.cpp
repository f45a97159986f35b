// Catalog message printing. Texts are formatted into one of two process-wide
// buffers through qnt_serv_vsprintf_s, which leaves the buffer empty when the
// text needs more than kMsgBufSize - 1 characters: a message is dropped, never
// cut. No lock: inside the library messages are printed only at load and with
// the resolution lock held; sibling libraries serialise their own calls.
#include "internal.h"

static constexpr size_t kMsgBufSize = 512;

// print_buf serves the three writers; get_msg_buf is handed to the callers of
// qnt_serv_get_msg and stays valid until that function formats again.
static char print_buf[kMsgBufSize];
static char get_msg_buf[kMsgBufSize];

// Entry 0 is the newline written after every catalog message.
static constexpr int kMsgNewline = 0;

// Writes text to standard error for a flag of exactly 1 (when the C library
// has that stream), else to standard output, and flushes every output stream.
static int qnt_puts(int to_stderr, const char *text) {
  if (to_stderr == 1 && stderr != nullptr)
    qnt_serv_fprintf_stderr_s("%s", text);
  else
    qnt_serv_printf_s("%s", text);
  return fflush(nullptr);
}

// Formats into print_buf. It starts empty, so a refused format (null) leaves
// nothing to print instead of the previous message.
static void format_print_buf(const char *format, va_list args) {
  print_buf[0] = '\0';
  qnt_serv_vsprintf_s(print_buf, kMsgBufSize, format, args);
}

// The count is not read: the arguments must match the entry's conversions.
int qnt_serv_print(int to_stderr, int number, int count, ...) {
  if (number != kMsgNewline) {
    va_list args;
    va_start(args, count);
    format_print_buf(qnt_catalog_text(number), args);
    va_end(args);
    qnt_puts(to_stderr, print_buf);
  }
  return qnt_puts(to_stderr, qnt_catalog_text(kMsgNewline));
}

// With a positive count the expanded text in get_msg_buf, otherwise the
// catalog's own text; number 0 stands for an empty message here.
const char *qnt_serv_get_msg(int number, int count, ...) {
  const char *text = number == kMsgNewline ? "" : qnt_catalog_text(number);
  if (count <= 0) return text;
  va_list args;
  va_start(args, count);
  qnt_serv_vsprintf_s(get_msg_buf, kMsgBufSize, text, args);
  va_end(args);
  return get_msg_buf;
}

// No newline is added; a count of 0 or below writes and flushes nothing.
void qnt_serv_format_print(int to_stderr, const char *format, int count, ...) {
  if (count <= 0) return;
  va_list args;
  va_start(args, count);
  format_print_buf(format, args);
  va_end(args);
  qnt_puts(to_stderr, print_buf);
}

// The formatted text goes out through "%s", so a percent sign in it is never
// read as a conversion. The stream is not flushed.
void qnt_serv_file_format_print(FILE *stream, const char *format, int count, ...) {
  if (count <= 0) return;
  va_list args;
  va_start(args, count);
  format_print_buf(format, args);
  va_end(args);
  qnt_serv_fprintf_s(stream, "%s", print_buf);
}
