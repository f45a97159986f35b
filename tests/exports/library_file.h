// The built library as a file: its bytes, its sections and its exported
// dynamic symbols; and what a program prints, for the tools that read the file.
#ifndef QNT_TESTS_LIBRARY_FILE_H
#define QNT_TESTS_LIBRARY_FILE_H

#include <elf.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "child_output.h"

struct Symbol {
  uint64_t value, size;
  int type;
};

struct Library {
  std::string bytes;
  std::map<std::string, Symbol> exported;  // defined dynamic symbols
  // The bytes of the section of that name; empty when there is none.
  std::string section(const std::string &name) const {
    auto *eh = reinterpret_cast<const Elf64_Ehdr *>(bytes.data());
    auto *sh = reinterpret_cast<const Elf64_Shdr *>(bytes.data() + eh->e_shoff);
    const char *names = bytes.data() + sh[eh->e_shstrndx].sh_offset;
    for (int i = 0; i < eh->e_shnum; ++i)
      if (name == names + sh[i].sh_name && sh[i].sh_type != SHT_NOBITS)
        return bytes.substr(sh[i].sh_offset, sh[i].sh_size);
    return {};
  }
  uint64_t file_offset(uint64_t vaddr) const {
    auto *eh = reinterpret_cast<const Elf64_Ehdr *>(bytes.data());
    auto *ph = reinterpret_cast<const Elf64_Phdr *>(bytes.data() + eh->e_phoff);
    for (int i = 0; i < eh->e_phnum; ++i)
      if (ph[i].p_type == PT_LOAD && vaddr >= ph[i].p_vaddr &&
          vaddr < ph[i].p_vaddr + ph[i].p_filesz)
        return vaddr - ph[i].p_vaddr + ph[i].p_offset;
    return 0;
  }
};

inline Library read_library(const char *path) {
  Library lib;
  std::ifstream f(path, std::ios::binary);
  lib.bytes.assign(std::istreambuf_iterator<char>(f), {});
  auto *eh = reinterpret_cast<const Elf64_Ehdr *>(lib.bytes.data());
  auto *sh = reinterpret_cast<const Elf64_Shdr *>(lib.bytes.data() + eh->e_shoff);
  for (int i = 0; i < eh->e_shnum; ++i) {
    if (sh[i].sh_type != SHT_DYNSYM) continue;
    const char *strtab = lib.bytes.data() + sh[sh[i].sh_link].sh_offset;
    auto *sym = reinterpret_cast<const Elf64_Sym *>(lib.bytes.data() + sh[i].sh_offset);
    for (size_t k = 0; k < sh[i].sh_size / sizeof(Elf64_Sym); ++k)
      if (sym[k].st_shndx != SHN_UNDEF && ELF64_ST_BIND(sym[k].st_info) != STB_LOCAL)
        lib.exported[strtab + sym[k].st_name] = {sym[k].st_value, sym[k].st_size,
                                                 ELF64_ST_TYPE(sym[k].st_info)};
  }
  return lib;
}

// What a tool prints on standard output, run without a shell.
inline std::string run(std::vector<std::string> args) { return RunProgram(std::move(args)).out; }

#endif
