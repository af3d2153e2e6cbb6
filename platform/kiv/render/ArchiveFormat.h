#pragma once
// The graphic content archive (".bin"): the engine's own versioned, little-endian format of typed
// records. Written by the data tools, read by KIV::Archive.
//
//   header:  "KVAR", version (u16, 1), reserved (u16, 0), record count (u32)
//   record:  type (u8), payload size (u32), payload
//   text:    length (u16, at most kMaxArchiveText) and that many bytes
//   1 texture    name, width, height, levels, format (u32 each)
//   2 material   name, u16 count of {parameter u32, texture name}, u16 count of {parameter u32, 4 x f32}
//   3 mesh       name, vertex count (u32), u16 count of material names
//   4 object     name, engine class (u32), manager (u8: 0 or 1), parent (i32: index of an earlier
//                object or light record, -1 for a root), 16 x f32 local matrix, mesh name (empty: none),
//                u16 count of {key, value}
//   5 light      name, kind (u8, 0..3), manager (u8), parent (i32), 16 x f32
//   6 animation  name, duration (f32), key count (u32)
//   7 animator   name, animation name, target name, play flags (u32)
//   8 typed      name, type identifier (u32), version (u32), u32 byte count and the bytes: an object
//                of a type of KIV::TypeRegistry, read by that type's read function
//   9 root       engine class of the pack itself (u32): a track scene is a visibility world
//                (KIV::CPVSWorld); absent, the pack is a plain resource pack
// Later fields, at the end of a record (absent in older archives, which read as empty):
//   animator     u16 count of further target names, u16 count of blended animation names (written
//                when either is set; the animator then animates the target and the further targets)
//   material     u16 count of effect parameter names (the material draws with an effect that has them);
//                then effect file (text) and technique name (text), written when either is set
//   mesh         box (u8 0 or 1, then 6 x f32 min and max); instances: flags (u32), count (u32), per
//                instance the parts the flags name (0x1 3 x f32 translation, 0x2 4 x f32 rotation,
//                0x4 3 x f32 scale, 0x40 12 x f32 matrix columns, 0x800 4 x f32 translation and
//                scale, 0x10 2 x f32 UV shift, 0x8000 2 x f32 baked UV shift, 0x100 u32 identifier),
//                then a flag byte (u8) and, when its bit 7 is set, 8 x f32 morph vectors
//   object       u16 count of typed properties {name, type (u8, a GVariant type), value text}; u16
//                count of levels {distance f32, u16 count of mesh names}; flags (u32, bit 0 hidden);
//                u16 count of skin bones {3 x f32 rest translation} (a skinned object's skeleton 0);
//                tessellated (u8 0 or 1, then 4 x f32 rectangle x0, z0, x1, z1 in the object's frame);
//                particle budget (u32, 0: not a particle system), emission rate and life (2 x f32)
// Names a record refers to must come from earlier records. Records of an unknown type are skipped;
// a record's payload may be longer than what this version reads.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "kiv/core/Types.h"
#include "kiv/render/Buffers.h"

namespace KIV {

enum eArchiveResult : int {
  kArchiveOk = 0,
  kArchiveFileNotFound = 1,
  kArchiveBadFormat = 2,
  kArchiveBadVersion = 3,
  kArchiveOutOfMemory = 4,
  kArchiveNotLoaded = 5,
  // The device could not take the content now; the caller may try again later.
  kArchiveDeviceBusy = 10,
};

inline constexpr uint32 kArchiveVersion = 1;
inline constexpr int kMaxArchiveText = 1024;

struct ArchiveTextureRecord {
  std::string name;
  uint32 width = 0, height = 0, levels = 1, format = 0;
};
struct ArchiveMaterialRecord {
  std::string name;
  std::vector<std::pair<uint32, std::string>> textures;
  std::vector<std::pair<uint32, std::array<float, 4>>> parameters;
  std::vector<std::string> effectParams{};
  std::string effect{};     // an effect file the material draws with (empty: none)
  std::string technique{};  // the technique it starts on (empty: the effect's first)
};
struct ArchiveMeshRecord {
  std::string name;
  uint32 vertices = 0;
  std::vector<std::string> materials;
  bool hasBox = false;
  std::array<float, 6> box{};
  uint32 instanceFlags = 0;  // 0: no instance buffer
  std::vector<InstanceRecord> instances{};
};
struct ArchiveTypedProperty {
  std::string name;
  uint8 type = 0;  // eVariantType
  std::string value;
};
struct ArchiveLevel {
  float distance = 0.0f;
  std::vector<std::string> meshes;
};
struct ArchiveObjectRecord {
  std::string name;
  uint32 classId = 0;  // a light class makes the record a light
  uint8 manager = 0;
  int32 parent = -1;
  std::array<float, 16> matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::string mesh;
  std::vector<std::pair<std::string, std::string>> properties;
  std::vector<ArchiveTypedProperty> typedProperties{};
  std::vector<ArchiveLevel> levels{};
  uint32 flags = 0;
  std::vector<float> skinBones{};  // x, y, z per bone; empty: not skinned
  bool tessellated = false;        // drawn as a tessellated height-map tile over the rectangle
  std::array<float, 4> tessellatedRect{};
  uint32 particleBudget = 0;       // a particle system's budget (0: none)
  float particleRate = 0.0f;
  float particleLife = 0.0f;
};
struct ArchiveAnimationRecord {
  std::string name;
  float duration = 0.0f;
  uint32 keys = 0;
};
struct ArchiveAnimatorRecord {
  std::string name, animation, target;
  uint32 flags = 0;
  // Later fields: the objects it animates after the first target, and its blended animations.
  std::vector<std::string> targets;
  std::vector<std::string> blended;
};
struct ArchiveTypedRecord {
  std::string name;
  uint32 typeId = 0;
  uint32 version = 0;
  std::vector<uint8> bytes;
};

// What an archive holds, in record order per kind (objects and lights share one list).
struct ArchiveContent {
  std::vector<ArchiveTextureRecord> textures;
  std::vector<ArchiveMaterialRecord> materials;
  std::vector<ArchiveMeshRecord> meshes;
  std::vector<ArchiveObjectRecord> objects;
  std::vector<ArchiveAnimationRecord> animations;
  std::vector<ArchiveAnimatorRecord> animators;
  std::vector<ArchiveTypedRecord> typed{};
  uint32 rootClassId = 0;  // 0: a plain resource pack
};

// Writes the content (textures, materials, meshes, objects and lights, animations, animators, typed).
// False when a text is too long or a reference names nothing written before it.
KIV_API bool WriteArchive(const ArchiveContent& content, std::vector<uint8>& out);
// Reads an archive; anything but kArchiveOk leaves `out` partly filled and must be discarded.
KIV_API eArchiveResult ParseArchive(const uint8* data, size_t size, ArchiveContent& out);
// Prints the content as text, one line per record.
KIV_API std::string DumpArchive(const ArchiveContent& content);

// Reads a whole file through the engine's current file system; false when it cannot be read or is
// larger than maxSize bytes.
KIV_API bool ReadWholeFile(const char* path, std::vector<uint8>& out, size_t maxSize = 256u << 20);

}  // namespace KIV
