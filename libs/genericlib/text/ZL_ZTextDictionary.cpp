/*
 * Loads text dictionaries and serves their texts directly from the file image, without copying
 * them. Load derives a file name, Open reads the file, and AttachImage checks every record before
 * it creates the dictionary, so the lookups can follow the stored offsets unchecked. Keys are
 * found by a search over the sorted records; a dictionary with an owner passes unknown keys on to
 * its list. Returned pointers lead into the image and die with it, which is why Unload moves the
 * shared dictionary generation before destroying the object.
 */
#include "genericlib/text/ZL_ZTextDictionary.h"

#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "genericlib/PathHelpers.h"
#include "genericlib/files/EnFile.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/ZL_ZTextDictionaryList.h"
#include "kiv/core/Allocator.h"

// Texts are handed out in place as UTF-16LE.
static_assert(std::endian::native == std::endian::little, "dictionary texts are used in place as UTF-16LE");

namespace ZTextDictionaryDetail {

// Built from single bytes, so p needs no alignment: bytes 34 12 (hex) give 0x1234.
inline KIV::uint16 ReadU16(const KIV::uint8* p) {
  return static_cast<KIV::uint16>(p[0] | (p[1] << 8));
}
inline KIV::uint32 ReadU32(const KIV::uint8* p) {
  return static_cast<KIV::uint32>(p[0]) | (static_cast<KIV::uint32>(p[1]) << 8) |
         (static_cast<KIV::uint32>(p[2]) << 16) | (static_cast<KIV::uint32>(p[3]) << 24);
}

inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// An owned copy of text from the engine allocator (raw kind), or null.
char* CopyName(const char* text) {
  if (text == nullptr) return nullptr;
  const size_t length = std::strlen(text);
  char* copy = static_cast<char*>(KIV::IAllocator::Instance()->Allocate(length + 1, "", 0, "", KIV::kAllocRaw));
  if (copy != nullptr) std::memcpy(copy, text, length + 1);
  return copy;
}

void FreeName(char* text) {
  if (text != nullptr) KIV::IAllocator::Instance()->Free(text, "", 0, "", KIV::kAllocRaw);
}

// Appends part to out at *length; false when the result would pass the name's field.
bool AppendNamePart(char* out, int* length, const char* part) {
  const int n = static_cast<int>(std::strlen(part));
  // The limit leaves out the terminator; out has one more byte for it, so copying n + 1 bytes
  // below stays inside the array.
  if (*length + n > CZL_ZTextDictionary::kMaxNameLength) return false;
  std::memcpy(out + *length, part, static_cast<size_t>(n) + 1);
  *length += n;
  return true;
}

// Byte position of the last 16-bit zero unit of the image (at an even position), or -1.
KIV::int64 LastZeroUnit(const KIV::uint8* image, KIV::uint32 size) {
  // The start is the last whole unit: for 7 bytes it is position 4, and the odd byte at 6 is
  // ignored. Sizes 0 and 1 start at -2 and give -1 at once.
  for (KIV::int64 p = (static_cast<KIV::int64>(size) / 2 - 1) * 2; p >= 0; p -= 2) {
    if (image[p] == 0 && image[p + 1] == 0) return p;
  }
  return -1;
}

// For every 16-bit unit of the image up to its last zero unit (units + 1 entries): the "%%" marks found
// scanning from it to the end of its text, left to right, resuming after each match. One pass from the
// end, so that texts sharing their tails are not scanned again for each start. Null without memory.
KIV::uint32* CountMarksToEnd(const KIV::uint8* image, KIV::int64 lastZero) {
  // Needs lastZero of 0 or more. For lastZero 6 there are 4 units and 5 entries; the extra one
  // covers the index u + 2 used below.
  const KIV::uint64 units = static_cast<KIV::uint64>(lastZero / 2) + 1;
  auto* marks = static_cast<KIV::uint32*>(
      KIV::IAllocator::Instance()->Allocate((units + 1) * sizeof(KIV::uint32), "", 0, "", KIV::kAllocRaw));
  if (marks == nullptr) return nullptr;
  marks[units] = 0;
  for (KIV::uint64 u = units; u-- > 0;) {
    const KIV::uint16 c = ReadU16(image + 2 * u);
    if (c == 0) {
      marks[u] = 0;
    } else if (c == u'%' && u + 1 < units && ReadU16(image + 2 * u + 2) == u'%') {
      // Skipping two units gives the same count as a forward scan: "%%%" counts 1 from its first
      // unit, because the third sign has no partner left.
      marks[u] = 1 + marks[u + 2];
    } else {
      marks[u] = marks[u + 1];
    }
  }
  return marks;
}

// Keeps what is wrong with a dictionary file that is there, for the game to tell.
void NoteDamage(const char* fileName, const char* format, ...) __attribute__((format(printf, 2, 3)));
void NoteDamage(const char* fileName, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  // A message longer than 255 characters is cut, and always terminated.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  TextLib::NoteDamagedDictionary(fileName, text);
}

}  // namespace ZTextDictionaryDetail

// --- CZL_ZTextInfo

KIV::uint32 CZL_ZTextInfo::GetTextCount() const { return ZTextDictionaryDetail::ReadU32(m_image + m_position); }

// A record starts with three 32-bit values: the text count at byte 0, the key at 4 and the offset
// of its row table at 8.
KIV::uint32 CZL_ZTextInfo::GetKey() const { return ZTextDictionaryDetail::ReadU32(m_image + m_position + 4); }

// The stored offset counts from the record's own start, not from the image's: a record at byte 100
// that holds 24 has its table at 124.
KIV::uint32 CZL_ZTextInfo::TablePosition() const {
  return m_position + ZTextDictionaryDetail::ReadU32(m_image + m_position + 8);
}

// Only the row is checked here; the offsets are followed as they stand, which relies on Validate
// having accepted the record. A text's offset, like the table's, counts from the start of the
// record.
const char16_t* CZL_ZTextInfo::GetText(KIV::uint32 row) const {
  if (row >= GetTextCount()) return nullptr;
  const KIV::uint32 offset = ZTextDictionaryDetail::ReadU32(m_image + TablePosition() + 4 * row);
  const char16_t* text = reinterpret_cast<const char16_t*>(m_image + m_position + offset);
  // Reading the first unit is fine even for an empty text, which still has its terminator.
  // "@Hello" is returned as "Hello", and a lone "@" as the empty text.
  if (!m_keepMarks && text[0] == u'@') ++text;
  return text;
}

// Checks that the row table and the start and end of every text lie inside the image. The sums are
// made in 64 bits, since two large 32-bit offsets could wrap round to a small position that looks
// valid. Once a record with rows has passed, the 32-bit sums in TablePosition and GetText cannot
// wrap.
bool CZL_ZTextInfo::Validate(KIV::uint32 size, KIV::int64 lastZero) const {
  const KIV::uint64 count = GetTextCount();
  // Without rows the table offset is never followed, so its value does not matter.
  if (count == 0) return true;
  const KIV::uint64 table = static_cast<KIV::uint64>(m_position) + ZTextDictionaryDetail::ReadU32(m_image + m_position + 8);
  if (table + 4 * count > size) return false;
  for (KIV::uint64 row = 0; row < count; ++row) {
    const KIV::uint64 text = static_cast<KIV::uint64>(m_position) +
                             ZTextDictionaryDetail::ReadU32(m_image + table + 4 * row);
    // A text starting at or before the image's last zero unit is terminated inside the image.
    if ((text & 1) != 0 || lastZero < 0 || text > static_cast<KIV::uint64>(lastZero)) return false;
  }
  return true;
}

// Gives the largest parameter count among the record's texts. A parameter is enclosed by two
// marks, so "%%NAME%%" has 2 marks and counts as 1, while 3 marks also count as 1.
KIV::uint32 CZL_ZTextInfo::CountPlaceholders(const KIV::uint32* marksToEnd) const {
  if (marksToEnd == nullptr) return 0;
  KIV::uint32 most = 0;
  const KIV::uint32 count = GetTextCount();
  const KIV::uint32 table = TablePosition();
  for (KIV::uint32 row = 0; row < count; ++row) {
    const KIV::uint32 offset = ZTextDictionaryDetail::ReadU32(m_image + table + 4 * row);
    // The table has one entry for each 16-bit unit, so the byte position is halved; Validate has
    // made sure that it is even and not behind the last zero unit.
    const KIV::uint32 marks = marksToEnd[(m_position + offset) / 2];
    if (marks / 2 > most) most = marks / 2;
  }
  return most;
}

// --- CZL_ZTextDictionary

CZL_ZTextDictionary* CZL_ZTextDictionary::Load(CZL_ZTextDictionaryList* list, const char* ownerName,
                                               const char* name) {
  using namespace ZTextDictionaryDetail;
  char built[kMaxNameLength + 1] = {};
  int length = 0;
  // An owner name takes precedence and name is then ignored. The dictionary's name is the owner's
  // drive and folder, the text folder, the owner's file name and ".ztd".
  if (ownerName != nullptr) {
    char drive[kMaxNameLength + 1], folder[kMaxNameLength + 1], file[kMaxNameLength + 1];
    const bool whole = SplitPath(ownerName, drive, sizeof drive, folder, sizeof folder, file, sizeof file, nullptr, 0);
    if (!whole || !AppendNamePart(built, &length, drive) || !AppendNamePart(built, &length, folder) ||
        !AppendNamePart(built, &length, TextLib::TextFolder) || !AppendNamePart(built, &length, file) ||
        !AppendNamePart(built, &length, ".ztd")) {
      TextLib::TextLog().Error("File name too long! (dictionary of %s)", ownerName);
      return nullptr;
    }
    return Open(list, ownerName, built);
  }
  if (name == nullptr) return nullptr;
  const int nameLength = static_cast<int>(std::strlen(name));
  int dot = -1;
  // Looks for the last dot and replaces what follows: "menu.txt" becomes "menu.ztd". The loop ends
  // at index 1, so a dot in first place does not count, and a name without any other dot gives
  // null.
  for (int i = nameLength - 1; i >= 1; --i) {
    if (name[i] == '.') {
      dot = i;
      break;
    }
  }
  if (dot < 0) return nullptr;
  // dot + 4 is the length of the result without its terminator; the copy of 5 bytes below includes
  // it.
  if (dot + 4 > kMaxNameLength) {
    TextLib::TextLog().Error("File name too long! (%s)", name);
    return nullptr;
  }
  std::memcpy(built, name, static_cast<size_t>(dot));
  std::memcpy(built + dot, ".ztd", 5);
  return Open(list, nullptr, built);
}

CZL_ZTextDictionary* CZL_ZTextDictionary::Open(CZL_ZTextDictionaryList* list, const char* ownerName,
                                               const char* fileName) {
  if (fileName == nullptr) return nullptr;
  bool exists = false;
  if (CEnFile* probe = CEnFile::New()) {
    exists = probe->Open(fileName, "r");
    probe->Release();
  }
  // A file that cannot be opened by the probe is not reported as damage: the caller gets a
  // dictionary without an image. If it has an owner and a list, keys it does not find are still
  // looked up in the list.
  if (!exists) return InitEmpty(list, ownerName, fileName);

  CEnFile* file = CEnFile::New();
  if (file == nullptr) return nullptr;
  if (!file->Open(fileName, "rb")) {
    file->Release();
    TextLib::TextLog().Error("File not found: %s", fileName);
    TextLib::NoteDamagedDictionary(fileName, "it is there but cannot be opened");
    return nullptr;
  }
  const int size = file->GetSize();
  // The cast keeps the comparison signed, so a negative size is refused here as well.
  if (size < static_cast<int>(kHeaderSize)) {
    file->Release();
    TextLib::TextLog().Error("%s: not a text dictionary (%d bytes)", fileName, size);
    ZTextDictionaryDetail::NoteDamage(fileName, "its %d byte(s) cannot hold the %u-byte header", size, static_cast<unsigned>(kHeaderSize));
    return nullptr;
  }
  KIV::uint8* block = AllocateImage(static_cast<KIV::uint32>(size));
  if (block == nullptr) {
    file->Release();
    // Lack of memory is only logged, not noted as damage, because it says nothing about the file.
    TextLib::TextLog().Error("%s: no memory for %d bytes", fileName, size);
    return nullptr;
  }
  const int read = file->Read(block, 1, size);
  file->Release();
  if (read != size) {
    FreeImage(block);
    TextLib::TextLog().Error("%s: read %d of %d bytes", fileName, read, size);
    ZTextDictionaryDetail::NoteDamage(fileName, "only %d of its %d bytes can be read", read, size);
    return nullptr;
  }
  // The block now belongs to AttachImage, which frees it on failure, so it must not be touched
  // here afterwards.
  return AttachImage(list, ownerName, fileName, block, static_cast<KIV::uint32>(size));
}

CZL_ZTextDictionary* CZL_ZTextDictionary::FromImage(CZL_ZTextDictionaryList* list, const char* ownerName,
                                                    const char* fileName, const void* data, KIV::uint32 size) {
  if (data == nullptr || size < kHeaderSize) {
    TextLib::TextLog().Error("%s: not a text dictionary (%u bytes)", fileName != nullptr ? fileName : "image", size);
    ZTextDictionaryDetail::NoteDamage(fileName != nullptr ? fileName : "image", "its %u byte(s) cannot hold the %u-byte header", size,
               static_cast<unsigned>(kHeaderSize));
    return nullptr;
  }
  KIV::uint8* block = AllocateImage(size);
  if (block == nullptr) return nullptr;
  // The image is copied, so the caller keeps its own buffer and may free it after the call.
  std::memcpy(block, data, size);
  return AttachImage(list, ownerName, fileName, block, size);
}

// Allocates and names the object without giving it an image. The owner name is stored as a
// pointer, not copied, so that string must outlive the dictionary; a file name is copied, and only
// when there is no owner.
CZL_ZTextDictionary* CZL_ZTextDictionary::Create(CZL_ZTextDictionaryList* list, const char* ownerName,
                                                 const char* fileName) {
  void* memory = KIV::IAllocator::Instance()->Allocate(sizeof(CZL_ZTextDictionary), "", 0, "", KIV::kAllocObject);
  if (memory == nullptr) return nullptr;
  CZL_ZTextDictionary* dictionary = new (memory) CZL_ZTextDictionary();
  dictionary->m_list = list;
  dictionary->m_ownerName = ownerName;
  if (ownerName == nullptr && fileName != nullptr) {
    dictionary->m_fileName = ZTextDictionaryDetail::CopyName(fileName);
    if (dictionary->m_fileName == nullptr) {
      dictionary->Destroy();
      return nullptr;
    }
  }
  return dictionary;
}

CZL_ZTextDictionary* CZL_ZTextDictionary::InitEmpty(CZL_ZTextDictionaryList* list, const char* ownerName,
                                                    const char* fileName) {
  return Create(list, ownerName, fileName);
}

// Takes ownership of block: each failing path frees it, and success hands it to the new
// dictionary. The checks build on each other, from record count and key order to row total and
// text positions, and the parameter count may follow offsets only after all of them.
CZL_ZTextDictionary* CZL_ZTextDictionary::AttachImage(CZL_ZTextDictionaryList* list, const char* ownerName,
                                                      const char* fileName, KIV::uint8* block, KIV::uint32 size) {
  using namespace ZTextDictionaryDetail;
  const char* shownName = fileName != nullptr ? fileName : (ownerName != nullptr ? ownerName : "image");
  const KIV::uint32 count = size >= kHeaderSize ? ReadU16(block + 12) : 0;
  // The product is made in 64 bits, so a large record count cannot wrap to a size that seems to
  // fit.
  if (size < kHeaderSize || count > static_cast<KIV::uint32>(kMaxEntries) ||
      kHeaderSize + static_cast<KIV::uint64>(count) * CZL_ZTextInfo::kRecordSize > size) {
    TextLib::TextLog().Error("%s: damaged text dictionary (%u records in %u bytes)", shownName, count, size);
    ZTextDictionaryDetail::NoteDamage(shownName, "the record count %u of its header does not fit its %u bytes", count, size);
    FreeImage(block);
    return nullptr;
  }
  // The mode is taken once and stored with the dictionary, so switching QA texts on later does not
  // change dictionaries already loaded.
  const bool keepMarks = TextLib::QATexts;
  const KIV::int64 lastZero = LastZeroUnit(block, size);
  // Order and rows first, in one pass over the records: what follows is then linear in the file size.
  KIV::uint64 rows = 0;
  for (KIV::uint32 i = 0; i < count; ++i) {
    const CZL_ZTextInfo info(block, kHeaderSize + i * CZL_ZTextInfo::kRecordSize, keepMarks);
    // FindEntry depends on ascending keys. Equal neighbours are accepted, and CollectDuplicateKeys
    // reports them.
    if (i > 0 && info.GetKey() < CZL_ZTextInfo(block, kHeaderSize + (i - 1) * CZL_ZTextInfo::kRecordSize, keepMarks).GetKey()) {
      TextLib::TextLog().Error("%s: damaged text dictionary (record %u is out of key order)", shownName, i);
      ZTextDictionaryDetail::NoteDamage(shownName, "the key of record %u is out of order", i);
      FreeImage(block);
      return nullptr;
    }
    rows += info.GetTextCount();
  }
  // Each row takes 4 bytes of table, so 1000 bytes can hold 250 rows at most. Without this limit
  // many records could share one large table and make the loops below run far longer than the
  // file's size suggests.
  if (4 * rows > size) {
    TextLib::TextLog().Error("%s: damaged text dictionary (%llu rows in %u bytes)", shownName,
                             static_cast<unsigned long long>(rows), size);
    ZTextDictionaryDetail::NoteDamage(shownName, "the text counts of its records (%llu rows) do not fit its %u bytes",
               static_cast<unsigned long long>(rows), size);
    FreeImage(block);
    return nullptr;
  }
  for (KIV::uint32 i = 0; i < count; ++i) {
    const CZL_ZTextInfo info(block, kHeaderSize + i * CZL_ZTextInfo::kRecordSize, keepMarks);
    if (!info.Validate(size, lastZero)) {
      TextLib::TextLog().Error("%s: damaged text dictionary (record %u points outside the file)", shownName, i);
      ZTextDictionaryDetail::NoteDamage(shownName, "the texts of record %u lie outside its %u bytes", i, size);
      FreeImage(block);
      return nullptr;
    }
  }
  KIV::uint32 mostParams = 0;
  if (rows > 0) {
    // With at least one row validated, lastZero is known to be 0 or more and every text starts at
    // a unit the table covers.
    KIV::uint32* marks = CountMarksToEnd(block, lastZero);
    if (marks == nullptr) {
      TextLib::TextLog().Error("%s: no memory to check %u bytes", shownName, size);
      FreeImage(block);
      return nullptr;
    }
    for (KIV::uint32 i = 0; i < count; ++i) {
      const KIV::uint32 params =
          CZL_ZTextInfo(block, kHeaderSize + i * CZL_ZTextInfo::kRecordSize, keepMarks).CountPlaceholders(marks);
      if (params > mostParams) mostParams = params;
    }
    KIV::IAllocator::Instance()->Free(marks, "", 0, "", KIV::kAllocRaw);
  }
  CZL_ZTextDictionary* dictionary = Create(list, ownerName, fileName);
  if (dictionary == nullptr) {
    FreeImage(block);
    return nullptr;
  }
  // Only a dictionary that is kept raises the parameter count.
  if (mostParams > TextLib::MaxTextParams) TextLib::MaxTextParams = mostParams;
  dictionary->m_entryCount = static_cast<KIV::uint16>(count);
  dictionary->m_flags = kFlagFileImage;
  dictionary->m_keepMarks = keepMarks;
  dictionary->m_image = block;
  dictionary->m_imageSize = size;
  dictionary->m_mostPlaceholders = mostParams;
  return dictionary;
}

KIV::uint8* CZL_ZTextDictionary::AllocateImage(KIV::uint32 size) {
  // Asks for at least one byte, even for size 0. The 32-byte alignment, with the even text
  // positions Validate demands, lets the texts be read in place as char16_t.
  return static_cast<KIV::uint8*>(
      KIV::IAllocator::Instance()->AllocateAligned(size > 0 ? size : 1, 32, "", 0, "", KIV::kAllocAligned));
}

void CZL_ZTextDictionary::FreeImage(KIV::uint8* block) {
  if (block != nullptr) KIV::IAllocator::Instance()->FreeAligned(block, "", 0, "", KIV::kAllocAligned);
}

// Frees the name and the image, then the object itself. The object was built by placement new in
// allocator memory, so its destructor is called by hand and the memory returned with the same
// allocation kind; nothing may use this afterwards. It does not move the dictionary generation,
// which is left to Unload.
void CZL_ZTextDictionary::Destroy() {
  ZTextDictionaryDetail::FreeName(m_fileName);
  m_fileName = nullptr;
  FreeImage(m_image);
  m_image = nullptr;
  m_entryCount = 0;
  this->~CZL_ZTextDictionary();
  KIV::IAllocator::Instance()->Free(this, "", 0, "", KIV::kAllocObject);
}

void CZL_ZTextDictionary::Unload() {
  // Text addresses handed out by this dictionary die with it.
  TextLib::NoteDictionaryUnloaded();
  Destroy();
}

// The index is not checked and must lie between 0 and m_entryCount - 1. The returned view points
// into the image, so it is valid only as long as the dictionary.
CZL_ZTextInfo CZL_ZTextDictionary::GetEntry(int index) const {
  return CZL_ZTextInfo(m_image, kHeaderSize + static_cast<KIV::uint32>(index) * CZL_ZTextInfo::kRecordSize,
                       m_keepMarks);
}

// Compares the key's 32-bit hash with the record keys and returns the index, or -1. An empty
// dictionary starts with hi at -1 and skips the loop. Among equal keys it returns the one it meets
// first, which need not be the first in the table.
int CZL_ZTextDictionary::FindEntry(const CObjectId& key) const {
  const KIV::uint32 k = key.GetHash();
  int lo = 0;
  int hi = static_cast<int>(m_entryCount) - 1;
  // With 9 records the first probe is index 2; if the key is larger, lo becomes 3 and the next
  // probe is 3 + 5 / 4 = 4. The probe always lies between lo and hi and is then excluded, so the
  // search ends.
  while (lo <= hi) {
    // A quarter step rather than the midpoint.
    const int p = lo + (hi - lo) / 4;
    const KIV::uint32 probe = GetEntry(p).GetKey();
    if (k > probe) {
      lo = p + 1;
    } else if (k < probe) {
      hi = p - 1;
    } else {
      return p;
    }
  }
  return -1;
}

const char16_t* CZL_ZTextDictionary::GetString(const CObjectId& key, KIV::uint32 row) const {
  const int index = FindEntry(key);
  // A key found here settles the lookup: a row that is too high gives the marker, and the list is
  // not asked.
  if (index >= 0) {
    const char16_t* text = GetEntry(index).GetText(row);
    return text != nullptr ? text : TextLib::UndefinedText;
  }
  if (m_ownerName != nullptr && m_list != nullptr) return m_list->GetString(key, row);
  return TextLib::UndefinedText;
}

bool CZL_ZTextDictionary::HasString(const CObjectId& key, KIV::uint32 row) const {
  const int index = FindEntry(key);
  // Follows the same path as GetString, so a key found here hides the list's entry even when the
  // row is missing.
  if (index >= 0) return GetEntry(index).GetTextCount() > row;
  if (m_ownerName != nullptr && m_list != nullptr) return m_list->HasString(key, row);
  return false;
}

// Compares without regard to ASCII case up to and including the first dot of the stored name, so
// "Menu.ztd" matches "menu.txt" but not "menu".
bool CZL_ZTextDictionary::MatchesName(const char* name) const {
  // Equal pointers match at once, except when both are null.
  if (m_fileName == name) return m_fileName != nullptr;
  if (m_fileName == nullptr || name == nullptr) return false;
  for (int i = 0;; ++i) {
    const char a = m_fileName[i];
    // A shorter name ends the loop here, because its terminator differs from the stored character;
    // nothing behind it is read.
    if (ZTextDictionaryDetail::LowerAscii(a) != ZTextDictionaryDetail::LowerAscii(name[i])) return false;
    if (a == '.' || a == '\0') return true;
  }
}

const char* CZL_ZTextDictionary::GetDisplayName() const { return m_fileName != nullptr ? m_fileName : m_ownerName; }

// Compares each record with the one before, which is enough because equal keys are neighbours in
// the sorted table. A key held by three records is appended twice. Both lists grow together, so
// the same index belongs to the same clash.
void CZL_ZTextDictionary::CollectDuplicateKeys(KIV::CGrowableArray<CObjectId>* keys,
                                               KIV::CGrowableArray<const char*>* names) const {
  if (keys == nullptr || names == nullptr) return;
  for (int i = 1; i < m_entryCount; ++i) {
    const KIV::uint32 key = GetEntry(i).GetKey();
    if (key != GetEntry(i - 1).GetKey()) continue;
    CObjectId id;
    id.m_low = key;
    // A record stores only 32 bits of key, so the upper half of the reported identifier is set to
    // 0.
    id.m_high = 0;
    keys->PushBack(id);
    // The name is appended as a pointer to the dictionary's own or its owner's string, so a report
    // should be used before the dictionary is unloaded.
    names->PushBack(GetDisplayName());
  }
}
