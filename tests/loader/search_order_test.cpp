// Where a sibling library is looked for, in which order and how often: this
// library's directory, the executable's when it differs, the runtime
// directory beside this library (threading runtimes only), then the system
// search path. An audit module logs every open attempt the dynamic loader
// sees, found or not, so the attempts themselves are compared.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "layout.h"

namespace {

const std::string kAnswer = "ret 5ec0de0000000001\n";
const std::string kLib = "$ROOT/pkg/ver/lib/";
const std::string kBin = "$ROOT/bin/";
const std::string kFallback = "$ROOT/pkg/ver/lib/../../../compiler/lib/zarvo64/";

struct SearchCase {
  const char *what;
  std::string file;                   // the library whose search is watched
  std::vector<std::string> places;    // where it lies: lib, bin, path, fallback
  bool exe_in_lib_dir;                // the driver runs from the lib dir
  std::vector<std::string> attempts;  // the open attempts expected, in order
  std::string opened;                 // the path it is opened by; "" for none
};

const SearchCase kCases[] = {
    {"library directory first", "libqnt_core.so.2", {"lib", "bin", "path"}, false,
     {kLib + "libqnt_core.so.2"}, kLib + "libqnt_core.so.2"},
    {"executable directory second", "libqnt_core.so.2", {"bin", "path"}, false,
     {kLib + "libqnt_core.so.2", kBin + "libqnt_core.so.2"}, kBin + "libqnt_core.so.2"},
    {"search path last", "libqnt_core.so.2", {"path"}, false,
     {kLib + "libqnt_core.so.2", kBin + "libqnt_core.so.2", "libqnt_core.so.2"},
     "$ROOT/path/libqnt_core.so.2"},
    {"shared directory tried once", "libqnt_core.so.2", {"path"}, true,
     {kLib + "libqnt_core.so.2", "libqnt_core.so.2"}, "$ROOT/path/libqnt_core.so.2"},
    {"interface library alike", "libqnt_zarvo_lp64.so.2", {"path"}, false,
     {kLib + "libqnt_zarvo_lp64.so.2", kBin + "libqnt_zarvo_lp64.so.2", "libqnt_zarvo_lp64.so.2"},
     "$ROOT/path/libqnt_zarvo_lp64.so.2"},
    {"runtime from the directory beside the library", "libqsrt5.so", {"fallback", "path"}, false,
     {kLib + "libqsrt5.so", kBin + "libqsrt5.so", kFallback + "libqsrt5.so"},
     kFallback + "libqsrt5.so"},
    {"runtime from the search path", "libqsrt5.so", {"path"}, false,
     {kLib + "libqsrt5.so", kBin + "libqsrt5.so", kFallback + "libqsrt5.so", "libqsrt5.so"},
     "$ROOT/path/libqsrt5.so"},
    {"runtime found nowhere is no failure", "libqsrt5.so", {}, false,
     {kLib + "libqsrt5.so", kBin + "libqsrt5.so", kFallback + "libqsrt5.so", "libqsrt5.so"}, ""},
};

std::string dir_of(const Layout &l, const std::string &key) {
  if (key == "lib") return l.LibDir();
  if (key == "bin") return l.ExeDir();
  if (key == "path") return l.PathDir();
  return l.FallbackDir();
}

// The path the stand-in `file` was opened by, or "".
std::string opened_path(const Layout &l, const std::string &file) {
  for (const std::string &line : l.Log("open"))
    if (line.compare(0, file.size() + 1, file + " ") == 0) return line.substr(file.size() + 1);
  return "";
}

// Names the case in test output instead of dumping its bytes.
void PrintTo(const SearchCase &c, std::ostream *os) { *os << c.what; }

class SearchOrder : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchOrder, TriesEachPlaceOnceInOrder) {
  if (Layout::UnderTool()) GTEST_SKIP() << "the audit module cannot run under QNT_DRIVER_PREFIX";
  const SearchCase &c = GetParam();
  Layout l;
  l.AddLibrary(l.LibDir());
  l.AddAllStandins(l.LibDir());
  l.Remove(l.LibDir(), c.file);
  for (const std::string &place : c.places) l.AddStandin(dir_of(l, place), c.file);
  std::string exe_dir = c.exe_in_lib_dir ? l.LibDir() : l.ExeDir();
  l.AddDriver(exe_dir);

  Outcome o = l.Run({l.LibraryPath(), "call", "QNT_Get_Max_Threads"},
                    {"LD_LIBRARY_PATH=$ROOT/path"}, /*audit=*/true, exe_dir);
  EXPECT_EQ(o.out, kAnswer);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(l.Searches(c.file), c.attempts);
  EXPECT_EQ(opened_path(l, c.file), c.opened);
}

INSTANTIATE_TEST_SUITE_P(Places, SearchOrder, ::testing::ValuesIn(kCases), CaseNamer());

// A library opened by a relative name finds its siblings from the directory
// it was loaded in, even after the process changed its working directory.
TEST(SearchOrderRelative, NameIsCompletedWithTheDirectoryOfLoadTime) {
  Layout l;
  l.Standard();
  Outcome o = l.Run({"--cwd", "$ROOT/pkg/ver", "lib/libqnt_rt.so.2", "chdir", "$ROOT/bin", "call",
                     "QNT_Get_Max_Threads"});
  EXPECT_EQ(o.out, "chdir ok\n" + kAnswer);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(opened_path(l, "libqnt_core.so.2"), kLib + "libqnt_core.so.2");
}

// When this library's own directory cannot be named (here: a relative name
// that, completed with a very long working directory, no longer fits a path
// buffer), the runtime directory "beside the library" would be relative to
// the working directory, where anyone could plant a library. It is skipped.
TEST(SearchOrderRelative, UnknownLibraryDirectorySkipsTheRuntimeDirectory) {
  if (Layout::UnderTool()) GTEST_SKIP() << "the audit module cannot run under QNT_DRIVER_PREFIX";
  Layout l;
  for (const char *file :
       {"libqnt_core.so.2", "libqnt_zarvo_thread.so.2", "libqnt_zarvo_lp64.so.2"})
    l.AddStandin(l.ExeDir(), file);
  l.AddDriver(l.ExeDir());
  std::string cwd = l.MakeDeepDir(4090);
  l.LinkIn(cwd, "libqnt_rt.so.2", QNT_RT_FILE);
  // Where "../../../compiler/lib/zarvo64/" leads from the working directory.
  std::string up = cwd.substr(0, cwd.rfind('/'));
  up = up.substr(0, up.rfind('/'));
  up = up.substr(0, up.rfind('/'));
  l.LinkIn(up, "compiler/lib/zarvo64/libqsrt5.so", QNT_STANDIN_DIR "/libqsrt5.so");

  Outcome o = l.Run({"--cwd", cwd, "./libqnt_rt.so.2", "call", "QNT_Get_Max_Threads"}, {},
                    /*audit=*/true);
  EXPECT_EQ(o.out, kAnswer);
  EXPECT_EQ(o.status, 0);
  // An empty directory turns the first attempt into the bare name.
  EXPECT_EQ(l.Searches("libqsrt5.so"),
            (std::vector<std::string>{"libqsrt5.so", kBin + "libqsrt5.so", "libqsrt5.so"}));
  EXPECT_EQ(opened_path(l, "libqsrt5.so"), "");
  EXPECT_EQ(opened_path(l, "libqnt_core.so.2"), kBin + "libqnt_core.so.2");
}

}  // namespace
