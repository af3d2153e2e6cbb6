#pragma once
// TextLib::ZtdWriter: makes ".ztd" dictionary images (the layout CZL_ZTextDictionary reads) from texts
// by key name, or from the plain source form of the dictionaries:
//
//   # a comment line; blank lines are skipped
//   KEY = text
//   KEY = "  text kept with its blanks  "
//   KEY = the next row of the same key
//
// One key and its text a line, UTF-8. A key written again adds its next row (rows in the order of the
// lines). The text is trimmed of surrounding blanks unless it is enclosed in double quotes; in both
// forms \n, \t, \" and \\ stand for a line feed, a tab, a double quote and a backslash.
//
// Keys are stored as CObjectId::GetHash of the name (the game's own hash, folded to 32 bits); two names
// that fold onto the same key are refused, since one of them could never be found.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace TextLib {

class ZtdWriter {
 public:
  struct Record {
    std::uint32_t key = 0;
    std::string name;  // empty for records added by key
    std::vector<std::u16string> rows;
  };

  // The 32-bit key of a name.
  static std::uint32_t KeyOfName(const std::string& name);

  // Adds text as the next row of the key of name. False (with the reason in error) for an empty name
  // or a name whose key is another name's.
  bool AddText(const std::string& name, const std::u16string& text, std::string* error);
  // Adds a record as it is, beside any other of the same key.
  void AddRecord(std::uint32_t key, std::vector<std::u16string> rows);
  // Reads the source form (see above); false with "line N: ..." in error on the first bad line.
  bool ParseSource(const std::string& source, std::string* error);

  // The image: records sorted by key (ascending, records of one key in the order added), then the text
  // tables, then the texts. False when there are more than 32,768 records or the image would pass the
  // 32-bit offsets.
  bool Write(std::vector<std::uint8_t>* out, std::string* error) const;

  const std::vector<Record>& GetRecords() const { return m_records; }

 private:
  std::vector<Record> m_records;
  std::unordered_map<std::string, std::size_t> m_byName;
  std::unordered_map<std::uint32_t, std::string> m_nameOfKey;
};

// Strict UTF-8 to UTF-16: false on a malformed sequence, an encoded surrogate or an overlong form.
bool Utf8ToUtf16(const std::string& text, std::u16string* out);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const char16_t* text);

}  // namespace TextLib
