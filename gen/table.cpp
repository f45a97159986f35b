// Reading a family table: tab-separated, one row per trampoline, '#' lines
// describe the columns, '-' marks an empty cell. Every value is checked here
// so that the forms can trust what they get.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "gen.h"
#include "vm_forms.h"

namespace {

const char *const kColumns[] = {"function", "aliases", "link", "params", "result", "chars",
                                "batch",    "resolver", "form", "ending", "slot"};
// The slot column is optional: a table without it gives each row its own slot.
constexpr size_t kColumnCount = sizeof kColumns / sizeof kColumns[0];
constexpr size_t kRequiredColumns = kColumnCount - 1;

// I 32-bit integer, P 64-bit integer or pointer, B single byte (re-extended),
// L a caller's 32-bit hidden length passed on sign-extended to 64 bits,
// S single real, D double real, C single complex, Z double complex,
// Q 64-bit integer by value (a by-reference adapter reads it; else as P),
// R 12-byte record by value (8 + 4 bytes), M further addresses on the
// caller's stack, left there.
const std::string kParamClasses = "IPBLSDCZQRM";
// The statistics adapters read their caller's arguments (see stats_forms.cpp),
// the choosers take argument kinds (see chooser.cpp).
const std::string kRefCodes = "Piqnfdum";
const std::string kChooserKinds = "HAIOP";

const char *const kResolvers[] = {"std",  "dev0", "dev1", "dev2", "dev3",    "dev4",
                                  "dev5", "dev6", "dev7", "dev8", "cdft", "cdftcore"};
// own: the family's own code defines the entry (variadic descriptor calls);
// the table lists it for the export set and the stand-ins, nothing is emitted.
// vm-unit, vm-control: one row stands for every name variant (vm_forms.h).
const char *const kForms[] = {"jump", "jump-va", "setter",  "call",      "repass",
                              "own",  "byref",   "vm-unit", "vm-control", "ref",
                              "ref-call", "cell", "verbose", "choose", "choose-ref"};
// status: the own entries that report an empty slot as a status value.
const char *const kEndings[] = {"fatal", "silent", "hook", "status"};

template <size_t N>
bool one_of(const std::string &v, const char *const (&set)[N]) {
  for (const char *s : set)
    if (v == s) return true;
  return false;
}

std::vector<std::string> split(const std::string &s, char sep) {
  std::vector<std::string> out;
  std::string cell;
  std::istringstream in(s);
  while (std::getline(in, cell, sep)) out.push_back(cell);
  if (!s.empty() && s.back() == sep) out.push_back("");
  return out;
}

bool small_count(const std::string &v, int max, int &out) {
  if (v.empty() || v.size() > 2 || v.find_first_not_of("0123456789") != std::string::npos)
    return false;
  out = std::stoi(v);
  return out <= max;
}

const std::string &param_alphabet(const std::string &form) {
  if (form == "ref" || form == "ref-call") return kRefCodes;
  if (form == "choose" || form == "choose-ref") return kChooserKinds;
  return kParamClasses;
}

// Returns an error text, or "" when the row is sound.
std::string parse_row(const std::vector<std::string> &c, Row &r) {
  for (size_t i = 0; i < c.size(); ++i)
    if (c[i].empty()) return std::string("empty cell in column ") + kColumns[i];
  r.function = c[0];
  if (c[1] != "-") r.aliases = split(c[1], ',');
  r.link = c[2];
  r.params = c[3] == "-" ? "" : c[3];
  bool vm = is_vm_table_form(c[8]);  // classes of its own, checked where it is expanded
  if (!vm && r.params.find_first_not_of(param_alphabet(c[8])) != std::string::npos)
    return "unknown parameter class in '" + c[3] + "'";
  if (c[4].size() != 1 ||
      (!vm && ((c[4] != "-" && kParamClasses.find(c[4]) == std::string::npos) || c[4] == "B" ||
               c[4] == "L" || c[4] == "Q" || c[4] == "R" || c[4] == "M")))
    return "unknown result class '" + c[4] + "'";
  r.result = c[4][0];
  if (!small_count(c[5], 8, r.chars)) return "bad CHARACTER count '" + c[5] + "'";
  if (c[6] != "0" && c[6] != "1") return "batch must be 0 or 1";
  r.batch = c[6] == "1";
  r.resolver = c[7];
  if (!one_of(r.resolver, kResolvers)) return "unknown resolver '" + c[7] + "'";
  r.form = c[8];
  if (!one_of(r.form, kForms)) return "unknown form '" + c[8] + "'";
  r.ending = c[9];
  if (!one_of(r.ending, kEndings)) return "unknown ending '" + c[9] + "'";
  if ((r.form == "setter") != (r.ending == "hook"))
    return "the setter form and the hook ending go together";
  if (r.ending == "status" && r.form != "own") return "only an own entry has the status ending";
  for (const std::string &a : r.aliases)
    if (a.empty()) return "empty alias";
  if (c.size() == kColumnCount && c[10] != "-") r.slots = split(c[10], ',');
  if ((r.form == "verbose") != (r.slots.size() == 2) || r.slots.size() > 2)
    return "the verbose form, and only it, names two slots";
  if ((r.form == "verbose") != (r.link.find(',') != std::string::npos))
    return "the verbose form, and only it, names two link names";
  return "";
}

}  // namespace

bool load_table(const std::string &path, const std::string &family, Table &out) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read\n", path.c_str());
    return false;
  }
  out.family = family;
  std::set<std::string> names;
  std::string line, previous;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    auto fail = [&](const std::string &why) {
      std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), number, why.c_str());
      return false;
    };
    std::vector<std::string> cells = split(line, '\t');
    if (cells.size() != kColumnCount && cells.size() != kRequiredColumns)
      return fail("expected 10 or 11 columns");
    Row row;
    row.line = number;
    std::string why = parse_row(cells, row);
    if (!why.empty()) return fail(why);
    if (!previous.empty() && std::strcmp(previous.c_str(), row.function.c_str()) >= 0)
      return fail("rows must be sorted by function name: '" + row.function + "'");
    previous = row.function;
    std::vector<Row> rows;
    if (is_vm_table_form(row.form)) {
      why = expand_vm_row(row, rows);
      if (!why.empty()) return fail(why);
    } else {
      rows.push_back(row);
    }
    for (const Row &r : rows) {
      if (!names.insert(r.function).second) return fail("duplicate name " + r.function);
      for (const std::string &a : r.aliases)
        if (!names.insert(a).second) return fail("duplicate name " + a);
      out.rows.push_back(r);
    }
  }
  return true;
}

size_t count_trampolines(const Table &t) {
  size_t n = 0;
  for (const Row &r : t.rows) n += r.form == "byref" ? 2 : 1;
  return n;
}

size_t count_names(const Table &t) {
  size_t n = 0;
  for (const Row &r : t.rows) n += 1 + r.aliases.size();
  return n;
}

bool collect_link_names(int argc, char **argv, int first, std::set<std::string> &links) {
  for (int i = first; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--extra" && i + 1 < argc) {
      links.insert(argv[++i]);
      continue;
    }
    Table t;
    if (!load_table(a, "links", t)) return false;
    for (const Row &r : t.rows)
      for (const std::string &link : split(r.link, ',')) links.insert(link);
  }
  return true;
}
