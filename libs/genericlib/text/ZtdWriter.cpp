/*
 * Collects texts as records of a 32-bit key and its rows, and lays them out as one dictionary
 * image. ParseSource cuts the source into lines, decodes quotes, escapes and UTF-8, and hands the
 * results to AddText, which groups rows by name and refuses names with clashing keys; AddRecord
 * bypasses both checks. Write changes none of the records: it sorts indexes, computes the full
 * size first and then fills the buffer through two cursors, one for the text tables and one for
 * the texts.
 */
#include "genericlib/text/ZtdWriter.h"

#include <algorithm>
#include <numeric>

#include "genericlib/CObjectId.h"
#include "genericlib/text/ZL_ZTextDictionary.h"

namespace ZtdWriterDetail {

// Stores the low 16 bits, low byte first, into a buffer that must already reach at + 1.
void PutU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// The text of a line after its '=': quotes and escapes resolved. False on a bad escape.
bool DecodeText(const std::string& raw, std::string* out, std::string* why) {
  std::string text = Trim(raw);
  // Quotes go after the outer blanks and before the escapes, so blanks inside them survive. A
  // single quote character alone is kept as text, since the size must be at least 2.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  out->clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      *out += text[i];
      continue;
    }
    if (i + 1 >= text.size()) {
      *why = "a backslash ends the line";
      return false;
    }
    const char c = text[++i];
    switch (c) {
      case 'n': *out += '\n'; break;
      case 't': *out += '\t'; break;
      case '"': *out += '"'; break;
      case '\\': *out += '\\'; break;
      default:
        *why = std::string("unknown escape \\") + c;
        return false;
    }
  }
  return true;
}

}  // namespace ZtdWriterDetail

namespace TextLib {

// The hash has to be the one the dictionary look-up uses, or the written records could not be
// found.
std::uint32_t ZtdWriter::KeyOfName(const std::string& name) { return CObjectId(name.c_str()).GetHash(); }

bool ZtdWriter::AddText(const std::string& name, const std::u16string& text, std::string* error) {
  if (name.empty()) {
    if (error != nullptr) *error = "empty key name";
    return false;
  }
  // The name is looked up before its key, because a repeated name would otherwise collide with
  // itself in m_nameOfKey.
  const auto known = m_byName.find(name);
  if (known != m_byName.end()) {
    m_records[known->second].rows.push_back(text);
    return true;
  }
  const std::uint32_t key = KeyOfName(name);
  const auto taken = m_nameOfKey.find(key);
  if (taken != m_nameOfKey.end()) {
    if (error != nullptr) *error = "the keys " + taken->second + " and " + name + " fold onto the same 32-bit key";
    return false;
  }
  m_nameOfKey.emplace(key, name);
  // The size before push_back is the index of the new record. Records are only appended, so stored
  // indexes stay valid.
  m_byName.emplace(name, m_records.size());
  m_records.push_back(Record{key, name, {text}});
  return true;
}

void ZtdWriter::AddRecord(std::uint32_t key, std::vector<std::u16string> rows) {
  // Neither map learns of this record, so a later AddText whose name has the same key starts a
  // record of its own, and Write puts out both.
  m_records.push_back(Record{key, std::string(), std::move(rows)});
}

bool ZtdWriter::ParseSource(const std::string& source, std::string* error) {
  std::size_t position = 0;
  if (source.compare(0, 3, "\xEF\xBB\xBF") == 0) position = 3;
  // The <= gives one more pass over an empty rest, which is skipped as a blank line. For "A=1\n"
  // (size 4) the first pass leaves position at 4, and the second, empty, moves it to 5 and ends
  // the loop.
  for (int line = 1; position <= source.size(); ++line) {
    std::size_t end = source.find('\n', position);
    if (end == std::string::npos) end = source.size();
    std::string text = source.substr(position, end - position);
    position = end + 1;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::string trimmed = ZtdWriterDetail::Trim(text);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    // Records added from the lines before the bad one stay in the writer.
    const auto fail = [&](const std::string& why) {
      if (error != nullptr) *error = "line " + std::to_string(line) + ": " + why;
      return false;
    };
    // Only the first '=' separates, so "A = b=c" gives the key A the text "b=c".
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string::npos) return fail("no '=' after the key");
    const std::string name = ZtdWriterDetail::Trim(trimmed.substr(0, equals));
    if (name.empty()) return fail("no key before '='");
    for (const char c : name) {
      if (static_cast<unsigned char>(c) <= ' ') return fail("the key " + name + " holds a blank or control character");
    }
    std::string utf8;
    std::string why;
    if (!ZtdWriterDetail::DecodeText(trimmed.substr(equals + 1), &utf8, &why)) return fail(why);
    std::u16string wide;
    if (!Utf8ToUtf16(utf8, &wide)) return fail("the text is not UTF-8");
    // A text ends at its first 16-bit zero in the image, so one inside it would cut off the rest.
    if (wide.find(u'\0') != std::u16string::npos) return fail("the text holds a zero character");
    if (!AddText(name, wide, &why)) return fail(why);
  }
  return true;
}

bool ZtdWriter::Write(std::vector<std::uint8_t>* out, std::string* error) const {
  using namespace ZtdWriterDetail;
  const auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  if (out == nullptr) return fail("no output");
  if (m_records.size() > static_cast<std::size_t>(CZL_ZTextDictionary::kMaxEntries)) {
    return fail("more than " + std::to_string(CZL_ZTextDictionary::kMaxEntries) + " keys");
  }
  std::vector<std::size_t> order(m_records.size());
  std::iota(order.begin(), order.end(), 0);
  // The reader refuses keys out of ascending order. The stable sort also keeps records of one key
  // in the order they were added.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return m_records[a].key < m_records[b].key; });

  const std::uint64_t recordsEnd =
      CZL_ZTextDictionary::kHeaderSize + static_cast<std::uint64_t>(m_records.size()) * CZL_ZTextInfo::kRecordSize;
  std::uint64_t tableBytes = 0;
  std::uint64_t textBytes = 0;
  for (const Record& record : m_records) {
    tableBytes += 4 * static_cast<std::uint64_t>(record.rows.size());
    for (const std::u16string& row : record.rows) textBytes += 2 * (static_cast<std::uint64_t>(row.size()) + 1);
  }
  const std::uint64_t total = recordsEnd + tableBytes + textBytes;
  // The sums are 64-bit, so they cannot wrap before this test. Once it passes, the casts of
  // offsets to 32 bits below lose nothing.
  if (total > 0x7FFFFFFFu) return fail("the dictionary passes 2 GB");

  // The zero fill also supplies the header bytes not set below and the terminator of each text.
  out->assign(static_cast<std::size_t>(total), 0);
  PutU16(*out, 12, static_cast<std::uint32_t>(m_records.size()));
  (*out)[14] = CZL_ZTextDictionary::kFlagFileImage;
  std::uint64_t table = recordsEnd;
  std::uint64_t text = recordsEnd + tableBytes;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const Record& record = m_records[order[i]];
    const std::uint64_t at = CZL_ZTextDictionary::kHeaderSize + i * CZL_ZTextInfo::kRecordSize;
    PutU32(*out, at, static_cast<std::uint32_t>(record.rows.size()));
    PutU32(*out, at + 4, record.key);
    // Offsets count from the record, not from the image or the table. One record with the single
    // row "Hi" sits at 20, its table at 32 and its text at 36, so the stored offsets are 12 and 16
    // and the image is 42 bytes long.
    PutU32(*out, at + 8, static_cast<std::uint32_t>(table - at));
    for (const std::u16string& row : record.rows) {
      PutU32(*out, table, static_cast<std::uint32_t>(text - at));
      table += 4;
      for (const char16_t c : row) {
        PutU16(*out, text, c);
        text += 2;
      }
      text += 2;  // the terminator
    }
  }
  return true;
}

bool Utf8ToUtf16(const std::string& text, std::u16string* out) {
  out->clear();
  const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])); };
  for (std::size_t i = 0; i < text.size();) {
    const std::uint32_t b0 = byte(i);
    std::uint32_t cp;
    int extra;
    // The range allowed for the next byte. Some lead bytes narrow it for the byte right after
    // them: 0xE0 and 0xF0 to refuse overlong forms, 0xED to refuse surrogates, 0xF4 to stop at
    // U+10FFFF.
    std::uint32_t low = 0x80;
    std::uint32_t high = 0xBF;
    if (b0 < 0x80) {
      cp = b0;
      extra = 0;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      cp = b0 & 0x1F;
      extra = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      cp = b0 & 0x0F;
      extra = 2;
      if (b0 == 0xE0) low = 0xA0;
      if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      cp = b0 & 0x07;
      extra = 3;
      if (b0 == 0xF0) low = 0x90;
      if (b0 == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    ++i;
    for (int k = 0; k < extra; ++k, ++i) {
      if (i >= text.size()) return false;
      const std::uint32_t b = byte(i);
      if (b < low || b > high) return false;
      cp = (cp << 6) | (b & 0x3F);
      low = 0x80;
      high = 0xBF;
    }
    // Beyond 16 bits a surrogate pair is needed. For U+1F600 the rest is 0xF600: its upper bits
    // 0x3D give 0xD83D, its low ten bits 0x200 give 0xDE00.
    if (cp >= 0x10000) {
      out->push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(cp));
    }
  }
  return true;
}

std::string Utf16ToUtf8(const char16_t* text) {
  KIV::TString<char16_t> wide(text);
  const KIV::TString<char> utf8 = wide.ToUtf8();
  return std::string(utf8.c_str(), static_cast<std::size_t>(utf8.Length()));
}

}  // namespace TextLib
