// The trampolines reach the core's services through their exported names,
// so a program that defines one of them itself is the one called: here the
// standard resolver and the exit path.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qnt_service.h"

namespace {
std::vector<std::string> resolved;
std::vector<int> exits;
int seventy_seven() { return 77; }
}  // namespace

extern "C" {

void *qnt_sdl_load_function(const char *name) {
  resolved.push_back(name);
  return std::strcmp(name, "QNT_GET_MAX_THREADS") == 0 ? reinterpret_cast<void *>(&seventy_seven)
                                                       : nullptr;
}

void qnt_serv_iface_exit(int status) { exits.push_back(status); }
}

TEST(Interposition, TrampolinesCallTheResolverAndExitPathByTheirExportedNames) {
  EXPECT_EQ(QNT_Get_Max_Threads(), 77);
  EXPECT_EQ(resolved, std::vector<std::string>{"QNT_GET_MAX_THREADS"});
  EXPECT_TRUE(exits.empty());

  // A name the resolver does not find: the fatal ending calls the exit path
  // once more (the resolver here calls none) and returns 0.
  EXPECT_EQ(QNT_Get_Dynamic(), 0);
  EXPECT_EQ(resolved.back(), "QNT_GET_DYNAMIC");
  EXPECT_EQ(exits, std::vector<int>{2});
}
