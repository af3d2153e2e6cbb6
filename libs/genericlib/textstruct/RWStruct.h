#pragma once
// CRWStruct: reads records of fixed memory layouts from data files, in text or binary form, guided by
// a field description that the caller builds. Up to ten files are open at once, each in a slot.
//
// A file's kind comes from its 4-byte tag: "TXT0" (0) and "BIN0" (1) precede each record with a
// digit, "TXT1" (2) holds text records, "BIN1" (3) binary records; a file without a known tag (-1)
// is read from its start with digits before its records. Before a record of kinds -1, 0 and 1 the
// characters up to the first digit are skipped and the digit becomes the slot's kind: '1' introduces
// a binary record, any other digit a text record, and after a digit of 2 or more no further digits
// are looked for.
//
// A text record is a list of lines, each a field name followed by its values, ended by "EndStruct";
// lines starting with "//" or "@@" before the first field and lines of unknown names are skipped;
// fields may come in any order or be missing (they keep their values). A binary record is the
// fields' bytes in description order, little-endian.
//
// Strings are read within their field's room (the field's `size`), the rest of a longer value is
// skipped; entry names within the buffer given. A pointer field whose pointer is null receives a
// zeroed block of the nested record's size from the engine allocator (kind 0), which the caller
// frees. A block that the same Read allocated and that a later "NULL" (a 0 byte in binary form)
// replaces is freed there, with the blocks it holds, so that a field given twice loses nothing.
#include <cstdint>
#include <vector>

class CEnFile;
struct RWStructDescription;

enum ERWStructFieldType : int {
  kRWFieldHex = 0,          // 32-bit integer; text "0x..."
  kRWFieldInt = 1,          // 32-bit integer; text decimal
  kRWFieldFloat = 2,        // float
  kRWFieldBool = 3,         // byte 0 or 1; text one character, '0' is 0
  kRWFieldChar = 4,         // one character
  kRWFieldShort = 5,        // 16-bit integer; text decimal
  kRWFieldByte = 6,         // 8-bit integer; text decimal
  kRWFieldString = 7,       // text the rest of the line; binary zero-terminated
  kRWFieldVector3 = 8,      // three floats
  kRWFieldVector4 = 9,      // four floats
  kRWFieldStruct = 10,      // a nested record (element size: the nested record size)
  kRWFieldStructPointer = 11,  // a pointer to a nested record: text "NULL" or a word and the record;
                               // binary a byte 0 or 1 and the record
};

struct RWStructField {
  char name[32];
  int type;
  // From the record base; with a null base, the field's absolute address.
  intptr_t offset;
  // Types 10 and 11.
  const RWStructDescription* nested;
  int count;
  // Strings: bytes of room of each element, terminator included (element i lies at offset + i x size).
  int size;
};

struct RWStructDescription {
  int recordSize;
  int fieldCount;
  const RWStructField* fields;
};

class CRWStruct {
 public:
  static constexpr int kSlotCount = 10;
  static constexpr int kEntryNameSize = 261;
  static constexpr int kTextEntryNameLength = 1999;
  static constexpr int kWordSize = 200;
  // Records nested deeper are refused (a description may point to itself).
  static constexpr int kMaxNesting = 32;

  enum EMissingFileAnswer : int { kAnswerAbort = 3, kAnswerRetry = 4, kAnswerIgnore = 5 };
  // The prompt for a missing file (name as text, title "File not found", Abort/Retry/Ignore). The
  // default is the platform's message box, which nobody answers here: it logs and answers Ignore.
  using MissingFilePrompt = int (*)(const char* name);
  static void SetMissingFilePrompt(MissingFilePrompt prompt);

  CRWStruct();
  // Closes every slot.
  ~CRWStruct();
  CRWStruct(const CRWStruct&) = delete;
  CRWStruct& operator=(const CRWStruct&) = delete;

  // Opens a game file (mode "rb", device 0) in the first free slot and returns the slot; -1 when all
  // ten are in use; -2 when the file cannot be opened. With `ask`, a missing file is prompted for:
  // Retry tries again, Ignore gives -2, Abort ends the program with exit code -1.
  int Open(const char* name, bool ask);
  // Kind 2: a decimal integer as text; other kinds: 4 bytes. 0 when nothing can be read.
  int ReadCount(int slot);
  // Kind 2: a line of at most 1,999 characters, its line end removed; other kinds: a field of 261
  // bytes. Cut to outSize - 1 characters and terminated. False at the end of the file.
  bool ReadEntryName(int slot, char* out, int outSize = kEntryNameSize);
  // Reads entry names until one equals `name` (case-sensitive); false at the end of the file.
  bool FindEntry(int slot, const char* name);
  // Reads one record. False when the file ends before a record (a digit was looked for) or inside
  // one (the fields read so far keep their new values), and for a description it cannot follow.
  // With `restore`, a text record is only peeked: the position and kind are put back.
  bool Read(int slot, void* record, const RWStructDescription* description, bool restore);
  void Close(int slot);
  void CloseAll();

  // The slot's kind (-1 to 3, or the last record digit), -1 also for a free slot.
  int GetKind(int slot) const;
  bool IsOpen(int slot) const;

 private:
  bool ReadRecord(int slot, void* record, const RWStructDescription* description, int depth);
  bool ReadTextRecord(int slot, void* record, const RWStructDescription* description, int depth);
  bool ReadBinaryRecord(int slot, void* record, const RWStructDescription* description, int depth);
  bool ReadTextField(int slot, unsigned char* base, const RWStructField& field, bool lineEnded, int depth);
  bool ReadBinaryField(int slot, unsigned char* base, const RWStructField& field, int depth);
  bool ReadNested(int slot, unsigned char* at, const RWStructField& field, int depth);
  // Stores a null pointer at `at`; a block this Read allocated there is freed first.
  void ClearPointer(unsigned char* at, const RWStructField& field);
  // Frees `block` (when this Read allocated it) and the blocks of this Read that it points to.
  void FreeOwnedBlock(void* block, const RWStructDescription* description, int depth);
  void FreeOwnedFields(unsigned char* base, const RWStructDescription* description, int depth);
  CEnFile* File(int slot) const;

  CEnFile* m_files[kSlotCount] = {};
  int m_kinds[kSlotCount] = {};
  bool m_lastRecordBinary = false;  // of the record Read is reading
  std::vector<void*> m_allocated;    // blocks allocated by the Read under way
};
