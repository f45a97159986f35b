// Catalog mode: checks tables/catalog.tsv and turns it into two initializer
// bodies for the core: the texts, one string literal per line, each ending
// in its NUL, and the entries, one "{number, kind, offset}," per line, where
// the offset is the text's first byte in that block. Offsets instead of
// pointers keep the catalog free of load-time relocations. The table must be
// whole and in order, since callers address messages by number and a
// missing or shifted row would silently print the wrong text.
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "gen.h"

namespace {

constexpr int kEntries = 1458;

// Reads a non-empty run of digits; false for anything else.
bool parse_number(const std::string &s, int &out) {
  if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos)
    return false;
  out = std::stoi(s);
  return true;
}

// Undoes the table's escapes: \n newline, \t tab, \\ backslash.
bool unescape(const std::string &in, std::string &out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      out += in[i];
      continue;
    }
    if (++i == in.size()) return false;
    switch (in[i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      default: return false;
    }
  }
  return true;
}

// A C string literal for the text. Only newline and tab can be control
// characters here: the reader refuses raw ones and knows no other escape.
// A '?' right after another is written "\?" so that no "??" reaches the
// compiler, which warns about trigraph look-alikes even where it ignores them.
// The literal ends in an explicit NUL, which separates the text from the
// next one in the block.
std::string c_literal(const std::string &text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\' || (c == '?' && out.back() == '?')) out += '\\';
    if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out + "\\0\"";
}

struct Catalog {
  std::string texts;    // body of the text block's initializer
  std::string entries;  // body of the entry array's initializer
};

// Reads and checks the whole table into `out`; on error prints
// "<path>:<line>: ..." and returns false.
bool read_catalog(const std::string &path, Catalog &out) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read\n", path.c_str());
    return false;
  }
  std::string line, text;
  std::set<std::string> distinct;
  int entries = 0, per_kind[5] = {0, 0, 0, 0, 0};
  size_t offset = 0;  // of the next text in the block
  for (int line_no = 1; std::getline(in, line); ++line_no) {
    if (!line.empty() && line[0] == '#') continue;
    auto fail = [&](const char *why) {
      std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), line_no, why);
      return false;
    };
    const size_t tab1 = line.find('\t');
    const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) return fail("expected number, kind and text separated by tabs");
    const std::string raw = line.substr(tab2 + 1);
    for (unsigned char c : raw)
      if (c < 0x20 || c == 0x7f) return fail("raw control character in text (escape it)");
    int number = 0, kind = 0;
    if (!parse_number(line.substr(0, tab1), number)) return fail("bad message number");
    if (!parse_number(line.substr(tab1 + 1, tab2 - tab1 - 1), kind)) return fail("bad kind");
    if (number != entries) return fail("message number differs from the row's position");
    if (kind != 1 && kind != 2 && kind != 4) return fail("kind must be 1, 2 or 4");
    if (!unescape(raw, text)) return fail("unknown escape in text (known: \\n \\t \\\\)");
    out.texts += c_literal(text) + "\n";
    out.entries += "{" + std::to_string(number) + ", " + std::to_string(kind) + ", " +
                   std::to_string(offset) + "},\n";
    offset += text.size() + 1;
    distinct.insert(text);
    ++per_kind[kind];
    ++entries;
  }
  if (entries != kEntries) {
    std::fprintf(stderr, "%s: %d entries, expected %d\n", path.c_str(), entries, kEntries);
    return false;
  }
  std::printf(
      "catalog: %d entries (kind 4: %d, kind 1: %d, kind 2: %d), %zu distinct texts, %zu bytes\n",
      entries, per_kind[4], per_kind[1], per_kind[2], distinct.size(), offset);
  return true;
}

// Written aside and renamed, so no reader ever sees a partial file.
bool write_file(const std::string &path, const std::string &body) {
  const std::string tmp = path + ".tmp";
  std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
  out << body;
  out.close();
  if (out && std::rename(tmp.c_str(), path.c_str()) == 0) return true;
  std::fprintf(stderr, "%s: cannot write\n", path.c_str());
  std::remove(tmp.c_str());
  return false;
}

}  // namespace

int run_catalog(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: qnt_gen catalog <catalog.tsv> <texts.inc> <entries.inc>\n");
    return 1;
  }
  Catalog catalog;
  if (read_catalog(argv[1], catalog) && write_file(argv[2], catalog.texts) &&
      write_file(argv[3], catalog.entries))
    return 0;
  // A failed run must not leave an older initializer behind for the build to
  // use, nor one half of a pair that no longer agree.
  std::remove(argv[2]);
  std::remove(argv[3]);
  return 1;
}
