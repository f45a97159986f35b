// What the built library exports, checked on the file itself: the name set
// against the tables and the core's list, one address per trampoline, the
// needed list, the soname, the IBT/SHSTK note (on the library and on every
// object linked into it) and endbr64 at every entry.
#include <elf.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "library_file.h"
#include "table_rows.h"

namespace {

// The core's own exported functions and data; everything else is a trampoline.
const char *const kCoreFunctions[] = {
    "qnt_sdl_lock", "qnt_sdl_unlock", "qnt_sdl_load_function", "qnt_sdl_load_sycl_function",
    "qnt_sdl_load_cdft_function", "qnt_sdl_load_cdft_core_function",
    "QNT_Set_Threading_Layer", "qnt_set_threading_layer", "qnt_set_threading_layer_",
    "QNT_Set_Interface_Layer", "qnt_set_interface_layer", "qnt_set_interface_layer_",
    "qnt_determine_interface_layer", "qnt_sdl_get_threading_layer", "qnt_serv_iface_exit",
    "qnt_serv_print", "qnt_serv_get_msg", "qnt_serv_format_print", "qnt_serv_file_format_print",
    "qnt_serv_get_envmode_variable", "qnt_serv_set_envmode_variable", "qnt_serv_getenv",
    "qnt_serv_libc_is_static", "qnt_serv_strnlen_s", "qnt_serv_strncpy_s", "qnt_serv_strncat_s",
    "qnt_serv_memcpy_s", "qnt_serv_mem_prim_set", "qnt_serv_mem_prim_move",
    "qnt_serv_set_str_constraint_handler_s", "qnt_serv_set_mem_constraint_handler_s",
    "qnt_serv_invoke_safe_str_constraint_handler", "qnt_serv_invoke_safe_mem_constraint_handler",
    "qnt_serv_ignore_handler_s", "qnt_serv_fopen", "qnt_serv_fclose", "qnt_serv_printf_s",
    "qnt_serv_fprintf_stdout_s", "qnt_serv_fprintf_stderr_s", "qnt_serv_vfprintf_s",
    "qnt_serv_vfprintf_stdout_s", "qnt_serv_vfprintf_stderr_s", "qnt_serv_fprintf_s",
    "qnt_serv_vsprintf_s", "qnt_serv_sprintf_s", "qnt_serv_vsnprintf_s", "qnt_serv_snprintf_s",
    "qnt_serv_sprintf_char_s", "qnt_serv_sscanf_s", "qnt_serv_fscanf_s"};
// Exported functions of the families that are not trampolines: the FFTW3
// interface's allocators.
const char *const kFamilyFunctions[] = {"fftw_alloc_complex", "fftw_alloc_real",
                                        "fftwf_alloc_complex", "fftwf_alloc_real"};
// Exported data: the allocator hooks, the FFTW3 interface's settings object
// and strings.
const char *const kDataObjects[] = {
    "i_malloc",      "i_calloc",    "i_realloc", "i_free",   "fftw3_qnt",          "fftw_version",
    "fftwf_version", "fftw_cc",     "fftwf_cc",  "fftw_codelet_optim", "fftwf_codelet_optim"};

// Each family with its stated totals, "name:trampolines:names,...", as the
// build declares them.
struct Family {
  std::string name;
  size_t trampolines, names;
};
std::vector<Family> families() {
  std::vector<Family> out;
  std::istringstream list(QNT_FAMILY_TOTALS);
  std::string item;
  while (std::getline(list, item, ',')) {
    Family f;
    char name[64];
    EXPECT_EQ(std::sscanf(item.c_str(), "%63[^:]:%zu:%zu", name, &f.trampolines, &f.names), 3);
    f.name = name;
    out.push_back(f);
  }
  return out;
}

// Rows of a family table: each trampoline's names, the defining name first.
// A by-reference unit is two trampolines: its C entry and its adapter.
std::vector<std::vector<std::string>> read_rows(const std::string &family) {
  std::vector<std::vector<std::string>> rows;
  for (const TableRow &r : read_table(std::string(QNT_TABLES) + "/" + family + ".tsv")) {
    if (r.form != "byref") {
      rows.push_back(r.names);
      continue;
    }
    for (const std::string &name : r.names) rows.push_back({name});
  }
  return rows;
}

class Exports : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { lib = new Library(read_library(QNT_LIBRARY)); }
  static Library *lib;
};
Library *Exports::lib;

TEST_F(Exports, NameSetIsTablesPlusCore) {
  ASSERT_FALSE(families().empty());
  std::set<std::string> expected(std::begin(kCoreFunctions), std::end(kCoreFunctions));
  expected.insert(std::begin(kFamilyFunctions), std::end(kFamilyFunctions));
  expected.insert(std::begin(kDataObjects), std::end(kDataObjects));
  for (const Family &f : families()) {
    auto rows = read_rows(f.name);
    size_t names = 0;
    for (const auto &row : rows) names += row.size(), expected.insert(row.begin(), row.end());
    EXPECT_EQ(rows.size(), f.trampolines) << f.name;
    EXPECT_EQ(names, f.names) << f.name;
  }
  std::set<std::string> actual;
  for (const auto &s : lib->exported) actual.insert(s.first);
  std::vector<std::string> missing, extra;
  std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(),
                      std::back_inserter(missing));
  std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(),
                      std::back_inserter(extra));
  EXPECT_TRUE(missing.empty()) << "missing: " << missing.front();
  EXPECT_TRUE(extra.empty()) << "unexpected: " << extra.front();
  EXPECT_EQ(std::size(kCoreFunctions), 50u);
}

TEST_F(Exports, EveryTrampolineHasOneAddressAndItsOwn) {
  for (const Family &f : families()) {
    std::set<uint64_t> seen;
    for (const auto &row : read_rows(f.name)) {
      uint64_t address = lib->exported.at(row[0]).value;
      for (const auto &name : row) EXPECT_EQ(lib->exported.at(name).value, address) << name;
      EXPECT_TRUE(seen.insert(address).second) << row[0] << " shares another row's address";
    }
  }
}

TEST_F(Exports, EveryFunctionStartsWithEndbr64AndDataIsData) {
  const unsigned char endbr64[] = {0xf3, 0x0f, 0x1e, 0xfa};
  for (const auto &s : lib->exported) {
    if (std::find(std::begin(kDataObjects), std::end(kDataObjects), s.first) !=
        std::end(kDataObjects)) {
      EXPECT_EQ(s.second.type, STT_OBJECT) << s.first;
      continue;
    }
    ASSERT_EQ(s.second.type, STT_FUNC) << s.first;
    uint64_t off = lib->file_offset(s.second.value);
    ASSERT_NE(off, 0u) << s.first;
    EXPECT_EQ(std::memcmp(lib->bytes.data() + off, endbr64, 4), 0) << s.first;
  }
}

// The whole library: 66,030 function names and 11 data objects, beside the
// per-family totals above.
TEST_F(Exports, WholeLibrary) {
  constexpr size_t kFunctions = 66030, kObjects = 11;
  size_t functions = 0, objects = 0;
  for (const auto &s : lib->exported) (s.second.type == STT_FUNC ? functions : objects) += 1;
  EXPECT_EQ(functions, kFunctions);
  EXPECT_EQ(objects, kObjects);
}

// Names whose presence or absence is easy to get wrong from the naming rules
// alone: zungtsqr_row has no 64-bit twin while zungtsqr has one, the LAPACK
// offload ?trtri routines spell their upper-case names in mixed case, and the
// offload singular value decompositions always carry _cmplx or _real.
TEST_F(Exports, IrregularNames) {
  auto variants = [](const std::string &b) {  // the four names of a LAPACKE base
    std::string upper = b;
    for (char &c : upper) c = char(toupper(c));
    return std::vector<std::string>{"LAPACKE_" + upper, "LAPACKE_" + b, "lapacke_" + b,
                                    "lapacke_" + b + "_"};
  };
  std::vector<std::string> present, absent;
  for (const char *b : {"zungtsqr_row", "zungtsqr_row_work", "zungtsqr_64", "zungtsqr_work_64",
                        "zunhr_col_64", "zunhr_col_work_64"})
    for (const std::string &n : variants(b)) present.push_back(n);
  for (const char *b : {"zungtsqr_row_64", "zungtsqr_row_work_64"})
    for (const std::string &n : variants(b)) absent.push_back(n);
  for (char p : std::string("CDSZ"))
    for (const char *model : {"ILP64", "ILP64_", "LP64", "LP64_"}) {
      std::string tail = std::string("trtri_OMP_OFFLOAD_") + model;
      present.push_back("QNT_LAPACK_" + std::string(1, p) + tail);
      absent.push_back("QNT_LAPACK_" + std::string(1, p) + "TRTRI_OMP_OFFLOAD_" + model);
    }
  present.insert(present.end(),
                 {"qnt_lapack_ztrtri_omp_offload_lp64", "qnt_lapack_cgesvd_cmplx_omp_offload_ilp64",
                  "QNT_LAPACK_SGESVD_REAL_OMP_OFFLOAD_LP64_"});
  absent.insert(absent.end(),
                {"qnt_lapack_zgesvd_omp_offload_lp64", "QNT_LAPACK_DGESVD_OMP_OFFLOAD_ILP64",
                 "qnt_lapack_zpotrf_omp_offload", "qnt_lapack_zpotrf_omp_offload_lp64_64",
                 "qnt_lapack__zpotrf_omp_offload_lp64"});
  for (const std::string &n : present) EXPECT_EQ(lib->exported.count(n), 1u) << n;
  for (const std::string &n : absent) EXPECT_EQ(lib->exported.count(n), 0u) << n;
}

// Sparse and solver names that the naming rules make easy to get wrong:
// stems that keep a precision letter or mixed case, precision-free stems,
// the only _64 names of the solver family, the underscore set of the
// trigonometric transforms, and names that do not exist.
TEST_F(Exports, SparseAndSolverNames) {
  const char *const present[] = {
      "qnt_sparse_d_ESB_SpDOTMV", "QNT_SPARSE_D_ESB_SPDOTMV", "qnt_sparse_c_xESB_SpMV_8",
      "qnt_sparse_transposeMatrix", "QNT_SPARSE_TRANSPOSEMATRIX", "qnt_sparse_z_do_order",
      "QNT_SPARSE_C_DO_ORDER_64", "qnt_sparse_c_bsrbsr", "qnt_sparse_sp2m_64",
      "QNT_SPARSE_SET_SM_HINT_OMP_OFFLOAD_ILP64_", "qnt_sparse_z_trsv_omp_offload_lp64",
      "didarud_d_64_2d", "DIDARUD_D_64_2D__", "sparse_matrix_checker_init__", "DSS_CREATE__",
      "_D_INIT_TRIG_TRANSFORM", "_free_trig_transform_", "QNT_CSPBLAS_ZCSRTRSV",
      "dfeast_srci_pfilter_", "S_INIT_HELMHOLTZ_NONUNIFORM_3D", "qnt_sdnscsr_"};
  const char *const absent[] = {
      "qnt_sparse_d_sp2m", "qnt_sparse_s_destroy", "qnt_sparse_c_bsrbsr_64",
      "qnt_sparse_d_csr_mv_def_ker_64", "qnt_sparse_d_qr_64", "qnt_sparse_c_qr",
      "qnt_sparse_destroy_omp_offload", "QNT_SPARSE_D_MV_OMP_OFFLOAD_LP64__",
      "zfeast_srci_pfilter", "d_init_helmholtz_nonuniform_3d", "qnt_cspblas_dcscmv",
      "didarud_export_64", "didarud_64_2d", "dss_create_64", "DCG__", "dcg__"};
  for (const char *n : present) EXPECT_EQ(lib->exported.count(n), 1u) << n;
  for (const char *n : absent) EXPECT_EQ(lib->exported.count(n), 0u) << n;
}

TEST(Identity, SonameNeededAndProperties) {
  std::string dynamic = run({"readelf", "-d", QNT_LIBRARY});
  EXPECT_NE(dynamic.find("Library soname: [libqnt_rt.so.2]"), std::string::npos);
  std::istringstream lines(dynamic);
  std::string line;
  std::vector<std::string> needed;
  while (std::getline(lines, line))
    if (line.find("(NEEDED)") != std::string::npos)
      needed.push_back(line.substr(line.find('[') + 1, line.find(']') - line.find('[') - 1));
  for (const std::string &n : needed)
    EXPECT_TRUE(n == "libc.so.6" || n == "libdl.so.2") << "needs " << n;
  EXPECT_FALSE(dynamic.find("TEXTREL") != std::string::npos);
  EXPECT_FALSE(dynamic.find("SYMBOLIC") != std::string::npos);

  EXPECT_NE(run({"readelf", "-n", QNT_LIBRARY}).find("x86 feature: IBT, SHSTK"), std::string::npos);
  std::string segments = run({"readelf", "-lW", QNT_LIBRARY});
  size_t stack = segments.find("GNU_STACK");
  ASSERT_NE(stack, std::string::npos);
  EXPECT_EQ(segments.substr(stack, segments.find('\n', stack) - stack).find("RWE"),
            std::string::npos);
}

// The linker is told to mark the library IBT and SHSTK whatever its inputs
// say (the C start files carry no note), so each object linked into it must
// carry both properties itself: compiled or generated for them.
bool has_ibt_and_shstk(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), {});
  if (bytes.size() < sizeof(Elf64_Ehdr)) return false;
  auto *eh = reinterpret_cast<const Elf64_Ehdr *>(bytes.data());
  auto *sh = reinterpret_cast<const Elf64_Shdr *>(bytes.data() + eh->e_shoff);
  const char *names = bytes.data() + sh[eh->e_shstrndx].sh_offset;
  for (int i = 0; i < eh->e_shnum; ++i) {
    if (std::strcmp(names + sh[i].sh_name, ".note.gnu.property") != 0) continue;
    const char *p = bytes.data() + sh[i].sh_offset, *end = p + sh[i].sh_size;
    auto *note = reinterpret_cast<const Elf64_Nhdr *>(p);
    if (note->n_type != NT_GNU_PROPERTY_TYPE_0 || note->n_namesz != 4) return false;
    for (p += sizeof *note + 4; p + 8 <= end;) {
      uint32_t type, size, bits;
      std::memcpy(&type, p, 4);
      std::memcpy(&size, p + 4, 4);
      std::memcpy(&bits, p + 8, 4);
      if (type == GNU_PROPERTY_X86_FEATURE_1_AND) {
        const uint32_t both = GNU_PROPERTY_X86_FEATURE_1_IBT | GNU_PROPERTY_X86_FEATURE_1_SHSTK;
        return (bits & both) == both;
      }
      p += 8 + ((size + 7) & ~7u);
    }
  }
  return false;
}

TEST(Identity, EveryObjectCarriesIbtAndShstk) {
  std::ifstream list(QNT_OBJECTS);
  size_t objects = 0;
  for (std::string path; std::getline(list, path);) {
    if (path.empty()) continue;
    ++objects;
    EXPECT_TRUE(has_ibt_and_shstk(path)) << path;
  }
  EXPECT_GT(objects, 0u);
}

}  // namespace
