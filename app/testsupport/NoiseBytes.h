// Bytes of no store's form: what a damaged disk or a stray copy leaves under a store's name. The
// same seed gives the same bytes (xorshift32), so a failing case can be run again. Header only,
// so the core's tests, which link no test support, use it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace apptest {

inline std::string noiseBytes(size_t n, uint32_t seed = 2463534242u) {
  std::string bytes(n, '\0');
  uint32_t x = seed;
  for (char& c : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x & 0xFF);
  }
  return bytes;
}

}  // namespace apptest
