/*
 * Reads INI text into one block of cleaned lines, each ended by a zero byte, with an empty string
 * closing the block, and answers questions by walking it. Loading replaces the block, while
 * appending builds a new one with the old lines in front. The typed getters find their value
 * through the section and key search and convert a copy of its text. The last section found is
 * remembered as a pointer into the block, so whatever replaces the block must also clear that
 * pointer.
 */
#include "genericlib/ini/ZL_IniFile.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "genericlib/files/EnFile.h"
#include "kiv/core/Allocator.h"

namespace {

// Pieces in which a line is read; a longer line is put together from several.
constexpr int kIniPieceSize = 1023;

char IniLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Compares at most n characters and stops at a shared terminator. Passing a word's length plus one
// therefore demands a full match, while passing the bare length tests a prefix.
bool IniEqualNoCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (IniLower(a[i]) != IniLower(b[i])) return false;
    if (a[i] == '\0') return true;
  }
  return true;
}

bool IniIsBlank(char c) { return c == ' ' || c == '\t'; }

// At least one character must stand between the brackets, so "[a]" is a section line and "[]" is
// not.
bool IniIsSectionLine(const char* line) {
  const size_t n = std::strlen(line);
  return n > 2 && line[0] == '[' && line[n - 1] == ']';
}

// The line equals "[name]" without regard to case.
bool IniIsSectionNamed(const char* line, const char* name, size_t nameLength) {
  // The order of the tests keeps the reads inside the line: a line shorter than the name already
  // fails in the comparison. For "ab" the closing bracket is expected at index 3 and the
  // terminator at index 4.
  return line[0] == '[' && IniEqualNoCase(line + 1, name, nameLength) && line[nameLength + 1] == ']' &&
         line[nameLength + 2] == '\0';
}

char* IniAllocate(size_t bytes) {
  return static_cast<char*>(KIV::IAllocator::Instance()->Allocate(bytes, "", 0, "", KIV::kAllocRaw));
}

void IniFree(char* block) { KIV::IAllocator::Instance()->Free(block, "", 0, "", KIV::kAllocRaw); }

// Cleans a raw line: comment dropped, trimmed. Empty when nothing is kept.
void IniCleanLine(std::string& raw, KIV::TString<char>& out) {
  // A marker that is not found gives npos, the largest value, so the smaller of the two is the
  // earlier marker. Quotes have no effect: "path=a//b" keeps only "path=a".
  const size_t slashes = raw.find("//");
  const size_t semicolon = raw.find(';');
  const size_t cut = slashes < semicolon ? slashes : semicolon;
  if (cut != std::string::npos) raw.resize(cut);
  out.Assign(raw.c_str(), static_cast<int>(raw.size()));
  out.trim();
}

}  // namespace

CZL_IniFile::~CZL_IniFile() { Clear(); }

void CZL_IniFile::Clear() {
  IniFree(m_lines);
  m_lines = nullptr;
  m_length = 0;
  m_section = nullptr;
}

// Counts the lines with their terminators but not the empty string that closes the block: lines
// "ab" and "c" give 3 + 2 = 5. This differs from m_length, which adds up file sizes.
int CZL_IniFile::HeldBytes() const {
  if (m_lines == nullptr) return 0;
  const char* p = m_lines;
  while (*p != '\0') p += std::strlen(p) + 1;
  return static_cast<int>(p - m_lines);
}

// Builds a new block from the kept lines followed by the file's cleaned lines, and the caller
// takes ownership. The kept block is only read, so on failure, which includes an empty file, the
// caller's data is untouched.
char* CZL_IniFile::ReadLines(const char* path, const char* kept, int keptBytes, int& fileBytes) {
  fileBytes = 0;
  if (path == nullptr || path[0] == '\0') return nullptr;
  CEnFile file;
  if (!file.Open(path, "rt", 0)) return nullptr;
  const int size = file.GetSize();
  if (size <= 0) {
    file.Close();
    return nullptr;
  }
  // Each kept line with its terminator is no longer than the line it came from with its line end;
  // the last line may lack one, and the empty string ends the block.
  const size_t capacity = static_cast<size_t>(keptBytes) + static_cast<size_t>(size) + 4;
  char* block = IniAllocate(capacity);
  if (block == nullptr) {
    file.Close();
    return nullptr;
  }
  if (keptBytes > 0) std::memcpy(block, kept, static_cast<size_t>(keptBytes));
  size_t used = static_cast<size_t>(keptBytes);

  char piece[kIniPieceSize + 1];
  std::string raw;
  KIV::TString<char> line;
  bool more = true;
  while (more) {
    raw.clear();
    for (;;) {
      // A last line without a line end is still in raw when this returns null, so it is handled
      // below before the outer loop stops.
      if (file.GetString(piece, sizeof piece) == nullptr) {
        more = false;
        break;
      }
      raw += piece;
      if (!raw.empty() && raw.back() == '\n') break;
    }
    if (raw.empty()) continue;
    IniCleanLine(raw, line);
    // Blank and comment-only lines must be dropped, since an empty string inside the block would
    // be taken for its end.
    if (line.Length() == 0) continue;
    const size_t need = static_cast<size_t>(line.Length()) + 1;
    // The file cannot give more than its size; should it, what does not fit is left out.
    if (used + need + 1 > capacity) break;
    std::memcpy(block + used, line.c_str(), need);
    used += need;
  }
  block[used] = '\0';
  file.Close();
  fileBytes = size;
  return block;
}

bool CZL_IniFile::Load(const char* path) {
  // The old contents go first, so a failed load leaves the object empty.
  Clear();
  int bytes = 0;
  char* block = ReadLines(path, nullptr, 0, bytes);
  if (block == nullptr) return false;
  m_lines = block;
  m_length = bytes;
  return true;
}

// Lines that come before the new file's first section header continue the last section already
// held. On failure the held lines stay as they were.
bool CZL_IniFile::Append(const char* path) {
  int bytes = 0;
  char* block = ReadLines(path, m_lines, HeldBytes(), bytes);
  if (block == nullptr) return false;
  // The old block can be freed only now, because ReadLines copied its lines from it.
  IniFree(m_lines);
  m_lines = block;
  m_length = m_length > INT_MAX - bytes ? INT_MAX : m_length + bytes;
  // The remembered section lay in the old block.
  m_section = nullptr;
  return true;
}

const char* CZL_IniFile::FindSection(const char* section) {
  if (m_lines == nullptr || section == nullptr) return nullptr;
  const size_t n = std::strlen(section);
  // Repeated questions about one section skip the walk. The name is compared again because the
  // caller may now want another section.
  if (m_section != nullptr && IniIsSectionNamed(m_section, section, n)) return m_section;
  m_section = nullptr;
  for (const char* line = m_lines; *line != '\0'; line += std::strlen(line) + 1) {
    if (IniIsSectionNamed(line, section, n)) {
      m_section = line;
      break;
    }
  }
  return m_section;
}

// Null means the key is absent, while a key with nothing after it gives an empty string. The
// result points into the block, so it is valid only until the block is replaced or cleared.
const char* CZL_IniFile::FindValue(const char* section, const char* key) {
  if (key == nullptr) return nullptr;
  const char* found = FindSection(section);
  if (found == nullptr) return nullptr;
  const size_t n = std::strlen(key);
  for (const char* line = found + std::strlen(found) + 1; *line != '\0'; line += std::strlen(line) + 1) {
    // The search ends at the next section header, so when a section name occurs twice only the
    // first one is consulted.
    if (IniIsSectionLine(line)) return nullptr;
    if (std::strlen(line) < n || !IniEqualNoCase(line, key, n)) continue;
    const char* p = line + n;
    while (IniIsBlank(*p)) ++p;
    if (*p == '\0') return p;
    // The key matched only as a prefix: asking for "width" on the line "width2=5" stops at the
    // "2", and the search moves on.
    if (*p != '=') continue;
    ++p;
    while (IniIsBlank(*p)) ++p;
    return p;
  }
  return nullptr;
}

// A value that does not fit is cut to size - 1 characters and still counts as found. With a null
// buffer or no size, this only tells whether the key exists.
bool CZL_IniFile::GetString(const char* section, const char* key, char* buffer, int size) {
  const char* value = FindValue(section, key);
  if (value == nullptr) return false;
  if (buffer != nullptr && size > 0) {
    size_t n = std::strlen(value);
    if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
    std::memcpy(buffer, value, n);
    buffer[n] = '\0';
  }
  return true;
}

bool CZL_IniFile::GetTString(const char* section, const char* key, KIV::TString<char>& text) {
  const char* value = FindValue(section, key);
  if (value == nullptr) return false;
  text.Assign(value);
  return true;
}

bool CZL_IniFile::GetBool(const char* section, const char* key, bool& out) {
  char value[kValueBufferSize];
  if (!GetString(section, key, value, sizeof value) || value[0] == '\0') return false;
  // Only "false" in any case and exactly "0" count as false; other text, even "no", is true. The
  // length 6 takes in the terminator, so "falsehood" does not match.
  out = !(IniEqualNoCase(value, "false", 6) || std::strcmp(value, "0") == 0);
  return true;
}

bool CZL_IniFile::GetReal(const char* section, const char* key, float& out) {
  char value[kValueBufferSize];
  if (!GetString(section, key, value, sizeof value) || value[0] == '\0') return false;
  // Text that does not start with a number gives 0 and still reports success.
  out = static_cast<float>(std::atof(value));
  return true;
}

// Numbers are separated by white space, and parsing stops at the first thing that is not one: "1
// 2,3" fills two elements. The remaining elements keep their old values, and the result is true
// for any value that is not empty.
bool CZL_IniFile::GetIntArray(const char* section, const char* key, int* out, int count) {
  char value[kValueBufferSize];
  if (!GetString(section, key, value, sizeof value) || value[0] == '\0') return false;
  const char* p = value;
  for (int i = 0; i < count && out != nullptr; ++i) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (end == p) break;
    // Where long is wider than int, a large number is held at the int limits instead of being cut
    // to its low bits.
    out[i] = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    p = end;
  }
  return true;
}

bool CZL_IniFile::GetRealArray(const char* section, const char* key, float* out, int count) {
  char value[kValueBufferSize];
  if (!GetString(section, key, value, sizeof value) || value[0] == '\0') return false;
  const char* p = value;
  for (int i = 0; i < count && out != nullptr; ++i) {
    char* end = nullptr;
    const float v = std::strtof(p, &end);
    if (end == p) break;
    out[i] = v;
    p = end;
  }
  return true;
}

// Follows one link only: an INI_LOAD section brought in by the appended file is not looked at. The
// result tells about the first file alone, so a chained file that fails to load goes unreported.
bool LoadIniWithChainedFile(CZL_IniFile& ini, const char* path) {
  const bool loaded = ini.Load(path);
  char chained[260] = {};
  if (ini.GetString("INI_LOAD", "FILENAME", chained, sizeof chained) && chained[0] != '\0') ini.Append(chained);
  return loaded;
}
