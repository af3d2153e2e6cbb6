#pragma once
// The .mix archive format, shared by the archive reader and the archive tool.
//
// Layout (32-bit little-endian integers):
//   0  version (1)   4  entry count   8  directory offset   12  reserved
//   16 the entries' bytes, up to the directory
//   directory: entry count records, back to back:
//     name length (terminating zero included, 1..260), the scrambled name,
//     data offset, stored size, size (after decompression), compressed (byte), external (byte),
//     two reserved words
//   optionally, last 20 bytes: the SHA-1 words H0..H4 of every byte before them, each little-endian.
// Names are scrambled byte by byte: byte i of the 260-byte name field is combined by exclusive or
// with the low 8 bits of i x kMixNameMultiplier.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace MixFormat {

inline constexpr uint32_t kVersion = 1;
inline constexpr int kHeaderSize = 16;
inline constexpr int kNameField = 260;
inline constexpr uint32_t kMixNameMultiplier = 0x9D;
// Record bytes besides the name.
inline constexpr int kRecordFixedSize = 4 + 4 + 4 + 4 + 1 + 1 + 4 + 4;
inline constexpr int kDigestSize = 20;

inline uint8_t ScrambleByte(int index) { return static_cast<uint8_t>((static_cast<uint32_t>(index) * kMixNameMultiplier) & 0xFF); }
// Scrambling is its own inverse.
void ScrambleName(uint8_t* bytes, int count);

struct Header {
  uint32_t version = kVersion;
  uint32_t entryCount = 0;
  uint32_t directoryOffset = 0;
  uint32_t reserved = 0;
};

struct DirectoryRecord {
  std::string name;  // as stored, '\' or '/' between folders
  uint32_t dataOffset = 0;
  uint32_t storedSize = 0;
  uint32_t size = 0;
  bool compressed = false;
  bool external = false;
};

// Where the directory reader takes its bytes from.
class IByteSource {
 public:
  virtual ~IByteSource() = default;
  virtual bool SeekTo(uint32_t position) = 0;
  // Bytes read (fewer at the end).
  virtual int ReadBytes(void* buffer, int n) = 0;
};

enum class DirectoryResult {
  kOk,
  kDamaged,  // header or a record does not fit the file
  kStopped,  // the visitor asked to stop
};

// Reads and checks the header and every record against the file size: the version, a directory
// that starts after the header and inside the file, every record inside the file, a name length of
// 1..260 with its terminating zero inside the name, and the stored bytes of every entry that is not
// external inside the data area. `error` receives the reason of a kDamaged result. `visit` is called
// for each good record in order and returns false to stop.
DirectoryResult ReadDirectory(IByteSource& source, uint32_t fileSize, Header& header, std::string& error,
                              const std::function<bool(const DirectoryRecord&)>& visit);

// Appends the header bytes and one record's bytes (the tool's side of the format).
void AppendHeader(std::vector<uint8_t>& out, const Header& header);
void AppendRecord(std::vector<uint8_t>& out, const DirectoryRecord& record);
void PutU32(uint8_t* p, uint32_t value);
uint32_t GetU32(const uint8_t* p);

// The directory index of an archive is keyed by two hashes of a path inside the archive (drive
// removed): the folder part with '/' turned into '\', one leading separator dropped and a trailing
// '\' added, and the name with its extension. Archive names are matched ignoring ASCII case, like
// every other name of the game's files, so both texts are upper-cased before hashing.
struct PathKey {
  uint64_t folder = 0;
  uint64_t file = 0;
};
PathKey MakePathKey(const char* pathInArchive);
// MakePathKey(path).file alone: the key of the name with its extension, which no folder changes.
uint64_t MakeFileKey(const char* pathInArchive);

}  // namespace MixFormat
