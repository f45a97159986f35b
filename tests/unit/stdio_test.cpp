// Formatting and stream wrappers: the bounded formatters' results and the
// exact bytes they leave, and the plain wrappers' pass-through to stdio.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "child_output.h"
#include "qnt_core.h"

using namespace std::string_literals;

namespace {

// Keeps embedded NULs, so images compare terminators and leftover 'X' bytes exactly.
std::string Bytes(const char *p, size_t n) { return std::string(p, n); }

// The argument-list forms, driven through a variadic front like their twins.
int VSprintf(char *dest, size_t dmax, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int result = qnt_serv_vsprintf_s(dest, dmax, format, args);
  va_end(args);
  return result;
}

int VSnprintf(char *dest, size_t dmax, size_t count, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int result = qnt_serv_vsnprintf_s(dest, dmax, count, format, args);
  va_end(args);
  return result;
}

// A count of SIZE_MAX selects cutting to fit: in "cut_to_fit", dmax 4 and "abcdef" give "abc" plus
// a terminator, with -1 as the result.
constexpr size_t kCutToFit = SIZE_MAX;

// Destinations start as 'X' bytes; the image is compared byte for byte.
struct BoundCase {
  const char *name;
  bool null_dest;
  size_t dmax;
  size_t count;  // used by the count forms only
  const char *format;
  const char *arg;
  int result;
  // Expected first bytes of dest; empty for a null dest, where nothing is compared.
  std::string image;
};

// "no_room_for_terminator_drops": "abcd" needs 5 bytes but dmax is 4, so the call returns -1,
// dest[0] and dest[3] become NUL, and "bc" stays in between. "last_byte_of_size_zeroed": dmax 8
// leaves dest[7] NUL after "ab". With a null format or dmax 0, all nine bytes stay 'X'.
const BoundCase kSprintfCases[] = {
    {"fits", false, 4, 0, "%s", "abc", 3, "abc\0X"s},
    {"no_room_for_terminator_drops", false, 4, 0, "%s", "abcd", -1, "\0bc\0X"s},
    {"last_byte_of_size_zeroed", false, 8, 0, "%s", "ab", 2, "ab\0XXXX\0X"s},
    {"conversions_expand", false, 16, 0, "<%s>%%", "ab", 5, "<ab>%\0"s},
    {"null_format", false, 8, 0, nullptr, "ab", -1, "XXXXXXXXX"s},
    {"null_dest", true, 8, 0, "%s", "ab", -1, ""s},
    {"dmax_zero", false, 0, 0, "%s", "ab", -1, "XXXXXXXXX"s},
};

// Both forms run over the same table, so the argument-list form must match the variadic form byte
// for byte.
TEST(BoundedFormat, SprintfAndVsprintf) {
  struct Form {
    const char *name;
    int (*fn)(char *, size_t, const char *, ...);
  } const forms[] = {{"sprintf_s", qnt_serv_sprintf_s}, {"vsprintf_s", VSprintf}};
  for (const Form &f : forms) {
    for (const BoundCase &c : kSprintfCases) {
      SCOPED_TRACE(std::string(f.name) + " " + c.name);
      // 16 bytes, longer than any image, refilled with 'X' for each case.
      char dest[16];
      memset(dest, 'X', sizeof dest);
      EXPECT_EQ(f.fn(c.null_dest ? nullptr : dest, c.dmax, c.format, c.arg), c.result);
      EXPECT_EQ(Bytes(dest, c.image.size()), c.image);
    }
  }
}

// count limits the characters taken from the text: count 3 on "abcdef" writes "abc" and returns
// -1, while count 6 returns 6. With count above dmax, dmax 10 zeroes dest[9], and dmax 4 behaves
// like the no-room case in kSprintfCases.
const BoundCase kSnprintfCases[] = {
    {"count_cuts_text", false, 10, 3, "%s", "abcdef", -1, "abc\0X"s},
    {"count_equals_text", false, 10, 6, "%s", "abcdef", 6, "abcdef\0X"s},
    {"count_zero", false, 10, 0, "%s", "abc", -1, "\0XX"s},
    {"count_above_dmax_fits", false, 10, 20, "%s", "abcdef", 6, "abcdef\0XX\0X"s},
    {"count_above_dmax_drops", false, 4, 20, "%s", "abcdef", -1, "\0bc\0X"s},
    {"cut_to_fit", false, 4, kCutToFit, "%s", "abcdef", -1, "abc\0X"s},
    {"cut_to_fit_text_fits", false, 10, kCutToFit, "%s", "abc", 3, "abc\0XXXXX\0"s},
    {"null_format", false, 10, 3, nullptr, "abc", -1, "XXXXXXXXXXX"s},
    {"null_dest", true, 10, 3, "%s", "abc", -1, ""s},
    {"dmax_zero", false, 0, 3, "%s", "abc", -1, "XXXXXXXXXXX"s},
};

TEST(BoundedFormat, SnprintfAndVsnprintf) {
  struct Form {
    const char *name;
    int (*fn)(char *, size_t, size_t, const char *, ...);
  } const forms[] = {{"snprintf_s", qnt_serv_snprintf_s}, {"vsnprintf_s", VSnprintf}};
  for (const Form &f : forms) {
    for (const BoundCase &c : kSnprintfCases) {
      SCOPED_TRACE(std::string(f.name) + " " + c.name);
      char dest[16];
      memset(dest, 'X', sizeof dest);
      EXPECT_EQ(f.fn(c.null_dest ? nullptr : dest, c.dmax, c.count, c.format, c.arg), c.result);
      EXPECT_EQ(Bytes(dest, c.image.size()), c.image);
    }
  }
}

// A wide character the C locale cannot convert makes vsnprintf fail: the
// bounded formatters then leave an empty string.
TEST(BoundedFormat, FormattingErrorLeavesEmptyString) {
  const wchar_t kUnconvertible[] = {0xE9, 0};
  char dest[8];
  memset(dest, 'X', sizeof dest);
  EXPECT_EQ(qnt_serv_sprintf_s(dest, sizeof dest, "%ls", kUnconvertible), -1);
  EXPECT_EQ(dest[0], '\0');
  memset(dest, 'X', sizeof dest);
  EXPECT_EQ(qnt_serv_snprintf_s(dest, sizeof dest, 3, "%ls", kUnconvertible), -1);
  EXPECT_EQ(dest[0], '\0');
  memset(dest, 'X', sizeof dest);
  // On a formatting error the char form consumes all the room it was given: it returns dest+5,
  // sets room to 0 and leaves dest[0] NUL.
  size_t room = 5;
  EXPECT_EQ(qnt_serv_sprintf_char_s(dest, &room, "%ls", kUnconvertible), dest + 5);
  EXPECT_EQ(room, 0u);
  EXPECT_EQ(dest[0], '\0');
}

// Successive appends into one buffer of 10 characters plus terminator.
TEST(BoundedFormat, SprintfCharAppendsAndConsumesRoom) {
  struct Step {
    const char *format;
    const char *arg;
    size_t advance;
    size_t room_after;
    // advance is how far the returned pointer moves from the one passed in.
    std::string image;  // whole buffer afterwards
  } const steps[] = {
      {"%s", "abcd", 4, 6, "abcd\0XXXXX\0X"s},
      {"%s", "0123456789", 6, 0, "abcd012345\0X"s},  // cut to the room
      {"%s", "x", 0, 0, "abcd012345\0X"s},           // only a terminator fits
      {nullptr, "x", 0, 0, "abcd012345\0X"s},
  };
  // Ten characters, one terminator and one trailing sentinel 'X' that must never change.
  char buf[12];
  memset(buf, 'X', sizeof buf);
  char *at = buf;
  // Trace: "abcd" moves 4 and leaves 6. "0123456789" is cut to 6 characters, leaving 0 with the
  // terminator at buf[10]. Then "x" and the null format move nothing.
  size_t room = 10;
  for (const Step &s : steps) {
    SCOPED_TRACE(s.arg);
    char *next = qnt_serv_sprintf_char_s(at, &room, s.format, s.arg);
    EXPECT_EQ(next, at + s.advance);
    EXPECT_EQ(room, s.room_after);
    EXPECT_EQ(Bytes(buf, sizeof buf), s.image);
    at = next;
  }
}

TEST(BoundedFormat, SprintfCharNullArgumentsConsumeRoom) {
  char buf[8];
  memset(buf, 'X', sizeof buf);
  size_t room = 5;
  // A null format consumes the whole room and returns buf+5 without writing a byte.
  EXPECT_EQ(qnt_serv_sprintf_char_s(buf, &room, nullptr), buf + 5);
  EXPECT_EQ(room, 0u);
  EXPECT_EQ(Bytes(buf, sizeof buf), "XXXXXXXX");
  room = 5;
  // A null destination also sets room to 0.
  qnt_serv_sprintf_char_s(nullptr, &room, "%s", "abc");
  EXPECT_EQ(room, 0u);
}

// qnt_serv_fprintf_s formats into 1024 bytes: a text that needs more is
// dropped, and the result is that of writing the (empty) buffer.
TEST(StreamFormat, FprintfWritesWholeTextOrNothing) {
  struct Case {
    const char *name;
    size_t length;  // of the text formatted by "%s"
    bool null_format;
    bool written;
  } const cases[] = {
      {"longest_that_fits", 1023, false, true},
      {"one_too_long", 1024, false, false},
      {"null_format", 3, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string text(c.length, 't');
    FILE *stream = tmpfile();
    FILE *reference = tmpfile();
    int result = qnt_serv_fprintf_s(stream, c.null_format ? nullptr : "%s", text.c_str());
    // The expected result is fputs's own result for the same text on a reference stream, so no
    // particular non-negative value is assumed. 1023 characters fit with their terminator in 1024
    // bytes, while 1024 do not.
    EXPECT_EQ(result, fputs(c.written ? text.c_str() : "", reference));
    fflush(stream);
    EXPECT_EQ(ReadFd(fileno(stream)), c.written ? text : "");
    fclose(stream);
    fclose(reference);
  }
}

int FormatStdout(const char *format, ...) {
  va_list args;
  va_start(args, format);
  int result = qnt_serv_vfprintf_stdout_s(format, args);
  va_end(args);
  return result;
}

int FormatStderr(const char *format, ...) {
  va_list args;
  va_start(args, format);
  int result = qnt_serv_vfprintf_stderr_s(format, args);
  va_end(args);
  return result;
}

int FormatStream(FILE *stream, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int result = qnt_serv_vfprintf_s(stream, format, args);
  va_end(args);
  return result;
}

// Flushes after the writer ran, since the child ends without flushing.
int Flushed(int result) {
  // A null stream flushes every output stream, so buffered text reaches the captured output before
  // the child ends.
  fflush(nullptr);
  return result;
}

// Each plain writer reaches its stream and returns vfprintf's count ("42|x%").
TEST(StreamFormat, PlainWritersReachTheirStream) {
  struct Case {
    const char *name;
    int (*body)();
    const char *out;
    const char *err;
  } const cases[] = {
      {"printf_s", [] { return Flushed(qnt_serv_printf_s("%d|%s%%", 42, "x")); },
       "42|x%", ""},
      {"fprintf_stdout_s",
       [] { return Flushed(qnt_serv_fprintf_stdout_s("%d|%s%%", 42, "x")); },
       "42|x%", ""},
      {"fprintf_stderr_s",
       [] { return Flushed(qnt_serv_fprintf_stderr_s("%d|%s%%", 42, "x")); }, "",
       "42|x%"},
      {"vfprintf_stdout_s", [] { return Flushed(FormatStdout("%d|%s%%", 42, "x")); },
       "42|x%", ""},
      {"vfprintf_stderr_s", [] { return Flushed(FormatStderr("%d|%s%%", 42, "x")); },
       "", "42|x%"},
      {"vfprintf_s", [] { return Flushed(FormatStream(stderr, "%d|%s%%", 42, "x")); },
       "", "42|x%"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ChildOutput got = RunInChild(c.body);
    EXPECT_EQ(got.out, c.out);
    EXPECT_EQ(got.err, c.err);
    // The bodies return the writers' count, which is 5 for "42|x%".
    EXPECT_EQ(got.exit_code, 5);
  }
}

TEST(StreamFormat, FileRoundTripAndScanning) {
  // mkstemp creates a unique empty file; its descriptor is closed at once so the wrappers open it
  // by path.
  char path[] = "/tmp/qnt_stdio_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);

  FILE *out = qnt_serv_fopen(path, "w");
  ASSERT_NE(out, nullptr);
  EXPECT_GE(qnt_serv_fprintf_s(out, "%s %d", "word", 17), 0);
  EXPECT_EQ(qnt_serv_fclose(out), 0);

  FILE *in = qnt_serv_fopen(path, "r");
  ASSERT_NE(in, nullptr);
  char word[16] = {};
  int number = 0;
  EXPECT_EQ(qnt_serv_fscanf_s(in, "%s %d", word, &number), 2);
  EXPECT_STREQ(word, "word");
  EXPECT_EQ(number, 17);
  // A scan past the last item returns EOF.
  EXPECT_EQ(qnt_serv_fscanf_s(in, "%d", &number), EOF);
  EXPECT_EQ(qnt_serv_fclose(in), 0);
  unlink(path);

  // After unlink the path no longer exists, so opening it for reading gives null.
  EXPECT_EQ(qnt_serv_fopen(path, "r"), nullptr);
}

// The scanning wrappers take no size after %s, %c or %[: one pointer each.
TEST(StreamFormat, SscanfTakesOnePointerPerConversion) {
  char word[8] = {};
  char letter = 0;
  char set[8] = {};
  int number = 0;
  // Four conversions each filled through one pointer give 4; the empty input below gives EOF
  // instead of 0.
  EXPECT_EQ(qnt_serv_sscanf_s("abc 42 z xyz", "%s %d %c %[xyz]", word, &number, &letter, set), 4);
  EXPECT_STREQ(word, "abc");
  EXPECT_EQ(number, 42);
  EXPECT_EQ(letter, 'z');
  EXPECT_STREQ(set, "xyz");
  EXPECT_EQ(qnt_serv_sscanf_s("", "%d", &number), EOF);
}

}  // namespace
