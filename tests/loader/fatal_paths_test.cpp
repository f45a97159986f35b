// How the process ends, or goes on, when a library or a routine cannot be
// found: the exact messages, on which stream, the exit status, and how often
// an exit hook that returns is called.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "layout.h"
#include "messages.h"

namespace {

struct FatalCase {
  const char *what;
  std::vector<std::string> bare;     // core/interface stand-ins without the service routines
  std::vector<std::string> missing;  // stand-ins left out of the lib dir
  std::vector<std::string> options;  // driver options before the library path
  std::vector<std::string> commands;
  std::vector<std::string> out;  // exact standard output
  std::string err;               // exact standard error
  int status;
};

const std::string kCore = "libqnt_core.so.2";
const std::string kLp64 = "libqnt_zarvo_lp64.so.2";
const std::vector<std::string> kBare = {kCore, kLp64};
const std::string kSyclLapack = "libqnt_sycl_lapack.so.5";

const FatalCase kCases[] = {
    {"unresolvable name without a hook", kBare, {}, {}, {"call", "QNT_Get_Max_Threads"},
     {CannotResolve("QNT_GET_MAX_THREADS")}, "", 2},
    {"the end goes through exit", kBare, {}, {}, {"atexit", "call", "QNT_Get_Max_Threads"},
     {"atexit armed", CannotResolve("QNT_GET_MAX_THREADS"), "atexit"}, "", 2},
    // The resolver calls the hook, then the trampoline's fatal ending does;
    // the slot stays empty, so the next call does both again.
    {"returning hook, twice per call", kBare, {}, {},
     {"hook", "call", "QNT_Get_Max_Threads", "call", "QNT_Get_Max_Threads", "call",
      "qnt_serv_iface_verbose_mode", "calld", "second"},
     {"hooked", CannotResolve("QNT_GET_MAX_THREADS"), "hook 2", "hook 2", "ret 0",
      CannotResolve("QNT_GET_MAX_THREADS"), "hook 2", "hook 2", "ret 0",
      CannotResolve("qnt_serv_iface_verbose_mode"), "hook 2", "hook 2", "ret 0",
      CannotResolve("SECOND"), "hook 2", "hook 2", "retd 0"},
     "", 0},
    {"a null hook removes the hook", kBare, {}, {},
     {"atexit", "hook", "hook-null", "call", "QNT_Get_Max_Threads"},
     {"atexit armed", "hooked", "unhooked", CannotResolve("QNT_GET_MAX_THREADS"), "atexit"}, "", 2},
    {"missing interface library", {}, {kLp64}, {}, {"call", "QNT_Get_Max_Threads"},
     {NotInLibDir(kLp64), CannotLoad(kLp64)}, "", 2},
    // Installing the hook starts the loading, which fails and calls the new
    // hook; the setter then ends by calling the hook itself, and returns.
    {"hook installed without a core library", {}, {kCore}, {}, {"hook", "threading"},
     {NotInLibDir(kCore), CannotLoad(kCore), "hook 2", "hook 2", "hooked", "threading -1"}, "", 0},
    {"null hook without a core library", {}, {kCore}, {}, {"atexit", "hook-null"},
     {"atexit armed", NotInLibDir(kCore), CannotLoad(kCore), "atexit"}, "", 2},
    // The generated endings: a silent ending returns its zero after the one
    // hook call made by the resolver; a fatal ending calls the hook again.
    {"silent and fatal endings of the generated forms", kBare, {}, {},
     {"hook", "preload", QNT_FIXTURE, "call", "fx_call_result", "call", "fx_call_result", "call",
      "fx_jump_length", "calld", "fx_silent_float", "call", "fx_fatal_call", "calld",
      "fx_repass_widths", "call", "fx_length_forwarded"},
     {"hooked", "preloaded libqnt_fixture.so", CannotResolve("FX_CALL_RESULT"), "hook 2", "ret 0",
      CannotResolve("FX_CALL_RESULT"), "hook 2", "ret 0", CannotResolve("FX_JUMP_LENGTH"),
      "hook 2", "ret 0", CannotResolve("FX_SILENT_FLOAT"), "hook 2", "retd 0",
      CannotResolve("FX_FATAL_CALL"), "hook 2", "hook 2", "ret 0",
      CannotResolve("FX_REPASS_WIDTHS"), "hook 2", "hook 2", "retd 0",
      CannotResolve("FX_LENGTH_FORWARDED"), "hook 2", "ret 0"},
     "", 0},
    // The same on the library's own families: the BLAS routines end silently,
    // CBLAS fatally, whatever their form.
    {"BLAS silent and CBLAS fatal endings", kBare, {}, {},
     {"hook", "calld", "ddot_", "call", "idamax_64_", "call", "qnt_jit_create_dgemm_", "calld",
      "snrm2", "calld", "cblas_scasum", "call", "qnt_cget_size_compact_64", "calld", "ddot_"},
     {"hooked", CannotResolve("DDOT"), "hook 2", "retd 0", CannotResolve("IDAMAX_64"), "hook 2",
      "ret 0", CannotResolve("QNT_JIT_CREATE_DGEMM"), "hook 2", "ret 0", CannotResolve("SNRM2"),
      "hook 2", "retd 0", CannotResolve("cblas_scasum"), "hook 2", "hook 2", "retd 0",
      CannotResolve("qnt_cget_size_compact_64"), "hook 2", "hook 2", "ret 0",
      CannotResolve("DDOT"), "hook 2", "retd 0"},
     "", 0},
    // The LAPACK main group ends silently as well.
    {"LAPACK silent endings", kBare, {}, {},
     {"hook", "callv", "dgesv_", "call", "disnan_64_", "calld", "dlange", "callv", "dgesv_",
      "call", "lsamen_64_", "call", "ilaenv_"},
     {"hooked", CannotResolve("DGESV"), "hook 2", "returned", CannotResolve("DISNAN_64"),
      "hook 2", "ret 0", CannotResolve("DLANGE"), "hook 2", "retd 0", CannotResolve("DGESV"),
      "hook 2", "returned", CannotResolve("LSAMEN_64"), "hook 2", "ret 0",
      CannotResolve("ILAENV"), "hook 2", "ret 0"},
     "", 0},
    // LAPACKE ends fatally: the whole integer register cleared, 0.0, or the
    // exit path as the last act; the Fortran double-complex rows silently.
    {"LAPACKE fatal and complex LAPACK silent endings", kBare, {}, {},
     {"hook", "call", "LAPACKE_dgesv", "call", "lapacke_zgesv_work_64_", "calld", "LAPACKE_slange",
      "callv", "LAPACKE_set_nancheck", "callv", "zgesv_", "calld", "zlange_64"},
     {"hooked", CannotResolve("LAPACKE_dgesv"), "hook 2", "hook 2", "ret 0",
      CannotResolve("LAPACKE_zgesv_work_64"), "hook 2", "hook 2", "ret 0",
      CannotResolve("LAPACKE_slange"), "hook 2", "hook 2", "retd 0",
      CannotResolve("LAPACKE_set_nancheck"), "hook 2", "hook 2", "returned",
      CannotResolve("ZGESV"), "hook 2", "returned", CannotResolve("ZLANGE_64"), "hook 2",
      "retd 0"},
     "", 0},
    // The supplementary group re-passes its parameters and ends fatally.
    {"re-passing endings", kBare, {}, {},
     {"hook", "callv", "cgetc2_", "callv", "qnt_lapack__dgtts2_64_", "callv", "cgetc2"},
     {"hooked", CannotResolve("CGETC2"), "hook 2", "hook 2", "returned",
      CannotResolve("DGTTS2_64"), "hook 2", "hook 2", "returned", CannotResolve("CGETC2"),
      "hook 2", "hook 2", "returned"},
     "", 0},
    // An offload entry point whose device library is missing: the device
    // resolver reports the library, then the entry point's fatal ending.
    {"BLAS offload entry points without their device library", {}, {"libqnt_sycl_blas.so.5"}, {},
     {"hook", "call", "qnt_blas_icamax_omp_offload_lp64", "calld",
      "qnt_blas_dznrm2_omp_offload_ilp64", "callv", "QNT_BLAS_DSCAL_OMP_OFFLOAD_LP64_"},
     {"hooked", NotInLibDir("libqnt_sycl_blas.so.5"), CannotLoad("libqnt_sycl_blas.so.5"),
      "hook 2", "hook 2", "ret 0", NotInLibDir("libqnt_sycl_blas.so.5"),
      CannotLoad("libqnt_sycl_blas.so.5"), "hook 2", "hook 2", "retd 0",
      NotInLibDir("libqnt_sycl_blas.so.5"), CannotLoad("libqnt_sycl_blas.so.5"), "hook 2",
      "hook 2", "returned"},
     "", 0},
    // An offload entry point whose device library is missing: the device
    // resolver reports the library, then the entry point's fatal ending.
    {"offload entry point without its device library", {}, {"libqnt_sycl_blas.so.5"}, {},
     {"hook", "call", "qnt_cblas_icamax_omp_offload_ilp64", "calld",
      "QNT_CBLAS_SCASUM_OMP_OFFLOAD_LP64"},
     {"hooked", NotInLibDir("libqnt_sycl_blas.so.5"), CannotLoad("libqnt_sycl_blas.so.5"),
      "hook 2", "hook 2", "ret 0", NotInLibDir("libqnt_sycl_blas.so.5"),
      CannotLoad("libqnt_sycl_blas.so.5"), "hook 2", "hook 2", "retd 0"},
     "", 0},
    // The vector-math offload entry points end with the exit path as their
    // last act; the controls call it and then return 0 in the whole register.
    {"vector-math offload entry points and controls without their device library", {},
     {"libqnt_sycl_vm.so.5"}, {},
     {"hook", "callv", "qnt_vm_vsmul_omp_offload_lp64", "call",
      "qnt_vm_vmlgetmode_omp_offload_ilp64", "call", "QNT_VM_VMLSETMODE_OMP_OFFLOAD_LP64_"},
     {"hooked", NotInLibDir("libqnt_sycl_vm.so.5"), CannotLoad("libqnt_sycl_vm.so.5"), "hook 2",
      "hook 2", "returned", NotInLibDir("libqnt_sycl_vm.so.5"), CannotLoad("libqnt_sycl_vm.so.5"),
      "hook 2", "hook 2", "ret 0", NotInLibDir("libqnt_sycl_vm.so.5"),
      CannotLoad("libqnt_sycl_vm.so.5"), "hook 2", "hook 2", "ret 0"},
     "", 0},
    {"vector-math offload entry point without its device library or a hook", {},
     {"libqnt_sycl_vm.so.5"}, {}, {"callv", "qnt_vm_vscosd_omp_offload_ilp64"},
     {NotInLibDir("libqnt_sycl_vm.so.5"), CannotLoad("libqnt_sycl_vm.so.5")}, "", 2},
    // A device library that lacks the names: each name variant asks for its
    // own name, and a failed call leaves its slot empty for the next one.
    {"vector-math offload names the device library lacks", {"libqnt_sycl_vm.so.5"}, {}, {},
     {"hook", "call", "qnt_vm_vmlseterrstatus_omp_offload_lp64", "call",
      "qnt_vm_vmlseterrstatus_omp_offload_lp64", "call", "QNT_VM_VMLCLEARERRSTATUS_OMP_OFFLOAD_ILP64",
      "callv", "QNT_VM_VMDLINEARFRACI_OMP_OFFLOAD_LP64_", "callv", "qnt_vm_vmsmodfi_omp_offload_lp64"},
     {"hooked", CannotResolve("qnt_vm_vmlseterrstatus_omp_offload_lp64"), "hook 2", "hook 2",
      "ret 0", CannotResolve("qnt_vm_vmlseterrstatus_omp_offload_lp64"), "hook 2", "hook 2",
      "ret 0", CannotResolve("QNT_VM_VMLCLEARERRSTATUS_OMP_OFFLOAD_ILP64"), "hook 2", "hook 2",
      "ret 0", CannotResolve("QNT_VM_VMDLINEARFRACI_OMP_OFFLOAD_LP64_"), "hook 2", "hook 2",
      "returned", CannotResolve("qnt_vm_vmsmodfi_omp_offload_lp64"), "hook 2", "hook 2",
      "returned"},
     "", 0},
    // The double-complex LAPACKE helpers and routines from zpb on: the whole
    // integer register cleared, or the exit path as the last act; the next
    // call resolves again.
    {"double-complex LAPACKE fatal endings from zpb", kBare, {}, {},
     {"hook", "call", "LAPACKE_zpf_nancheck", "callv", "LAPACKE_zsp_trans", "call",
      "LAPACKE_ztr_nancheck_64", "call", "lapacke_ztrtrs_", "callv", "LAPACKE_ZTZ_TRANS", "call",
      "LAPACKE_zpf_nancheck"},
     {"hooked", CannotResolve("LAPACKE_zpf_nancheck"), "hook 2", "hook 2", "ret 0",
      CannotResolve("LAPACKE_zsp_trans"), "hook 2", "hook 2", "returned",
      CannotResolve("LAPACKE_ztr_nancheck_64"), "hook 2", "hook 2", "ret 0",
      CannotResolve("LAPACKE_ztrtrs"), "hook 2", "hook 2", "ret 0",
      CannotResolve("LAPACKE_ztz_trans"), "hook 2", "hook 2", "returned",
      CannotResolve("LAPACKE_zpf_nancheck"), "hook 2", "hook 2", "ret 0"},
     "", 0},
    // A LAPACK offload entry point asks for its own name, in its own case,
    // and ends by entering the exit path as its last act.
    {"LAPACK offload names the device library lacks", {kSyclLapack}, {}, {},
     {"hook", "callv", "QNT_LAPACK_Ztrtri_OMP_OFFLOAD_LP64", "callv",
      "qnt_lapack_dgetrf_batch_omp_offload_ilp64_", "callv", "QNT_LAPACK_Ztrtri_OMP_OFFLOAD_LP64"},
     {"hooked", CannotResolve("QNT_LAPACK_Ztrtri_OMP_OFFLOAD_LP64"), "hook 2", "hook 2",
      "returned", CannotResolve("qnt_lapack_dgetrf_batch_omp_offload_ilp64_"), "hook 2",
      "hook 2", "returned", CannotResolve("QNT_LAPACK_Ztrtri_OMP_OFFLOAD_LP64"), "hook 2",
      "hook 2", "returned"},
     "", 0},
    {"LAPACK offload name the device library lacks, no hook", {kSyclLapack}, {}, {},
     {"atexit", "callv", "qnt_lapack_zpotrf_omp_offload_lp64"},
     {"atexit armed", CannotResolve("qnt_lapack_zpotrf_omp_offload_lp64"), "atexit"}, "", 2},
    {"LAPACK offload entry point without its device library", {}, {kSyclLapack}, {},
     {"hook", "callv", "qnt_lapack_cgetrf_omp_offload_lp64"},
     {"hooked", NotInLibDir(kSyclLapack), CannotLoad(kSyclLapack), "hook 2", "hook 2",
      "returned"},
     "", 0},
    // The inspector-executor sparse BLAS ends silently through both entries
    // of a unit, calling adapters included; the slot stays empty, so the next
    // call resolves again. An adapter reads every value through its address
    // before it tests its slot: the widest one reads through its stack-borne
    // addresses up to the caller's twentieth stack word.
    {"sparse silent endings", kBare, {}, {},
     {"hook", "call", "qnt_sparse_d_mv", "callp", "QNT_SPARSE_D_MV", "callp",
      "QNT_SPARSE_SET_MM_HINT", "callp", "QNT_SPARSE_Z_TRSM", "call", "qnt_sparse_z_trsm",
      "callv", "qnt_sparse_d_sv_fwd_ker0", "callp", "QNT_SPARSE_C_BSR__G_N_SYPR_NOTR_CC"},
     {"hooked", CannotResolve("qnt_sparse_d_mv"), "hook 2", "ret 0",
      CannotResolve("qnt_sparse_d_mv"), "hook 2", "ret 0", CannotResolve("qnt_sparse_set_mm_hint"),
      "hook 2", "ret 0", CannotResolve("qnt_sparse_z_trsm"), "hook 2", "ret 0",
      CannotResolve("qnt_sparse_z_trsm"), "hook 2", "ret 0",
      CannotResolve("qnt_sparse_d_sv_fwd_ker0"), "hook 2", "returned",
      CannotResolve("qnt_sparse_c_bsr__g_n_sypr_notr_cc"), "hook 2", "ret 0"},
     "", 0},
    // The solver family and the sparse offload entry points end fatally: the
    // zero of the result class after the second hook call.
    {"solver family fatal endings", kBare, {}, {},
     {"hook", "call", "dss_create_", "call", "didarud_getdiag", "callv", "DIDARUD__", "callv",
      "qnt_dcsrmv_", "call", "djacobi_delete"},
     {"hooked", CannotResolve("dss_create"), "hook 2", "hook 2", "ret 0",
      CannotResolve("didarud_getdiag"), "hook 2", "hook 2", "ret 0", CannotResolve("didarud"),
      "hook 2", "hook 2", "returned", CannotResolve("QNT_DCSRMV"), "hook 2", "hook 2", "returned",
      CannotResolve("DJACOBI_DELETE"), "hook 2", "hook 2", "ret 0"},
     "", 0},
    {"sparse offload entry points without their device library", {},
     {"libqnt_sycl_sparse.so.5"}, {},
     {"hook", "call", "qnt_sparse_d_mv_omp_offload_lp64", "call",
      "QNT_SPARSE_DESTROY_OMP_OFFLOAD_ILP64_"},
     {"hooked", NotInLibDir("libqnt_sycl_sparse.so.5"), CannotLoad("libqnt_sycl_sparse.so.5"),
      "hook 2", "hook 2", "ret 0", NotInLibDir("libqnt_sycl_sparse.so.5"),
      CannotLoad("libqnt_sycl_sparse.so.5"), "hook 2", "hook 2", "ret 0"},
     "", 0},
    // Strided vector functions: every name variant asks for the C name; the
    // wrappers call no mode setter (its routine is missing too, and would be
    // reported) and the Fortran names call nothing after the exit path.
    {"strided vector functions the libraries lack", kBare, {}, {},
     {"hook", "callv", "VMDLINEARFRACI_64_", "callv", "vsDivI_64", "callv", "vmsdivi_", "callv",
      "VDSINCOSPII_", "callv", "vmzPowxI", "callv", "VMDLINEARFRACI_64_"},
     {"hooked", CannotResolve("vdLinearFracI"), "hook 2", "hook 2", "returned",
      CannotResolve("vsDivI"), "hook 2", "hook 2", "returned", CannotResolve("vsDivI"), "hook 2",
      "hook 2", "returned", CannotResolve("vdSinCospiI"), "hook 2", "hook 2", "returned",
      CannotResolve("vzPowxI"), "hook 2", "hook 2", "returned", CannotResolve("vdLinearFracI"),
      "hook 2", "hook 2", "returned"},
     "", 0},
    {"strided vector function the libraries lack, no hook", kBare, {}, {},
     {"atexit", "callv", "vsceili_64_"},
     {"atexit armed", CannotResolve("vsCeilI"), "atexit"}, "", 2},
    // No hook can be installed before the library's initializer runs.
    {"working directory unreadable at load", {}, {}, {"--rmcwd", "$ROOT/gone"},
     {"call", "QNT_Get_Max_Threads"}, {}, CannotLoad("$ROOT/pkg/ver/lib/libqnt_rt.so.2") + "\n", 2},
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const FatalCase &c, std::ostream *os) { *os << c.what; }

class FatalPaths : public ::testing::TestWithParam<FatalCase> {};

TEST_P(FatalPaths, MessagesStatusAndHookCalls) {
  const FatalCase &c = GetParam();
  Layout l;
  l.Standard();
  for (const std::string &file : c.bare) {
    l.Remove(l.LibDir(), file);
    l.AddStandin(l.LibDir(), file, "bare");
  }
  for (const std::string &file : c.missing) l.Remove(l.LibDir(), file);
  ASSERT_EQ(mkdir(l.Expand("$ROOT/gone").c_str(), 0755), 0);

  std::vector<std::string> args = c.options;
  args.push_back(l.LibraryPath());
  args.insert(args.end(), c.commands.begin(), c.commands.end());
  Outcome o = l.Run(args);
  EXPECT_EQ(o.out, Lines(c.out));
  EXPECT_EQ(o.err, c.err);
  EXPECT_EQ(o.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Cases, FatalPaths, ::testing::ValuesIn(kCases), CaseNamer());

// A sibling library's file that is this library itself under the sibling's
// name, a link to it or a copy, holds none of the routines: its lookups find
// trampolines of this library, which count as not found, instead of an entry
// point that would jump to itself for ever.
struct SelfCase {
  const char *what;
  std::string sibling;  // this library under this name
  bool copy;            // a copy of the file, else a link to it
  std::vector<std::string> commands;
  std::vector<std::string> out;
  int status;
};

const SelfCase kSelfCases[] = {
    {"core library link, standard entry", kCore, false, {"calld", "ddot_"},
     {CannotResolve("DDOT")}, 2},
    {"core library link, entries with a returning hook", kCore, false,
     {"hook", "calld", "ddot_", "call", "LAPACKE_zposv_64", "calld", "ddot_"},
     {"hooked", CannotResolve("DDOT"), "hook 2", "retd 0", CannotResolve("LAPACKE_zposv_64"),
      "hook 2", "hook 2", "ret 0", CannotResolve("DDOT"), "hook 2", "retd 0"},
     0},
    {"core library copy, standard entry", kCore, true, {"call", "LAPACKE_zpotrf_work"},
     {CannotResolve("LAPACKE_zpotrf_work")}, 2},
    {"device library link, offload entry", kSyclLapack, false,
     {"callv", "qnt_lapack_zpotrf_omp_offload_lp64"},
     {CannotResolve("qnt_lapack_zpotrf_omp_offload_lp64")}, 2},
    {"device library link, offload entry with a returning hook", kSyclLapack, false,
     {"hook", "callv", "QNT_LAPACK_Ztrtri_OMP_OFFLOAD_ILP64_"},
     {"hooked", CannotResolve("QNT_LAPACK_Ztrtri_OMP_OFFLOAD_ILP64_"), "hook 2", "hook 2",
      "returned"},
     0},
    {"device library copy, offload entry with a returning hook", kSyclLapack, true,
     {"hook", "callv", "qnt_lapack_sgels_batch_strided_omp_offload_ilp64"},
     {"hooked", CannotResolve("qnt_lapack_sgels_batch_strided_omp_offload_ilp64"), "hook 2",
      "hook 2", "returned"},
     0},
};

void PrintTo(const SelfCase &c, std::ostream *os) { *os << c.what; }

class SelfResolution : public ::testing::TestWithParam<SelfCase> {};

TEST_P(SelfResolution, CountsAsNotFound) {
  const SelfCase &c = GetParam();
  Layout l;
  l.Standard();
  // The interface library lacks the routines, so the standard resolver goes
  // on to the core library.
  l.Remove(l.LibDir(), kLp64);
  l.AddStandin(l.LibDir(), kLp64, "bare");
  l.Remove(l.LibDir(), c.sibling);
  if (c.copy) {
    std::filesystem::copy_file(QNT_RT_FILE, l.LibDir() + "/" + c.sibling);
  } else {
    l.LinkIn(l.LibDir(), c.sibling, l.LibraryPath());
  }
  std::vector<std::string> args{l.LibraryPath()};
  args.insert(args.end(), c.commands.begin(), c.commands.end());
  // Two instances of the library in one process: a sanitizer runtime would
  // take the copy's exported data for a clash with the original's.
  Outcome o = l.Run(args, {"ASAN_OPTIONS=detect_odr_violation=0"});
  EXPECT_EQ(o.out, Lines(c.out));
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Cases, SelfResolution, ::testing::ValuesIn(kSelfCases), CaseNamer());

// An executable whose path does not fit the 4096-byte buffer counts as
// unreadable: message 1 on standard error and the exit path. A hook that
// returns lets the loading go on without the executable's directory.
TEST(FatalPathsExecutable, PathTooLongToRead) {
  struct {
    std::vector<std::string> commands;
    std::vector<std::string> out;
    int status;
  } const cases[] = {
      {{"call", "QNT_Get_Max_Threads"}, {}, 2},
      {{"hook", "call", "QNT_Get_Max_Threads"}, {"hook 2", "hooked", "ret 5ec0de0000000001"}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.commands.front());
    Layout l;
    l.AddLibrary(l.LibDir());
    l.AddAllStandins(l.LibDir());
    std::string exe_dir = l.MakeDeepDir(4200);
    l.AddDriver(exe_dir);
    // The library loads with a working directory it can read.
    std::vector<std::string> args{"--cwd", "$ROOT", l.LibraryPath()};
    args.insert(args.end(), c.commands.begin(), c.commands.end());
    Outcome o = l.Run(args, {}, false, exe_dir);
    EXPECT_EQ(o.out, Lines(c.out));
    EXPECT_EQ(o.err, "Zarvo Ombrix FATAL ERROR: Cannot load <qnt-loader>.\n");
    EXPECT_EQ(o.status, c.status);
  }
}

}  // namespace
