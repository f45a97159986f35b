// The FFTW3 interface's own parts: the exported settings object and strings
// as the computational library and applications see them, the typed
// allocators, and the plan record's creation and destruction. The program
// defines the functions these call by their exported names, so every call
// is seen and answered here.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
void *fftw_alloc_complex(size_t);
void *fftw_alloc_real(size_t);
void *fftwf_alloc_complex(size_t);
void *fftwf_alloc_real(size_t);
extern const char fftw_version[], fftwf_version[], fftw_cc[], fftwf_cc[], fftw_codelet_optim[],
    fftwf_codelet_optim[];
// Forty bytes of settings that the FFTW3 interface reads; FftwData.StringsAndSettingsObject checks
// the layout.
extern unsigned char fftw3_qnt[40];
}

namespace {

// Each test clears this before the calls it checks, so the comparisons cover only those calls.
std::vector<std::string> calls;  // what the plan record and allocators called, in order
// QNT_malloc always hands out arena[0], and fftw_malloc hands out arena[arenas_used]. The
// plan-record tests reset arenas_used to 0 so that the record lands in arena[0].
alignas(64) unsigned char arena[4][256];
int arenas_used = 0;
// While this is set, fftw_malloc logs the request and then returns null without touching any
// arena.
bool malloc_fails = false;

// "%p" formatting gives the same text for the same pointer, so an expected entry built with text()
// matches the logged one exactly.
std::string text(const char *what, const void *p) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s %p", what, p);
  return buf;
}

}  // namespace

// The typed allocators arrive here with a byte count and the alignment at byte 32 of fftw3_qnt.
// For example, fftw_alloc_complex(10) logs "QNT_malloc 160 64".
extern "C" void *QNT_malloc(size_t bytes, int alignment) {
  calls.push_back("QNT_malloc " + std::to_string(bytes) + " " + std::to_string(alignment));
  return arena[0];
}
extern "C" void *fftw_malloc(size_t bytes) {
  calls.push_back("fftw_malloc " + std::to_string(bytes));
  if (malloc_fails) return nullptr;
  // The 0xAB fill sets apart the words the record creator zeroes from the ones it leaves alone
  // (word 11).
  std::memset(arena[arenas_used], 0xAB, sizeof arena[0]);
  return arena[arenas_used++];
}
extern "C" void fftw_free(void *block) { calls.push_back(text("fftw_free", block)); }
// The plan destroyer passes the record itself, whose word 0 holds the descriptor, so the logged
// pointer equals the record's address.
extern "C" long DftiFreeDescriptor(void **handle) {
  calls.push_back(text("DftiFreeDescriptor", handle));
  return 77;
}

namespace {

// The symbol table entry of an exported object of the library.
const Elf64_Sym *symbol_of(const void *object) {
  Dl_info info;
  void *sym = nullptr;
  // With RTLD_DL_SYMENT, dladdr1 also yields the ELF symbol entry, which carries the object's size
  // and type. A zero result means the address lies in no loaded object.
  if (dladdr1(object, &info, &sym, RTLD_DL_SYMENT) == 0) return nullptr;
  return static_cast<const Elf64_Sym *>(sym);
}

TEST(FftwData, StringsAndSettingsObject) {
  const char kVersion[] = "FFTW 3.3.4 wrappers to  Zarvo Ombrix";
  struct Object {
    const char *name;
    const void *address;
    size_t size;
    const char *content;
  } objects[] = {{"fftw_version", fftw_version, 37, kVersion},
                 {"fftwf_version", fftwf_version, 37, kVersion},
                 {"fftw_cc", fftw_cc, 1, ""},
                 {"fftwf_cc", fftwf_cc, 1, ""},
                 {"fftw_codelet_optim", fftw_codelet_optim, 1, ""},
                 {"fftwf_codelet_optim", fftwf_codelet_optim, 1, ""},
                 {"fftw3_qnt", fftw3_qnt, 40, nullptr}};
  for (const Object &o : objects) {
    const Elf64_Sym *sym = symbol_of(o.address);
    ASSERT_NE(sym, nullptr) << o.name;
    // Each size counts the terminating NUL, so a version size of 37 together with a strlen of 36
    // leaves exactly one NUL, at the end.
    EXPECT_EQ(sym->st_size, o.size) << o.name;
    EXPECT_EQ(ELF64_ST_TYPE(sym->st_info), STT_OBJECT) << o.name;
    // dlsym must resolve the name to the same address the program links against, with no second
    // copy.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, o.name), o.address) << o.name;
    if (o.content != nullptr) {
      EXPECT_STREQ(static_cast<const char *>(o.address), o.content);
    }
  }
  EXPECT_EQ(std::strlen(fftw_version), 36u);

  // Settings: 0, 1, 0, 1 at bytes 0, 4, 8, 16; the plan-record creator at
  // 24; alignment 64 at 32; zero padding.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(fftw3_qnt) % 8, 0u);
  // Ten int32 words cover the 40 bytes. Bytes 0, 4, 8 and 16 are w[0], w[1], w[2] and w[4], and
  // alignment is w[8]. Bytes 24 to 31, which are w[6] and w[7], hold the creator pointer and are
  // checked separately.
  int32_t w[10];
  std::memcpy(w, fftw3_qnt, sizeof w);
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(w[1], 1);
  EXPECT_EQ(w[2] | w[3], 0);
  EXPECT_EQ(w[4], 1);
  EXPECT_EQ(w[5], 0);
  void *creator;
  // memcpy reads the pointer without any assumption about the alignment of the char array.
  std::memcpy(&creator, fftw3_qnt + 24, sizeof creator);
  Dl_info info;
  ASSERT_NE(dladdr(creator, &info), 0);
  EXPECT_EQ(std::string(info.dli_fname).find("libqnt_rt.so.2") != std::string::npos, true)
      << "the creator lies in the library";
  EXPECT_EQ(w[8], 64);
  EXPECT_EQ(w[9], 0);
}

int32_t alignment_field() {
  int32_t a;
  std::memcpy(&a, fftw3_qnt + 32, sizeof a);
  return a;
}
void set_alignment(int32_t a) { std::memcpy(fftw3_qnt + 32, &a, sizeof a); }

// The shift is log2 of the element size: 16, 8, 8 and 4 bytes give 4, 3, 3 and 2. SIZE_MAX >>
// shift is the largest count whose byte size still fits in size_t. Counts above it are refused
// without any allocation, and a count of zero still reaches QNT_malloc with 0 bytes.
TEST(FftwAlloc, BytesAlignmentAndOverflow) {
  struct Case {
    void *(*allocator)(size_t);
    const char *name;
    unsigned shift;
  } cases[] = {{fftw_alloc_complex, "fftw_alloc_complex", 4},
               {fftw_alloc_real, "fftw_alloc_real", 3},
               {fftwf_alloc_complex, "fftwf_alloc_complex", 3},
               {fftwf_alloc_real, "fftwf_alloc_real", 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    size_t largest = SIZE_MAX >> c.shift;
    struct Count {
      size_t n;
      bool refused;
    } counts[] = {{10, false}, {0, false}, {largest, false}, {largest + 1, true}, {SIZE_MAX, true}};
    for (const Count &n : counts) {
      calls.clear();
      void *p = c.allocator(n.n);
      if (n.refused) {
        EXPECT_EQ(p, nullptr) << n.n;
        EXPECT_TRUE(calls.empty()) << "nothing allocated for " << n.n;
      } else {
        EXPECT_EQ(p, arena[0]);
        EXPECT_EQ(calls, std::vector<std::string>{"QNT_malloc " + std::to_string(n.n << c.shift) +
                                                  " 64"});
      }
    }
  }
  // A value stored into the settings object applies from the next call on.
  set_alignment(128);
  calls.clear();
  fftw_alloc_complex(10);
  fftwf_alloc_real(3);
  // For example, 10 complex doubles are 160 bytes, and 3 floats are 12 bytes.
  EXPECT_EQ(calls, (std::vector<std::string>{"QNT_malloc 160 128", "QNT_malloc 12 128"}));
  // Restoring 64 keeps the alignment that later tests expect.
  set_alignment(64);
  EXPECT_EQ(alignment_field(), 64);
}

using NewPlan = void **(*)();
using DeletePlan = void (*)(void **);

NewPlan creator() {
  NewPlan f;
  std::memcpy(&f, fftw3_qnt + 24, sizeof f);
  return f;
}

// The record is 96 bytes, which is 12 words. Words 0 to 10 are zeroed except word 9, which holds
// the destroyer, and word 11 keeps the fill.
TEST(FftwPlanRecord, CreatedZeroedWithItsDestroyer) {
  calls.clear();
  arenas_used = 0;
  void **record = creator()();
  ASSERT_EQ(record, reinterpret_cast<void **>(arena[0]));
  EXPECT_EQ(calls, std::vector<std::string>{"fftw_malloc 96"});
  for (int w = 0; w < 11; ++w) {
    if (w != 9) {
      EXPECT_EQ(record[w], nullptr) << "word " << w;
    }
  }
  uint64_t untouched;
  std::memcpy(&untouched, &record[11], sizeof untouched);
  EXPECT_EQ(untouched, 0xABABABABABABABABULL) << "word 11 left as allocated";
  ASSERT_NE(record[9], nullptr);
  Dl_info info;
  ASSERT_NE(dladdr(record[9], &info), 0);
  EXPECT_NE(std::string(info.dli_fname).find("libqnt_rt.so.2"), std::string::npos);

  // Owning nothing, the record frees only itself.
  calls.clear();
  reinterpret_cast<DeletePlan>(record[9])(record);
  EXPECT_EQ(calls, std::vector<std::string>{text("fftw_free", record)});
}

// The blocks stored into the record are arenas that creator() never handed out. fftw_free only
// logs, so the same record can be destroyed again on each round. The destroyer frees words 7, 6
// and 5, then the descriptor, then the record, skipping any null word.
TEST(FftwPlanRecord, DestroyedWithWhatItOwnsInOrder) {
  arenas_used = 0;
  void **record = creator()();
  ASSERT_NE(record, nullptr);
  auto destroy = reinterpret_cast<DeletePlan>(record[9]);
  void *descriptor = arena[3], *b5 = arena[1], *b6 = arena[2], *b7 = &arena[2][128];
  struct Case {
    bool d, w5, w6, w7;
  } cases[] = {{true, true, true, true}, {false, true, false, true}, {true, false, false, false}};
  for (const Case &c : cases) {
    record[0] = c.d ? descriptor : nullptr;
    record[5] = c.w5 ? b5 : nullptr;
    record[6] = c.w6 ? b6 : nullptr;
    record[7] = c.w7 ? b7 : nullptr;
    std::vector<std::string> want;
    if (c.w7) want.push_back(text("fftw_free", b7));
    if (c.w6) want.push_back(text("fftw_free", b6));
    if (c.w5) want.push_back(text("fftw_free", b5));
    if (c.d) want.push_back(text("DftiFreeDescriptor", record));
    want.push_back(text("fftw_free", record));
    calls.clear();
    destroy(record);
    EXPECT_EQ(calls, want);
  }
  calls.clear();
  destroy(nullptr);
  EXPECT_TRUE(calls.empty()) << "a null record is nothing to destroy";
}

TEST(FftwPlanRecord, NoMemoryNoRecord) {
  malloc_fails = true;
  calls.clear();
  EXPECT_EQ(creator()(), nullptr);
  EXPECT_EQ(calls, std::vector<std::string>{"fftw_malloc 96"});
  // Clearing the flag lets later tests allocate again.
  malloc_fails = false;
}

}  // namespace
