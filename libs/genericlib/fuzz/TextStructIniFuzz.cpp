// Fuzz target: any bytes as a text-struct file and as an INI file.
//
// The first byte chooses a tag to put in front (none, "TXT0", "BIN0", "TXT1", "BIN1"); the file is
// served from the RAM drive. The text-struct reader reads its count, records of a description that
// uses every field type (a nested record and a self-referencing pointer list among them), peeks, and
// entry names; the INI reader loads the rest, appends it again and answers typed questions.
#include <cstdint>
#include <cstring>
#include <string>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/RamDrive.h"
#include "genericlib/ini/ZL_IniFile.h"
#include "genericlib/textstruct/RWStruct.h"
#include "kiv/core/Allocator.h"

namespace {

struct FuzzNode {
  int32_t value;
  FuzzNode* next;
  char text[12];
};

struct FuzzRecord {
  uint32_t hex;
  int32_t integer;
  float real;
  uint8_t flag;
  char character;
  int16_t shortValue;
  int8_t byteValue;
  char text[16];
  float positions[2][3];
  float rotation[4];
  FuzzNode node;
  FuzzNode* list;
};

// Declared ahead of its definition because the node's field table points at the description that
// in turn holds the table. That loop is what makes the list type refer to itself.
extern const RWStructDescription kFuzzNode;
const RWStructField kFuzzNodeFields[] = {
    {"v", kRWFieldInt, offsetof(FuzzNode, value), nullptr, 1, 0},
    {"n", kRWFieldStructPointer, offsetof(FuzzNode, next), &kFuzzNode, 1, 0},
    {"t", kRWFieldString, offsetof(FuzzNode, text), nullptr, 1, sizeof(FuzzNode::text)},
};
// The 3 is the number of rows in the table above and has to change with it.
const RWStructDescription kFuzzNode = {sizeof(FuzzNode), 3, kFuzzNodeFields};

// Each row ties a tag to a member's offset. Nested types carry their description, strings carry
// the array size in the last column, and "p" has a count of 2 because positions holds two vectors
// of three floats.
const RWStructField kFuzzRecordFields[] = {
    {"h", kRWFieldHex, offsetof(FuzzRecord, hex), nullptr, 1, 0},
    {"i", kRWFieldInt, offsetof(FuzzRecord, integer), nullptr, 1, 0},
    {"f", kRWFieldFloat, offsetof(FuzzRecord, real), nullptr, 1, 0},
    {"o", kRWFieldBool, offsetof(FuzzRecord, flag), nullptr, 1, 0},
    {"c", kRWFieldChar, offsetof(FuzzRecord, character), nullptr, 1, 0},
    {"s", kRWFieldShort, offsetof(FuzzRecord, shortValue), nullptr, 1, 0},
    {"b", kRWFieldByte, offsetof(FuzzRecord, byteValue), nullptr, 1, 0},
    {"t", kRWFieldString, offsetof(FuzzRecord, text), nullptr, 1, sizeof(FuzzRecord::text)},
    {"p", kRWFieldVector3, offsetof(FuzzRecord, positions), nullptr, 2, 0},
    {"q", kRWFieldVector4, offsetof(FuzzRecord, rotation), nullptr, 1, 0},
    {"r", kRWFieldStruct, offsetof(FuzzRecord, node), &kFuzzNode, 1, 0},
    {"l", kRWFieldStructPointer, offsetof(FuzzRecord, list), &kFuzzNode, 1, 0},
};
const RWStructDescription kFuzzRecord = {sizeof(FuzzRecord), 12, kFuzzRecordFields};

// Frees a chain of nodes through the raw allocator. The next pointer is read before its node is
// freed, and a null head does nothing.
void FuzzFreeList(FuzzNode* node) {
  while (node != nullptr) {
    FuzzNode* next = node->next;
    KIV::IAllocator::Instance()->Free(node, "", 0, "", KIV::kAllocRaw);
    node = next;
  }
}

void FuzzIgnoreIOError(const char*) {}

// Puts a copy of the bytes on the RAM drive under the given name. A null block is a failure only
// when there are bytes to hold, so an empty file can still be inserted.
bool FuzzServe(const char* name, const uint8_t* data, size_t size) {
  unsigned char* block = CZL_RamDrive::AllocateBlock(static_cast<int>(size));
  if (size > 0 && block == nullptr) return false;
  if (size > 0) std::memcpy(block, data, size);
  return CZL_RamDrive::GetInstance()->Insert(name, block, static_cast<int>(size), 1, nullptr);
}

void FuzzTextStruct(const std::string& file) {
  if (!FuzzServe("fuzz.dat", reinterpret_cast<const uint8_t*>(file.data()), file.size())) return;
  CRWStruct reader;
  const int slot = reader.Open("fuzz.dat", false);
  if (slot < 0) return;
  reader.ReadCount(slot);
  for (int i = 0; i < 8; ++i) {
    // Zeroed for each round, so a read that stops early leaves null list pointers and the frees
    // below have nothing to walk.
    FuzzRecord record{};
    // Odd rounds pass true as the last argument and even rounds false, so one file is read both
    // ways.
    const bool ok = reader.Read(slot, &record, &kFuzzRecord, (i & 1) != 0);
    // Both lists are freed before the result is checked, since a failed read may already have
    // attached nodes. The first node is part of the record itself, so only what follows it is
    // freed.
    FuzzFreeList(record.node.next);
    FuzzFreeList(record.list);
    if (!ok) break;
  }
  const int names = reader.Open("fuzz.dat", false);
  char name[CRWStruct::kEntryNameSize];
  reader.ReadEntryName(names, name, 5);
  reader.FindEntry(names, "x");
  reader.CloseAll();
}

void FuzzIni(const uint8_t* data, size_t size) {
  if (!FuzzServe("fuzz.ini", data, size)) return;
  CZL_IniFile ini;
  ini.Load("fuzz.ini");
  // The first round asks about the file as loaded, the second about the block after the file was
  // appended to itself. The append also drops the remembered section, so the second round has to
  // search again.
  for (int round = 0; round < 2; ++round) {
    for (const char* section : {"", "a", "A", "CONFIG", "INI_LOAD"}) {
      for (const char* key : {"", "a", "b", "FILENAME"}) {
        // Four bytes force the truncating path: a value such as "hello" arrives as "hel" and a
        // terminator.
        char small[4];
        ini.GetString(section, key, small, sizeof small);
        KIV::TString<char> text;
        ini.GetTString(section, key, text);
        bool flag = false;
        ini.GetBool(section, key, flag);
        float real = 0.0f;
        ini.GetReal(section, key, real);
        int ints[4];
        ini.GetIntArray(section, key, ints, 4);
        float reals[4];
        ini.GetRealArray(section, key, reals, 4);
      }
    }
    ini.Append("fuzz.ini");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  SetIOErrorCallback(FuzzIgnoreIOError);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1 << 16)) return 0;
  static const char* const kTags[] = {"", "TXT0", "BIN0", "TXT1", "BIN1"};
  // The first byte only chooses the tag and is not part of the file: a 7 gives 7 % 5 = 2, so the
  // rest is served behind "BIN0".
  const std::string file = std::string(kTags[data[0] % 5]) + std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  FuzzTextStruct(file);
  // The INI reader gets the same bytes without the tag.
  FuzzIni(data + 1, size - 1);
  CZL_RamDrive::GetInstance()->ReleaseAll();
  return 0;
}
