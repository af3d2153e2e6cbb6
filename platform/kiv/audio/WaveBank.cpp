/*
 * Keeps tables of PCM waves that are read from bank files and addressed by 32-bit handles, and
 * reads and writes RIFF wave data. A constructed bank takes a serial and enters a process-wide
 * list, and both are guarded by one lock; FromHandle searches that list and the destructor leaves
 * it. Load turns a path into bytes through ReadFile and passes them to LoadFromMemory, which
 * validates the table before publishing it. Write produces the layout that LoadFromMemory accepts,
 * and both apply the same CheckFormat and BytesOf rules. Stream files take the same ReadFile route
 * into ReadWavFormat.
 */
#include "kiv/audio/WaveBank.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

namespace KIV {
namespace {

// Values are put together byte by byte, so neither the host's byte order nor the alignment of p
// matters. The caller must have checked that the bytes exist.
uint16 Read16(const uint8* p) { return static_cast<uint16>(p[0] | (p[1] << 8)); }
uint32 Read32(const uint8* p) {
  return static_cast<uint32>(p[0]) | (static_cast<uint32>(p[1]) << 8) | (static_cast<uint32>(p[2]) << 16) |
         (static_cast<uint32>(p[3]) << 24);
}
// Keeps only the low 16 bits of v.
void Put16(std::vector<uint8>& out, uint32 v) {
  out.push_back(static_cast<uint8>(v));
  out.push_back(static_cast<uint8>(v >> 8));
}
void Put32(std::vector<uint8>& out, uint32 v) {
  Put16(out, v & 0xFFFFu);
  Put16(out, v >> 16);
}

// Checks a PCM format; the reason goes to error.
bool CheckFormat(const SWaveFormat& f, std::string& error) {
  // Later code relies on these limits: with 1 or 2 channels of 8 or 16 bits a frame is 1 to 4
  // bytes, so dividing by the frame size is defined.
  if (f.m_channels != 1 && f.m_channels != 2) {
    error = "unsupported channel count";
    return false;
  }
  if (f.m_bits != 8 && f.m_bits != 16) {
    error = "unsupported sample size";
    return false;
  }
  if (f.m_rate < 1000 || f.m_rate > 192000) {
    error = "sample rate out of range";
    return false;
  }
  return true;
}

// Widened to 64 bits before multiplying, because a 32-bit frame count times 4 bytes can exceed 32
// bits.
uint64 BytesOf(const SWaveFormat& f) { return static_cast<uint64>(f.m_frames) * f.m_channels * (f.m_bits / 8u); }

bool ReadHostFile(const char* path, std::vector<uint8>& bytes) {
  if (path == nullptr || path[0] == '\0') return false;
  std::string host(path);
  for (char& c : host)
    if (c == '\\') c = '/';
  std::ifstream in(host, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

namespace {
// Null means that ReadFile falls back to host files.
CXWaveBank::FileReader g_bankReader = nullptr;

// Handles: the entry's number in the low bits, the bank's serial above them.
constexpr uint32 kHandleShift = 13;  // room for kMaxEntries + 1
// With a shift of 13 the mask is 8191 and there are 524288 serials. The bank with serial 1 has
// base 8192, so its first entry has handle 8193.
constexpr uint32 kEntryMask = (1u << kHandleShift) - 1u;
constexpr uint32 kSerialCount = 1u << (32 - kHandleShift);

// Never destroyed: a bank released during the program's exit still finds them.
std::mutex& BankListLock() {
  static std::mutex* lock = new std::mutex();
  return *lock;
}
std::vector<CXWaveBank*>& BankList() {
  static std::vector<CXWaveBank*>* banks = new std::vector<CXWaveBank*>();
  return *banks;
}
uint32 g_nextSerial = 1;
}  // namespace

CXWaveBank::CXWaveBank() {
  std::lock_guard<std::mutex> lock(BankListLock());
  m_handleBase = g_nextSerial << kHandleShift;
  // After 524287 the serial returns to 1 and skips 0. A base is therefore never 0, and a bare
  // number below 8192 matches no bank.
  g_nextSerial = g_nextSerial + 1 < kSerialCount ? g_nextSerial + 1 : 1;
  BankList().push_back(this);
}

CXWaveBank::~CXWaveBank() {
  std::lock_guard<std::mutex> lock(BankListLock());
  std::erase(BankList(), this);
}

CXWaveBank* CXWaveBank::FromHandle(uint32 handle) {
  // Low bits of zero name no entry, so the handle 0 and a bare bank base are turned away without
  // taking the lock.
  if ((handle & kEntryMask) == 0) return nullptr;
  std::lock_guard<std::mutex> lock(BankListLock());
  // The entry is looked up as well as the base, so a number beyond the bank's present table gives
  // null. The bank comes back without an added reference.
  for (CXWaveBank* bank : BankList())
    if (bank->m_handleBase == (handle & ~kEntryMask) && bank->GetEntry(handle) != nullptr) return bank;
  return nullptr;
}

void CXWaveBank::SetFileReader(FileReader reader) { g_bankReader = reader; }

bool CXWaveBank::ReadFile(const char* path, std::vector<uint8>& bytes) {
  return g_bankReader != nullptr ? g_bankReader(path, bytes) : ReadHostFile(path, bytes);
}

bool CXWaveBank::Load(const char* path, bool streamed) {
  std::vector<uint8> bytes;
  m_entries.clear();
  m_samples.clear();
  m_path = path != nullptr ? path : "";
  // The extension is compared in lower case but the rest of the path keeps its case: "Sounds.XML"
  // becomes "Sounds.xwb". A path of just ".xml" is left alone.
  if (m_path.size() > 4) {
    std::string ext = m_path.substr(m_path.size() - 4);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (ext == ".xml") m_path.replace(m_path.size() - 4, 4, ".xwb");
  }
  if (!ReadFile(m_path.c_str(), bytes)) {
    m_error = "cannot read the bank file";
    return false;
  }
  return LoadFromMemory(bytes.data(), bytes.size(), streamed);
}

bool CXWaveBank::LoadFromMemory(const uint8* data, size_t size, bool streamed) {
  m_entries.clear();
  m_samples.clear();
  m_error.clear();
  m_streamed = streamed;
  // Empties the bank again and records the reason, so that each check below can refuse in one
  // statement.
  auto fail = [this](const char* why) {
    m_entries.clear();
    m_samples.clear();
    m_error = why;
    return false;
  };
  if (data == nullptr || size < kHeaderSize) return fail("truncated header");
  if (std::memcmp(data, "KXWB", 4) != 0) return fail("not a wave bank");
  if (Read32(data + 4) != kVersion) return fail("unsupported version");
  const uint32 count = Read32(data + 8);
  if (count > kMaxEntries) return fail("too many entries");
  // Two entries end the table at 12 + 2 * 52 = 116. The count is limited first, so the vector
  // below cannot be made huge by a bad file.
  const uint64 tableEnd = kHeaderSize + static_cast<uint64>(count) * kEntrySize;
  if (tableEnd > size) return fail("truncated entry table");
  std::vector<SWaveEntry> entries(count);
  for (uint32 i = 0; i < count; ++i) {
    const uint8* e = data + kHeaderSize + static_cast<size_t>(i) * kEntrySize;
    // Must come before the assign below, which reads up to the first zero byte and would otherwise
    // run on past the name field.
    if (std::memchr(e, 0, kNameSize) == nullptr) return fail("entry name not terminated");
    SWaveEntry& entry = entries[i];
    entry.m_name.assign(reinterpret_cast<const char*>(e));
    entry.m_format.m_channels = Read16(e + 32);
    entry.m_format.m_bits = Read16(e + 34);
    entry.m_format.m_rate = Read32(e + 36);
    entry.m_format.m_frames = Read32(e + 40);
    entry.m_dataOffset = Read32(e + 44);
    entry.m_dataSize = Read32(e + 48);
    std::string why;
    if (!CheckFormat(entry.m_format, why)) {
      m_error = why;
      m_entries.clear();
      return false;
    }
    // For example, 1000 frames of 16-bit stereo need exactly 4000 bytes.
    if (BytesOf(entry.m_format) != entry.m_dataSize) return fail("data size does not match the format");
    // The end is summed in 64 bits, so a large offset plus size cannot wrap around and appear to
    // lie inside the file. Samples may not overlap the header or the table.
    if (entry.m_dataOffset < tableEnd || static_cast<uint64>(entry.m_dataOffset) + entry.m_dataSize > size)
      return fail("sample data outside the file");
  }
  // The table is built in a local vector and moved in only after the last entry has passed, so a
  // refused bank never shows part of its entries.
  m_entries = std::move(entries);
  // The whole file is kept, header included, so m_dataOffset indexes m_samples directly.
  if (!streamed) m_samples.assign(data, data + size);
  return true;
}

uint32 CXWaveBank::FindEntry(const char* name) const {
  if (name == nullptr) return 0;
  // When names repeat, the first entry wins.
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].m_name == name) return GetHandle(static_cast<uint32>(i));
  return 0;
}

uint32 CXWaveBank::GetHandle(uint32 index) const {
  // The added 1 makes entry numbers start at 1, which leaves low bits of 0 free to mean no entry.
  return index < m_entries.size() ? m_handleBase + index + 1 : 0;
}

const SWaveEntry* CXWaveBank::GetEntry(uint32 handle) const {
  if ((handle & ~kEntryMask) != m_handleBase) return nullptr;
  const uint32 number = handle & kEntryMask;
  if (number == 0 || number > m_entries.size()) return nullptr;
  return &m_entries[number - 1];
}

int CXWaveBank::Release() {
  // fetch_sub returns the count before the subtraction. The result is held in a local because the
  // members are gone after the delete.
  const int left = m_refs.fetch_sub(1) - 1;
  if (left == 0) delete this;
  return left;
}

bool CXWaveBank::Write(const std::vector<SWaveEntry>& entries, const std::vector<std::vector<uint8>>& samples,
                       std::vector<uint8>& out, std::string& error) {
  out.clear();
  if (entries.size() != samples.size() || entries.size() > kMaxEntries) {
    error = "bad entry count";
    return false;
  }
  // Running file position of the next entry's samples. Two entries with 100 and 50 bytes get
  // offsets 116 and 216.
  uint64 offset = kHeaderSize + static_cast<uint64>(entries.size()) * kEntrySize;
  out.insert(out.end(), {'K', 'X', 'W', 'B'});
  Put32(out, kVersion);
  Put32(out, static_cast<uint32>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    const SWaveEntry& e = entries[i];
    // A name of at most 31 bytes leaves a zero in the zero-filled 32-byte field, which the loader
    // insists on.
    if (e.m_name.empty() || e.m_name.size() >= kNameSize) {
      error = "entry name empty or longer than 31 characters";
      return false;
    }
    if (!CheckFormat(e.m_format, error)) return false;
    if (BytesOf(e.m_format) != samples[i].size()) {
      error = "sample data does not match the format";
      return false;
    }
    // Offsets are stored in 32 bits, so the end of the data must fit there too. A refusal at this
    // stage leaves a partial bank in out; its contents count only when true is returned.
    if (offset + samples[i].size() > 0xFFFFFFFFull) {
      error = "bank too large";
      return false;
    }
    char name[kNameSize] = {};
    std::memcpy(name, e.m_name.data(), e.m_name.size());
    out.insert(out.end(), name, name + kNameSize);
    Put16(out, e.m_format.m_channels);
    Put16(out, e.m_format.m_bits);
    Put32(out, e.m_format.m_rate);
    Put32(out, e.m_format.m_frames);
    Put32(out, static_cast<uint32>(offset));
    Put32(out, static_cast<uint32>(samples[i].size()));
    offset += samples[i].size();
  }
  // Samples follow in entry order without padding, as the offsets computed above assume.
  for (const auto& s : samples) out.insert(out.end(), s.begin(), s.end());
  return true;
}

bool ReadWavFormat(const uint8* data, size_t size, SWaveFormat& format, std::string& error) {
  format = SWaveFormat{};
  if (data == nullptr || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
    error = "not a RIFF wave file";
    return false;
  }
  bool haveFormat = false;
  size_t pos = 12;
  // Walks the chunks after the 12-byte RIFF header, passing over unknown ones, and stops
  // successfully at the first data chunk.
  while (pos + 8 <= size) {
    const uint8* chunk = data + pos;
    const uint32 chunkSize = Read32(chunk + 4);
    // The loop condition guarantees pos + 8 <= size, so this subtraction cannot wrap, whereas
    // adding chunkSize to pos might.
    if (chunkSize > size - pos - 8) {
      error = "chunk outside the file";
      return false;
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // The fields read below reach 16 bytes into the chunk body, so a shorter one is refused
      // first.
      if (chunkSize < 16 || Read16(chunk + 8) != 1) {
        error = "not a PCM format";
        return false;
      }
      format.m_channels = Read16(chunk + 10);
      format.m_rate = Read32(chunk + 12);
      format.m_bits = Read16(chunk + 22);
      if (!CheckFormat(format, error)) return false;
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) {
        error = "data before the format";
        return false;
      }
      const uint32 frameBytes = format.m_channels * (format.m_bits / 8u);
      // Bytes that do not fill a frame are dropped: 10 bytes of 4-byte frames give 2 frames.
      format.m_frames = chunkSize / frameBytes;
      return true;
    }
    // RIFF pads chunks of odd length to an even one: a 5-byte chunk advances pos by 8 + 5 + 1 =
    // 14.
    pos += 8 + static_cast<size_t>(chunkSize) + (chunkSize & 1u);
  }
  error = haveFormat ? "no data chunk" : "no format chunk";
  return false;
}

bool ReadWavFile(const char* path, SWaveFormat& format, std::string& error) {
  std::vector<uint8> bytes;
  if (!CXWaveBank::ReadFile(path, bytes)) {
    error = "cannot read the wave file";
    return false;
  }
  return ReadWavFormat(bytes.data(), bytes.size(), format, error);
}

void WriteWav(const SWaveFormat& format, const std::vector<uint8>& samples, std::vector<uint8>& out) {
  out.clear();
  const uint32 blockAlign = format.m_channels * (format.m_bits / 8u);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header make 36.
  Put32(out, static_cast<uint32>(36 + samples.size()));
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, format.m_channels);
  Put32(out, format.m_rate);
  // Bytes per second: 44100 Hz in 4-byte frames gives 176400.
  Put32(out, format.m_rate * blockAlign);
  Put16(out, blockAlign);
  Put16(out, format.m_bits);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put32(out, static_cast<uint32>(samples.size()));
  out.insert(out.end(), samples.begin(), samples.end());
}

}  // namespace KIV
