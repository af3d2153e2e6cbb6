/*
 * Fills memory records from files by walking tables of field descriptions, in a text form of named
 * fields or a binary form of bare values. Open puts a file into a slot and takes its kind from a
 * four-byte tag; Read then starts ReadRecord, which settles the form of the record and passes it
 * to the text or the binary reader. Both readers call back into ReadRecord for nested records,
 * with a depth count to end the recursion. Blocks allocated for nested pointers are listed in
 * m_allocated during one Read, so that a pointer set to null later in the same record can free
 * them.
 */
#include "genericlib/textstruct/RWStruct.h"

#include <cstdlib>
#include <cstring>

#include "genericlib/files/EnFile.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/LogContext.h"
#include "os/MessageBoxOs.h"

namespace {

const KIV::LogContext& RWStructLog() {
  // Built on first use, so it is ready even when another static object logs during start-up.
  static const KIV::LogContext log("/LIBS/TEXTSTRUCT");
  return log;
}

// The platform's box has no Abort/Retry/Ignore here and answers by itself: its logged answer stands
// for Ignore, so that a missing file never stops or blocks the program.
int RWStructDefaultPrompt(const char* name) {
  os::ShowMessageBox("File not found", name, os::kMessageBoxOk);
  return CRWStruct::kAnswerIgnore;
}

// Shared by all CRWStruct objects; setting a null prompt brings the default back.
CRWStruct::MissingFilePrompt g_rwStructPrompt = RWStructDefaultPrompt;

bool RWStructIsCommentWord(const char* word) {
  // Tests how the word begins, so a remark written without a blank, such as "//note", counts too.
  return (word[0] == '/' && word[1] == '/') || (word[0] == '@' && word[1] == '@');
}

bool RWStructEqualNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

uint32_t RWStructLittle32(const unsigned char* p) {
  // Put together byte by byte, so neither the byte order of the machine nor the alignment of p
  // matters. The casts come before the shifts because a byte of 128 or more moved up by 24 would
  // not fit an int.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Element i of a field: base + offset + i x element size (base may be null with absolute offsets).
unsigned char* RWStructElement(unsigned char* base, const RWStructField& field, int index, size_t elementSize) {
  // Computed on integers, since pointer arithmetic on a null base would be undefined.
  return reinterpret_cast<unsigned char*>(reinterpret_cast<uintptr_t>(base) + static_cast<uintptr_t>(field.offset) +
                                          static_cast<uintptr_t>(index) * elementSize);
}

// Bytes of one element in memory; 0 for a field that cannot be read.
size_t RWStructElementSize(const RWStructField& field) {
  // The result is also the step between the elements of an array field. For a string it is the
  // whole buffer, terminator included.
  switch (field.type) {
    case kRWFieldHex:
    case kRWFieldInt:
      return 4;
    case kRWFieldFloat:
      return sizeof(float);
    case kRWFieldBool:
    case kRWFieldChar:
    case kRWFieldByte:
      return 1;
    case kRWFieldShort:
      return 2;
    case kRWFieldString:
      return field.size > 0 ? static_cast<size_t>(field.size) : 0;
    case kRWFieldVector3:
      return 3 * sizeof(float);
    case kRWFieldVector4:
      return 4 * sizeof(float);
    case kRWFieldStruct:
      // A nested record without a positive size gives 0 here, the same as a missing description.
      // That is why both field readers let kRWFieldStruct past their zero check and test nested
      // themselves.
      return field.nested != nullptr && field.nested->recordSize >= 0 ? static_cast<size_t>(field.nested->recordSize) : 0;
    case kRWFieldStructPointer:
      return field.nested != nullptr ? sizeof(void*) : 0;
    default:
      return 0;
  }
}

// Copies the bytes because a described offset need not be aligned for a 32-bit store.
void RWStructStore32(unsigned char* at, uint32_t value) { std::memcpy(at, &value, 4); }

// Reads the rest of the line into a string of `room` bytes (carriage returns dropped; what does not
// fit is skipped). False when the file ended before a line feed and nothing was read.
bool RWStructReadLineInto(CEnFile& file, char* out, size_t room) {
  size_t taken = 0;
  bool any = false;
  for (;;) {
    const int c = file.GetChar();
    if (c < 0) break;
    any = true;
    if (c == '\n') break;
    if (c == '\r') continue;
    // One byte is held back for the terminator, and the rest of a long line is still consumed:
    // with a room of 4, "abcdef" is stored as "abc" and the next read starts on the following
    // line.
    if (taken + 1 < room) out[taken++] = static_cast<char>(c);
  }
  if (room > 0) out[taken] = '\0';
  return any || taken > 0;
}

void RWStructSkipLine(CEnFile& file) {
  int c;
  while ((c = file.GetChar()) >= 0 && c != '\n') {
  }
}

// Skips blanks, reads a word of at most kWordSize - 1 characters and takes the character after it
// (one more when that is a carriage return). `lineEnded`: that character ended the line.
bool RWStructNextWord(CEnFile& file, char* word, bool& lineEnded) {
  if (!file.ReadWord(word, CRWStruct::kWordSize)) return false;
  const int c = file.GetChar();
  // Takes the line feed of a CR LF pair, which would otherwise be left for the next read.
  if (c == '\r') file.GetChar();
  // Callers need this before skipping a line: when the line feed is already taken,
  // RWStructSkipLine would swallow the following line. The end of the file counts as a line end.
  lineEnded = c < 0 || c == '\n' || c == '\r';
  return true;
}

}  // namespace

void CRWStruct::SetMissingFilePrompt(MissingFilePrompt prompt) {
  g_rwStructPrompt = prompt != nullptr ? prompt : RWStructDefaultPrompt;
}

CRWStruct::CRWStruct() {
  for (int& kind : m_kinds) kind = -1;
}

CRWStruct::~CRWStruct() { CloseAll(); }

// The methods taking a slot from outside go through this check, so an index out of range is
// treated like a closed slot.
CEnFile* CRWStruct::File(int slot) const { return slot >= 0 && slot < kSlotCount ? m_files[slot] : nullptr; }

bool CRWStruct::IsOpen(int slot) const { return File(slot) != nullptr; }

int CRWStruct::GetKind(int slot) const { return File(slot) != nullptr ? m_kinds[slot] : -1; }

// Returns the slot, -1 when all slots are taken, or -2 when the file could not be opened. With ask
// set, a failure goes to the prompt, which may try again, end the program or give up.
int CRWStruct::Open(const char* name, bool ask) {
  int slot = 0;
  while (slot < kSlotCount && m_files[slot] != nullptr) ++slot;
  if (slot == kSlotCount) return -1;
  CEnFile* file = CEnFile::New();
  if (file == nullptr) return -2;
  for (;;) {
    if (name != nullptr && file->Open(name, "rb", 0)) break;
    if (!ask) {
      file->Release();
      return -2;
    }
    const int answer = g_rwStructPrompt(name != nullptr ? name : "");
    if (answer == kAnswerRetry) continue;
    file->Release();
    // Ends the whole process; an answer that is neither Retry nor Abort falls through to -2.
    if (answer == kAnswerAbort) std::exit(-1);
    return -2;
  }
  m_files[slot] = file;
  // The position in this table is the kind of the file. Kinds 0 and 1 still expect a digit before
  // a record to tell its form, while 2 and 3 settle it for the file: text for 2, binary for 3.
  static const char* const kTags[] = {"TXT0", "BIN0", "TXT1", "BIN1"};
  char tag[4] = {};
  const int got = file->Read(tag, 1, 4);
  m_kinds[slot] = -1;
  for (int kind = 0; kind < 4 && got == 4; ++kind)
    if (std::memcmp(tag, kTags[kind], 4) == 0) m_kinds[slot] = kind;
  // Without a tag the four bytes are data, for example the digit that opens the first record, so
  // they must be read again. After a known tag the position stays behind it.
  if (m_kinds[slot] == -1) file->Seek(0, 0);
  return slot;
}

void CRWStruct::Close(int slot) {
  CEnFile* file = File(slot);
  if (file == nullptr) return;
  file->Release();
  m_files[slot] = nullptr;
  m_kinds[slot] = -1;
}

void CRWStruct::CloseAll() {
  for (int slot = 0; slot < kSlotCount; ++slot) Close(slot);
}

int CRWStruct::ReadCount(int slot) {
  CEnFile* file = File(slot);
  if (file == nullptr) return 0;
  // Only kind 2 writes its count as text. The other kinds, an untagged file included, hold four
  // little-endian bytes: 2C 01 00 00 gives 300. A failed read gives 0, just like a stored zero.
  if (m_kinds[slot] == 2) {
    int count = 0;
    return file->ReadInt(&count) ? count : 0;
  }
  unsigned char bytes[4];
  if (file->Read(bytes, 1, 4) != 4) return 0;
  return static_cast<int>(RWStructLittle32(bytes));
}

bool CRWStruct::ReadEntryName(int slot, char* out, int outSize) {
  CEnFile* file = File(slot);
  if (file == nullptr || out == nullptr || outSize <= 0) return false;
  if (m_kinds[slot] == 2) {
    char line[kTextEntryNameLength + 1];
    if (file->GetString(line, sizeof line) == nullptr) return false;
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) --n;
    if (n > static_cast<size_t>(outSize - 1)) n = static_cast<size_t>(outSize - 1);
    std::memcpy(out, line, n);
    out[n] = '\0';
    return true;
  }
  char field[kEntryNameSize];
  if (file->Read(field, 1, kEntryNameSize) != kEntryNameSize) return false;
  // The name field has a fixed width and may fill it without a terminator, so the length is
  // bounded by the field.
  size_t n = strnlen(field, kEntryNameSize);
  if (n > static_cast<size_t>(outSize - 1)) n = static_cast<size_t>(outSize - 1);
  std::memcpy(out, field, n);
  out[n] = '\0';
  return true;
}

bool CRWStruct::FindEntry(int slot, const char* name) {
  if (File(slot) == nullptr || name == nullptr) return false;
  char entry[kEntryNameSize];
  // Searches forward from the current position and stops right behind the matching name, so names
  // already passed are not found by a second call. A name of kEntryNameSize characters or more
  // cannot match, since entry holds one less.
  while (ReadEntryName(slot, entry, sizeof entry))
    if (std::strcmp(entry, name) == 0) return true;
  return false;
}

bool CRWStruct::Read(int slot, void* record, const RWStructDescription* description, bool restore) {
  CEnFile* file = File(slot);
  if (file == nullptr || description == nullptr) return false;
  const int position = file->Tell();
  const int kind = m_kinds[slot];
  // Reset here because ReadRecord can fail before it sets the flag; such a failed read is then
  // rewound too when restore is set.
  m_lastRecordBinary = false;
  m_allocated.clear();
  const bool ok = ReadRecord(slot, record, description, 0);
  // What is still attached belongs to the caller now.
  m_allocated.clear();
  // Only text records are peeked.
  if (restore && !m_lastRecordBinary) {
    // The position alone is not enough: ReadRecord may have replaced the kind of the slot by the
    // digit it found.
    file->Seek(position, 0);
    m_kinds[slot] = kind;
  }
  return ok;
}

bool CRWStruct::ReadRecord(int slot, void* record, const RWStructDescription* description, int depth) {
  // The nesting follows the file's data, and a description may point back to itself, so without
  // this limit a file could exhaust the stack.
  if (depth > kMaxNesting) {
    RWStructLog().Warning("records nested deeper than %d are not read", kMaxNesting);
    return false;
  }
  if (description->fieldCount > 0 && description->fields == nullptr) return false;
  CEnFile& file = *m_files[slot];
  bool binary;
  const int kind = m_kinds[slot];
  if (kind >= -1 && kind <= 1) {
    // In these kinds a digit stands before the record: 1 for binary, another digit for text.
    // Whatever precedes it, such as line ends left by the previous record, is skipped. A 0 or 1
    // leaves the slot in this range, so a nested record brings a digit of its own.
    int c;
    while ((c = file.GetChar()) >= 0 && !(c >= '0' && c <= '9')) {
    }
    if (c < 0) return false;
    m_kinds[slot] = c - '0';
    binary = c == '1';
  } else {
    binary = kind == 3;
  }
  // Only the outermost record decides, so a binary record nested in a text one does not keep Read
  // from rewinding.
  if (depth == 0) m_lastRecordBinary = binary;
  return binary ? ReadBinaryRecord(slot, record, description, depth) : ReadTextRecord(slot, record, description, depth);
}

bool CRWStruct::ReadTextRecord(int slot, void* record, const RWStructDescription* description, int depth) {
  CEnFile& file = *m_files[slot];
  auto* base = static_cast<unsigned char*>(record);
  char word[kWordSize];
  bool lineEnded = false;
  if (!RWStructNextWord(file, word, lineEnded)) return false;
  // Comment lines before the first field are dropped here. Further down they need no test as long
  // as no field bears such a name, since the line of an unknown word is skipped.
  while (RWStructIsCommentWord(word)) {
    if (!lineEnded) RWStructSkipLine(file);
    if (!RWStructNextWord(file, word, lineEnded)) return false;
  }
  // Fields may come in any order and may repeat, the last value winning. A field absent from the
  // file keeps what the record held before the call.
  for (;;) {
    if (std::strcmp(word, "EndStruct") == 0) return true;
    const RWStructField* field = nullptr;
    // The comparison is bounded by the size of the name array, so a name may fill it without a
    // terminator. Of two fields with one name the first is used.
    for (int i = 0; i < description->fieldCount && field == nullptr; ++i)
      if (std::strncmp(description->fields[i].name, word, sizeof description->fields[i].name) == 0)
        field = &description->fields[i];
    if (field != nullptr) {
      if (!ReadTextField(slot, base, *field, lineEnded, depth)) return false;
    } else if (!lineEnded) {
      RWStructSkipLine(file);
    }
    if (!RWStructNextWord(file, word, lineEnded)) {
      RWStructLog().Warning("%s: the file ends inside a record", file.GetName());
      return false;
    }
  }
}

bool CRWStruct::ReadTextField(int slot, unsigned char* base, const RWStructField& field, bool lineEnded, int depth) {
  CEnFile& file = *m_files[slot];
  const size_t elementSize = RWStructElementSize(field);
  if (elementSize == 0 && field.type != kRWFieldStruct) {
    RWStructLog().Warning("field %.31s cannot be read (type %d)", field.name, field.type);
    return false;
  }
  // Without this a string value would begin with the blanks between it and its name.
  file.SkipChars(" \t");
  for (int i = 0; i < field.count; ++i) {
    unsigned char* at = RWStructElement(base, field, i, elementSize);
    switch (field.type) {
      case kRWFieldHex: {
        unsigned int v = 0;
        if (!file.ReadHex(&v)) return false;
        RWStructStore32(at, v);
        break;
      }
      case kRWFieldInt:
      case kRWFieldShort:
      case kRWFieldByte: {
        int v = 0;
        if (!file.ReadInt(&v)) return false;
        if (field.type == kRWFieldInt) {
          RWStructStore32(at, static_cast<uint32_t>(v));
        } else if (field.type == kRWFieldShort) {
          // Values out of range keep their low bits: 70000 is stored as 4464 in a short, and 300
          // as 44 in a byte.
          const int16_t s = static_cast<int16_t>(v);
          std::memcpy(at, &s, 2);
        } else {
          *at = static_cast<unsigned char>(v);
        }
        break;
      }
      case kRWFieldFloat:
      case kRWFieldVector3:
      case kRWFieldVector4: {
        const int n = field.type == kRWFieldFloat ? 1 : field.type == kRWFieldVector3 ? 3 : 4;
        for (int k = 0; k < n; ++k) {
          float v = 0.0f;
          if (!file.ReadFloat(&v)) return false;
          std::memcpy(at + k * sizeof(float), &v, sizeof(float));
        }
        break;
      }
      case kRWFieldBool:
      case kRWFieldChar: {
        char c = 0;
        if (!file.ReadChar(&c)) return false;
        *at = field.type == kRWFieldBool ? (c == '0' ? 0 : 1) : static_cast<unsigned char>(c);
        break;
      }
      case kRWFieldString: {
        char* out = reinterpret_cast<char*>(at);
        if (lineEnded && i == 0) {
          // The name ended its line: the value is empty (not the next line).
          out[0] = '\0';
          break;
        }
        // Takes the rest of the line, so each further element of a string array comes from a line
        // of its own.
        RWStructReadLineInto(file, out, elementSize);
        break;
      }
      case kRWFieldStruct:
        if (field.nested == nullptr || !ReadRecord(slot, at, field.nested, depth + 1)) return false;
        break;
      case kRWFieldStructPointer: {
        char word[kWordSize];
        // This word only tells whether a record follows. NULL in any case means none; another word
        // is dropped and the nested record is read after it.
        if (!file.ReadWord(word, kWordSize)) return false;
        if (RWStructEqualNoCase(word, "NULL")) {
          ClearPointer(at, field);
          break;
        }
        if (!ReadNested(slot, at, field, depth)) return false;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

// The caller has already refused a field without nested, because its element size is 0. A pointer
// that is set is kept and its record filled in place; only a null one gets a new block.
bool CRWStruct::ReadNested(int slot, unsigned char* at, const RWStructField& field, int depth) {
  void* target = nullptr;
  std::memcpy(&target, at, sizeof(void*));
  if (target == nullptr) {
    const size_t bytes = field.nested->recordSize > 0 ? static_cast<size_t>(field.nested->recordSize) : 1;
    target = KIV::IAllocator::Instance()->Allocate(bytes, "", 0, "", KIV::kAllocRaw);
    if (target == nullptr) return false;
    // The zeros give defined values to fields the file leaves out, and they make inner pointers
    // start as null, which tells this method to allocate for them.
    std::memset(target, 0, bytes);
    // Attached before it is read, so that after a failed read the block can still be reached from
    // the record.
    std::memcpy(at, &target, sizeof(void*));
    m_allocated.push_back(target);
  }
  return ReadRecord(slot, target, field.nested, depth + 1);
}

void CRWStruct::ClearPointer(unsigned char* at, const RWStructField& field) {
  void* previous = nullptr;
  std::memcpy(&previous, at, sizeof(void*));
  // Cleared first, so the record no longer points at the block when it is freed. If a text record
  // gives the same pointer field twice, a record and then NULL, the block of the first is freed
  // here; a pointer set by the caller is only dropped.
  std::memset(at, 0, sizeof(void*));
  if (previous != nullptr) FreeOwnedBlock(previous, field.nested, 0);
}

void CRWStruct::FreeOwnedBlock(void* block, const RWStructDescription* description, int depth) {
  // Only blocks of this Read: a pointer the caller set is the caller's. Taking the block off the list
  // first makes every block freed once, however the pointers run.
  bool owned = false;
  for (size_t i = 0; i < m_allocated.size() && !owned; ++i) {
    if (m_allocated[i] != block) continue;
    // The last entry fills the gap, as the order of the list has no meaning.
    m_allocated[i] = m_allocated.back();
    m_allocated.pop_back();
    owned = true;
  }
  if (!owned) return;
  // Inner blocks go first, because the pointers to them are stored in the block freed next.
  FreeOwnedFields(static_cast<unsigned char*>(block), description, depth + 1);
  KIV::IAllocator::Instance()->Free(block, "", 0, "", KIV::kAllocRaw);
}

void CRWStruct::FreeOwnedFields(unsigned char* base, const RWStructDescription* description, int depth) {
  // With no listed block left there is nothing to free, so the walk can stop early.
  if (description == nullptr || description->fields == nullptr || depth > kMaxNesting || m_allocated.empty()) return;
  for (int f = 0; f < description->fieldCount; ++f) {
    const RWStructField& field = description->fields[f];
    if (field.type != kRWFieldStruct && field.type != kRWFieldStructPointer) continue;
    const size_t elementSize = RWStructElementSize(field);
    if (elementSize == 0) continue;
    for (int i = 0; i < field.count; ++i) {
      unsigned char* at = RWStructElement(base, field, i, elementSize);
      if (field.type == kRWFieldStruct) {
        // An embedded record has no block of its own, but it may hold pointers to some.
        FreeOwnedFields(at, field.nested, depth + 1);
        continue;
      }
      void* inner = nullptr;
      std::memcpy(&inner, at, sizeof(void*));
      if (inner != nullptr) FreeOwnedBlock(inner, field.nested, depth);
    }
  }
}

bool CRWStruct::ReadBinaryRecord(int slot, void* record, const RWStructDescription* description, int depth) {
  auto* base = static_cast<unsigned char*>(record);
  // The binary form has neither names nor an end mark: values are taken strictly in the order of
  // the description, so changing the order or type of a field changes how existing files are read.
  for (int i = 0; i < description->fieldCount; ++i) {
    if (!ReadBinaryField(slot, base, description->fields[i], depth)) {
      RWStructLog().Warning("%s: the file ends inside a record", m_files[slot]->GetName());
      return false;
    }
  }
  return true;
}

bool CRWStruct::ReadBinaryField(int slot, unsigned char* base, const RWStructField& field, int depth) {
  CEnFile& file = *m_files[slot];
  const size_t elementSize = RWStructElementSize(field);
  if (elementSize == 0 && field.type != kRWFieldStruct) return false;
  for (int i = 0; i < field.count; ++i) {
    unsigned char* at = RWStructElement(base, field, i, elementSize);
    // Holds the largest value read in one go, a four-part vector of 4 x 4 bytes.
    unsigned char bytes[16];
    switch (field.type) {
      case kRWFieldHex:
      case kRWFieldInt:
      case kRWFieldFloat:
        if (file.Read(bytes, 1, 4) != 4) return false;
        // Floats pass through here as raw bits, so no conversion touches them.
        RWStructStore32(at, RWStructLittle32(bytes));
        break;
      case kRWFieldBool:
        if (file.Read(bytes, 1, 1) != 1) return false;
        *at = bytes[0] != 0 ? 1 : 0;
        break;
      case kRWFieldChar:
      case kRWFieldByte:
        if (file.Read(at, 1, 1) != 1) return false;
        break;
      case kRWFieldShort: {
        if (file.Read(bytes, 1, 2) != 2) return false;
        // The low byte comes first: 34 12 gives 0x1234.
        const uint16_t v = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
        std::memcpy(at, &v, 2);
        break;
      }
      case kRWFieldString: {
        char* out = reinterpret_cast<char*>(at);
        size_t taken = 0;
        for (;;) {
          char c;
          if (file.Read(&c, 1, 1) != 1) {
            out[taken] = '\0';
            return false;
          }
          if (c == '\0') break;
          // The file holds the string up to its zero byte, not padded to the field. What does not
          // fit is read and dropped, so the next field starts in the right place: with a size of
          // 4, "abcdef" is kept as "abc" while 7 bytes are consumed.
          if (taken + 1 < elementSize) out[taken++] = c;
        }
        out[taken] = '\0';
        break;
      }
      case kRWFieldVector3:
      case kRWFieldVector4: {
        const int n = field.type == kRWFieldVector3 ? 3 : 4;
        if (file.Read(bytes, 1, 4 * n) != 4 * n) return false;
        for (int k = 0; k < n; ++k) RWStructStore32(at + k * sizeof(float), RWStructLittle32(bytes + 4 * k));
        break;
      }
      case kRWFieldStruct:
        if (field.nested == nullptr || !ReadRecord(slot, at, field.nested, depth + 1)) return false;
        break;
      case kRWFieldStructPointer:
        if (file.Read(bytes, 1, 1) != 1) return false;
        // One byte takes the place of the word in the text form: 0 means null, another value
        // announces the nested record.
        if (bytes[0] == 0) {
          ClearPointer(at, field);
          break;
        }
        if (!ReadNested(slot, at, field, depth)) return false;
        break;
      default:
        return false;
    }
  }
  return true;
}
