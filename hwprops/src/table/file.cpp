// The table file: a fixed header that says what the table is (equation, range, grid, sizes,
// checksums), then the grids and the indexes as the table holds them. A file is read only after
// its header, its size and its checksum agree, and every count and cell in it is checked against
// the header's grid before the table is used: a look-up must never reach past an array.
//
// Layout (little-endian; the README has the table):
//   0  magic "hwptable"           8  uint32 version (1)      12 uint32 header size (128)
//   16 int32 equation             20 int32 subcritical, supercritical, volume nodes (3 x 4)
//   32 double t_min, t_max, p_min, p_max                      64 double tc, vc, pc
//   88 uint64 payload size        96 uint64 payload checksum  104 uint64 header checksum
//   112 zero to 128
// Payload: per region nz, ne, q, above (uint32), dz, then lnvb, lnvb_a, lnve, lnve_a (nz doubles
// each) and the nodes (nz ne 8 4 doubles); per pair the fine partition (slabs + 1 and buckets as
// uint32, breaks, lo2, step2 as doubles), its start cells (uint32 each), the coarse partition
// likewise, the number of listed cells, the coarse buckets' starts and the cells (uint32).
#include <hwprops/table.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "table/table_data.h"

namespace hwprops {

using table_detail::CellIndex;
using table_detail::Grid;
using table_detail::TableData;

namespace {

// Exactly eight characters with no terminating zero, so it is copied and compared with an explicit
// length of 8 and never as a C string.
constexpr char kMagic[8] = {'h', 'w', 'p', 't', 'a', 'b', 'l', 'e'};
constexpr std::uint32_t kVersion = 1;
// Payload offsets count from here. The value is also stored at offset 12, and table_from_bytes
// turns down a header that states another size.
constexpr std::size_t kHeader = 128;

// Writer and Reader copy numbers as raw memory without swapping bytes, so on a big-endian
// processor the layout would silently differ. The build stops there instead.
static_assert(std::endian::native == std::endian::little,
              "the table file is written in the processor's byte order, little-endian");

// A 64-bit FNV-1a over 8-byte words (then the tail bytes): fast enough for a 30 MB table in a
// few milliseconds, and any change of a byte changes it.
std::uint64_t checksum(const unsigned char* p, std::size_t n) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  std::size_t k = 0;
  // Whole words first, then the tail: 20 bytes make two words (k = 0 and 8) and four single bytes
  // (k = 16 to 19). memcpy is used because p need not be aligned for a 64-bit read.
  for (; k + 8 <= n; k += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + k, 8);
    h = (h ^ w) * 0x100000001b3ull;
  }
  for (; k < n; ++k) h = (h ^ p[k]) * 0x100000001b3ull;
  return h;
}

// Builds the file image in memory. Values are appended with no padding and no type mark, so the
// reader must ask for the same types in the same order.
class Writer {
 public:
  std::string bytes;
  // The width in the file is sizeof(T). Callers therefore name the type where the source is an int
  // or a size_t, as in put<std::uint32_t>(g.nz).
  template <class T>
  void put(T x) {
    bytes.append(reinterpret_cast<const char*>(&x), sizeof x);
  }
  // Writes the elements only, not their number: the reader must know the count from a size stored
  // earlier or from the header.
  template <class T>
  void put(const std::vector<T>& v) {
    bytes.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
  }
  // Overwrites bytes that already exist and never extends the string, so at + sizeof x must lie
  // within it. It serves to fill in the header.
  template <class T>
  void put_at(std::size_t at, T x) {
    std::memcpy(bytes.data() + at, &x, sizeof x);
  }
};

// A cursor over bytes owned by the caller, which must outlive it. at_ never exceeds n_, so n_ -
// at_ cannot wrap, and a get that fails leaves the cursor where it was.
class Reader {
 public:
  Reader(const unsigned char* p, std::size_t n) : p_(p), n_(n) {}
  template <class T>
  bool get(T& x) {
    if (n_ - at_ < sizeof x) return false;
    std::memcpy(&x, p_ + at_, sizeof x);
    at_ += sizeof x;
    return true;
  }
  template <class T>
  bool get(std::vector<T>& v, std::size_t count) {
    // Dividing the bytes left avoids the overflow that count * sizeof(T) could have: with 20 bytes
    // left, at most 2 doubles are granted. The test precedes resize, so a wild count from the file
    // cannot cause a huge allocation.
    if (count > (n_ - at_) / sizeof(T)) return false;
    v.resize(count);
    std::memcpy(v.data(), p_ + at_, count * sizeof(T));
    at_ += count * sizeof(T);
    return true;
  }
  bool done() const { return at_ == n_; }

 private:
  const unsigned char* p_;
  std::size_t n_;
  std::size_t at_ = 0;
};

bool finite(const std::vector<double>& v) {
  for (double x : v) {
    if (!std::isfinite(x)) return false;
  }
  return true;
}

// Reads one region's grid in the order table_to_bytes writes it; an empty string means success.
// The sizes are compared with the header's before any array is read. log_p is not in the file and
// is left to the caller.
std::string read_grid(Reader& in, const TableData& d, int r, Grid& g) {
  std::uint32_t nz, ne, q, above;
  if (!in.get(nz) || !in.get(ne) || !in.get(q) || !in.get(above) || !in.get(g.dz)) {
    return "corrupt: the grids end early";
  }
  const TableOptions& o = d.options;
  const std::uint32_t want_nz = static_cast<std::uint32_t>(
      r >= table_detail::kDense ? o.supercritical_nodes : o.subcritical_nodes);
  const bool want_above = r >= table_detail::kDense;
  // Written as !(g.dz > 0.0) so that a NaN step fails too; infinity needs the separate test.
  if (nz != want_nz || ne != static_cast<std::uint32_t>(o.volume_nodes) || (q != 1 && q != 2) ||
      above != static_cast<std::uint32_t>(want_above) || !(g.dz > 0.0) || !std::isfinite(g.dz)) {
    return "corrupt: a grid does not match the header";
  }
  g.nz = static_cast<int>(nz);
  g.ne = static_cast<int>(ne);
  g.q = static_cast<int>(q);
  g.above = want_above;
  // Each node holds eight fields of four numbers: the value, its slope along z, its slope along
  // eta and the cross slope. A 6 by 6 grid thus has 36 * 32 = 1152 doubles. The product is formed
  // in std::size_t, not in 32 bits.
  const std::size_t nodes = static_cast<std::size_t>(nz) * ne * table_detail::kFieldCount * 4;
  if (!in.get(g.lnvb, nz) || !in.get(g.lnvb_a, nz) || !in.get(g.lnve, nz) ||
      !in.get(g.lnve_a, nz) || !in.get(g.node, nodes)) {
    return "corrupt: the grids end early";
  }
  if (!finite(g.lnvb) || !finite(g.lnvb_a) || !finite(g.lnve) || !finite(g.lnve_a) ||
      !finite(g.node)) {
    return "corrupt: a grid holds a value that is not a number";
  }
  return {};
}

// Whether a cell code names a cell of the table's grids.
bool valid_cell(const TableData& d, std::uint32_t c) {
  // A cell is named by its lower corner and needs the nodes i + 1 and j + 1 as well, so with nz =
  // 6 the last valid i is 4. Two-phase cells have no grid of their own: their rows are those of
  // the liquid grid and their columns number kMixCells. The region is tested before it indexes
  // d.grid.
  const int r = table_detail::code_region(c), i = table_detail::code_i(c);
  const int j = table_detail::code_j(c);
  if (r == table_detail::kTwoPhase) {
    return j < table_detail::kMixCells && i + 1 < d.grid[table_detail::kLiquid].nz;
  }
  return r < table_detail::kRegionCount && i + 1 < d.grid[r].nz && j + 1 < d.grid[r].ne;
}

// Reads one partition. The file stores the number of edges, one more than the number of slabs, so
// 5 edges are followed by 5 breaks, 4 lo2 and 4 step2.
std::string read_buckets(Reader& in, table_detail::Buckets& x) {
  std::uint32_t edges, buckets;
  if (!in.get(edges) || !in.get(buckets)) return "corrupt: the index ends early";
  // At least two edges are needed for one slab; this also keeps edges - 1 from wrapping at zero.
  // The upper limits keep the later cast to int in range.
  if (edges < 2 || edges > (1u << 16) || buckets < 1 || buckets > (1u << 16)) {
    return "corrupt: an index has impossible sizes";
  }
  const std::size_t slabs = edges - 1;
  if (!in.get(x.breaks, edges) || !in.get(x.lo2, slabs) || !in.get(x.step2, slabs)) {
    return "corrupt: the index ends early";
  }
  x.buckets = static_cast<int>(buckets);
  if (!finite(x.breaks) || !finite(x.lo2) || !finite(x.step2)) {
    return "corrupt: an index holds a value that is not a number";
  }
  // Equal neighbours are refused as well, so every slab has a width above zero.
  for (std::size_t k = 0; k + 1 < x.breaks.size(); ++k) {
    if (!(x.breaks[k] < x.breaks[k + 1])) return "corrupt: an index's slabs are out of order";
  }
  for (double s : x.step2) {
    if (!(s > 0.0)) return "corrupt: an index has an empty bucket step";
  }
  return {};
}

// Reads one pair's index: the fine partition with one start cell per bucket, then the coarse
// partition with a list of cells per bucket. Both array lengths come from the partition just read,
// so the order cannot change.
std::string read_index(Reader& in, const TableData& d, CellIndex& x) {
  if (std::string e = read_buckets(in, x.fine); !e.empty()) return e;
  if (!in.get(x.seed, x.fine.size())) return "corrupt: the index ends early";
  // A fine bucket may have no start cell, marked by kNoCell. The coarse lists below allow no such
  // mark, since an empty bucket there is simply an empty list.
  for (std::uint32_t c : x.seed) {
    if (c != table_detail::kNoCell && !valid_cell(d, c)) {
      return "corrupt: an index names a cell the grids do not have";
    }
  }
  if (std::string e = read_buckets(in, x.coarse); !e.empty()) return e;
  const std::size_t total = x.coarse.size();
  std::uint32_t cells;
  if (!in.get(cells) || !in.get(x.start, total + 1) || !in.get(x.cells, cells)) {
    return "corrupt: the index ends early";
  }
  // Bucket k owns the cells from start[k] up to, not including, start[k + 1]. Starts of 0, 2, 2, 5
  // give lists of 2, 0 and 3 cells. A first start of 0, a last one equal to the cell count and no
  // decrease between them keep every list inside x.cells.
  if (x.start[0] != 0 || x.start[total] != cells) return "corrupt: an index's lists do not add up";
  for (std::size_t k = 0; k < total; ++k) {
    if (x.start[k] > x.start[k + 1]) return "corrupt: an index's lists are out of order";
  }
  for (std::uint32_t c : x.cells) {
    if (!valid_cell(d, c)) return "corrupt: an index names a cell the grids do not have";
  }
  return {};
}

void write_buckets(Writer& w, const table_detail::Buckets& x) {
  w.put<std::uint32_t>(static_cast<std::uint32_t>(x.breaks.size()));
  w.put<std::uint32_t>(static_cast<std::uint32_t>(x.buckets));
  w.put(x.breaks);
  w.put(x.lo2);
  w.put(x.step2);
}

}  // namespace

// Produces the complete file image; an empty table gives an empty string. The payload is appended
// behind a blank header, which is filled in afterwards because the payload's size and checksum are
// known only then.
void table_to_bytes(const Table& table, std::string& out) {
  out.clear();
  if (!table.data()) return;
  const TableData& d = *table.data();
  Writer w;
  w.bytes.assign(kHeader, '\0');
  for (const Grid& g : d.grid) {
    w.put<std::uint32_t>(g.nz);
    w.put<std::uint32_t>(g.ne);
    w.put<std::uint32_t>(g.q);
    w.put<std::uint32_t>(g.above ? 1 : 0);
    w.put(g.dz);
    w.put(g.lnvb);
    w.put(g.lnvb_a);
    w.put(g.lnve);
    w.put(g.lnve_a);
    w.put(g.node);
  }
  // The cell count goes before the starts, although the cells come last, because read_index needs
  // it to size and check both arrays.
  for (const CellIndex& x : d.index) {
    write_buckets(w, x.fine);
    w.put(x.seed);
    write_buckets(w, x.coarse);
    w.put<std::uint32_t>(static_cast<std::uint32_t>(x.cells.size()));
    w.put(x.start);
    w.put(x.cells);
  }
  const TableOptions& o = d.options;
  std::memcpy(w.bytes.data(), kMagic, 8);
  w.put_at<std::uint32_t>(8, kVersion);
  w.put_at<std::uint32_t>(12, kHeader);
  w.put_at<std::int32_t>(16, static_cast<std::int32_t>(o.equation));
  w.put_at<std::int32_t>(20, o.subcritical_nodes);
  w.put_at<std::int32_t>(24, o.supercritical_nodes);
  w.put_at<std::int32_t>(28, o.volume_nodes);
  // Seven doubles from offset 32 end at 88, exactly where the payload size begins.
  const double range[7] = {o.min_temperature, o.max_temperature, o.min_pressure, o.max_pressure,
                           d.tc, d.vc, d.pc};
  std::memcpy(w.bytes.data() + 32, range, sizeof range);
  // Taken only now that nothing more is appended, since growth could move the buffer. put_at
  // writes in place and keeps the pointer valid.
  const auto* bytes = reinterpret_cast<const unsigned char*>(w.bytes.data());
  w.put_at<std::uint64_t>(88, w.bytes.size() - kHeader);
  w.put_at<std::uint64_t>(96, checksum(bytes + kHeader, w.bytes.size() - kHeader));
  // Must come last: it covers bytes 0 to 103, which include the payload size and payload checksum
  // stored just above.
  w.put_at<std::uint64_t>(104, checksum(bytes, 104));
  out = std::move(w.bytes);
}

// Checks from the outside in: magic, length, version, header checksum, payload size, payload
// checksum, and only then the contents. Every failure returns an empty Table with the reason.
TableMade table_from_bytes(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  if (size < 8 || std::memcmp(p, kMagic, 8) != 0) {
    return {Table(), "not a table file (its first bytes are not \"hwptable\")"};
  }
  if (size < kHeader) {
    return {Table(), "truncated: " + std::to_string(size) + " bytes, shorter than the header"};
  }
  std::uint32_t version, header;
  std::memcpy(&version, p + 8, 4);
  std::memcpy(&header, p + 12, 4);
  // Tested ahead of the checksum, so a file of another version is reported as such and not as
  // corrupt.
  if (version != kVersion) {
    return {Table(), "wrong version: the file is version " + std::to_string(version) +
                         ", this library reads version " + std::to_string(kVersion)};
  }
  std::uint64_t payload, sum, header_sum;
  std::memcpy(&payload, p + 88, 8);
  std::memcpy(&sum, p + 96, 8);
  std::memcpy(&header_sum, p + 104, 8);
  if (header != kHeader || header_sum != checksum(p, 104)) {
    return {Table(), "corrupt: the header's checksum does not match"};
  }
  // size is at least kHeader here, so the subtraction cannot wrap. With 1128 bytes, a stated
  // payload of 1200 reads as truncated (1128 of 1328) and one of 900 as 100 bytes too many.
  if (payload != size - kHeader) {
    if (payload > size - kHeader) {
      return {Table(), "truncated: " + std::to_string(size) + " bytes of " +
                           std::to_string(payload + kHeader)};
    }
    return {Table(), "corrupt: " + std::to_string(size - kHeader - payload) +
                         " bytes after the table's end"};
  }
  if (checksum(p + kHeader, payload) != sum) {
    return {Table(), "corrupt: the checksum of the contents does not match"};
  }
  auto d = std::make_shared<TableData>();
  TableOptions& o = d->options;
  std::int32_t equation, counts[3];
  std::memcpy(&equation, p + 16, 4);
  std::memcpy(counts, p + 20, 12);
  double range[7];
  std::memcpy(range, p + 32, sizeof range);
  if (equation != 0 && equation != 1) return {Table(), "corrupt: unknown equation in the header"};
  o.equation = static_cast<Equation>(equation);
  o.subcritical_nodes = counts[0];
  o.supercritical_nodes = counts[1];
  o.volume_nodes = counts[2];
  o.min_temperature = range[0];
  o.max_temperature = range[1];
  o.min_pressure = range[2];
  o.max_pressure = range[3];
  d->tc = range[4];
  d->vc = range[5];
  d->pc = range[6];
  // Must precede read_grid, which casts these counts to unsigned and accepts grids that match
  // them.
  for (int k = 0; k < 3; ++k) {
    if (counts[k] < 6 || counts[k] > 10000) return {Table(), "corrupt: impossible node counts"};
  }
  for (double x : range) {
    if (!std::isfinite(x)) return {Table(), "corrupt: the header's range is not a number"};
  }
  Reader in(p + kHeader, payload);
  for (int r = 0; r < table_detail::kRegionCount; ++r) {
    if (std::string e = read_grid(in, *d, r, d->grid[r]); !e.empty()) return {Table(), e};
  }
  for (CellIndex& x : d->index) {
    if (std::string e = read_index(in, *d, x); !e.empty()) return {Table(), e};
  }
  if (!in.done()) return {Table(), "corrupt: the contents do not fill the file"};
  // The same rule as in build_grids: the vapour and light regions hold ln p, the other two p
  // itself.
  for (int r = 0; r < table_detail::kRegionCount; ++r) {
    d->grid[r].log_p = r == table_detail::kVapour || r == table_detail::kLight;
  }
  table_detail::fill_corners(*d);
  return {TableData::wrap(std::move(d)), {}};
}

std::string save_table(const Table& table, const std::string& path) {
  if (!table.data()) return "the table is empty";
  std::string bytes;
  table_to_bytes(table, bytes);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return "cannot open " + path + " for writing";
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so the test comes after it to catch a write that fails
  // only at that point.
  out.close();
  if (!out) return "cannot write " + path;
  return {};
}

TableMade load_table(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {Table(), "cannot open " + path};
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0) return {Table(), "cannot read " + path};
  // Not zeroed first: the read fills every byte or fails.
  std::unique_ptr<char[]> bytes(new char[static_cast<std::size_t>(size) + 1]);
  // A short read sets the stream's fail state. An empty file passes here and is turned down by
  // table_from_bytes as too short for the magic.
  in.read(bytes.get(), size);
  if (!in) return {Table(), "cannot read " + path};
  TableMade made = table_from_bytes(bytes.get(), static_cast<std::size_t>(size));
  if (!made.error.empty()) made.error = path + ": " + made.error;
  return made;
}

}  // namespace hwprops
