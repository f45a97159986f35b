// Catalog message printing: exact bytes on each standard stream, the 511/512
// character limit of the message buffers, flushing, and the texts handed back
// by qnt_serv_get_msg.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "child_output.h"
#include "qnt_core.h"

namespace {

// Entry 1430 is "ZARVO Ombrix ERROR: %s.": 21 characters around the argument.
constexpr size_t kLoaderErrorFrame = 21;
constexpr size_t kLongestMessage = 511;
const std::string kFits(kLongestMessage - kLoaderErrorFrame, 'e');
const std::string kTooLong(kLongestMessage - kLoaderErrorFrame + 1, 'e');
const std::string kFitsText = "ZARVO Ombrix ERROR: " + kFits + ".";

const char kCannotResolve[] = "Zarvo Ombrix FATAL ERROR: Error on loading function %s.";

TEST(MessageTexts, LoaderErrorFrameIsAsAssumed) {
  ASSERT_EQ(kFitsText.size(), kLongestMessage);
}

TEST(MessagePrint, WritesCatalogTextAndNewlineToChosenStream) {
  struct Case {
    const char *name;
    int flag;
    int number;
    std::string arg;
    std::string out;
    std::string err;
  } const cases[] = {
      {"number_zero_newline_only", 0, 0, "", "\n", ""},
      {"number_zero_to_stderr", 1, 0, "", "", "\n"},
      {"resolve_failure_stdout", 0, 3, "DGEMM",
       "Zarvo Ombrix FATAL ERROR: Error on loading function DGEMM.\n", ""},
      {"load_failure_stderr", 1, 1, "libqnt_core.so.2", "",
       "Zarvo Ombrix FATAL ERROR: Cannot load libqnt_core.so.2.\n"},
      {"flag_two_is_stdout", 2, 1, "<qnt-loader>",
       "Zarvo Ombrix FATAL ERROR: Cannot load <qnt-loader>.\n", ""},
      {"negative_flag_is_stdout", -1, 1, "x", "Zarvo Ombrix FATAL ERROR: Cannot load x.\n", ""},
      {"longest_message_whole", 0, 1430, kFits, kFitsText + "\n", ""},
      {"longer_message_dropped", 0, 1430, kTooLong, "\n", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ChildOutput got =
        RunInChild([&c] { return qnt_serv_print(c.flag, c.number, 1, c.arg.c_str()); });
    EXPECT_EQ(got.out, c.out);
    EXPECT_EQ(got.err, c.err);
    EXPECT_EQ(got.exit_code, 0);  // result of the last flush
  }
}

// The count is not read: the arguments follow the entry's conversions.
TEST(MessagePrint, CountIsIgnored) {
  ChildOutput got = RunInChild([] { return qnt_serv_print(0, 3, 0, "SAXPY"); });
  EXPECT_EQ(got.out, "Zarvo Ombrix FATAL ERROR: Error on loading function SAXPY.\n");
}

TEST(MessagePrint, MissingStderrFallsBackToStdout) {
  ChildOutput got = RunInChild([] {
    stderr = nullptr;
    return qnt_serv_print(1, 3, 1, "ZGEMM");
  });
  EXPECT_EQ(got.out, "Zarvo Ombrix FATAL ERROR: Error on loading function ZGEMM.\n");
  EXPECT_EQ(got.err, "");
}

TEST(MessageGet, RawOrFormattedText) {
  struct Case {
    const char *name;
    int number;
    int count;
    std::string arg;
    std::string text;
  } const cases[] = {
      {"number_zero_is_empty", 0, 0, "", ""},
      {"number_zero_formatted_is_empty", 0, 1, "x", ""},
      {"count_zero_raw", 3, 0, "DGEMM", kCannotResolve},
      {"negative_count_raw", 3, -1, "DGEMM", kCannotResolve},
      {"formatted", 3, 1, "DGEMM", "Zarvo Ombrix FATAL ERROR: Error on loading function DGEMM."},
      {"longest_message_whole", 1430, 1, kFits, kFitsText},
      {"longer_message_empty", 1430, 1, kTooLong, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::string(qnt_serv_get_msg(c.number, c.count, c.arg.c_str())), c.text);
  }
}

// Raw texts point into the catalog; formatted ones share one buffer.
TEST(MessageGet, FormattedTextsShareOneBuffer) {
  const char *raw = qnt_serv_get_msg(3, 0);
  const char *first = qnt_serv_get_msg(3, 1, "A");
  const char *second = qnt_serv_get_msg(1, 1, "B");
  EXPECT_EQ(first, second);
  EXPECT_NE(raw, first);
  EXPECT_STREQ(raw, kCannotResolve);
  EXPECT_STREQ(second, "Zarvo Ombrix FATAL ERROR: Cannot load B.");
}

// Each child first leaves "pending" in the stdout buffer and ends with a raw
// write of "|": "pending" shows up only if the call flushed.
TEST(MessageFormatPrint, WritesFormatWithoutNewline) {
  struct Case {
    const char *name;
    int flag;
    const char *format;
    int count;
    std::string out;
    std::string err;
  } const cases[] = {
      {"count_zero_no_output_no_flush", 0, "no conversions", 0, "|", ""},
      {"negative_count_no_output_no_flush", 1, "no conversions", -1, "|", ""},
      {"stdout", 0, "%d%%", 1, "pending5%|", ""},
      {"stderr", 1, "%d%%", 1, "pending|", "5%"},
      {"flag_two_is_stdout", 2, "%d%%", 1, "pending5%|", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ChildOutput got = RunInChild([&c] {
      printf("pending");
      qnt_serv_format_print(c.flag, c.format, c.count, 5);
      return static_cast<int>(write(STDOUT_FILENO, "|", 1));
    });
    EXPECT_EQ(got.out, c.out);
    EXPECT_EQ(got.err, c.err);
  }
}

TEST(MessageFormatPrint, DroppedTextWritesNothingVisible) {
  struct Case {
    const char *name;
    const char *format;
    std::string out;
  } const cases[] = {
      {"longest_text_whole", "%s", std::string(kLongestMessage, 'f') + "|"},
      {"longer_text_dropped", "%sf", "|"},
      // A refused format prints nothing, not the message formatted before.
      {"null_format", nullptr, "|"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ChildOutput got = RunInChild([&c] {
      qnt_serv_format_print(0, "%s", 1, "earlier");
      if (write(STDOUT_FILENO, "|", 1) != 1) return 1;  // after the flushed "earlier"
      qnt_serv_format_print(0, c.format, 1, std::string(kLongestMessage, 'f').c_str());
      return static_cast<int>(write(STDOUT_FILENO, "|", 1));
    });
    EXPECT_EQ(got.out, "earlier|" + c.out);
  }
}

// The formatted text is written through "%s", so percent signs in it stay
// literal; the stream is left unflushed.
TEST(MessageFileFormatPrint, WritesToStreamWithoutFlushing) {
  struct Case {
    const char *name;
    const char *format;
    int count;
    const char *arg;
    std::string text;
  } const cases[] = {
      {"percent_escape", "%%", 1, "", "%"},
      {"percent_in_argument_stays", "%s", 1, "a%db%s", "a%db%s"},
      {"mixed", "100%% of %s", 1, "x", "100% of x"},
      {"count_zero", "text", 0, "", ""},
      {"negative_count", "text", -5, "", ""},
      {"longer_text_dropped", "%s%s", 1, kFitsText.c_str(), ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FILE *stream = tmpfile();
    static char buffer[BUFSIZ];
    setvbuf(stream, buffer, _IOFBF, sizeof buffer);
    qnt_serv_file_format_print(stream, c.format, c.count, c.arg, "+");
    EXPECT_EQ(ReadFd(fileno(stream)), "");  // nothing reached the file yet
    fflush(stream);
    EXPECT_EQ(ReadFd(fileno(stream)), c.text);
    fclose(stream);
  }
}

}  // namespace
