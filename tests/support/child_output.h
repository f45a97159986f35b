// Runs a piece of code in a child process whose standard output and error
// are temporary files, and hands back exactly the bytes it wrote. The child
// ends with _exit(body's result): whatever the code under test did not flush
// is lost, so the captured bytes show its flushes too.
#ifndef QNT_TESTS_CHILD_OUTPUT_H
#define QNT_TESTS_CHILD_OUTPUT_H

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

struct ChildOutput {
  std::string out;
  std::string err;
  int exit_code;
};

inline std::string ReadFd(int fd) {
  std::string text;
  char chunk[4096];
  off_t at = 0;
  for (ssize_t n; (n = pread(fd, chunk, sizeof chunk, at)) > 0; at += n) text.append(chunk, n);
  return text;
}

template <typename Body>
ChildOutput RunInChild(Body body) {
  FILE *out = tmpfile();
  FILE *err = tmpfile();
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fileno(out), STDOUT_FILENO);
    dup2(fileno(err), STDERR_FILENO);
    _exit(body() & 0xff);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ChildOutput result{ReadFd(fileno(out)), ReadFd(fileno(err)),
                     WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  fclose(out);
  fclose(err);
  return result;
}

// Runs a program (found on the search path unless the name has a slash) with
// these arguments, no shell between: a path stays one argument whatever
// characters it holds. Exit code 127 when it cannot be started.
inline ChildOutput RunProgram(std::vector<std::string> args) {
  return RunInChild([&args] {
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    return 127;
  });
}

#endif
