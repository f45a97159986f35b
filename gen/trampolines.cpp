// qnt_gen trampolines: one family's assembly, split into chunk files so the
// assembler can work in parallel, plus the list of its exported names.
//
//   qnt_gen trampolines --family F --table T --trampolines N --names M
//                       --chunks K --out DIR
// writes DIR/F_0.S ... DIR/F_<K-1>.S and DIR/F.names.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <deque>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "emit.h"
#include "forms.h"
#include "gen.h"

namespace {

struct Options {
  std::string family, table, out;
  long trampolines = -1, names = -1, chunks = 1;
};

bool parse(int argc, char **argv, Options &opt) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i], v = argv[i + 1];
    if (k == "--family") opt.family = v;
    else if (k == "--table") opt.table = v;
    else if (k == "--out") opt.out = v;
    else if (k == "--trampolines") opt.trampolines = std::atol(v.c_str());
    else if (k == "--names") opt.names = std::atol(v.c_str());
    else if (k == "--chunks") opt.chunks = std::atol(v.c_str());
    else return false;
  }
  return !opt.family.empty() && !opt.table.empty() && !opt.out.empty() && opt.chunks > 0 &&
         opt.trampolines >= 0 && opt.names >= 0;
}

// Writes through a temporary so that a failed run leaves no stale output.
bool write_file(const std::string &path, const std::string &text) {
  std::string tmp = path + ".tmp";
  std::ofstream f(tmp, std::ios::binary);
  f << text;
  f.close();
  if (!f || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "%s: cannot write\n", path.c_str());
    return false;
  }
  return true;
}

// The slots a row reads: its own, or the shared ones its table names.
std::vector<std::string> slots_of(const Row &r) {
  if (r.form == "choose" || r.form == "choose-ref") {
    ChooserCells c = chooser_cells(r);
    return {c.narrow, c.wide};
  }
  if (!r.slots.empty()) return r.slots;
  return {slot_name(r)};
}

std::vector<std::string> split_links(const std::string &text) {
  std::vector<std::string> links;
  std::istringstream in(text);
  for (std::string link; std::getline(in, link, ',');) links.push_back(link);
  return links;
}

// One chunk: its rows' slots, link names, trampolines and the stubs they use.
std::string emit_chunk(const Table &t, size_t begin, size_t end) {
  std::ostringstream o;
  emit_file_begin(o, t.family + " trampolines");
  std::map<std::string, std::string> stubs;  // key -> label
  std::map<std::string, const Row *> stub_rows, helper_rows;
  std::set<std::string> cells;
  std::deque<Row> entries;  // the C entries of by-reference units
  std::deque<Row> paths;    // the two paths of a verbose row, as rows of their own
  const Row *chooser = nullptr;
  auto stub_of = [&](const Row &r) {
    std::string key = stub_key(r);
    auto it = stubs.find(key);
    if (it == stubs.end()) {
      it = stubs.emplace(key, "slow_path_" + std::to_string(stubs.size())).first;
      stub_rows[key] = &r;
    }
    return it->second;
  };
  for (size_t i = begin; i < end; ++i) {
    const Row &r = t.rows[i];
    if (r.form == "own") continue;  // defined by the family's own code
    std::vector<std::string> slots = slots_of(r), links;
    for (const std::string &slot : slots)
      if (cells.insert(slot).second) emit_slot(o, slot);
    for (const std::string &text : split_links(r.link)) {
      links.push_back(".Llink_" + std::to_string(i) + "_" + std::to_string(links.size()));
      emit_string(o, links.back(), text);
    }
    if (r.form == "repass") {
      emit_repass_trampoline(o, r, slots[0], links[0]);
      helper_rows.emplace(resolve_helper(r), &r);
    } else if (r.form == "choose" || r.form == "choose-ref") {
      std::string copy = chooser_cells(r).copy;
      if (cells.insert(copy).second) emit_interface_copy(o, copy);
      emit_chooser(o, r, links[0]);
      chooser = &r;
    } else if (r.form == "verbose") {
      paths.push_back(r);
      paths.back().form = "jump";
      paths.push_back(r);
      paths.back().form = "cell";
      emit_verbose_trampoline(o, r, slots, links,
                              {stub_of(paths[paths.size() - 2]), stub_of(paths.back())});
    } else if (r.form == "byref") {
      const Row &e = entries.emplace_back(c_entry(r));
      std::string stub = stub_of(e);
      emit_trampoline(o, e, slots[0], links[0], stub);
      emit_adapter(o, r, slots[0], links[0], stub);
    } else {
      emit_trampoline(o, r, slots[0], links[0], stub_of(r));
    }
  }
  for (const auto &s : stubs) emit_stub(o, *stub_rows[s.first], s.second);
  for (const auto &h : helper_rows) emit_resolve_helper(o, *h.second);
  if (chooser != nullptr) emit_chooser_helpers(o, *chooser);
  emit_file_end(o);
  return o.str();
}

// Rows that name a shared cell in their table, and the choosers of one unit,
// must land in one chunk: cells are file-local. (Rows that share a slot by
// its derived name stand together and are kept together by the chunking.)
bool shared_cells_in_one_chunk(const Table &t, size_t per, const std::string &path) {
  std::map<std::string, size_t> chunk_of;
  for (size_t i = 0; i < t.rows.size(); ++i) {
    std::vector<std::string> cells = t.rows[i].slots;
    if (t.rows[i].form == "choose" || t.rows[i].form == "choose-ref")
      cells.push_back(chooser_cells(t.rows[i]).copy);
    for (const std::string &cell : cells) {
      auto it = chunk_of.emplace(cell, i / per).first;
      if (it->second != i / per) {
        std::fprintf(stderr, "%s:%d: %s shares %s across chunks\n", path.c_str(),
                     t.rows[i].line, t.rows[i].function.c_str(), cell.c_str());
        return false;
      }
    }
  }
  return true;
}

}  // namespace

int run_trampolines(int argc, char **argv) {
  Options opt;
  if (!parse(argc, argv, opt)) {
    std::fprintf(stderr, "usage: qnt_gen trampolines --family F --table T --trampolines N "
                         "--names M --chunks K --out DIR\n");
    return 2;
  }
  Table t;
  if (!load_table(opt.table, opt.family, t)) return 1;
  for (const Row &r : t.rows) {
    std::string why = check_form(r);
    if (!why.empty()) {
      std::fprintf(stderr, "%s:%d: %s: %s\n", opt.table.c_str(), r.line, r.function.c_str(),
                   why.c_str());
      return 1;
    }
  }
  size_t trampolines = count_trampolines(t), names = count_names(t);
  if (trampolines != size_t(opt.trampolines) || names != size_t(opt.names)) {
    std::fprintf(stderr, "%s: %zu trampolines and %zu names, expected %ld and %ld\n",
                 opt.table.c_str(), trampolines, names, opt.trampolines, opt.names);
    return 1;
  }
  // Chunks of about equal size; a slot's rows stay in one chunk.
  size_t per = (t.rows.size() + opt.chunks - 1) / opt.chunks, end = 0;
  if (!shared_cells_in_one_chunk(t, std::max<size_t>(per, 1), opt.table)) return 1;
  for (long k = 0; k < opt.chunks; ++k) {
    size_t begin = end;
    end = std::max(begin, std::min(t.rows.size(), (k + 1) * per));
    while (end > 0 && end < t.rows.size() &&
           slot_name(t.rows[end]) == slot_name(t.rows[end - 1]))
      ++end;
    std::string path = opt.out + "/" + opt.family + "_" + std::to_string(k) + ".S";
    if (!write_file(path, emit_chunk(t, begin, end))) return 1;
  }
  std::string list;
  for (const Row &r : t.rows) {
    list += r.function + "\n";
    for (const std::string &a : r.aliases) list += a + "\n";
  }
  if (!write_file(opt.out + "/" + opt.family + ".names", list)) return 1;
  std::printf("%s: %zu trampolines, %zu names\n", opt.family.c_str(), trampolines, names);
  return 0;
}

// qnt_gen dump NAME TABLE...: the assembly one exported name becomes.
int run_dump(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: qnt_gen dump NAME TABLE...\n");
    return 2;
  }
  std::string name = argv[1];
  for (int i = 2; i < argc; ++i) {
    Table t;
    if (!load_table(argv[i], "dump", t)) return 1;
    for (size_t k = 0; k < t.rows.size(); ++k) {
      const Row &r = t.rows[k];
      bool match = r.function == name;
      for (const std::string &a : r.aliases) match = match || a == name;
      if (!match) continue;
      if (r.form == "own") {
        std::printf("# %s (%s): written by hand beside the table, not generated\n",
                    name.c_str(), argv[i]);
        return 0;
      }
      Table one{t.family, {r}};
      std::fputs(emit_chunk(one, 0, 1).c_str(), stdout);
      return 0;
    }
  }
  std::fprintf(stderr, "%s: not in the tables\n", name.c_str());
  return 1;
}
