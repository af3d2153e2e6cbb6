/*
 * Turns byte buffers, streams and files into a prefix-coded bit stream and back. Nodes 0 to 257 of
 * m_nodes are leaves holding symbol counts; BuildTree appends the nodes that join them, and the
 * encoder climbs these links from leaf to root while the decoder descends them. Counts have to be
 * set up first, by Reset and CountFrequencies, InitFromFrequencies or LoadFrequencies, and nothing
 * can be coded until BuildTree has set m_root. The byte a run symbol stands for is kept in
 * m_mostFrequentByte, outside the tree, so coding depends on it as much as on the links.
 */
#include "animation/wavelet/HuffmanCompressor.h"

#include <cstring>

#include "animation/mcore/Stream.h"

namespace AnimKit {

namespace {

constexpr uint16_t kCategoryAtConstruction = 1;
constexpr uint16_t kCategoryAfterReset = 25;
constexpr uint32_t kStreamBlock = 256;

// Tables and lengths are stored high byte first whatever the host's byte order: 0x00000408 is
// written as 00 00 04 08.
void PutBigEndian(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value >> 24);
  out[1] = static_cast<uint8_t>(value >> 16);
  out[2] = static_cast<uint8_t>(value >> 8);
  out[3] = static_cast<uint8_t>(value);
}

uint32_t GetBigEndian(const uint8_t* in) {
  return (uint32_t(in[0]) << 24) | (uint32_t(in[1]) << 16) | (uint32_t(in[2]) << 8) | uint32_t(in[3]);
}

// Packs bits from the least significant bit of each byte up.
class BitWriter {
 public:
  explicit BitWriter(uint8_t* out) : m_out(out) {}
  // Bits 1, 0, 1 leave 00000101 in m_current, and the byte goes out once eight bits are gathered.
  // The decoder reads bit 0 of each byte first, so both sides must agree on this order.
  void Put(bool bit) {
    if (bit) {
      m_current |= static_cast<uint8_t>(1u << m_used);
    }
    if (++m_used == 8) {
      m_out[m_written++] = m_current;
      m_current = 0;
      m_used = 0;
    }
  }
  // Call once, after the last Put. A partial byte goes out with its unused high bits zero; the
  // decoder stops at the end symbol and does not interpret them.
  uint32_t Finish() {
    if (m_used) {
      m_out[m_written++] = m_current;
    }
    return m_written;
  }

 private:
  uint8_t* m_out;
  uint32_t m_written = 0;
  uint8_t m_current = 0;
  uint32_t m_used = 0;
};

}  // namespace

const uint32_t HuffmanCompressor::kDefaultFrequencies[kNumSymbols] = {
    213661, 44123, 25311, 16472, 11848, 8993, 7390, 5852, 4685, 4240, 3596, 3221, 2984, 2938, 2504, 2468,
    2479, 2136, 1872, 1962, 1923, 1868, 1894, 1735, 1895, 1751, 1630, 1711, 1697, 1545, 1691, 1716,
    1570, 1591, 1849, 1975, 2219, 2329, 2229, 2458, 2339, 2291, 2245, 2340, 2473, 3483, 2506, 2478,
    2368, 2347, 2558, 2346, 2152, 2262, 2221, 2210, 2195, 2075, 2204, 2219, 2468, 2719, 3125, 5615,
    7796, 3211, 2751, 2562, 2202, 2258, 2306, 2400, 2318, 2272, 2255, 2467, 2143, 2262, 2462, 2172,
    2028, 2073, 2103, 2285, 2167, 2149, 2137, 2037, 2266, 1963, 3057, 2064, 1936, 2177, 1963, 1998,
    1931, 2061, 1773, 1940, 2093, 1951, 2022, 2017, 1914, 1959, 1854, 2057, 1975, 2080, 1976, 2024,
    2267, 2277, 1911, 1835, 2135, 2012, 1903, 1948, 2069, 1871, 2072, 1955, 2114, 2276, 2875, 4846,
    1979, 1936, 2081, 1957, 1969, 1994, 2050, 1889, 1960, 1831, 1923, 1779, 1942, 1868, 1953, 2187,
    2114, 1843, 1804, 1968, 1873, 1899, 2091, 1981, 1954, 2034, 1831, 1892, 2146, 1949, 1947, 1954,
    2067, 2031, 1898, 1998, 2023, 2637, 2214, 2026, 1967, 2182, 2092, 2059, 2004, 2071, 2218, 2249,
    2158, 2087, 1959, 1924, 2167, 2157, 2193, 2099, 2155, 2196, 2241, 2295, 1895, 2143, 2096, 2187,
    2162, 2172, 2090, 2121, 2101, 2007, 1990, 2026, 2207, 2086, 2157, 2002, 2038, 2112, 2474, 2328,
    2590, 2614, 3642, 2234, 2158, 2339, 2218, 2160, 2225, 2227, 2259, 2266, 2070, 2200, 1830, 1705,
    1576, 1672, 1675, 1574, 1635, 1763, 1824, 1942, 1911, 1798, 2039, 1906, 1895, 1971, 2123, 2474,
    2500, 2634, 3123, 3167, 3387, 4086, 4176, 5173, 5518, 7090, 8703, 12673, 16477, 25415, 43613, 99964,
    165407, 1,
};

HuffmanCompressor::HuffmanCompressor() : m_nodes(kCategoryAtConstruction), m_codes(kCategoryAtConstruction) {}

HuffmanCompressor::~HuffmanCompressor() {
  m_nodes.Free();
  m_codes.Free();
}

// Leaves 258 unlinked leaves in which a node's index equals its symbol. The other methods index
// m_nodes by symbol and rely on this. There is no tree afterwards until BuildTree runs.
void HuffmanCompressor::Reset() {
  m_nodes.Clear(true);
  m_codes.Clear(true);
  m_nodes.SetMemoryCategory(kCategoryAfterReset);
  m_codes.SetMemoryCategory(kCategoryAfterReset);
  // Room for the 258 leaves plus the 257 joins that reduce them to one root, 515 nodes in all.
  m_nodes.Reserve(kMaxNodes);
  for (uint32_t i = 0; i < kNumSymbols; ++i) {
    Node leaf;
    leaf.value = static_cast<uint16_t>(i);
    leaf.isLeaf = 1;
    m_nodes.Add(leaf);
  }
  // A coded stream holds exactly one end symbol, which CountFrequencies has no way to see in the
  // data.
  m_nodes[kEndSymbol].frequency = 1;
  m_root = kNone;
  m_mostFrequentByte = kNone;
}

// Counting, sizing and encoding share this test and advance by 4 or 1 in the same way, which keeps
// the size from CalcCompressedSize equal to what Compress writes.
bool HuffmanCompressor::IsRunAt(const uint8_t* data, uint32_t length, uint32_t i) const {
  // With no leading byte (kNone) there are no runs. The 64-bit sum keeps i + 3 from wrapping at
  // the top of the 32-bit range. For a length of 10 the last possible start is 6.
  if (m_mostFrequentByte > 255 || uint64_t(i) + 3 >= length) {
    return false;
  }
  const uint8_t b = static_cast<uint8_t>(m_mostFrequentByte);
  return data[i] == b && data[i + 1] == b && data[i + 2] == b && data[i + 3] == b;
}

// Adds to the counts already held, so several buffers can be accumulated. The links stay as they
// are: new counts change the codes only after BuildTree.
void HuffmanCompressor::CountFrequencies(const uint8_t* data, uint32_t length) {
  if (m_nodes.GetLength() < kNumSymbols || (!data && length)) {
    return;
  }
  // Starting from the current leader's count means another byte has to exceed it, not just equal
  // it, to take over.
  uint32_t highest = m_mostFrequentByte <= 255 ? m_nodes[m_mostFrequentByte].frequency : 0;
  for (uint32_t i = 0; i < length; ++i) {
    const uint32_t f = ++m_nodes[data[i]].frequency;
    if (f > highest) {
      highest = f;
      m_mostFrequentByte = data[i];
    }
  }
  // Needs its own pass, because the run byte is settled only when all bytes are counted. Nine
  // copies of one byte in a fresh table count 9; runs at 0 and 4 then leave 1 for the byte and 2
  // for the run symbol. Each run takes away four counts that the first pass has just added.
  for (uint32_t i = 0; i < length;) {
    if (IsRunAt(data, length, i)) {
      m_nodes[m_mostFrequentByte].frequency -= 4;
      m_nodes[kRunSymbol].frequency += 1;
      i += 4;
    } else {
      ++i;
    }
  }
}

// Keeps joining the two parentless nodes with the lowest counts, the lowest as left child (bit 0)
// and the other as right child (bit 1). Counts 5, 3, 3 in nodes 0 to 2 would join 1 and 2 into
// node 3 with count 6, then 0 and 3 into the root, giving the codes 0, 10 and 11. Symbols with a
// zero count take part too, so all 258 get a code.
void HuffmanCompressor::BuildTree() {
  m_root = kNone;
  if (m_nodes.GetLength() < kNumSymbols) {
    return;
  }
  // Drop the internal nodes of an earlier build so that rebuilding gives the same tree.
  m_nodes.Resize(kNumSymbols);
  for (uint32_t i = 0; i < kNumSymbols; ++i) {
    m_nodes[i].parent = kNone;
  }
  for (;;) {
    uint32_t a = kNone;
    uint32_t b = kNone;
    for (uint32_t i = 0; i < m_nodes.GetLength(); ++i) {
      if (m_nodes[i].parent != kNone) {
        continue;
      }
      // The strict comparison lets the lower index win a tie. When i displaces a, the old a is the
      // second lowest so far and moves to b.
      if (a == kNone || m_nodes[i].frequency < m_nodes[a].frequency) {
        b = a;
        a = i;
      } else if (b == kNone || m_nodes[i].frequency < m_nodes[b].frequency) {
        b = i;
      }
    }
    // Once only the root is without a parent, no second node turns up and the tree is complete.
    if (a == kNone || b == kNone) {
      break;
    }
    // b found before a moved onto it keeps the lowest index among equals, as a second search would.
    Node parent;
    parent.frequency = m_nodes[a].frequency + m_nodes[b].frequency;
    parent.left = static_cast<uint16_t>(a);
    parent.right = static_cast<uint16_t>(b);
    // Taken before Add, so it is the slot the new parent will occupy.
    const uint16_t index = static_cast<uint16_t>(m_nodes.GetLength());
    m_nodes.Add(parent);
    m_nodes[a].parent = index;
    m_nodes[b].parent = index;
    m_root = index;
  }
  m_codes.Clear(false);
  // Runs after the last join, since GetCode climbs all the way to the root. The records are stored
  // in symbol order.
  for (uint32_t s = 0; s < kNumSymbols; ++s) {
    m_codes.Add(GetCode(static_cast<uint16_t>(s)));
  }
}

// Symbols past count keep their Reset values, which are zero except for the end symbol's 1. A null
// table leaves all of them that way, and entries past 258 are ignored. The tree is built in each
// of these cases.
void HuffmanCompressor::InitFromFrequencies(const uint32_t* table, uint32_t count) {
  Reset();
  if (count > kNumSymbols) {
    count = kNumSymbols;
  }
  for (uint32_t i = 0; table && i < count; ++i) {
    m_nodes[i].frequency = table[i];
  }
  m_mostFrequentByte = FindMostFrequentByte();
  BuildTree();
}

HuffmanCompressor::Code HuffmanCompressor::GetCode(uint16_t symbol) const {
  Code code;
  if (symbol >= kNumSymbols || symbol >= m_nodes.GetLength()) {
    return code;
  }
  code.value = symbol == kRunSymbol ? static_cast<uint8_t>(m_mostFrequentByte)
               : symbol == kEndSymbol ? 0
                                      : static_cast<uint8_t>(symbol);
  uint32_t steps = 0;
  // Climbing meets the last branch first. With counts 5, 3, 3, symbol 1 is a left child whose
  // parent is a right child, so bits becomes 2 with length 2, while the stream carries 1 and then
  // 0. Steps past 32 still count towards the length.
  for (uint16_t node = symbol; m_nodes[node].parent != kNone; node = m_nodes[node].parent) {
    if (m_nodes[m_nodes[node].parent].right == node && steps < 32) {
      code.bits |= 1u << steps;
    }
    ++steps;
  }
  code.length = static_cast<uint8_t>(steps > 255 ? 255 : steps);
  return code;
}

// Considers byte values only, not the run and end symbols. The lowest value wins a tie. If all
// byte counts are zero the result is kNone, which switches runs off in IsRunAt.
uint16_t HuffmanCompressor::FindMostFrequentByte() const {
  uint16_t best = kNone;
  uint32_t highest = 0;
  for (uint32_t i = 0; i < 256 && i < m_nodes.GetLength(); ++i) {
    if (m_nodes[i].frequency > highest) {
      highest = m_nodes[i].frequency;
      best = static_cast<uint16_t>(i);
    }
  }
  return best;
}

// Gives the full depth, whereas the length in a Code record stops at 255; a tree with 258 leaves
// can be up to 257 steps deep.
uint32_t HuffmanCompressor::CodeLength(uint16_t symbol) const {
  uint32_t steps = 0;
  for (uint16_t node = symbol; m_nodes[node].parent != kNone; node = m_nodes[node].parent) {
    ++steps;
  }
  return steps;
}

// A result of 0 means there is no tree or the data is null, because the end symbol alone already
// takes a byte.
uint32_t HuffmanCompressor::CalcCompressedSize(const uint8_t* data, uint32_t length) const {
  if (!HasTree() || (!data && length)) {
    return 0;
  }
  uint64_t bits = 0;
  for (uint32_t i = 0; i < length;) {
    if (IsRunAt(data, length, i)) {
      bits += CodeLength(kRunSymbol);
      i += 4;
    } else {
      bits += CodeLength(data[i]);
      ++i;
    }
  }
  bits += CodeLength(kEndSymbol);
  // Rounds up to whole bytes: 17 bits give (17 + 7) / 8 = 3.
  return static_cast<uint32_t>((bits + 7) / 8);
}

// With rebuildTree the counts come from this buffer alone; otherwise the tree already held is
// used, and the call fails if there is none. Empty input is valid and codes to just the end
// symbol.
bool HuffmanCompressor::Compress(const uint8_t* data, uint32_t length, uint8_t** out, uint32_t* outSize,
                                 bool rebuildTree) {
  if (!out || (!data && length)) {
    return false;
  }
  *out = nullptr;
  if (outSize) {
    *outSize = 0;
  }
  if (rebuildTree) {
    Reset();
    CountFrequencies(data, length);
    BuildTree();
  }
  if (!HasTree()) {
    return false;
  }
  // BitWriter checks no bounds. It stays inside the buffer because this size comes from the same
  // walk over the data as the encoding loop below.
  const uint32_t size = CalcCompressedSize(data, length);
  uint8_t* buffer = static_cast<uint8_t*>(MCore::Allocate(size, 0));
  if (!buffer) {
    return false;
  }
  BitWriter writer(buffer);
  // Codes are emitted root first, so the path is gathered leaf first and written backwards (this
  // also serves trees deeper than the 32 bits a code record holds).
  uint8_t path[kMaxNodes];
  auto emit = [&](uint16_t symbol) {
    uint32_t steps = 0;
    for (uint16_t node = symbol; m_nodes[node].parent != kNone; node = m_nodes[node].parent) {
      path[steps++] = m_nodes[m_nodes[node].parent].right == node ? 1 : 0;
    }
    while (steps) {
      writer.Put(path[--steps] != 0);
    }
  };
  for (uint32_t i = 0; i < length;) {
    if (IsRunAt(data, length, i)) {
      emit(kRunSymbol);
      i += 4;
    } else {
      emit(data[i]);
      ++i;
    }
  }
  emit(kEndSymbol);
  const uint32_t written = writer.Finish();
  *out = buffer;
  if (outSize) {
    *outSize = written;
  }
  return true;
}

// Takes one branch per bit and goes back to the root after each symbol. The root is a join, not a
// leaf, so each symbol uses at least one bit.
bool HuffmanCompressor::Decompress(const uint8_t* coded, uint32_t codedLength, uint8_t* out, uint32_t capacity,
                                   uint32_t* outLength) const {
  uint32_t written = 0;
  if (outLength) {
    *outLength = 0;
  }
  if (!HasTree() || (!coded && codedLength) || (!out && capacity)) {
    return false;
  }
  uint16_t node = m_root;
  for (uint32_t i = 0; i < codedLength; ++i) {
    const uint8_t byte = coded[i];
    for (uint32_t bit = 0; bit < 8; ++bit) {
      node = (byte >> bit) & 1 ? m_nodes[node].right : m_nodes[node].left;
      if (!m_nodes[node].isLeaf) {
        continue;
      }
      const uint16_t symbol = m_nodes[node].value;
      if (symbol == kEndSymbol) {
        if (outLength) {
          *outLength = written;
        }
        return true;
      }
      const uint32_t count = symbol == kRunSymbol ? 4 : 1;
      // written stays at or below capacity, so the subtraction cannot wrap. A run that does not
      // fit is refused whole: with 2 bytes left, none of its 4 are written.
      if (capacity - written < count) {
        if (outLength) {
          *outLength = written;
        }
        return false;
      }
      const uint8_t value = symbol == kRunSymbol ? static_cast<uint8_t>(m_mostFrequentByte) : static_cast<uint8_t>(symbol);
      for (uint32_t k = 0; k < count; ++k) {
        out[written++] = value;
      }
      node = m_root;
    }
  }
  if (outLength) {
    *outLength = written;
  }
  return false;  // no end symbol
}

uint32_t HuffmanCompressor::CalcDecompressedSize(const uint8_t* coded, uint32_t codedLength) const {
  if (!HasTree() || (!coded && codedLength)) {
    return kInvalidSize;
  }
  // Summed in 64 bits because a run adds 4 bytes for as little as one coded bit. A total that
  // reaches kInvalidSize is reported as invalid.
  uint64_t size = 0;
  uint16_t node = m_root;
  for (uint32_t i = 0; i < codedLength; ++i) {
    const uint8_t byte = coded[i];
    for (uint32_t bit = 0; bit < 8; ++bit) {
      node = (byte >> bit) & 1 ? m_nodes[node].right : m_nodes[node].left;
      const Node& n = m_nodes[node];
      // Having no children marks a leaf here, as BuildTree gives each join both a left and a right
      // child.
      if (n.left != kNone || n.right != kNone) {
        continue;
      }
      if (n.value == kEndSymbol) {
        return size < kInvalidSize ? static_cast<uint32_t>(size) : kInvalidSize;
      }
      size += n.value == kRunSymbol ? 4 : 1;
      node = m_root;
    }
  }
  return kInvalidSize;
}

// The table has its full 1,032 bytes even before the first Reset; symbols without a node are
// stored as zero.
bool HuffmanCompressor::SaveFrequencies(MCore::Stream& stream) const {
  uint8_t table[kTableBytes] = {};
  for (uint32_t i = 0; i < kNumSymbols && i < m_nodes.GetLength(); ++i) {
    PutBigEndian(table + i * 4, m_nodes[i].frequency);
  }
  return stream.WriteExact(table, kTableBytes);
}

bool HuffmanCompressor::LoadFrequencies(MCore::Stream& stream) {
  Reset();
  uint8_t table[kTableBytes];
  if (!stream.ReadExact(table, kTableBytes)) {
    return false;  // reset, so no tree
  }
  for (uint32_t i = 0; i < kNumSymbols; ++i) {
    m_nodes[i].frequency = GetBigEndian(table + i * 4);
  }
  m_mostFrequentByte = FindMostFrequentByte();
  BuildTree();
  return true;
}

// Adds to the present counts and builds no tree. Runs are looked for within one block, so four
// equal bytes split two and two across a block border count as single bytes.
void HuffmanCompressor::CountFrequenciesFromStream(MCore::Stream& stream, bool closeAfterwards) {
  if (m_nodes.GetLength() < kNumSymbols) {
    Reset();
  }
  uint8_t block[kStreamBlock];
  for (;;) {
    const uint32_t got = stream.Read(block, kStreamBlock);
    if (got == 0) {
      break;
    }
    // Turning runs into run symbols lowers their byte's count, so a different byte may lead by the
    // time the next block is counted.
    m_mostFrequentByte = FindMostFrequentByte();
    CountFrequencies(block, got);
    // A short read is taken as the end of the stream.
    if (got < kStreamBlock) {
      break;
    }
  }
  if (closeAfterwards) {
    stream.Close();
  }
}

bool HuffmanCompressor::CountFrequenciesFromFile(const char* fileName) {
  MCore::DiskStream stream;
  if (!stream.Open(fileName, MCore::DiskStream::READ)) {
    return false;
  }
  CountFrequenciesFromStream(stream, true);
  return true;
}

namespace {

// The whole rest of a stream in a kit block (null and false when it cannot be read).
bool ReadRest(MCore::Stream& stream, uint8_t** data, uint32_t* length) {
  *length = stream.GetBytesLeft();
  *data = static_cast<uint8_t*>(MCore::Allocate(*length ? *length : 1, 0));
  // An empty rest still gets a one-byte block, so a null pointer means failure and not zero
  // length.
  if (!*data || !stream.ReadExact(*data, *length)) {
    MCore::Free(*data);
    *data = nullptr;
    return false;
  }
  return true;
}

}  // namespace

// The file holds the frequency table, then the source length in four big-endian bytes, then the
// coded data, the order DecompressFile reads them in. The size outputs are set only on success.
bool HuffmanCompressor::CompressFile(const char* sourceName, const char* destName, uint32_t* uncompressedSize,
                                     uint32_t* compressedSize, bool rebuildTree) {
  MCore::DiskStream source;
  if (!source.Open(sourceName, MCore::DiskStream::READ)) {
    return false;
  }
  MCore::DiskStream dest;
  if (!dest.Open(destName, MCore::DiskStream::WRITE)) {
    source.Close();
    return false;
  }
  uint8_t* data = nullptr;
  uint32_t length = 0;
  const bool read = ReadRest(source, &data, &length);
  source.Close();
  uint8_t* coded = nullptr;
  uint32_t codedSize = 0;
  bool ok = read && Compress(data, length, &coded, &codedSize, rebuildTree);
  if (ok) {
    uint8_t header[4];
    PutBigEndian(header, length);
    // The table is saved after Compress because a rebuild replaces the counts.
    ok = SaveFrequencies(dest) && dest.WriteExact(header, 4) && dest.WriteExact(coded, codedSize);
  }
  MCore::Free(data);
  MCore::Free(coded);
  dest.Close();
  if (ok) {
    if (uncompressedSize) *uncompressedSize = length;
    if (compressedSize) *compressedSize = codedSize + kTableBytes;
  }
  return ok;
}

// The table in the file replaces the counts and tree this object held, which also affects later
// calls on it.
bool HuffmanCompressor::DecompressFile(const char* sourceName, const char* destName, uint32_t* compressedSize) {
  MCore::DiskStream source;
  if (!source.Open(sourceName, MCore::DiskStream::READ)) {
    return false;
  }
  MCore::DiskStream dest;
  if (!dest.Open(destName, MCore::DiskStream::WRITE)) {
    source.Close();
    return false;
  }
  bool ok = LoadFrequencies(source);
  uint8_t header[4];
  ok = ok && source.ReadExact(header, 4);
  uint8_t* coded = nullptr;
  uint32_t codedLength = 0;
  ok = ok && ReadRest(source, &coded, &codedLength);
  source.Close();
  // header has been filled only if the reads above succeeded.
  const uint32_t storedLength = ok ? GetBigEndian(header) : 0;
  // The stored length must be what the coded data decodes to, checked before the buffer is made; a
  // stream without its end symbol sizes as kInvalidSize, which an all-ones stored length would match.
  const uint32_t decodedSize = ok ? CalcDecompressedSize(coded, codedLength) : kInvalidSize;
  ok = ok && decodedSize != kInvalidSize && decodedSize == storedLength;
  uint8_t* out = nullptr;
  if (ok) {
    out = static_cast<uint8_t*>(MCore::Allocate(storedLength ? storedLength : 1, 0));
    uint32_t written = 0;
    ok = out && Decompress(coded, codedLength, out, storedLength, &written) && dest.WriteExact(out, written);
  }
  MCore::Free(coded);
  MCore::Free(out);
  dest.Close();
  if (ok && compressedSize) {
    *compressedSize = codedLength + kTableBytes;
  }
  return ok;
}

}  // namespace AnimKit
