/*
 * Turns archive headers and directory records into bytes and back, and paths into the hash pairs
 * an archive index is searched by. AppendHeader and AppendRecord write what ReadDirectory parses,
 * so a change of field order or width must be made on both sides. ReadDirectory checks lengths and
 * offsets against the file size before it relies on them and hands records to the visitor one at a
 * time. The key functions normalise case and separators themselves, so callers can pass a path as
 * it is spelled.
 */
#include "genericlib/files/MixFormat.h"

#include <cstring>

#include "genericlib/PathHelpers.h"
#include "kiv/core/Hash.h"

namespace MixFormat {

// The mask depends on the index alone, so a name must be passed from its first byte. Byte 0 stays
// as it is; byte 2 is combined with 0x3A, the low 8 bits of 2 x 0x9D = 0x13A.
void ScrambleName(uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) bytes[i] ^= ScrambleByte(i);
}

void PutU32(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
}

uint32_t GetU32(const uint8_t* p) {
  // Each byte is widened before its shift: a plain uint8_t would be promoted to signed int, and a
  // high byte of 0x80 or more would reach the sign bit. Working by bytes also makes the result
  // independent of the host's byte order and alignment.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void AppendHeader(std::vector<uint8_t>& out, const Header& header) {
  uint8_t bytes[kHeaderSize];
  PutU32(bytes, header.version);
  PutU32(bytes + 4, header.entryCount);
  PutU32(bytes + 8, header.directoryOffset);
  PutU32(bytes + 12, header.reserved);
  out.insert(out.end(), bytes, bytes + kHeaderSize);
}

// A record takes 26 bytes plus the name with its zero, so "A.TXT" gives 26 + 6 = 32. The name
// length isn't checked here; the caller must keep it within 259 characters, or ReadDirectory will
// refuse the record.
void AppendRecord(std::vector<uint8_t>& out, const DirectoryRecord& record) {
  uint8_t word[4];
  const int nameLength = static_cast<int>(record.name.size()) + 1;
  PutU32(word, static_cast<uint32_t>(nameLength));
  out.insert(out.end(), word, word + 4);
  std::vector<uint8_t> name(record.name.begin(), record.name.end());
  name.push_back(0);
  ScrambleName(name.data(), nameLength);
  out.insert(out.end(), name.begin(), name.end());
  for (uint32_t v : {record.dataOffset, record.storedSize, record.size}) {
    PutU32(word, v);
    out.insert(out.end(), word, word + 4);
  }
  out.push_back(record.compressed ? 1 : 0);
  out.push_back(record.external ? 1 : 0);
  PutU32(word, 0);
  out.insert(out.end(), word, word + 4);
  out.insert(out.end(), word, word + 4);
}

// The source is positioned once, before the first record, and then read straight on, so the
// visitor must not move it. Damage found in a later record doesn't undo earlier visits: a caller
// that gets kDamaged may already hold some records and has to drop them itself. An entry count of
// 0 gives kOk without a visit.
DirectoryResult ReadDirectory(IByteSource& source, uint32_t fileSize, Header& header, std::string& error,
                              const std::function<bool(const DirectoryRecord&)>& visit) {
  uint8_t head[kHeaderSize];
  if (fileSize < static_cast<uint32_t>(kHeaderSize) || !source.SeekTo(0) ||
      source.ReadBytes(head, kHeaderSize) != kHeaderSize) {
    error = "the file is shorter than the archive header";
    return DirectoryResult::kDamaged;
  }
  header.version = GetU32(head);
  header.entryCount = GetU32(head + 4);
  header.directoryOffset = GetU32(head + 8);
  header.reserved = GetU32(head + 12);
  if (header.version != kVersion) {
    error = "version is " + std::to_string(header.version) + ", while it should be " + std::to_string(kVersion);
    return DirectoryResult::kDamaged;
  }
  if (header.directoryOffset >= fileSize || header.directoryOffset < static_cast<uint32_t>(kHeaderSize)) {
    error = "the directory offset " + std::to_string(header.directoryOffset) + " is outside the file";
    return DirectoryResult::kDamaged;
  }
  // Every record takes at least kRecordFixedSize + 1 bytes: a count that cannot fit is damage, found
  // before anything is read.
  const uint64_t room = fileSize - header.directoryOffset;
  // The product is taken in 64 bits, so a huge count cannot wrap round to a small one. With 100
  // bytes of room, 3 entries need at least 81 and pass, while 4 need 108 and are refused.
  if (static_cast<uint64_t>(header.entryCount) * (kRecordFixedSize + 1) > room) {
    error = "the entry count " + std::to_string(header.entryCount) + " does not fit the directory";
    return DirectoryResult::kDamaged;
  }
  if (!source.SeekTo(header.directoryOffset)) {
    error = "cannot seek to the directory";
    return DirectoryResult::kDamaged;
  }
  uint64_t position = header.directoryOffset;
  uint8_t nameField[kNameField];
  uint8_t fields[kRecordFixedSize - 4];
  DirectoryRecord record;
  for (uint32_t i = 0; i < header.entryCount; ++i) {
    const std::string which = "record " + std::to_string(i);
    uint8_t word[4];
    if (position + 4 > fileSize || source.ReadBytes(word, 4) != 4) {
      error = which + ": the directory ends early";
      return DirectoryResult::kDamaged;
    }
    const uint32_t nameLength = GetU32(word);
    if (nameLength < 1 || nameLength > static_cast<uint32_t>(kNameField)) {
      error = which + ": name length " + std::to_string(nameLength) + " does not fit the 260-byte field";
      return DirectoryResult::kDamaged;
    }
    // Checked before the name is read: 4 length bytes, the name and the 22 bytes of fields behind
    // it must all lie inside the file.
    if (position + 4 + nameLength + (kRecordFixedSize - 4) > fileSize) {
      error = which + ": the record runs past the end of the file";
      return DirectoryResult::kDamaged;
    }
    std::memset(nameField, 0, sizeof nameField);
    if (source.ReadBytes(nameField, static_cast<int>(nameLength)) != static_cast<int>(nameLength) ||
        source.ReadBytes(fields, sizeof fields) != static_cast<int>(sizeof fields)) {
      error = which + ": the directory ends early";
      return DirectoryResult::kDamaged;
    }
    position += 4 + nameLength + sizeof fields;
    ScrambleName(nameField, static_cast<int>(nameLength));
    // The terminating zero is scrambled too, so it can only be looked for after ScrambleName. The
    // search stays within nameLength, and the assign below stops at the first zero, so bytes
    // behind it are ignored.
    const void* zero = std::memchr(nameField, 0, nameLength);
    if (zero == nullptr || zero == nameField) {
      error = which + (zero == nullptr ? ": the name has no terminating zero" : ": the name is empty");
      return DirectoryResult::kDamaged;
    }
    record.name.assign(reinterpret_cast<const char*>(nameField));
    record.dataOffset = GetU32(fields);
    record.storedSize = GetU32(fields + 4);
    record.size = GetU32(fields + 8);
    record.compressed = fields[12] != 0;
    record.external = fields[13] != 0;
    if (!record.external) {
      // A stored entry reads `size` bytes in place; a compressed one its stored bytes.
      const uint64_t extent = record.compressed ? record.storedSize : record.size;
      // The sum is 64-bit, so a large offset cannot wrap past the test. With the directory at 100,
      // 30 bytes at offset 80 would end at 110 and are refused; an empty entry may start right at
      // 100.
      if (record.dataOffset < static_cast<uint32_t>(kHeaderSize) ||
          static_cast<uint64_t>(record.dataOffset) + extent > header.directoryOffset) {
        error = which + " (" + record.name + "): its data lies outside the data area";
        return DirectoryResult::kDamaged;
      }
    }
    if (!visit(record)) return DirectoryResult::kStopped;
  }
  return DirectoryResult::kOk;
}

namespace {

// Changes a to z by range instead of by locale, so a key is the same on every machine; bytes
// outside ASCII stay as they are.
char KeyChar(char c) {
  if (c == '/') return '\\';
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// The key through the split parts, each cut to kNameField - 1 characters: the form of the paths whose
// folder, name or extension is longer than that.
PathKey CutPartsPathKey(const char* pathInArchive) {
  // The drive is split off only to keep it out of the key.
  char drive[kNameField], folder[kNameField], name[kNameField], extension[kNameField];
  SplitPath(pathInArchive, drive, kNameField, folder, kNameField, name, kNameField, extension, kNameField);
  const char* folderStart = folder;
  if (*folderStart == '\\' || *folderStart == '/') ++folderStart;
  char joined[kNameField + 2];
  MakePath(joined, sizeof joined, nullptr, folderStart, nullptr, nullptr);
  for (char* p = joined; *p != '\0'; ++p) *p = KeyChar(*p);
  char file[2 * kNameField];
  MakePath(file, sizeof file, nullptr, nullptr, name, extension);
  for (char* p = file; *p != '\0'; ++p) *p = KeyChar(*p);  // a file name holds no separator
  return PathKey{KIV::Hash64(joined), KIV::Hash64(file)};
}

}  // namespace

// "\data/cars/a.txt" gives the folder text "DATA\CARS\" and the file text "A.TXT". One leading
// separator is dropped, so "data\cars\a.txt" has the same key. An index and its lookups must both
// use this function, since any difference in the text gives another hash.
PathKey MakePathKey(const char* pathInArchive) {
  const PathParts parts = FindPathParts(pathInArchive);
  const char *rest = parts.rest, *file = parts.file, *nameEnd = parts.nameEnd, *end = parts.end;
  const auto longer = [](const char* from, const char* to) { return to - from >= kNameField; };
  // This test also guards the fixed buffers below: past it each part has at most 259 characters,
  // so the folder fits joined, and name plus extension, at most 518, fit name.
  if (longer(rest, file) || longer(file, nameEnd) || longer(nameEnd, end)) return CutPartsPathKey(pathInArchive);
  // Whole parts: the folder, without one leading separator, already ends with its own; the name and
  // extension are the rest of the path as it is.
  const char* folder = rest;
  if (folder < file && (*folder == '\\' || *folder == '/')) ++folder;
  char joined[kNameField];
  size_t n = 0;
  for (const char* p = folder; p < file; ++p) joined[n++] = KeyChar(*p);
  char name[2 * kNameField];
  size_t m = 0;
  for (const char* p = file; p < end; ++p) name[m++] = KeyChar(*p);
  return PathKey{KIV::Hash64(joined, n), KIV::Hash64(name, m)};
}

// Must repeat the length test and character mapping of MakePathKey exactly, or a search by file
// name alone would miss entries indexed under the full key.
uint64_t MakeFileKey(const char* pathInArchive) {
  const PathParts parts = FindPathParts(pathInArchive);
  const auto longer = [](const char* from, const char* to) { return to - from >= kNameField; };
  if (longer(parts.rest, parts.file) || longer(parts.file, parts.nameEnd) || longer(parts.nameEnd, parts.end)) {
    return CutPartsPathKey(pathInArchive).file;
  }
  char name[2 * kNameField];
  size_t m = 0;
  for (const char* p = parts.file; p < parts.end; ++p) name[m++] = KeyChar(*p);
  return KIV::Hash64(name, m);
}

}  // namespace MixFormat
