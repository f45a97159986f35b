// The four resolvers, each run under the lock the way a trampoline runs it:
// which libraries each one searches and in which order, what each prints and
// returns when a library or a name is missing, and that a device index
// outside the table or a library that failed to load is never used.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "layout.h"
#include "messages.h"

namespace {

struct ResolveCase {
  const char *what;
  std::vector<std::string> missing;   // stand-ins left out of the lib dir
  std::vector<std::string> commands;  // driver commands
  std::vector<std::string> out;       // expected standard output, line patterns
  int status;
};

const std::string kBlas = "libqnt_sycl_blas.so.5";
const std::string kCdft = "libqnt_cdft_core.so.2";
const std::string kLp64 = "libqnt_zarvo_lp64.so.2";

const ResolveCase kCases[] = {
    // Standard resolver: interface library, then core library.
    {"interface library wins over core", {}, {"resolve", "qnt_probe_both"},
     {"found libqnt_zarvo_lp64.so.2"}, 0},
    {"core library second", {}, {"resolve", "qnt_probe_core_only"}, {"found libqnt_core.so.2"}, 0},
    {"name in neither ends the process", {}, {"resolve", "qnt_probe_device"},
     {CannotResolve("qnt_probe_device")}, 2},
    {"failed loading prints no message of its own", {kLp64},
     {"hook", "resolve", "qnt_probe_both"},
     {NotInLibDir(kLp64), CannotLoad(kLp64), "hook 2", "hook 2", "hooked",  // the setter's loading
      NotInLibDir(kLp64), CannotLoad(kLp64), "hook 2", "null"},
     0},

    // Device resolver: one device library per index, and nothing else.
    {"device library by index", {},
     {"device", "qnt_probe_device", "0", "device", "qnt_probe_device", "1", "device",
      "qnt_probe_device", "8"},
     {"found libqnt_sycl.so.5", "found libqnt_sycl_blas.so.5",
      "found libqnt_sycl_data_fitting.so.5"},
     0},
    {"device resolver searches its library only", {}, {"device", "qnt_probe_core_only", "1"},
     {CannotResolve("qnt_probe_core_only")}, 2},
    {"missing device library on every call", {kBlas},
     {"hook", "device", "qnt_probe_device", "1", "device", "qnt_probe_device", "1"},
     {"hooked", NotInLibDir(kBlas), CannotLoad(kBlas), "hook 2", "null", NotInLibDir(kBlas),
      CannotLoad(kBlas), "hook 2", "null"},
     0},
    {"device index outside the table", {},
     {"hook", "device", "qnt_probe_device", "9", "device", "qnt_probe_device", "-1", "device",
      "qnt_probe_device", "1"},
     {"hooked",  // the catalog messages 1430 and 1, with a text of the library's choice
      "ZARVO Ombrix ERROR: *.", "Zarvo Ombrix FATAL ERROR: Cannot load *.", "hook 2", "null",
      "ZARVO Ombrix ERROR: *.", "Zarvo Ombrix FATAL ERROR: Cannot load *.", "hook 2", "null",
      "found libqnt_sycl_blas.so.5"},
     0},

    // Cluster resolvers: interface library, then the cluster FFT core; or the
    // cluster FFT core alone. Never the core library.
    {"cluster: interface library first", {}, {"cdft", "qnt_probe_both"},
     {"found libqnt_zarvo_lp64.so.2"}, 0},
    {"cluster: then the cluster FFT core", {}, {"cdft", "qnt_probe_cdft"},
     {"found libqnt_cdft_core.so.2"}, 0},
    {"cluster core: its library only", {}, {"cdftcore", "qnt_probe_both"},
     {"found libqnt_cdft_core.so.2"}, 0},
    {"cluster resolvers skip the core library", {},
     {"hook", "cdft", "qnt_probe_core_only", "cdftcore", "qnt_probe_core_only"},
     {"hooked", CannotResolve("qnt_probe_core_only"), "hook 2", "null",
      CannotResolve("qnt_probe_core_only"), "hook 2", "null"},
     0},
    // A cluster FFT core that failed to load is not searched: a lookup with
    // its null handle would search the whole process and find the core
    // library's qnt_probe_core_only.
    {"missing cluster FFT core", {kCdft},
     {"hook", "cdft", "qnt_probe_both", "cdft", "qnt_probe_core_only", "cdftcore",
      "qnt_probe_core_only"},
     {"hooked",
      NotInLibDir(kCdft), CannotLoad(kCdft), "hook 2", "found libqnt_zarvo_lp64.so.2",
      NotInLibDir(kCdft), CannotLoad(kCdft), "hook 2",
      CannotResolve("qnt_probe_core_only"), "hook 2", "null",
      NotInLibDir(kCdft), CannotLoad(kCdft), "hook 2",
      CannotResolve("qnt_probe_core_only"), "hook 2", "null"},
     0},
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ResolveCase &c, std::ostream *os) { *os << c.what; }

class Resolvers : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(Resolvers, SearchReportAndReturn) {
  const ResolveCase &c = GetParam();
  Layout l;
  l.Standard();
  for (const std::string &file : c.missing) l.Remove(l.LibDir(), file);
  Outcome o = l.Drive(c.commands);
  EXPECT_TRUE(MatchLines(o.out, c.out));
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Cases, Resolvers, ::testing::ValuesIn(kCases), CaseNamer());

// A device library is opened after the standard libraries, once, and serves
// every later call of its index.
TEST(DeviceResolver, LoadsTheStandardLibrariesFirstAndItsLibraryOnce) {
  Layout l;
  l.Standard();
  Outcome o = l.Drive({"device", "qnt_probe_device", "1", "device", "qnt_probe_device", "1"});
  EXPECT_EQ(o.out, Lines({"found libqnt_sycl_blas.so.5", "found libqnt_sycl_blas.so.5"}));
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(l.Opened(), (std::vector<std::string>{"libqnt_core.so.2", "libqsrt5.so",
                                                   "libqnt_zarvo_thread.so.2", kLp64, kBlas}));
}

}  // namespace
