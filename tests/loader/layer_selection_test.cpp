// Which threading and interface layer a process ends up with, and so which
// sibling libraries it opens: from the set-layer calls, from the layer
// variables (read by a strict token rule), from GNU OpenMP already present in
// the process, or from a cluster FFT call being the first resolution.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "layout.h"

namespace {

// The first resolution most rows use: the test splits it at its blank into the driver's verb and
// argument, and kAnswer is the line the driver prints for it.
const std::string kCall = "call QNT_Get_Max_Threads";
const std::string kAnswer = "ret 5ec0de0000000001";
// The other first resolution, a cluster FFT probe; kClusterAnswer is what it prints, and in those
// rows the cluster core library ends the list of files opened.
const std::string kCluster = "cdft qnt_probe_cdft";
const std::string kClusterAnswer = "found libqnt_cdft_core.so.2";
// Opened first in every row except those that preload a libgomp, where the preloaded file comes
// before it.
const std::string kCore = "libqnt_core.so.2";

// One row of the table. The test turns `before`, then `first`, then the queries "threading" and
// "interface" into the driver's commands, and `before_out`, `first_out` and the two codes into the
// expected standard output, so the codes are read after the first resolution.
struct LayerCase {
  const char *what;
  std::vector<std::string> env;
  std::vector<std::string> before;      // driver commands before the first resolution
  std::vector<std::string> before_out;  // and what they print
  std::string first;                    // the first resolution
  std::string first_out;
  // The rows pair threading 1, 3 and 4 with the sequential, GNU and task-parallel libraries, and
  // interface 1, 2 and 3 with zarvo ilp64, gf lp64 and gf ilp64.
  int threading;
  int interface;
  std::vector<std::string> opened;  // stand-ins opened, in order
};

// Both codes 0: core, libqsrt5.so, the zarvo threading library and the zarvo lp64 interface.
const std::vector<std::string> kDefaultOpened = {kCore, "libqsrt5.so", "libqnt_zarvo_thread.so.2",
                                                 "libqnt_zarvo_lp64.so.2"};

// Expected files for a threading code other than 0: `middle` takes the place of libqsrt5.so and
// the zarvo threading library, while the interface stays zarvo lp64.
std::vector<std::string> threading_opened(std::vector<std::string> middle) {
  std::vector<std::string> v{kCore};
  v.insert(v.end(), middle.begin(), middle.end());
  v.push_back("libqnt_zarvo_lp64.so.2");
  return v;
}

// Expected files for an interface code other than 0: the default threading files, then `library`.
std::vector<std::string> interface_opened(const std::string &library) {
  return {kCore, "libqsrt5.so", "libqnt_zarvo_thread.so.2", library};
}

// For the threading variable, a keyword matches only in all capitals or all small letters,
// surrounding blanks and quotes are stripped but tabs are not, a comma joins nothing, and 31
// characters are read: "SEQ" plus 28 blanks gives 1, plus 29 gives 0. The interface variable takes
// GNU and ILP64 in either order, separated by commas and skipping empty pieces, while a blank ends
// it. Set-layer calls answer with the code stored after them: -1 for a refused code, and once a
// code is stored, later calls repeat it.
const LayerCase kCases[] = {
    // Threading layer from the variable.
    {"threading unset", {}, {}, {}, kCall, kAnswer, 0, 0, kDefaultOpened},
    {"threading empty", {"QNT_THREADING_LAYER="}, {}, {}, kCall, kAnswer, 0, 0, kDefaultOpened},
    {"sequential", {"QNT_THREADING_LAYER=sequential"}, {}, {}, kCall, kAnswer, 1, 0,
     threading_opened({"libqnt_sequential.so.2"})},
    {"wrong case is no keyword", {"QNT_THREADING_LAYER=Sequential"}, {}, {}, kCall, kAnswer, 0, 0,
     kDefaultOpened},
    {"a tab is not skipped", {"QNT_THREADING_LAYER=SEQUENTIAL\t"}, {}, {}, kCall, kAnswer, 0, 0,
     kDefaultOpened},
    {"leading tab", {"QNT_THREADING_LAYER=\tSEQ"}, {}, {}, kCall, kAnswer, 0, 0, kDefaultOpened},
    {"blanks and quotes around", {"QNT_THREADING_LAYER= 'seq' "}, {}, {}, kCall, kAnswer, 1, 0,
     threading_opened({"libqnt_sequential.so.2"})},
    {"gnu in double quotes", {"QNT_THREADING_LAYER=\"GNU\""}, {}, {}, kCall, kAnswer, 3, 0,
     threading_opened({"libgomp.so.1", "libqnt_gnu_thread.so.2"})},
    {"comma is no separator here", {"QNT_THREADING_LAYER=gnu,seq"}, {}, {}, kCall, kAnswer, 0, 0,
     kDefaultOpened},
    {"task-parallel layer", {"QNT_THREADING_LAYER=vtq"}, {}, {}, kCall, kAnswer, 4, 0,
     threading_opened({"libvtq.so.2", "libqnt_vtq_thread.so.2"})},
    {"31 characters are read", {"QNT_THREADING_LAYER=SEQ" + std::string(28, ' ')}, {}, {}, kCall,
     kAnswer, 1, 0, threading_opened({"libqnt_sequential.so.2"})},
    {"32 characters count as unset", {"QNT_THREADING_LAYER=SEQ" + std::string(29, ' ')}, {}, {},
     kCall, kAnswer, 0, 0, kDefaultOpened},

    // GNU OpenMP already in the process.
    {"libgomp.so.1 present", {}, {"preload $ROOT/pkg/ver/lib/libgomp.so.1"},
     {"preloaded libgomp.so.1"}, kCall, kAnswer, 3, 0,
     {"libgomp.so.1", kCore, "libqnt_gnu_thread.so.2", "libqnt_zarvo_lp64.so.2"}},
    {"libgomp.so present, libgomp.so.1 still tried first", {},
     {"preload $ROOT/pkg/ver/lib/libgomp.so"}, {"preloaded libgomp.so"}, kCall, kAnswer, 3, 0,
     {"libgomp.so", kCore, "libgomp.so.1", "libqnt_gnu_thread.so.2", "libqnt_zarvo_lp64.so.2"}},
    {"named layer wins over present libgomp", {"QNT_THREADING_LAYER=VTQ"},
     {"preload $ROOT/pkg/ver/lib/libgomp.so.1"}, {"preloaded libgomp.so.1"}, kCall, kAnswer, 4, 0,
     {"libgomp.so.1", kCore, "libvtq.so.2", "libqnt_vtq_thread.so.2", "libqnt_zarvo_lp64.so.2"}},

    // Threading layer from a set-layer call.
    {"code 2 is refused", {}, {"set-threading 2", "threading"},
     {"set-threading -1", "threading -1"}, kCall, kAnswer, 0, 0, kDefaultOpened},
    {"code 7 is stored, then replaced by 0", {}, {"set-threading 7", "threading"},
     {"set-threading 7", "threading 7"}, kCall, kAnswer, 0, 0, kDefaultOpened},
    {"set-layer call wins over the variable", {"QNT_THREADING_LAYER=GNU"},
     {"set-threading 1", "set-threading 4"}, {"set-threading 1", "set-threading 1"}, kCall,
     kAnswer, 1, 0, threading_opened({"libqnt_sequential.so.2"})},

    // Interface layer from the variable.
    {"GNU,ILP64", {"QNT_INTERFACE_LAYER=GNU,ILP64"}, {}, {}, kCall, kAnswer, 0, 3,
     interface_opened("libqnt_gf_ilp64.so.2")},
    {"ilp64,gnu", {"QNT_INTERFACE_LAYER=ilp64,gnu"}, {}, {}, kCall, kAnswer, 0, 3,
     interface_opened("libqnt_gf_ilp64.so.2")},
    {"a blank ends the token", {"QNT_INTERFACE_LAYER=GNU, ILP64"}, {}, {}, kCall, kAnswer, 0, 2,
     interface_opened("libqnt_gf_lp64.so.2")},
    {"empty pieces are skipped", {"QNT_INTERFACE_LAYER=ILP64,,GNU"}, {}, {}, kCall, kAnswer, 0, 3,
     interface_opened("libqnt_gf_ilp64.so.2")},
    {"ILP64", {"QNT_INTERFACE_LAYER='ILP64'"}, {}, {}, kCall, kAnswer, 0, 1,
     interface_opened("libqnt_zarvo_ilp64.so.2")},
    {"LP64", {"QNT_INTERFACE_LAYER=LP64"}, {}, {}, kCall, kAnswer, 0, 0, kDefaultOpened},
    {"mixed case is no keyword", {"QNT_INTERFACE_LAYER=Ilp64,Gnu"}, {}, {}, kCall, kAnswer, 0, 0,
     kDefaultOpened},

    // Interface layer from a set-layer call.
    {"interface set wins over the variable", {"QNT_INTERFACE_LAYER=ILP64"}, {"set-interface 2"},
     {"set-interface 2"}, kCall, kAnswer, 0, 2, interface_opened("libqnt_gf_lp64.so.2")},
    {"interface code 4 is refused", {}, {"set-interface 4", "set-interface -1"},
     {"set-interface -1", "set-interface -1"}, kCall, kAnswer, 0, 0, kDefaultOpened},

    // A cluster FFT call first reads the variable by its own, stricter rule.
    {"cluster first: GNU,ILP64 gives 0", {"QNT_INTERFACE_LAYER=GNU,ILP64"}, {}, {}, kCluster,
     kClusterAnswer, 0, 0,
     {kCore, "libqsrt5.so", "libqnt_zarvo_thread.so.2", "libqnt_zarvo_lp64.so.2",
      "libqnt_cdft_core.so.2"}},
    {"cluster first: ilp64 gives 1", {"QNT_INTERFACE_LAYER=ilp64"}, {}, {}, kCluster,
     kClusterAnswer, 0, 1,
     {kCore, "libqsrt5.so", "libqnt_zarvo_thread.so.2", "libqnt_zarvo_ilp64.so.2",
      "libqnt_cdft_core.so.2"}},
    {"cluster first: GNU gives 0", {"QNT_INTERFACE_LAYER=GNU"}, {}, {}, kCluster, kClusterAnswer,
     0, 0,
     {kCore, "libqsrt5.so", "libqnt_zarvo_thread.so.2", "libqnt_zarvo_lp64.so.2",
      "libqnt_cdft_core.so.2"}},
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const LayerCase &c, std::ostream *os) { *os << c.what; }

class LayerSelection : public ::testing::TestWithParam<LayerCase> {};

TEST_P(LayerSelection, DecidesTheCodesAndOpensTheirLibraries) {
  const LayerCase &c = GetParam();
  Layout l;
  l.Standard();
  // Driver commands, one argument per word: a `before` entry without a blank, such as "threading",
  // adds only its verb.
  std::vector<std::string> commands;
  for (const std::string &cmd : c.before) {
    // "verb argument" -> two driver arguments
    size_t blank = cmd.find(' ');
    commands.push_back(cmd.substr(0, blank));
    if (blank != std::string::npos) commands.push_back(cmd.substr(blank + 1));
  }
  // Every row's `first` holds one blank, so both halves are pushed; the queries after it print the
  // codes that the first resolution left.
  size_t blank = c.first.find(' ');
  commands.push_back(c.first.substr(0, blank));
  commands.push_back(c.first.substr(blank + 1));
  commands.push_back("threading");
  commands.push_back("interface");

  std::vector<std::string> out = c.before_out;
  out.push_back(c.first_out);
  out.push_back("threading " + std::to_string(c.threading));
  out.push_back("interface " + std::to_string(c.interface));

  // The driver gets the library path first, and only the row's environment plus the probe log, so
  // the test process's own variables cannot change the result.
  Outcome o = l.Drive(commands, c.env);
  EXPECT_EQ(o.out, Lines(out));
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(l.Opened(), c.opened);
}

// CaseNamer makes test names from `what`, e.g. "code 2 is refused" becomes code_2_is_refused.
INSTANTIATE_TEST_SUITE_P(Cases, LayerSelection, ::testing::ValuesIn(kCases), CaseNamer());

// Once the libraries are loaded the codes are fixed: set-layer calls only
// report them.
TEST(LayerSelectionAfterLoading, SetLayerCallsReportTheCodesInForce) {
  Layout l;
  l.Standard();
  // The first call loads with the gnu interface variable, giving threading 0 and interface 2; the
  // later set-layer calls asking for 1 and 1 are answered 0 and 2, and the queries confirm that
  // nothing changed.
  Outcome o = l.Drive({"call", "QNT_Get_Max_Threads", "set-threading", "1", "set-interface", "1",
                       "threading", "interface"},
                      {"QNT_INTERFACE_LAYER=gnu"});
  EXPECT_EQ(o.out,
            Lines({kAnswer, "set-threading 0", "set-interface 2", "threading 0", "interface 2"}));
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(l.Opened(), interface_opened("libqnt_gf_lp64.so.2"));
}

}  // namespace
