// What the FFT tests share: a stand-in descriptor whose header fields sit at
// the byte positions the entries read, the resolver requests the program
// saw, and the last call a recording stand-in received.
#ifndef QNT_TESTS_FFT_SUPPORT_H
#define QNT_TESTS_FFT_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "probe.h"

// The leading part of a descriptor as the computational library lays it out.
struct StandinDescriptor {
  alignas(8) unsigned char bytes[1024] = {};
  explicit StandinDescriptor(int32_t arrays = 1) {
    put<int32_t>(56, 0x00544644);
    put<int32_t>(48, arrays);
  }
  template <class T>
  void put(size_t offset, T value) {
    std::memcpy(bytes + offset, &value, sizeof value);
  }
  void *handle() { return bytes; }
};

// One resolver request: the resolver, the link name and the device index.
struct Request {
  std::string resolver, link;
  int device;
  bool operator==(const Request &o) const {
    return resolver == o.resolver && link == o.link && device == o.device;
  }
};
inline std::ostream &operator<<(std::ostream &os, const Request &r) {
  return os << r.resolver << "(" << r.link << ", " << r.device << ")";
}
// Filled by the program's own resolver definitions.
extern std::vector<Request> requests;

// The calls recorded since `before`, by link name.
inline std::vector<std::string> calls_since(unsigned before) {
  std::vector<std::string> links;
  for (unsigned i = before; i < probe_count(); ++i) links.push_back(probe_at(i)->link);
  return links;
}

// The one call recorded since `before`; fails the test when there is not
// exactly one.
inline const ProbeRegs &only_call(unsigned before, const char *link) {
  static ProbeRegs none;
  EXPECT_EQ(probe_count(), before + 1) << link;
  if (probe_count() != before + 1) return none;
  EXPECT_STREQ(probe_at(before)->link, link);
  return probe_at(before)->regs;
}

// The routine's result for the calls that follow.
inline void routine_returns(uint64_t rax) {
  ProbeResult r;
  probe_default_result(&r);
  r.rax = rax;
  probe_set_result(&r);
}

inline double low_double(const uint8_t *xmm) {
  double d;
  std::memcpy(&d, xmm, sizeof d);
  return d;
}

#endif
