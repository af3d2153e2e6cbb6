#pragma once
// Localised text dictionaries: CZL_ZTextInfo (one key of a dictionary) and CZL_ZTextDictionary (one
// loaded ".ztd" file, or an empty dictionary when the file is missing).
//
// The ".ztd" file is the memory image of a dictionary with 32-bit offsets (little-endian):
//   0   12      not read
//   12  2       N, the number of records, at most 32768
//   14  1       flags, bit 0 set (file image)
//   15  5       not read
//   20  12 x N  records: text count M, key (the CObjectId folded to 32 bits, CObjectId::GetHash), offset
//               of the record's text table; sorted by key, ascending unsigned
//   ...         text tables: M offsets per record, one per row (row 0 first)
//   ...         texts: UTF-16LE, 2-byte aligned, each ended by a 16-bit zero
// Every offset counts from the first byte of the record that holds it. The file is read with one read
// into one block and used in place: offsets are kept as they are and resolved on access, so nothing is
// rewritten and no text is copied. Every count and offset is checked against the file size when the
// file is attached; a damaged file is refused (logged) and never read out of bounds. A file whose keys
// are not in ascending order is damaged too (the look-up needs the order), and so is one whose records
// hold more rows than its bytes can hold tables for: rows can only share a table in a damaged file, and
// refusing it keeps the check of any file linear in its size.
//
// A text whose first character is '@' is read without it, unless the QA texts mode was on when the
// dictionary was loaded. Texts may hold parameter placeholders "%%name%%" (text entries fill them).
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class CZL_ZTextDictionaryList;

// One record of a dictionary image, read field by field.
class CZL_ZTextInfo {
 public:
  static constexpr KIV::uint32 kRecordSize = 12;

  CZL_ZTextInfo(const KIV::uint8* image, KIV::uint32 position, bool keepMarks)
      : m_image(image), m_position(position), m_keepMarks(keepMarks) {}

  // M, the number of rows of the key.
  KIV::uint32 GetTextCount() const;
  // The key folded to 32 bits.
  KIV::uint32 GetKey() const;
  // The text of the row (without its '@' mark outside the QA texts mode); null when row >= M.
  const char16_t* GetText(KIV::uint32 row) const;

  // Checks that the record's table and every text lie inside an image of size bytes, 2-byte aligned and
  // terminated (lastZero: the byte position of the image's last 16-bit zero unit, or -1 for none).
  bool Validate(KIV::uint32 size, KIV::int64 lastZero) const;
  // The number of "%%" pairs of the record's texts that has the most (scanning left to right, resuming
  // right after each match), from marks: the "%%" count from each 16-bit unit of the image to its
  // text's end (see CountMarksToEnd), one look-up a row. Records may share tables and texts, so a scan
  // of each row's text would cost records x rows x text length. 0 without marks.
  KIV::uint32 CountPlaceholders(const KIV::uint32* marks) const;

 private:
  KIV::uint32 TablePosition() const;

  const KIV::uint8* m_image;
  KIV::uint32 m_position;
  bool m_keepMarks;
};

class CZL_ZTextDictionary {
 public:
  static constexpr KIV::uint32 kHeaderSize = 20;
  static constexpr int kMaxEntries = 32768;
  // Longest built file name (characters, without the terminator).
  static constexpr int kMaxNameLength = 127;
  static constexpr KIV::uint8 kFlagFileImage = 1;

  CZL_ZTextDictionary(const CZL_ZTextDictionary&) = delete;
  CZL_ZTextDictionary& operator=(const CZL_ZTextDictionary&) = delete;

  // Builds the file name and opens it. With an owner (a movie file's name) the name is the owner's
  // drive and folder, the text folder, the owner's file name and ".ztd", and name is not used. Without
  // one, name's extension is replaced by ".ztd"; a name without extension loads nothing. Null also when
  // the built name is longer than 127 characters or the file exists but cannot be read.
  static CZL_ZTextDictionary* Load(CZL_ZTextDictionaryList* list, const char* ownerName, const char* name);
  // Reads the file through the game's file system; a missing file gives an empty dictionary. Null when
  // the file cannot be opened or read, or is damaged.
  static CZL_ZTextDictionary* Open(CZL_ZTextDictionaryList* list, const char* ownerName, const char* fileName);
  // A dictionary from an image in memory (copied into a block of its own), checked as a file is.
  // fileName may be null. Null when the image is damaged.
  static CZL_ZTextDictionary* FromImage(CZL_ZTextDictionaryList* list, const char* ownerName, const char* fileName,
                                        const void* data, KIV::uint32 size);

  // The key's text of that row, or the undefined marker. A key the dictionary lacks is asked of the list
  // when the dictionary has an owner.
  const char16_t* GetString(const CObjectId& key, KIV::uint32 row) const;
  // The list's answer for HasString: M > row when the key is here, else the list's answer for an owned
  // dictionary, false for a global one.
  bool HasString(const CObjectId& key, KIV::uint32 row) const;
  // Frees the dictionary, the object included.
  void Unload();
  // True when name is the file name itself, or names the same file ignoring ASCII case (equal up to and
  // including the file name's first '.', or equal to the end); false when either is null.
  bool MatchesName(const char* name) const;
  // The file name, else the owner's name.
  const char* GetDisplayName() const;
  // For every record after the first of a run of records with the same key: appends the key (low half,
  // high half 0) to keys and the display name to names. Nothing when either array is missing.
  void CollectDuplicateKeys(KIV::CGrowableArray<CObjectId>* keys, KIV::CGrowableArray<const char*>* names) const;
  // The record position of the key, or -1.
  int FindEntry(const CObjectId& key) const;

  int GetEntryCount() const { return m_entryCount; }
  // The most "%%" pairs of any one text of the dictionary, counted at load.
  KIV::uint32 GetMostPlaceholders() const { return m_mostPlaceholders; }
  // The record at index (0 <= index < GetEntryCount()).
  CZL_ZTextInfo GetEntry(int index) const;
  const char* GetFileName() const { return m_fileName; }
  const char* GetOwnerName() const { return m_ownerName; }
  CZL_ZTextDictionaryList* GetList() const { return m_list; }
  bool IsFileImage() const { return (m_flags & kFlagFileImage) != 0; }

 private:
  CZL_ZTextDictionary() = default;
  ~CZL_ZTextDictionary() = default;

  // A new dictionary object with its file name (an owned copy when there is no owner), or null.
  static CZL_ZTextDictionary* Create(CZL_ZTextDictionaryList* list, const char* ownerName, const char* fileName);
  // A dictionary without a file: no records.
  static CZL_ZTextDictionary* InitEmpty(CZL_ZTextDictionaryList* list, const char* ownerName, const char* fileName);
  // Checks the image (a block of size bytes aligned to 32, which the dictionary takes over) and attaches
  // it; on failure the block is freed and the result is null.
  static CZL_ZTextDictionary* AttachImage(CZL_ZTextDictionaryList* list, const char* ownerName, const char* fileName,
                                          KIV::uint8* block, KIV::uint32 size);
  static KIV::uint8* AllocateImage(KIV::uint32 size);
  static void FreeImage(KIV::uint8* block);
  void Destroy();

  char* m_fileName = nullptr;          // owned; null for a movie file's own dictionary
  const char* m_ownerName = nullptr;   // borrowed; null for global dictionaries
  CZL_ZTextDictionaryList* m_list = nullptr;
  KIV::uint16 m_entryCount = 0;
  KIV::uint8 m_flags = 0;
  bool m_keepMarks = false;            // the QA texts mode was on at load
  KIV::uint8* m_image = nullptr;       // the file image, owned
  KIV::uint32 m_imageSize = 0;
  KIV::uint32 m_mostPlaceholders = 0;
};
