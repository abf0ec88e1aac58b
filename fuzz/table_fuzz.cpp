// libFuzzer target: the property table's loader. The first byte chooses what the rest is: 0, the
// bytes of a file as they are (mostly refused at the header or its checksum); otherwise patches
// of (uint32 offset, byte) to a valid small table whose checksums are then made right again, so
// that the loader's checks of every count, value and cell are what the input meets. A table that
// loads is then looked up from every pair at values taken from the input. Any crash, sanitizer
// report or hang is a fault; so is a refusal without a reason, or an accepted table whose
// look-up returns a status it does not have.
#include <hwprops/table.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

namespace {

const std::string& small_table() {
  static const std::string bytes = [] {
    hwprops::TableOptions o;
    o.subcritical_nodes = 8;
    o.supercritical_nodes = 6;
    o.volume_nodes = 6;
    o.threads = 1;
    return hwprops::Table::build(o).table.to_bytes();
  }();
  return bytes;
}

// The file's checksum as its documentation gives it: 64-bit FNV-1a over 8-byte words, then the
// tail bytes one by one.
std::uint64_t checksum(const unsigned char* p, std::size_t n) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  std::size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + k, 8);
    h = (h ^ w) * 0x100000001b3ull;
  }
  for (; k < n; ++k) h = (h ^ p[k]) * 0x100000001b3ull;
  return h;
}

void fault(const char* what) {
  std::fprintf(stderr, "table fault: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string bytes;
  if (data[0] == 0) {
    bytes.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  } else {
    bytes = small_table();
    for (std::size_t k = 1; k + 5 <= size; k += 5) {
      std::uint32_t at;
      std::memcpy(&at, data + k, 4);
      bytes[at % bytes.size()] = static_cast<char>(data[k + 4]);
    }
    if (data[0] & 1) {  // the checksums made right again, the header's size too
      auto* p = reinterpret_cast<unsigned char*>(bytes.data());
      const std::uint64_t payload = bytes.size() - 128, sum = checksum(p + 128, payload);
      std::memcpy(p + 88, &payload, 8);
      std::memcpy(p + 96, &sum, 8);
      const std::uint64_t header = checksum(p, 104);
      std::memcpy(p + 104, &header, 8);
    }
    if (data[0] & 2) bytes.resize(bytes.size() - (data[0] >> 2) % 64);  // cut short
  }
  const hwprops::TableMade made = hwprops::Table::from_bytes(bytes.data(), bytes.size());
  if (made.table.empty() == made.error.empty()) fault("a refusal without a reason, or both");
  if (made.table.empty()) return 0;
  double values[4] = {1e5, 300.0, 1e6, 3000.0};
  std::memcpy(values, data + 1, std::min<std::size_t>(size - 1, sizeof values));
  for (int k = 0; k < hwprops::kTableInputCount; ++k) {
    for (int m = 0; m < 3; ++m) {
      const hwprops::TableState s =
          made.table.lookup(static_cast<hwprops::TableInput>(k), values[m], values[m + 1]);
      if (static_cast<unsigned>(s.status) > 3u) fault("a look-up status out of range");
    }
  }
  return 0;
}
