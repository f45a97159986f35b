// A throw-away directory tree in which the library under test, the driver and
// chosen stand-in libraries are laid out, and the runs of the driver in it.
//
//   $ROOT/pkg/ver/lib/          the library's directory ("lib dir")
//   $ROOT/bin/                  the executable's directory (a copy of the driver)
//   $ROOT/path/                 a directory reached only through LD_LIBRARY_PATH
//   $ROOT/compiler/lib/zarvo64/ the runtime directory beside the library
//
// Paths in results are reported with the root replaced by "$ROOT", and "$ROOT"
// in arguments and environment values is replaced by the root.
#pragma once

#include <string>
#include <vector>

struct Outcome {
  std::string out;  // standard output
  std::string err;  // standard error
  int status = -1;  // exit status, or 128 + signal number
};

// Joins lines, each followed by "\n".
std::string Lines(const std::vector<std::string> &lines);

// A parameterised case's description as a test name: non-alphanumerics as "_".
std::string CaseName(const char *what);
// The same as the name generator of a parameterised suite whose cases have `what`.
struct CaseNamer {
  template <class Info>
  std::string operator()(const Info &info) const {
    return CaseName(info.param.what);
  }
};

class Layout {
 public:
  Layout();
  ~Layout();
  Layout(const Layout &) = delete;
  Layout &operator=(const Layout &) = delete;

  const std::string &root() const { return root_; }
  std::string LibDir() const { return root_ + "/pkg/ver/lib"; }
  std::string ExeDir() const { return root_ + "/bin"; }
  std::string PathDir() const { return root_ + "/path"; }
  std::string FallbackDir() const { return root_ + "/compiler/lib/zarvo64"; }
  std::string LibraryPath() const { return LibDir() + "/libqnt_rt.so.2"; }

  // The library (a link to the built file: the loader reports the path it was
  // opened by) and the driver (a copy: /proc/self/exe resolves links).
  void AddLibrary(const std::string &dir);
  void AddDriver(const std::string &dir);
  // One stand-in, from the stand-in directory or its subdirectory `variant`.
  void AddStandin(const std::string &dir, const std::string &file, const std::string &variant = "");
  // Every stand-in of the stand-in directory (not its variants).
  void AddAllStandins(const std::string &dir);
  void Remove(const std::string &dir, const std::string &file);
  // The usual layout: library and every stand-in in the lib dir, driver in bin.
  void Standard();

  // A directory below the root whose absolute path is exactly `length`
  // characters long, made one component at a time.
  std::string MakeDeepDir(size_t length);
  // Places a link named `name` (a path below `dir`, made as needed) to
  // `target` in `dir`, which may be too long to name whole.
  void LinkIn(const std::string &dir, const std::string &name, const std::string &target);

  // True when QNT_DRIVER_PREFIX, in the test's own environment, names a tool
  // to run the driver under, e.g. "valgrind -q --error-exitcode=99
  // --fair-sched=yes" (fair scheduling lets a thread holding the spinning
  // resolution lock make progress). The audit module cannot run under a tool.
  static bool UnderTool();
  // Runs the driver in `exe_dir` (default: bin), which is also its working
  // directory, with `args` and only the environment given, plus the probe log
  // and, when `audit`, the audit module.
  Outcome Run(const std::vector<std::string> &args, const std::vector<std::string> &env = {},
              bool audit = false, const std::string &exe_dir = "");
  // Run with the library path first.
  Outcome Drive(const std::vector<std::string> &commands, const std::vector<std::string> &env = {});

  // Lines of the probe log after "<kind> ", in order: "open" gives
  // "<file> <path>", "call" gives "<file> <link>", "search" gives "<name>".
  std::vector<std::string> Log(const std::string &kind) const;
  // The file names of the stand-ins opened, in order.
  std::vector<std::string> Opened() const;
  // The open attempts (audited runs only) whose file name is `file`.
  std::vector<std::string> Searches(const std::string &file) const;

  std::string Expand(const std::string &s) const;    // "$ROOT" -> root
  std::string Relative(const std::string &s) const;  // root -> "$ROOT"

 private:
  std::string root_;
};
