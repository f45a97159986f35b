// Expanding a vector-math unit or control row into the trampolines of its
// name variants (the rules are in vm_forms.h).
#include <cctype>

#include "vm_forms.h"

namespace {

// The cast to unsigned char keeps std::toupper defined for bytes above 127, whose plain char value
// may be negative.
std::string upper(std::string s) {
  for (char &c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string lower(std::string s) {
  for (char &c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The copy keeps the row's slot, link, params and result; only the name, form and width change,
// and width is 0 for the C-convention forms.
Row variant(const Row &row, const std::string &name, const std::string &form, int width) {
  Row r = row;
  r.function = name;
  r.form = form;
  r.width = width;
  return r;
}

// Everything but the name and the classes is fixed for these rows.
std::string check_common(const Row &row) {
  // The first failing rule's message is returned; an empty string means every rule held.
  if (!row.aliases.empty()) return "every name variant is derived: aliases must be -";
  if (row.link != row.function) return "the link name is the C name";
  if (row.chars != 0 || row.batch) return "no hidden lengths and no batch zero";
  if (row.resolver != "std" || row.ending != "fatal")
    return "the standard resolver and the fatal ending";
  return "";
}

std::string expand_unit(Row row, std::vector<Row> &out) {
  // For example "NASA" passes, while "ANN" or "NX" fail.
  if (row.params.empty() || row.params[0] != 'N' ||
      row.params.find_first_not_of("NASDCZ") != std::string::npos)
    return "a unit's class is a count then N, A, S, D, C or Z";
  if (row.result != '-') return "a vector function has no result";
  if (row.function.size() < 3 || row.function[0] != 'v' ||
      std::string("sdcz").find(row.function[1]) == std::string::npos)
    return "a C name is v, a precision letter and a stem";
  // All twelve variants share this one slot, so the function is resolved once for every name.
  row.slot = row.function + ".fn_addr";
  // For example vsadd gives l = "vsadd" and w = "vmsadd".
  const std::string l = row.function, w = "vm" + l.substr(1);
  Row c = row;
  // Only the jump rows take the mapped class (N and A become P); the wrappers and adapters keep
  // the row's letters to know what to read.
  c.params = vm_c_params(row.params);
  for (const char *suffix : {"", "_64"}) {
    out.push_back(variant(c, l + suffix, "jump", 0));
    out.push_back(variant(row, w + suffix, "vm-cwrap", 0));
  }
  // The order is upper-case then lower-case, width 4 then 8: VSADD_, VMSADD_, VSADD_64_,
  // VMSADD_64_, then the same in lower case.
  for (bool up : {true, false})
    for (int width : {4, 8}) {
      std::string suffix = width == 8 ? "_64_" : "_";
      out.push_back(variant(row, (up ? upper(l) : lower(l)) + suffix, "vm-fort", width));
      out.push_back(variant(row, (up ? upper(w) : lower(w)) + suffix, "vm-fwrap", width));
    }
  return "";
}

std::string expand_control(Row row, std::vector<Row> &out) {
  if (row.params != "" && row.params != "I" && row.params != "P")
    return "a control takes nothing, an I value or a P value";
  if (row.result != 'U' && row.result != 'I' && row.result != 'P')
    return "a control's result is U, I or P";
  if (row.function.compare(0, 3, "vml") != 0) return "a control's C name starts with vml";
  // For example vmlSetMode gets the slot "vml.SetMode".
  row.slot = "vml." + row.function.substr(3);
  Row jump = row;
  jump.form = "jump";
  if (jump.result == 'U') jump.result = 'I';
  bool widen = row.result != 'P';
  const std::string c = row.function;
  out.push_back(variant(jump, c, "jump", 0));
  out.push_back(widen ? variant(row, c + "_64", "vm-widen", 0) : variant(jump, c + "_64", "jump", 0));
  for (const std::string &cased : {upper(c), lower(c)}) {
    out.push_back(row.params == "I" ? variant(row, cased + "_", "vm-fort", 4)
                                    : variant(jump, cased + "_", "jump", 0));
    out.push_back(widen ? variant(row, cased + "_64_", "vm-widen", 4)
                        : variant(jump, cased + "_64_", "jump", 0));
  }
  return "";
}

}  // namespace

bool is_vm_table_form(const std::string &form) {
  return form == "vm-unit" || form == "vm-control";
}

std::string vm_c_params(const std::string &cls) {
  std::string out = cls;
  for (char &c : out)
    if (c == 'N' || c == 'A') c = 'P';
  return out;
}

std::string expand_vm_row(const Row &row, std::vector<Row> &out) {
  std::string why = check_common(row);
  if (!why.empty()) return why;
  // Any form other than vm-unit is expanded as a control.
  return row.form == "vm-unit" ? expand_unit(row, out) : expand_control(row, out);
}
