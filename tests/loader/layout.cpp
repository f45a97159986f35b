#include "layout.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#if !defined(QNT_RT_FILE) || !defined(QNT_STANDIN_DIR) || !defined(QNT_DRIVER) || \
    !defined(QNT_AUDIT)
#error "QNT_RT_FILE, QNT_STANDIN_DIR, QNT_DRIVER and QNT_AUDIT must be string literals"
#endif

namespace {

// The cap on one component in MakeDeepDir; when a full component would leave fewer than two
// characters, half of it is used instead.
constexpr size_t kComponent = 200;  // longest directory name MakeDeepDir uses

// Throws with the current errno text, so a caller whose failing call does not set errno must set
// it first, as Run does for posix_spawn.
void check(bool ok, const std::string &what) {
  if (!ok) throw std::runtime_error(what + ": " + strerror(errno));
}

// Makes the prefix before every slash and then the whole path, starting at index 1 so "/" alone is
// never attempted; EEXIST counts as success, so existing parents are fine. For "/tmp/a/b" it makes
// /tmp, /tmp/a and /tmp/a/b.
void make_dirs(const std::string &path) {
  for (size_t i = 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') {
      std::string prefix = path.substr(0, i);
      check(mkdir(prefix.c_str(), 0755) == 0 || errno == EEXIST, "mkdir " + prefix);
    }
}

// Removes everything below the open directory, by handles: the deep
// directories are longer than any path the kernel accepts whole.
void remove_below(int dir) {
  // closedir closes the descriptor handed to fdopendir, and the caller still uses and closes
  // `dir`, so the stream gets a duplicate.
  int copy = dup(dir);
  DIR *d = fdopendir(copy);
  if (d == nullptr) return;
  while (dirent *e = readdir(d)) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    struct stat st;
    if (fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
      int sub = openat(dir, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
      if (sub >= 0) {
        remove_below(sub);
        close(sub);
      }
      unlinkat(dir, e->d_name, AT_REMOVEDIR);
    } else {
      unlinkat(dir, e->d_name, 0);
    }
  }
  closedir(d);
}

// Opens a directory one component at a time; creates missing ones.
int open_dirs(const std::string &path, bool create) {
  // Starts from "/" and skips empty components, so doubled or trailing slashes are harmless. With
  // `create`, a failing mkdirat is not checked because the directory may already exist; the openat
  // after it decides. The first failed openat ends the walk, and check throws with the path cut to
  // 80 characters.
  int dir = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::stringstream parts(path);
  std::string part;
  while (dir >= 0 && std::getline(parts, part, '/')) {
    if (part.empty()) continue;
    if (create) mkdirat(dir, part.c_str(), 0755);
    int next = openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(dir);
    dir = next;
  }
  check(dir >= 0, "open " + path.substr(0, 80) + "...");
  return dir;
}

// A file that cannot be opened gives an empty string.
std::string read_file(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Searching resumes after the inserted text, so a replacement that contains `from` is not replaced
// again.
void replace_all(std::string &s, const std::string &from, const std::string &to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// A null pointer, as getenv gives for an unset variable, yields no words; splitting is at
// whitespace, with no quoting.
std::vector<std::string> split_words(const char *text) {
  std::vector<std::string> words;
  std::stringstream in(text != nullptr ? text : "");
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A sanitizer runtime says so on standard error when it cannot read the
// executable's path, which one test provokes on purpose; only that notice
// is dropped (a real sanitizer report also changes the exit status).
std::string without_runtime_notice(const std::string &err) {
  // getline strips each newline and every kept line gets one back; the last one is removed again
  // when the input had no final newline.
  std::stringstream in(err);
  std::string kept;
  for (std::string line; std::getline(in, line);)
    if (line.find("==WARNING: reading executable name failed") == std::string::npos)
      kept += line + "\n";
  if (!err.empty() && err.back() != '\n' && !kept.empty()) kept.pop_back();
  return kept;
}

}  // namespace

std::string Lines(const std::vector<std::string> &lines) {
  std::string s;
  for (const std::string &l : lines) s += l + "\n";
  return s;
}

std::string CaseName(const char *what) {
  std::string name = what;
  for (char &ch : name)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

Layout::Layout() {
  // mkdtemp fills in the X's in place, so each Layout gets a root of its own; the fallback
  // directory is not made here.
  char templ[] = "/tmp/qnt_loader_XXXXXX";
  check(mkdtemp(templ) != nullptr, "mkdtemp");
  root_ = templ;
  for (const std::string &d : {LibDir(), ExeDir(), PathDir()}) make_dirs(d);
}

Layout::~Layout() {
  int dir = open(root_.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    remove_below(dir);
    close(dir);
  }
  rmdir(root_.c_str());
}

void Layout::AddLibrary(const std::string &dir) {
  make_dirs(dir);
  // A link rather than a copy, always named libqnt_rt.so.2; symlink fails if that name already
  // exists in `dir`.
  std::string link = dir + "/libqnt_rt.so.2";
  check(symlink(QNT_RT_FILE, link.c_str()) == 0, "symlink " + link);
}

void Layout::AddDriver(const std::string &dir) {
  // By handles, so that `dir` may be longer than a path the kernel takes whole.
  int to_dir = open_dirs(dir, true);
  int to = openat(to_dir, "qnt_driver", O_WRONLY | O_CREAT | O_TRUNC, 0755);
  close(to_dir);
  check(to >= 0, "create driver in " + Relative(dir).substr(0, 80));
  std::ifstream in(QNT_DRIVER, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A source that failed to open, a short write or an empty copy all end in the throw below.
  bool ok = in.good() || in.eof();
  ok = ok && write(to, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  close(to);
  check(ok && !bytes.empty(), "copy driver");
}

void Layout::AddStandin(const std::string &dir, const std::string &file,
                        const std::string &variant) {
  make_dirs(dir);
  std::string from =
      std::string(QNT_STANDIN_DIR) + (variant.empty() ? "" : "/" + variant) + "/" + file;
  std::string link = dir + "/" + file;
  check(access(from.c_str(), R_OK) == 0, "stand-in " + from);
  check(symlink(from.c_str(), link.c_str()) == 0, "symlink " + link);
}

void Layout::AddAllStandins(const std::string &dir) {
  DIR *d = opendir(QNT_STANDIN_DIR);
  check(d != nullptr, "opendir " QNT_STANDIN_DIR);
  while (dirent *e = readdir(d))
    if (strncmp(e->d_name, "lib", 3) == 0) AddStandin(dir, e->d_name);
  closedir(d);
}

void Layout::Remove(const std::string &dir, const std::string &file) {
  std::string path = dir + "/" + file;
  check(unlink(path.c_str()) == 0, "unlink " + path);
}

void Layout::Standard() {
  AddLibrary(LibDir());
  AddAllStandins(LibDir());
  AddDriver(ExeDir());
}

std::string Layout::MakeDeepDir(size_t length) {
  std::string path = root_ + "/deep";
  make_dirs(path);
  int dir = open(path.c_str(), O_RDONLY | O_DIRECTORY);
  check(dir >= 0, "open " + path);
  while (path.size() < length) {
    size_t room = length - path.size() - 1;  // after the next "/"
    // `room` is what is left after the next slash. It is taken whole when it fits in one
    // component; otherwise 200 is used, unless that leaves fewer than 2 characters, too few for
    // another slash and name, and then 100. From a path of 30 characters to a length of 232: room
    // 201 leaves 1, so 100; the path becomes 131 characters, and room 100 fits whole.
    size_t n = room <= kComponent ? room : (room - kComponent >= 2 ? kComponent : kComponent / 2);
    std::string name(n, 'd');
    check(mkdirat(dir, name.c_str(), 0755) == 0, "mkdirat");
    int next = openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY);
    close(dir);
    dir = next;
    check(dir >= 0, "openat");
    path += "/" + name;
  }
  close(dir);
  return path;
}

void Layout::LinkIn(const std::string &dir, const std::string &name, const std::string &target) {
  // For "a/b/c.so" `sub` is "a/b" and `leaf` is "c.so"; a name without a slash leaves `sub` empty
  // and the leaf whole, since rfind gives npos and npos + 1 is 0.
  std::string sub = name.find('/') == std::string::npos ? "" : name.substr(0, name.rfind('/'));
  std::string leaf = name.substr(name.rfind('/') + 1);
  int d = open_dirs(dir + "/" + sub, true);
  check(symlinkat(target.c_str(), d, leaf.c_str()) == 0, "symlinkat " + name);
  close(d);
}

bool Layout::UnderTool() { return !split_words(getenv("QNT_DRIVER_PREFIX")).empty(); }

Outcome Layout::Run(const std::vector<std::string> &args, const std::vector<std::string> &env,
                    bool audit, const std::string &exe_dir) {
  // The old probe log is removed so that Log and its users see only this run; the output files are
  // truncated when the child opens them.
  std::string log = root_ + "/probe.log", out = root_ + "/stdout", err = root_ + "/stderr";
  unlink(log.c_str());

  std::vector<std::string> argv = split_words(getenv("QNT_DRIVER_PREFIX"));
  argv.push_back("./qnt_driver");
  for (const std::string &a : args) argv.push_back(Expand(a));
  std::vector<std::string> envv;
  for (const std::string &e : env) envv.push_back(Expand(e));
  envv.push_back("QNT_PROBE_LOG=" + log);
  if (audit) envv.push_back("LD_AUDIT=" QNT_AUDIT);

  std::vector<char *> cargv, cenv;
  for (std::string &a : argv) cargv.push_back(&a[0]);
  for (std::string &e : envv) cenv.push_back(&e[0]);
  cargv.push_back(nullptr);
  cenv.push_back(nullptr);

  // The driver runs in its own directory and is named relative to it, which
  // also works for a directory too long to name whole.
  int cwd = open_dirs(exe_dir.empty() ? ExeDir() : exe_dir, false);
  // The child changes to that directory first, then gets /dev/null as standard input and the two
  // files as its outputs, so it never waits for input.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addfchdir_np(&actions, cwd);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  int rc = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
  posix_spawn_file_actions_destroy(&actions);
  close(cwd);
  // posix_spawn returns its error number instead of setting errno, so the number is copied into
  // errno for check's message.
  errno = rc;
  check(rc == 0, "spawn " + argv[0]);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) check(errno == EINTR, "waitpid");
  Outcome o;
  // A driver killed by a signal reports 128 plus the signal number, e.g. 134 for SIGABRT.
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  o.out = Relative(read_file(out));
  o.err = Relative(without_runtime_notice(read_file(err)));
  return o;
}

Outcome Layout::Drive(const std::vector<std::string> &commands,
                      const std::vector<std::string> &env) {
  std::vector<std::string> args{LibraryPath()};
  args.insert(args.end(), commands.begin(), commands.end());
  return Run(args, env);
}

std::vector<std::string> Layout::Log(const std::string &kind) const {
  std::vector<std::string> lines;
  // A line counts only when `kind` is followed by a blank, so "open" does not match a line
  // starting "opened"; a missing log gives no lines.
  std::stringstream in(Relative(read_file(root_ + "/probe.log")));
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, kind.size() + 1, kind + " ") == 0)
      lines.push_back(line.substr(kind.size() + 1));
  return lines;
}

std::vector<std::string> Layout::Opened() const {
  std::vector<std::string> files;
  for (const std::string &line : Log("open")) files.push_back(line.substr(0, line.find(' ')));
  return files;
}

std::vector<std::string> Layout::Searches(const std::string &file) const {
  std::vector<std::string> names;
  for (const std::string &name : Log("search")) {
    size_t slash = name.rfind('/');
    if (name.substr(slash == std::string::npos ? 0 : slash + 1) == file) names.push_back(name);
  }
  return names;
}

std::string Layout::Expand(const std::string &s) const {
  std::string r = s;
  replace_all(r, "$ROOT", root_);
  return r;
}

std::string Layout::Relative(const std::string &s) const {
  std::string r = s;
  replace_all(r, root_, "$ROOT");
  return r;
}
