// The catalog messages the dispatch core prints, as a test expects them, and
// a line-by-line comparison of output with expected lines.
#pragma once

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "layout.h"

// Message 1430 after a sibling library was not found in the lib dir (the
// dynamic loader's text of that first attempt).
inline std::string NotInLibDir(const std::string &file) {
  return "ZARVO Ombrix ERROR: $ROOT/pkg/ver/lib/" + file +
         ": cannot open shared object file: No such file or directory.";
}
inline std::string CannotLoad(const std::string &file) {
  return "Zarvo Ombrix FATAL ERROR: Cannot load " + file + ".";
}
inline std::string CannotResolve(const std::string &name) {
  return "Zarvo Ombrix FATAL ERROR: Error on loading function " + name + ".";
}

// Each output line must match its expected line, which is a shell pattern
// (fnmatch) so that a text the library is free to choose can be left open.
inline ::testing::AssertionResult MatchLines(const std::string &actual,
                                             const std::vector<std::string> &expected) {
  std::vector<std::string> lines;
  std::stringstream in(actual);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  bool ok = lines.size() == expected.size() && actual == Lines(lines);
  for (size_t i = 0; ok && i < lines.size(); ++i)
    ok = fnmatch(expected[i].c_str(), lines[i].c_str(), 0) == 0;
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected lines:\n"
                                       << Lines(expected) << "actual output:\n"
                                       << actual;
}
