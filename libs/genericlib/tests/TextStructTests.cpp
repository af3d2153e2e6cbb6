// Text-struct files: the four tagged forms and untagged files, record digits, comments and unknown
// names, bounded strings and entry names, damaged files, slots and the missing-file prompt.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "genericlib/textstruct/RWStruct.h"
#include "kiv/core/Allocator.h"

namespace {

struct TsInner {
  int32_t a;
  float b;
};

// One record with a member for each field kind in the table below. The reader reaches the members
// through their offsets, so the member order here is free, while the table order is not.
struct TsSample {
  uint32_t hex;
  int32_t integer;
  float real;
  uint8_t flag;
  char character;
  int16_t shortValue;
  int8_t byteValue;
  char name[8];
  float positions[2][3];
  float rotation[4];
  TsInner inner;
  TsInner* pointer;
  TsInner* none;
};

// The columns are name, kind, offset, description of the nested struct, number of elements, and
// the room in bytes for a string.
const RWStructField kTsInnerFields[] = {
    {"a", kRWFieldInt, offsetof(TsInner, a), nullptr, 1, 0},
    {"b", kRWFieldFloat, offsetof(TsInner, b), nullptr, 1, 0},
};
// The field count is written by hand and has to follow the table: a row added above needs a new
// count here, as it does in kTsSample.
const RWStructDescription kTsInner = {sizeof(TsInner), 2, kTsInnerFields};

// Binary records carry no names, so the order of these rows is the order of the bytes in the file.
// TsBinaryRecord writes in the same order; a row moved here must be moved there too.
const RWStructField kTsSampleFields[] = {
    {"iHex", kRWFieldHex, offsetof(TsSample, hex), nullptr, 1, 0},
    {"iInt", kRWFieldInt, offsetof(TsSample, integer), nullptr, 1, 0},
    {"fReal", kRWFieldFloat, offsetof(TsSample, real), nullptr, 1, 0},
    {"bFlag", kRWFieldBool, offsetof(TsSample, flag), nullptr, 1, 0},
    {"cChar", kRWFieldChar, offsetof(TsSample, character), nullptr, 1, 0},
    {"sShort", kRWFieldShort, offsetof(TsSample, shortValue), nullptr, 1, 0},
    {"bByte", kRWFieldByte, offsetof(TsSample, byteValue), nullptr, 1, 0},
    {"szName", kRWFieldString, offsetof(TsSample, name), nullptr, 1, sizeof(TsSample::name)},
    {"vPos", kRWFieldVector3, offsetof(TsSample, positions), nullptr, 2, 0},
    {"qRot", kRWFieldVector4, offsetof(TsSample, rotation), nullptr, 1, 0},
    {"sInner", kRWFieldStruct, offsetof(TsSample, inner), &kTsInner, 1, 0},
    {"pInner", kRWFieldStructPointer, offsetof(TsSample, pointer), &kTsInner, 1, 0},
    {"pNone", kRWFieldStructPointer, offsetof(TsSample, none), &kTsInner, 1, 0},
};
const RWStructDescription kTsSample = {sizeof(TsSample), 13, kTsSampleFields};

// Little-endian bytes of a binary record.
struct TsBytes {
  std::string out;
  TsBytes& U32(uint32_t v) {
    // Low byte first on any host: 0xBEEF goes out as EF BE 00 00.
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
    return *this;
  }
  TsBytes& F32(float f) {
    uint32_t v;
    // Copies the bits of the float; a cast would convert the value to an integer instead.
    std::memcpy(&v, &f, 4);
    return U32(v);
  }
  // -300 arrives as 0xFED4 and goes out as D4 FE.
  TsBytes& U16(uint16_t v) { return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(v >> 8)); }
  TsBytes& U8(uint8_t v) {
    out += static_cast<char>(v);
    return *this;
  }
  TsBytes& Str(const std::string& s) {
    out += s;
    // A binary string has no length in front; its zero byte is the only sign of its end.
    out += '\0';
    return *this;
  }
};

// The values of record `n` of the fixtures.
struct TsExpected {
  uint32_t hex;
  int integer;
  float real;
  int flag;
  char character;
  int shortValue;
  int byteValue;
  std::string name;
  float base;  // positions are base, base + 1, ..., rotation base / 2 ...
  // A pointerA of 0 stands for a null pointer in the file, so a block whose a is 0 can't be
  // described here.
  int innerA, pointerA;
};
// The second record turns the cases round: flag off, negative short, positive byte, and a null
// pInner.
const TsExpected kTsRecords[2] = {
    {0x1F, -42, 2.5f, 1, 'Z', 1234, -7, "hello", 1.0f, 7, 9},
    {0xBEEF, 100000, -0.75f, 0, 'q', -300, 12, "abc", 10.0f, -1, 0},
};

// Writes the record as text. With digits set, a "0" marking text stands before the record and
// before each nested block. Line ends, a tab, indentation, a note and an unknown name are mixed in
// on purpose, since the values must read back the same despite them.
std::string TsTextRecord(const TsExpected& e, bool digits) {
  const std::string d = digits ? " 0" : "";
  std::string t = digits ? "0\n" : "";
  t += "// a note before the first field\n";
  // Only the two fixture values are spelled out: a hex other than 0x1F is written as BEEF. A third
  // record needs this line and the one for fReal extended.
  t += "iHex 0x" + std::string(e.hex == 0x1F ? "1F" : "BEEF") + "\n";
  t += "iInt " + std::to_string(e.integer) + "\r\n";
  // The reader has to pass over the values along with the unknown name, or the 1 2 3 4 would be
  // taken for field names.
  t += "UnknownField 1 2 3 4\n";
  t += "fReal " + std::string(e.real == 2.5f ? "2.5" : "-0.75") + "\n";
  t += "bFlag " + std::string(e.flag ? "1" : "0") + "\n";
  t += "cChar " + std::string(1, e.character) + "\n";
  t += "sShort " + std::to_string(e.shortValue) + "\n";
  t += "bByte\t" + std::to_string(e.byteValue) + "\n";
  t += "szName " + e.name + "\r\n";
  t += "vPos";
  for (int i = 0; i < 6; ++i) t += " " + std::to_string(static_cast<int>(e.base) + i);
  t += "\nqRot";
  // Rotation element i is base + i + 0.5, so the first record holds 1.5 2.5 3.5 4.5, the same
  // numbers TsBinaryRecord writes and TsCheck expects.
  for (int i = 0; i < 4; ++i) t += " " + std::to_string(static_cast<int>(e.base) + i) + ".5";
  // A nested block ends with its own EndStruct; the last one in the function closes the record
  // itself.
  t += "\nsInner" + d + "\n  a " + std::to_string(e.innerA) + "\n  b 1.5\nEndStruct\n";
  if (e.pointerA != 0) {
    // A word other than null after the name announces a block. Here it is "ptr"; tests further
    // down use "X" and "more".
    t += "pInner ptr" + d + "\na " + std::to_string(e.pointerA) + "\nb 3.5\nEndStruct\n";
  } else {
    t += "pInner null\n";
  }
  // Null is written in lower case for pInner and in capitals here, so both spellings are read.
  t += "pNone NULL\nEndStruct\n";
  return t;
}

// The binary twin of TsTextRecord, without names or EndStruct: the fields follow each other in
// table order and the reader must know the description to find its way.
std::string TsBinaryRecord(const TsExpected& e, bool digits) {
  TsBytes b;
  // The mark is the character '1', byte 0x31, not the number 1 that stands before a pointer's
  // block.
  if (digits) b.U8('1');
  // A set flag is written as 7 while TsCheck expects 1, so the reader has to turn a nonzero byte
  // into 1.
  b.U32(e.hex).U32(static_cast<uint32_t>(e.integer)).F32(e.real).U8(e.flag ? 7 : 0).U8(static_cast<uint8_t>(e.character));
  b.U16(static_cast<uint16_t>(e.shortValue)).U8(static_cast<uint8_t>(e.byteValue)).Str(e.name);
  for (int i = 0; i < 6; ++i) b.F32(e.base + static_cast<float>(i));
  for (int i = 0; i < 4; ++i) b.F32(e.base + static_cast<float>(i) + 0.5f);
  if (digits) b.U8('1');
  b.U32(static_cast<uint32_t>(e.innerA)).F32(1.5f);
  if (e.pointerA != 0) {
    // The byte saying that a block follows comes first, then the digit that belongs to the block,
    // then its fields.
    b.U8(1);
    if (digits) b.U8('1');
    b.U32(static_cast<uint32_t>(e.pointerA)).F32(3.5f);
  } else {
    b.U8(0);
  }
  // This 0 byte is pNone, the last row of the table.
  b.U8(0);
  return b.out;
}

void TsCheck(const TsSample& s, const TsExpected& e) {
  EXPECT_EQ(s.hex, e.hex);
  EXPECT_EQ(s.integer, e.integer);
  EXPECT_FLOAT_EQ(s.real, e.real);
  EXPECT_EQ(s.flag, e.flag);
  EXPECT_EQ(s.character, e.character);
  EXPECT_EQ(s.shortValue, e.shortValue);
  EXPECT_EQ(s.byteValue, e.byteValue);
  EXPECT_EQ(std::string(s.name), e.name);
  // Element 4 is row 1, column 1, and holds base + 4: the two vectors lie in the file one after
  // the other.
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(s.positions[i / 3][i % 3], e.base + static_cast<float>(i));
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(s.rotation[i], e.base + static_cast<float>(i) + 0.5f);
  EXPECT_EQ(s.inner.a, e.innerA);
  EXPECT_FLOAT_EQ(s.inner.b, 1.5f);
  if (e.pointerA != 0) {
    // A failed ASSERT leaves only this function, which is enough to keep the null pointer from
    // being read below; the calling test goes on.
    ASSERT_NE(s.pointer, nullptr);
    EXPECT_EQ(s.pointer->a, e.pointerA);
    EXPECT_FLOAT_EQ(s.pointer->b, 3.5f);
  } else {
    EXPECT_EQ(s.pointer, nullptr);
  }
  EXPECT_EQ(s.none, nullptr);
}

// The block behind pointer was allocated by Read and belongs to the caller afterwards, so a test
// calls this for each record it has read. Clearing the pointer keeps a second call from freeing
// the same block.
void TsFree(TsSample& s) {
  KIV::IAllocator::Instance()->Free(s.pointer, "", 0, "", KIV::kAllocRaw);
  s.pointer = nullptr;
}

// Describes one tagged form: kind is the number GetKind reports for the tag, and digits tells
// whether records and nested blocks carry a leading digit.
struct TsForm {
  const char* tag;
  int kind;
  bool binary;
  bool digits;
};
const TsForm kTsForms[] = {
    {"TXT0", 0, false, true},
    {"BIN0", 1, true, true},
    {"TXT1", 2, false, false},
    {"BIN1", 3, true, false},
};

// Puts together tag, record count and records. At most two records can be asked for, since they
// come from kTsRecords.
std::string TsFile(const TsForm& form, int records) {
  std::string file = form.tag;
  // Only TXT1 has its count as decimal text. For two records it starts "TXT12" and a line end,
  // while the other three, TXT0 included, have the bytes 02 00 00 00 after the tag.
  if (form.kind == 2) {
    file += std::to_string(records) + "\n";
  } else {
    file += TsBytes().U32(static_cast<uint32_t>(records)).out;
  }
  for (int r = 0; r < records; ++r)
    file += form.binary ? TsBinaryRecord(kTsRecords[r], form.digits) : TsTextRecord(kTsRecords[r], form.digits);
  return file;
}

using TextStructs = filetest::FileLayerTest;

TEST_F(TextStructs, RecordsOfTheFourFormsReadBack) {
  for (const TsForm& form : kTsForms) {
    SCOPED_TRACE(form.tag);
    Write("rec.dat", TsFile(form, 2));
    CRWStruct reader;
    const int slot = reader.Open("rec.dat", false);
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(reader.GetKind(slot), form.kind);
    // The count stands between the tag and the first record, so it has to be read first; otherwise
    // Read would start on the count.
    EXPECT_EQ(reader.ReadCount(slot), 2);
    for (int r = 0; r < 2; ++r) {
      SCOPED_TRACE(r);
      // Zeroed for each record, so nothing left from the one before can make a check pass.
      TsSample s{};
      ASSERT_TRUE(reader.Read(slot, &s, &kTsSample, false));
      TsCheck(s, kTsRecords[r]);
      TsFree(s);
    }
    TsSample rest{};
    // The count does not stop the reader here; asking again finds no data, and Read says so by
    // returning false.
    EXPECT_FALSE(reader.Read(slot, &rest, &kTsSample, false)) << "no third record";
    EXPECT_EQ(rest.pointer, nullptr);
    reader.Close(slot);
    EXPECT_FALSE(reader.IsOpen(slot));
  }
}

TEST_F(TextStructs, ADamagedFileOfEachFormIsRefused) {
  for (const TsForm& form : kTsForms) {
    SCOPED_TRACE(form.tag);
    std::string file = TsFile(form, 1);
    // Cut inside the record: text loses its "EndStruct" lines, binary its last bytes.
    file.resize(form.binary ? file.size() - 10 : file.find("vPos"));
    // In BIN1 the last ten bytes are the byte announcing pInner, its two values and the byte for
    // pNone. In BIN0 the announcing byte survives the cut, and the file ends just where the digit
    // of the block should be.
    Write("bad.dat", file);
    CRWStruct reader;
    const int slot = reader.Open("bad.dat", false);
    ASSERT_GE(slot, 0);
    reader.ReadCount(slot);
    TsSample s{};
    // A marker no fixture contains. In the text forms the cut lies before qRot, so the marker must
    // survive; in the binary forms the rotation lies before the cut and is overwritten, hence the
    // condition further down.
    s.rotation[0] = 99.0f;
    EXPECT_FALSE(reader.Read(slot, &s, &kTsSample, false));
    EXPECT_EQ(s.integer, -42) << "what was read before the cut stays read";
    if (!form.binary) {
      EXPECT_EQ(s.rotation[0], 99.0f) << "what was not reached keeps its value";
    }
    // A refused read may still have attached a block, so the record is freed here just like a good
    // one.
    TsFree(s);
  }
}

TEST_F(TextStructs, AbsoluteAddressesCommentsAndUnknownNames) {
  // The file is written as Data/loc_e.dat and opened as data\LOC_E.dat, so the lookup must ignore
  // case and the kind of slash. It has no count line, which is why ReadCount isn't called.
  Write("Data/loc_e.dat", "TXT1\n@@ edited by hand\niKmUnit 1\nszWhat ever\r\nszDir ENG\nEndStruct\n");
  int kmUnit = 0;
  char dir[16] = "unset";
  // A null record base: the offsets are the fields' addresses.
  const RWStructField fields[] = {
      {"szDir", kRWFieldString, reinterpret_cast<intptr_t>(dir), nullptr, 1, sizeof dir},
      {"iKmUnit", kRWFieldInt, reinterpret_cast<intptr_t>(&kmUnit), nullptr, 1, 0},
  };
  // The fields here are separate variables and not members of one struct, so there is no record
  // size to give.
  const RWStructDescription description = {0, 2, fields};
  CRWStruct reader;
  const int slot = reader.Open("data\\LOC_E.dat", true);
  ASSERT_EQ(slot, 0);
  ASSERT_TRUE(reader.Read(slot, nullptr, &description, false));
  // The file gives iKmUnit before szDir and the table has them the other way round: in text the
  // name finds the field, not the position.
  EXPECT_EQ(kmUnit, 1);
  EXPECT_STREQ(dir, "ENG");
}

TEST_F(TextStructs, StringsStayWithinTheirRoom) {
  const RWStructField fields[] = {
      {"szName", kRWFieldString, offsetof(TsSample, name), nullptr, 1, sizeof(TsSample::name)},
      {"iInt", kRWFieldInt, offsetof(TsSample, integer), nullptr, 1, 0},
      {"cChar", kRWFieldChar, offsetof(TsSample, character), nullptr, 1, 0},
  };
  const RWStructDescription description = {sizeof(TsSample), 3, fields};
  // Far longer than the eight bytes of name, so the reader has to cut the string and still get
  // past the rest of it to reach the next field.
  const std::string longName(5000, 'n');
  struct Case {
    const char* what;
    std::string file;
    const char* name;
  };
  // The room of 8 leaves seven letters and the terminator. A name alone on its line gives an empty
  // string and must not take "iInt" from the next line. In the binary file the rest of the 5000
  // letters must be skipped up to the zero byte, or iInt would be read from them.
  const Case cases[] = {
      {"text", "TXT1szName " + longName + "\niInt 5\ncChar x\nEndStruct\n", "nnnnnnn"},
      {"text, name alone on its line", "TXT1szName\niInt 5\ncChar x\nEndStruct\n", ""},
      {"binary", "BIN1" + TsBytes().Str(longName).U32(5).U8('x').out, "nnnnnnn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("s.dat", c.file);
    CRWStruct reader;
    const int slot = reader.Open("s.dat", false);
    TsSample s{};
    // After s{} the name would already be empty, and the case of the name alone would pass even if
    // nothing were written.
    std::memset(s.name, '?', sizeof s.name);
    s.positions[0][0] = 42.0f;  // just past the string's room
    ASSERT_TRUE(reader.Read(slot, &s, &description, false));
    EXPECT_EQ(std::string(s.name), c.name);
    EXPECT_EQ(s.integer, 5) << "the next field is still read";
    EXPECT_EQ(s.character, 'x');
    EXPECT_EQ(s.positions[0][0], 42.0f);
  }
}

TEST_F(TextStructs, EntryNamesAreFoundAndBounded) {
  const std::string longLine(3000, 'L');
  Write("names.txt", "TXT1" + longLine + "\nFirst\r\nSecond\n");
  CRWStruct reader;
  int slot = reader.Open("names.txt", false);
  ASSERT_EQ(slot, 0);
  char small[8];
  ASSERT_TRUE(reader.ReadEntryName(slot, small, sizeof small));
  EXPECT_STREQ(small, "LLLLLLL") << "a long line is cut to the buffer";
  // The search reads on from the current position, so "First" is passed on the way to "Second" and
  // can't be found afterwards.
  EXPECT_TRUE(reader.FindEntry(slot, "Second"));
  EXPECT_FALSE(reader.FindEntry(slot, "First")) << "searched onward only";
  reader.Close(slot);

  std::string binary = "BIN1";
  for (const char* name : {"alpha", "beta"}) {
    // In a binary file an entry name fills a field of fixed size. The zeros around the copied name
    // both end it and pad it, so the next field starts at the right place.
    std::string field(CRWStruct::kEntryNameSize, '\0');
    std::memcpy(field.data(), name, std::strlen(name));
    binary += field;
  }
  binary += std::string(CRWStruct::kEntryNameSize, 'X');  // not terminated within its field
  Write("names.bin", binary);
  slot = reader.Open("names.bin", false);
  EXPECT_TRUE(reader.FindEntry(slot, "beta"));
  char name[CRWStruct::kEntryNameSize];
  // FindEntry stops behind the entry it found, so this reads the one after "beta", the field full
  // of X.
  ASSERT_TRUE(reader.ReadEntryName(slot, name, sizeof name));
  // The last place in the buffer goes to the terminator, although the field itself has none.
  EXPECT_EQ(std::strlen(name), 260u);
  EXPECT_FALSE(reader.ReadEntryName(slot, name, sizeof name)) << "end of the file";
}

TEST_F(TextStructs, UntaggedFilesAndRecordDigits) {
  // Offset 0 makes the record a bare int, so &v can be passed as the record.
  const RWStructField fields[] = {{"v", kRWFieldInt, 0, nullptr, 1, 0}};
  const RWStructDescription description = {4, 1, fields};
  // Untagged: digits precede the records; a binary record after '1'; after '2' no digit is looked for.
  Write("u.dat", "x1" + TsBytes().U32(7).out + "\n0 v 8 EndStruct\n2 v 9 EndStruct v 10 EndStruct");
  CRWStruct reader;
  const int slot = reader.Open("u.dat", false);
  // Without a tag the kind is unknown until the first Read has passed the "x" and met a digit.
  EXPECT_EQ(reader.GetKind(slot), -1);
  int v = 0;
  ASSERT_TRUE(reader.Read(slot, &v, &description, false));
  EXPECT_EQ(v, 7);
  // The digit in front of a record becomes the kind: 1 for the binary record holding 7.
  EXPECT_EQ(reader.GetKind(slot), 1);
  // With true as the last argument Read fills the record and then returns to where it was, so the
  // next call gets 8 once more.
  ASSERT_TRUE(reader.Read(slot, &v, &description, true)) << "peeked";
  EXPECT_EQ(v, 8);
  // Cleared so that the 8 below must come from the second reading.
  v = 0;
  ASSERT_TRUE(reader.Read(slot, &v, &description, false)) << "read again";
  EXPECT_EQ(v, 8);
  ASSERT_TRUE(reader.Read(slot, &v, &description, false));
  EXPECT_EQ(v, 9);
  EXPECT_EQ(reader.GetKind(slot), 2);
  // Kind 2 has no digits, so the reader goes straight to "v 10". Were a digit still looked for, it
  // would be taken out of the record.
  ASSERT_TRUE(reader.Read(slot, &v, &description, false));
  EXPECT_EQ(v, 10);
  EXPECT_FALSE(reader.Read(slot, &v, &description, false));
}

TEST_F(TextStructs, NestingTooDeepIsRefused) {
  struct Node {
    int32_t value;
    Node* next;
  };
  RWStructField fields[2] = {{"v", kRWFieldInt, offsetof(Node, value), nullptr, 1, 0},
                             {"next", kRWFieldStructPointer, offsetof(Node, next), nullptr, 1, 0}};
  const RWStructDescription node = {sizeof(Node), 2, fields};
  // The description refers to itself and exists only after the table it points to, so the link is
  // set last. This is why fields is not const.
  fields[1].nested = &node;
  auto chain = [](int depth) {
    std::string t = "TXT1";
    for (int i = 0; i < depth; ++i) t += "v " + std::to_string(i) + " next more\n";
    t += "v 99 next NULL\n";
    // One EndStruct more than there are blocks, for the head: depth 5 writes v 0 to v 4, then v
    // 99, and six EndStruct lines.
    for (int i = 0; i <= depth; ++i) t += "EndStruct\n";
    return t;
  };
  auto freeChain = [](Node* n) {
    while (n != nullptr) {
      // The link has to be fetched before the node that holds it is freed.
      Node* next = n->next;
      KIV::IAllocator::Instance()->Free(n, "", 0, "", KIV::kAllocRaw);
      n = next;
    }
  };
  for (int depth : {5, 1000}) {
    SCOPED_TRACE(depth);
    Write("chain.dat", chain(depth));
    CRWStruct reader;
    const int slot = reader.Open("chain.dat", false);
    Node head{};
    const bool ok = reader.Read(slot, &head, &node, false);
    // Depth 5 must lie below the limit and 1000 above it; if kMaxNesting is changed beyond either,
    // the depths must move with it.
    EXPECT_EQ(ok, depth < CRWStruct::kMaxNesting);
    if (ok) {
      int n = 0;
      for (Node* p = head.next; p != nullptr; p = p->next) ++n;
      EXPECT_EQ(n, depth);
    }
    // Runs after the refused read as well, because the blocks made before the limit was reached
    // may hang on head.
    freeChain(head.next);
  }
}

TEST_F(TextStructs, SlotsAndMissingFiles) {
  Write("a.dat", "TXT1");
  CRWStruct reader;
  // The lowest free slot is given out, and the same file can be open in several slots at once.
  for (int i = 0; i < CRWStruct::kSlotCount; ++i) EXPECT_EQ(reader.Open("a.dat", false), i);
  EXPECT_EQ(reader.Open("a.dat", false), -1) << "an eleventh file";
  reader.Close(3);
  EXPECT_EQ(reader.Open("a.dat", false), 3);
  // Frees the slots for the opens that follow. There -2 means a missing file, where -1 above meant
  // that no slot was left.
  reader.CloseAll();

  EXPECT_EQ(reader.Open("missing.dat", false), -2);
  EXPECT_EQ(reader.Open("missing.dat", true), -2) << "the platform's box answers Ignore";

  // Static so that the lambda can count without capturing; it is set to 0 separately because a
  // static keeps its value if the test is repeated in one run.
  static int asked = 0;
  asked = 0;
  CRWStruct::SetMissingFilePrompt([](const char* name) {
    ++asked;
    EXPECT_STREQ(name, "late.dat");
    // The first answer is Retry with the file still missing, so the prompt must come up again. The
    // second time the file is written before Retry, and the open succeeds after two questions.
    if (asked == 1) return static_cast<int>(CRWStruct::kAnswerRetry);
    filetest::FileLayerTest::Write("late.dat", "BIN1");
    return static_cast<int>(CRWStruct::kAnswerRetry);
  });
  const int slot = reader.Open("late.dat", true);
  // The prompt is shared by all readers, so it is taken back before other tests can run into it.
  CRWStruct::SetMissingFilePrompt(nullptr);
  EXPECT_EQ(slot, 0) << "Retry tries again";
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(reader.GetKind(slot), 3);
}

}  // namespace

// A pointer field replaced later in the same read ("NULL", a 0 byte, or the field given again) must
// not lose the block the read allocated for it, nor the blocks inside it.
TEST_F(TextStructs, ReplacedPointerBlocksAreFreed) {
  struct Leaf {
    int32_t value;
    Leaf* next;
    char text[4];
  };
  struct Root {
    Leaf* leaf;
  };
  RWStructField leafFields[3] = {{"v", kRWFieldInt, offsetof(Leaf, value), nullptr, 1, 0},
                                 {"n", kRWFieldStructPointer, offsetof(Leaf, next), nullptr, 1, 0},
                                 {"t", kRWFieldString, offsetof(Leaf, text), nullptr, 1, sizeof(Leaf::text)}};
  const RWStructDescription leaf = {sizeof(Leaf), 3, leafFields};
  // Leaf points to its own type; as with a chain of nodes, the link can be set only once the
  // description exists.
  leafFields[1].nested = &leaf;
  const RWStructField rootFields[] = {{"l", kRWFieldStructPointer, offsetof(Root, leaf), &leaf, 1, 0}};
  const RWStructDescription root = {sizeof(Root), 1, rootFields};
  auto freeChain = [](Leaf* n) {
    while (n != nullptr) {
      Leaf* next = n->next;
      KIV::IAllocator::Instance()->Free(n, "", 0, "", KIV::kAllocRaw);
      n = next;
    }
  };
  // Counts the blocks the allocator has handed out; the growth across a Read shows whether a block
  // was dropped without being freed.
  auto blocksInUse = [] {
    KIV::MemStatistics stats;
    KIV::IAllocator::Instance()->GetMemStatistics(&stats, 0);
    return stats.blocksInUse;
  };
  struct Case {
    const char* what;
    std::string file;
    int chainLength;  // blocks left attached to the record
  };
  // In the third case the second "l X" keeps the first block: v becomes 3 and the inner block
  // stays, so two remain. In the last case the six bytes are 5 for v, a 0 byte that clears n, and
  // an empty string for t; the inner block goes and one remains.
  const Case cases[] = {
      {"the short text case", "TXT1\n1\nl X\nv 1\nn NULL\nt a\nEndStruct\nl NULL\nEndStruct\n", 0},
      {"a block holding a block", "TXT1\n1\nl X\nv 1\nn X\nv 2\nEndStruct\nEndStruct\nl NULL\nEndStruct\n", 0},
      {"given twice, read into the same block",
       "TXT1\n1\nl X\nv 1\nn X\nEndStruct\nEndStruct\nl X\nv 3\nEndStruct\nEndStruct\n", 2},
      // Digit '1' makes the block's second reading binary: its 0 byte clears the inner block.
      {"binary 0 byte", "TXT00l X 0v 1\nn X 0v 2\nEndStruct\nEndStruct\nl X 1" + std::string("\x05\0\0\0\0\0", 6) +
                            "EndStruct\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("twice.dat", c.file);
    CRWStruct reader;
    const int slot = reader.Open("twice.dat", false);
    ASSERT_GE(slot, 0);
    // Taken after Open, so what the reader itself needs for the file is not counted as part of the
    // record.
    const uint64_t before = blocksInUse();
    // Only the TXT1 cases have a count. The TXT0 case goes straight from the tag to its record,
    // and reading a count would eat into it.
    if (reader.GetKind(slot) == 2) {
      EXPECT_EQ(reader.ReadCount(slot), 1);
    }
    Root record{};
    EXPECT_TRUE(reader.Read(slot, &record, &root, false));
    int length = 0;
    for (Leaf* p = record.leaf; p != nullptr; p = p->next) ++length;
    EXPECT_EQ(length, c.chainLength);
    // The growth must equal the blocks still reachable from the record: a larger number means one
    // was lost.
    EXPECT_EQ(blocksInUse() - before, static_cast<uint64_t>(length));
    freeChain(record.leaf);
  }
  // A pointer the caller set is the caller's: "NULL" clears it and frees nothing.
  Write("caller.dat", "TXT1\nl NULL\nEndStruct\n");
  CRWStruct reader;
  const int slot = reader.Open("caller.dat", false);
  // This Leaf lives on the stack and was never handed out by the allocator, so a reader that freed
  // it would pass a foreign address.
  Leaf own{};
  Root record{&own};
  const uint64_t before = blocksInUse();
  EXPECT_TRUE(reader.Read(slot, &record, &root, false));
  EXPECT_EQ(record.leaf, nullptr);
  EXPECT_EQ(blocksInUse(), before);
}
