// The first call of a process: the library loading (core, threading layer,
// interface layer) and the resolution, paid once. Each iteration forks a
// child that makes the first call and exits; a child that exits at once
// gives the cost of the fork itself. This process never calls the library,
// so every child starts with empty slots and nothing loaded.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include "qnt_service.h"

namespace {

template <typename Child>
void in_child(benchmark::State &state, Child child) {
  for (auto _ : state) {
    pid_t pid = fork();
    if (pid == 0) _exit(child());
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("child failed");
  }
}

void BM_ChildAlone(benchmark::State &state) {
  in_child(state, [] { return 0; });
}
BENCHMARK(BM_ChildAlone)->Unit(benchmark::kMicrosecond);

void BM_ChildFirstCall(benchmark::State &state) {
  in_child(state, [] { return QNT_Get_Max_Threads() == 1 ? 0 : 1; });
}
BENCHMARK(BM_ChildFirstCall)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
  setenv("QNT_THREADING_LAYER", "sequential", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
