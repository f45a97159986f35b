// The FFTW3 C table against the FFTW 3.3 prototypes that fftw3.h declares:
// every row's parameter and result classes are those the System V AMD64
// convention gives the declared types, and the offload forms add exactly
// one 64-bit trailing argument.
#include <fftw3.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <type_traits>

#include "table_rows.h"

namespace {

// I: int, unsigned and the r2r kind by value; P: pointers, plans, callbacks,
// size_t; D: double; -: nothing.
template <class T>
constexpr char class_of() {
  // The checks run in order, so an 8-byte non-pointer such as size_t becomes P, while an int-sized
  // enum such as fftw_r2r_kind becomes I. For example, fftw_plan_dft_1d(int, fftw_complex *,
  // fftw_complex *, int, unsigned) gives "IPPII" with result P.
  if constexpr (std::is_void_v<T>) return '-';
  else if constexpr (std::is_floating_point_v<T>) return 'D';
  else if constexpr (std::is_pointer_v<T> || sizeof(T) == 8) return 'P';
  else return 'I';
}

template <class R, class... A>
std::pair<std::string, char> classes(R (*)(A...)) {
  // The pack expands to one class letter per parameter, in declaration order.
  return {std::string{class_of<A>()...}, class_of<R>()};
}

// Each operation yields a double-precision (fftw_) name and a single-precision (fftwf_) name, so
// the map holds twice as many entries as listed.
#define OPERATIONS(X)                                                                          \
  X(plan_dft) X(plan_dft_1d) X(plan_dft_2d) X(plan_dft_3d) X(plan_dft_c2r) X(plan_dft_c2r_1d)  \
  X(plan_dft_c2r_2d) X(plan_dft_c2r_3d) X(plan_dft_r2c) X(plan_dft_r2c_1d) X(plan_dft_r2c_2d)  \
  X(plan_dft_r2c_3d) X(plan_many_dft) X(plan_many_dft_c2r) X(plan_many_dft_r2c)                \
  X(plan_many_r2r) X(plan_r2r) X(plan_r2r_1d) X(plan_r2r_2d) X(plan_r2r_3d) X(plan_guru_dft)   \
  X(plan_guru_dft_c2r) X(plan_guru_dft_r2c) X(plan_guru_r2r) X(plan_guru_split_dft)            \
  X(plan_guru_split_dft_c2r) X(plan_guru_split_dft_r2c) X(plan_guru64_dft)                     \
  X(plan_guru64_dft_c2r) X(plan_guru64_dft_r2c) X(plan_guru64_r2r) X(plan_guru64_split_dft)    \
  X(plan_guru64_split_dft_c2r) X(plan_guru64_split_dft_r2c) X(malloc) X(sprint_plan)           \
  X(export_wisdom_to_string) X(alignment_of) X(export_wisdom_to_filename)                      \
  X(import_system_wisdom) X(import_wisdom) X(import_wisdom_from_file)                          \
  X(import_wisdom_from_filename) X(import_wisdom_from_string) X(init_threads) X(cost)          \
  X(estimate_cost) X(cleanup) X(cleanup_threads) X(destroy_plan) X(execute) X(execute_dft)     \
  X(execute_dft_c2r) X(execute_dft_r2c) X(execute_r2r) X(execute_split_dft)                    \
  X(execute_split_dft_c2r) X(execute_split_dft_r2c) X(export_wisdom) X(export_wisdom_to_file)  \
  X(flops) X(forget_wisdom) X(fprint_plan) X(free) X(plan_with_nthreads) X(print_plan)         \
  X(set_timelimit)

std::map<std::string, std::pair<std::string, char>> declared() {
  std::map<std::string, std::pair<std::string, char>> out;
  // Types only: nothing is linked against.
#define DECLARED(op)                                                        \
  out["fftw_" #op] = classes(static_cast<decltype(&fftw_##op)>(nullptr));   \
  out["fftwf_" #op] = classes(static_cast<decltype(&fftwf_##op)>(nullptr));
  // The null cast only supplies a type for deduction: no FFTW symbol is referenced, so none needs
  // linking.
  OPERATIONS(DECLARED)
#undef DECLARED
  return out;
}

TEST(FftwPrototypes, TableRowsMatchTheHeader) {
  auto want = declared();
  ASSERT_EQ(want.size(), 134u);
  size_t hosts = 0, offloads = 0;
  for (const TableRow &row : read_table(QNT_FFTW3_TABLE)) {
    std::string name = row.names[0];
    size_t suffix = name.find("_omp_offload");
    bool offload = suffix != std::string::npos;
    // An offload row is matched by its host name. For example, fftw_execute_omp_offload expects
    // fftw_execute's "P" plus one trailing "P", which gives "PP", and result '-'.
    auto it = want.find(offload ? name.substr(0, suffix) : name);
    ASSERT_NE(it, want.end()) << name << " is no FFTW 3.3 function";
    std::string params = it->second.first + (offload ? "P" : "");
    EXPECT_EQ(row.params, params) << name;
    EXPECT_EQ(row.result, std::string(1, it->second.second)) << name;
    EXPECT_EQ(row.link, name);
    // Host rows resolve through "std" and offload rows through "dev3".
    EXPECT_EQ(row.resolver, offload ? "dev3" : "std") << name;
    ++(offload ? offloads : hosts);
  }
  // Every row matched a declared name; these totals also fix how many rows of each kind the table
  // holds.
  EXPECT_EQ(hosts, 134u);
  EXPECT_EQ(offloads, 46u);
}

}  // namespace
