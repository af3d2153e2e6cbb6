/*
 * Converts an ArchiveContent to the archive's byte form and back, lists one as text, and reads
 * whole files into memory. The byte form is a 12-byte header ("KVAR", version, a zero word, record
 * count) followed by records, each a type byte, a 32-bit payload size and the payload.
 * Archive::BeginLoad passes bytes to ParseArchive, and Archive::Build turns the result into engine
 * objects. WriteArchive and ParseArchive must agree field by field. Both keep sets of the names
 * met so far, so a record can refer only to textures, materials, meshes and animations that come
 * before it.
 */
#include "kiv/render/ArchiveFormat.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "kiv/files/FileSystem.h"
#include "kiv/render/RenderObjects.h"

namespace KIV {

namespace {

// These numbers are stored in archives as the type byte, so changing one makes existing records
// read as another kind. ParseArchive skips a number it does not know by its payload size, which
// lets new kinds be added at the end.
enum RecordType : uint8 {
  kRecordTexture = 1,
  kRecordMaterial = 2,
  kRecordMesh = 3,
  kRecordObject = 4,
  kRecordLight = 5,
  kRecordAnimation = 6,
  kRecordAnimator = 7,
  kRecordTyped = 8,
  kRecordRoot = 9,
};

// The largest typed record payload an archive may carry.
constexpr uint32 kMaxTypedBytes = 64u << 20;

// Bytes of the parts of an instance record that the instance flags name.
size_t InstancePartBytes(uint32 flags) {
  // ReadMeshTail and the mesh part of WriteArchive test the same bits; a part added there must be
  // counted here too. Flags 0x3 give 12 + 16 = 28 bytes. The flag byte and the optional morph
  // vectors are not included.
  size_t bytes = 0;
  if (flags & 0x1u) bytes += 12;
  if (flags & 0x2u) bytes += 16;
  if (flags & 0x4u) bytes += 12;
  if (flags & 0x40u) bytes += 48;
  if (flags & 0x800u) bytes += 16;
  if (flags & 0x10u) bytes += 8;
  if (flags & 0x8000u) bytes += 8;
  if (flags & 0x100u) bytes += 4;
  return bytes;
}

// Appends values to the caller's vector, lowest byte first whatever the processor's own order:
// U16(0x1234) adds 34 12. It holds a reference, so the vector must outlive it.
class Writer {
 public:
  explicit Writer(std::vector<uint8>& out) : m_out(out) {}
  void U8(uint8 v) { m_out.push_back(v); }
  void U16(uint16 v) { for (int i = 0; i < 2; ++i) m_out.push_back(static_cast<uint8>(v >> (8 * i))); }
  void U32(uint32 v) { for (int i = 0; i < 4; ++i) m_out.push_back(static_cast<uint8>(v >> (8 * i))); }
  // The bits are copied unchanged, so NaN, infinities and negative zero survive a round trip.
  void F32(float f) {
    uint32 v;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
  // A text is a 16-bit length and its bytes, with no closing zero. One over the limit adds nothing
  // and returns false, so the record is then missing a field and the output must not be used.
  bool Text(const std::string& s) {
    if (s.size() > static_cast<size_t>(kMaxArchiveText)) return false;
    U16(static_cast<uint16>(s.size()));
    m_out.insert(m_out.end(), s.begin(), s.end());
    return true;
  }
  size_t Size() const { return m_out.size(); }
  // Overwrites four bytes that were already written as a placeholder. The place is an offset and
  // not a pointer because the vector may move its storage as it grows.
  void PatchU32(size_t at, uint32 v) {
    for (int i = 0; i < 4; ++i) m_out[at + i] = static_cast<uint8>(v >> (8 * i));
  }

 private:
  std::vector<uint8>& m_out;
};

// Reads the same values from a block it does not own. The position never passes the size, so
// m_size - m_pos cannot wrap and the checks are made by subtraction. A failed read of a number or
// of Bytes leaves the position alone; a failed Text may already have consumed its length.
class Reader {
 public:
  Reader(const uint8* data, size_t size) : m_data(data), m_size(size) {}
  bool U8(uint8& v) {
    if (m_size - m_pos < 1) return false;
    v = m_data[m_pos++];
    return true;
  }
  bool U16(uint16& v) {
    if (m_size - m_pos < 2) return false;
    v = static_cast<uint16>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
    m_pos += 2;
    return true;
  }
  bool U32(uint32& v) {
    if (m_size - m_pos < 4) return false;
    v = 0;
    // Starts at the highest offset, so the bytes 78 56 34 12 become 0x12345678.
    for (int i = 3; i >= 0; --i) v = (v << 8) | m_data[m_pos + i];
    m_pos += 4;
    return true;
  }
  bool I32(int32& v) {
    uint32 u;
    if (!U32(u)) return false;
    v = static_cast<int32>(u);
    return true;
  }
  bool F32(float& f) {
    uint32 v;
    if (!U32(v)) return false;
    std::memcpy(&f, &v, 4);
    return true;
  }
  bool Text(std::string& s) {
    uint16 length;
    // The length comes from the data, so it is checked against both the format's limit and the
    // bytes left before anything is copied.
    if (!U16(length) || length > kMaxArchiveText || m_size - m_pos < length) return false;
    s.assign(reinterpret_cast<const char*>(m_data + m_pos), length);
    m_pos += length;
    return true;
  }
  bool Bytes(std::vector<uint8>& out, size_t n) {
    if (n > Left()) return false;
    out.assign(m_data + m_pos, m_data + m_pos + n);
    m_pos += n;
    return true;
  }
  size_t Left() const { return m_size - m_pos; }
  // Stops at the end when asked for more than is left, which keeps the position within the size.
  void Skip(size_t n) { m_pos += n < Left() ? n : Left(); }
  size_t Pos() const { return m_pos; }

 private:
  const uint8* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

// On failure the floats before the missing one are already stored, so callers give up the whole
// record. Values are not judged here: NaN and infinities pass.
bool ReadFloats(Reader& p, float* out, int count) {
  for (int i = 0; i < count; ++i) {
    if (!p.F32(out[i])) return false;
  }
  return true;
}

// Reads what may follow the material names of a mesh: the box, the instance flags and the
// instances. The six box floats are present even when hasBox is 0, so they are read either way.
bool ReadMeshTail(Reader& p, ArchiveMeshRecord& m) {
  uint8 hasBox;
  uint32 count;
  if (!p.U8(hasBox) || hasBox > 1 || !ReadFloats(p, m.box.data(), 6) || !p.U32(m.instanceFlags) || !p.U32(count)) {
    return false;
  }
  m.hasBox = hasBox != 0;
  const uint32 f = m.instanceFlags;
  // Every instance takes at least its parts and its flag byte.
  if (count > p.Left() / (InstancePartBytes(f) + 1) || (f == 0 && count != 0)) return false;
  // The count is bounded before memory is taken for it. With flags 0x3 an instance needs at least
  // 12 + 16 + 1 = 29 bytes, so 290 bytes left admit at most 10 instances.
  m.instances.resize(count);
  for (InstanceRecord& i : m.instances) {
    // Parts are stored in this order, which is not the order of the bits: 0x800 comes before 0x10.
    // Once a read fails, ok stops the reads after it.
    bool ok = true;
    if (f & 0x1u) ok = ok && ReadFloats(p, i.translation, 3);
    if (f & 0x2u) ok = ok && ReadFloats(p, i.rotation, 4);
    if (f & 0x4u) ok = ok && ReadFloats(p, i.scale, 3);
    if (f & 0x40u) ok = ok && ReadFloats(p, &i.matrix[0][0], 12);
    if (f & 0x800u) ok = ok && ReadFloats(p, i.translationScale, 4);
    if (f & 0x10u) ok = ok && ReadFloats(p, i.uvShift, 2);
    if (f & 0x8000u) ok = ok && ReadFloats(p, i.bakedUvShift, 2);
    if (f & 0x100u) ok = ok && p.U32(i.identifier);
    ok = ok && p.U8(i.flagByte);
    // Bit 0x80 of the instance's own flag byte adds 32 bytes, so instances of one mesh can differ
    // in size. The count check above covers just the minimum, and these reads still check for
    // themselves.
    if (ok && (i.flagByte & 0x80u)) ok = ReadFloats(p, &i.morphVectors[0][0], 8);
    if (!ok) return false;
  }
  return true;
}

// Reads the part of an object record that follows the plain properties. Typed properties, levels
// and flags belong together; the bones, and after them the tessellation and particle fields, may
// be absent. A record may end only at those points, and fields it lacks keep their defaults.
bool ReadObjectTail(Reader& p, const std::set<std::string>& meshes, ArchiveObjectRecord& o) {
  uint16 n;
  if (!p.U16(n)) return false;
  for (uint16 k = 0; k < n; ++k) {
    ArchiveTypedProperty prop;
    // The type number is not checked here. SetUserProperties in Archive.cpp converts the text by
    // it and leaves out a value that cannot be read.
    if (!p.Text(prop.name) || !p.U8(prop.type) || !p.Text(prop.value)) return false;
    o.typedProperties.push_back(std::move(prop));
  }
  if (!p.U16(n)) return false;
  for (uint16 k = 0; k < n; ++k) {
    ArchiveLevel level;
    uint16 meshCount;
    if (!p.F32(level.distance) || !p.U16(meshCount)) return false;
    for (uint16 j = 0; j < meshCount; ++j) {
      std::string name;
      if (!p.Text(name) || meshes.count(name) == 0) return false;
      level.meshes.push_back(std::move(name));
    }
    o.levels.push_back(std::move(level));
  }
  if (!p.U32(o.flags)) return false;
  if (p.Left() == 0) return true;
  // A bone takes three floats, 12 bytes, so the size is checked before the resize: 2 bones need 24
  // bytes after the count.
  if (!p.U16(n) || static_cast<size_t>(n) * 12 > p.Left()) return false;
  o.skinBones.resize(static_cast<size_t>(n) * 3);
  if (!ReadFloats(p, o.skinBones.data(), static_cast<int>(o.skinBones.size()))) return false;
  if (p.Left() == 0) return true;
  uint8 tessellated;
  if (!p.U8(tessellated) || tessellated > 1) return false;
  o.tessellated = tessellated != 0;
  if (o.tessellated) {
    if (!ReadFloats(p, o.tessellatedRect.data(), 4)) return false;
    const auto& r = o.tessellatedRect;
    // Written as !(a < b) so that a NaN corner is refused, as is an empty or reversed rectangle.
    // The finite tests are still needed, because minus infinity is less than any finite number.
    if (!(r[0] < r[2]) || !(r[1] < r[3]) || !std::isfinite(r[0]) || !std::isfinite(r[2]) || !std::isfinite(r[1]) ||
        !std::isfinite(r[3]))
      return false;
  }
  if (!p.U32(o.particleBudget) || !p.F32(o.particleRate) || !p.F32(o.particleLife)) return false;
  // The same limits as a particle file's: a budget of 1 to 100000, a finite rate of 0 or more, a life above 0.
  if (o.particleBudget > 100000u) return false;
  // The negated ranges refuse NaN as well. With a budget of 0 the object has no particles of its
  // own, so its rate and life are read but not judged.
  if (o.particleBudget != 0 && (!(o.particleRate >= 0.0f && o.particleRate <= 1.0e6f) ||
                                !(o.particleLife > 0.0f && o.particleLife <= 1.0e4f)))
    return false;
  return true;
}

// The index in kLightClasses is the kind byte stored in a light record, so the order of that table
// is part of the format. -1 means the class is not a light and goes into an object record.
int LightKind(uint32 classId) {
  for (int i = 0; i < 4; ++i) {
    if (kLightClasses[i] == classId) return i;
  }
  return -1;
}

}  // namespace

// A failed check does not stop the writing; it makes the final result false. The bytes stay in out
// even then, so the caller must test the result before using them.
bool WriteArchive(const ArchiveContent& content, std::vector<uint8>& out) {
  out.clear();
  Writer w(out);
  w.U8('K'); w.U8('V'); w.U8('A'); w.U8('R');
  w.U16(kArchiveVersion);
  w.U16(0);
  // The number of records is known only at the end, so a zero is written at offset 8 and replaced
  // by the last PatchU32.
  const size_t countAt = w.Size();
  w.U32(0);
  uint32 records = 0;
  std::set<std::string> textures, materials, meshes, animations;
  size_t objectCount = 0;
  bool ok = true;
  // Writes one record: type, a placeholder for the size, then the payload from body. The stored
  // size leaves out the five header bytes, so a root record has size 4 and takes 9 bytes. body()
  // stands before ok so that it runs even after an earlier failure.
  auto record = [&](uint8 type, auto&& body) {
    w.U8(type);
    const size_t sizeAt = w.Size();
    w.U32(0);
    ok = body() && ok;
    w.PatchU32(sizeAt, static_cast<uint32>(w.Size() - sizeAt - 4));
    ++records;
  };
  // A class of 0 means no root record. The parser then leaves rootClassId at its default, and
  // Build makes a plain pack.
  if (content.rootClassId != 0) {
    record(kRecordRoot, [&] {
      w.U32(content.rootClassId);
      return true;
    });
  }
  for (const auto& t : content.textures) {
    record(kRecordTexture, [&] {
      textures.insert(t.name);
      bool r = w.Text(t.name);
      w.U32(t.width); w.U32(t.height); w.U32(t.levels); w.U32(t.format);
      return r;
    });
  }
  for (const auto& m : content.materials) {
    record(kRecordMaterial, [&] {
      // Counts are stored in 16 bits, so larger lists must fail here: 65537 textures would be
      // stored as a count of 1.
      bool r = w.Text(m.name) && m.textures.size() <= 0xFFFF && m.parameters.size() <= 0xFFFF;
      w.U16(static_cast<uint16>(m.textures.size()));
      for (const auto& t : m.textures) {
        w.U32(t.first);
        // The write stands first and r last, so the field is written even when an earlier check
        // failed. The name must belong to a texture written before, as the parser asks for the
        // same.
        r = w.Text(t.second) && textures.count(t.second) != 0 && r;
      }
      w.U16(static_cast<uint16>(m.parameters.size()));
      for (const auto& p : m.parameters) {
        w.U32(p.first);
        for (float f : p.second) w.F32(f);
      }
      r = m.effectParams.size() <= 0xFFFF && r;
      w.U16(static_cast<uint16>(m.effectParams.size()));
      for (const auto& name : m.effectParams) r = w.Text(name) && r;
      // Both texts are written or neither, even if one is empty, because the parser expects the
      // pair as soon as bytes remain after the parameter names.
      if (!m.effect.empty() || !m.technique.empty()) r = w.Text(m.effect) && w.Text(m.technique) && r;
      materials.insert(m.name);
      return r;
    });
  }
  for (const auto& m : content.meshes) {
    record(kRecordMesh, [&] {
      bool r = w.Text(m.name) && m.materials.size() <= 0xFFFF;
      w.U32(m.vertices);
      w.U16(static_cast<uint16>(m.materials.size()));
      for (const auto& name : m.materials) r = w.Text(name) && materials.count(name) != 0 && r;
      w.U8(m.hasBox ? 1 : 0);
      for (float f : m.box) w.F32(f);
      w.U32(m.instanceFlags);
      // Without flags the count is written as 0, since ReadMeshTail refuses instances that have no
      // flags.
      w.U32(m.instanceFlags != 0 ? static_cast<uint32>(m.instances.size()) : 0u);
      if (m.instanceFlags != 0) {
        for (const InstanceRecord& i : m.instances) {
          const uint32 f = m.instanceFlags;
          // The order of the parts must stay that of ReadMeshTail; nothing in the bytes marks
          // where one part ends and the next begins.
          if (f & 0x1u) for (float v : i.translation) w.F32(v);
          if (f & 0x2u) for (float v : i.rotation) w.F32(v);
          if (f & 0x4u) for (float v : i.scale) w.F32(v);
          if (f & 0x40u) for (const auto& c : i.matrix) for (float v : c) w.F32(v);
          if (f & 0x800u) for (float v : i.translationScale) w.F32(v);
          if (f & 0x10u) for (float v : i.uvShift) w.F32(v);
          if (f & 0x8000u) for (float v : i.bakedUvShift) w.F32(v);
          if (f & 0x100u) w.U32(i.identifier);
          w.U8(i.flagByte);
          if (i.flagByte & 0x80u) for (const auto& c : i.morphVectors) for (float v : c) w.F32(v);
        }
      }
      meshes.insert(m.name);
      return r;
    });
  }
  for (const auto& o : content.objects) {
    const int kind = LightKind(o.classId);
    record(kind >= 0 ? kRecordLight : kRecordObject, [&] {
      // The parent is the index of an object already written, or -1 for none. The object at index
      // 2 may name 0, 1 or -1, so parents come first and no cycle can arise.
      bool r = w.Text(o.name) && o.parent >= -1 && o.parent < static_cast<int32>(objectCount) && o.manager <= 1;
      if (kind >= 0) {
        w.U8(static_cast<uint8>(kind));
      } else {
        w.U32(o.classId);
      }
      w.U8(o.manager);
      // -1 is stored as 0xFFFFFFFF and comes back as -1 through Reader::I32.
      w.U32(static_cast<uint32>(o.parent));
      for (float f : o.matrix) w.F32(f);
      // A light record ends after the matrix. A mesh, properties or levels held by a light are not
      // written.
      if (kind < 0) {
        r = w.Text(o.mesh) && (o.mesh.empty() || meshes.count(o.mesh) != 0) && r;
        r = o.properties.size() <= 0xFFFF && r;
        w.U16(static_cast<uint16>(o.properties.size()));
        for (const auto& p : o.properties) r = w.Text(p.first) && w.Text(p.second) && r;
        r = o.typedProperties.size() <= 0xFFFF && o.levels.size() <= 0xFFFF && r;
        w.U16(static_cast<uint16>(o.typedProperties.size()));
        for (const auto& p : o.typedProperties) {
          r = w.Text(p.name) && r;
          w.U8(p.type);
          r = w.Text(p.value) && r;
        }
        w.U16(static_cast<uint16>(o.levels.size()));
        for (const auto& level : o.levels) {
          w.F32(level.distance);
          r = level.meshes.size() <= 0xFFFF && r;
          w.U16(static_cast<uint16>(level.meshes.size()));
          for (const auto& name : level.meshes) r = w.Text(name) && meshes.count(name) != 0 && r;
        }
        w.U32(o.flags);
        // Written only for skinned, tessellated and particle objects: other records end as older
        // readers expect.
        const bool later = o.tessellated || o.particleBudget != 0;
        // The bone count is written, as 0 if need be, whenever later fields follow: the parser
        // goes by position and would otherwise take their first bytes for the count.
        if (!o.skinBones.empty() || later) {
          r = o.skinBones.size() % 3 == 0 && o.skinBones.size() / 3 <= 0xFFFF && r;
          w.U16(static_cast<uint16>(o.skinBones.size() / 3));
          for (float f : o.skinBones) w.F32(f);
        }
        if (later) {
          w.U8(o.tessellated ? 1 : 0);
          if (o.tessellated) for (float f : o.tessellatedRect) w.F32(f);
          w.U32(o.particleBudget);
          w.F32(o.particleRate);
          w.F32(o.particleLife);
        }
      }
      // Lights are counted too, because lights and other objects share one list and parent indices
      // run over both.
      ++objectCount;
      return r;
    });
  }
  for (const auto& a : content.animations) {
    record(kRecordAnimation, [&] {
      bool r = w.Text(a.name);
      w.F32(a.duration);
      w.U32(a.keys);
      animations.insert(a.name);
      return r;
    });
  }
  for (const auto& a : content.animators) {
    record(kRecordAnimator, [&] {
      bool r = w.Text(a.name) && w.Text(a.animation) && w.Text(a.target);
      r = (a.animation.empty() || animations.count(a.animation) != 0) && r;
      w.U32(a.flags);
      // The parser recognises these lists by the bytes left in the record, so both counts are
      // written even when one list is empty.
      if (!a.targets.empty() || !a.blended.empty()) {
        r = a.targets.size() < 0x10000 && a.blended.size() < 0x10000 && r;
        w.U16(static_cast<uint16>(a.targets.size()));
        for (const std::string& t : a.targets) r = w.Text(t) && r;
        w.U16(static_cast<uint16>(a.blended.size()));
        for (const std::string& b : a.blended) r = w.Text(b) && animations.count(b) != 0 && r;
      }
      return r;
    });
  }
  for (const auto& t : content.typed) {
    record(kRecordTyped, [&] {
      bool r = w.Text(t.name) && t.bytes.size() <= kMaxTypedBytes;
      w.U32(t.typeId);
      w.U32(t.version);
      w.U32(static_cast<uint32>(t.bytes.size()));
      for (uint8 b : t.bytes) w.U8(b);
      return r;
    });
  }
  w.PatchU32(countAt, records);
  return ok;
}

// out is cleared first and filled as records are read, so after a failure it may hold the records
// before the damaged one. Use it only when the result is kArchiveOk.
eArchiveResult ParseArchive(const uint8* data, size_t size, ArchiveContent& out) {
  out = ArchiveContent();
  if (data == nullptr) return kArchiveBadFormat;
  Reader r(data, size);
  uint8 magic[4] = {};
  for (uint8& m : magic) {
    if (!r.U8(m)) return kArchiveBadFormat;
  }
  if (std::memcmp(magic, "KVAR", 4) != 0) return kArchiveBadFormat;
  uint16 version = 0, reserved = 0;
  uint32 count = 0;
  if (!r.U16(version) || !r.U16(reserved) || !r.U32(count)) return kArchiveBadFormat;
  // The version is tested before the count is judged, so an archive of another version is reported
  // as such and not as damaged.
  if (version != kArchiveVersion) return kArchiveBadVersion;
  // Every record needs at least its five header bytes: a count beyond that is damage.
  if (count > r.Left() / 5) return kArchiveBadFormat;
  std::set<std::string> textures, materials, meshes, animations;
  for (uint32 i = 0; i < count; ++i) {
    uint8 type;
    uint32 payload;
    if (!r.U8(type) || !r.U32(payload) || payload > r.Left()) return kArchiveBadFormat;
    // The record gets its own reader, limited to its payload, before the main reader moves on. A
    // damaged record therefore cannot read into the next one, and extra bytes at its end are
    // ignored.
    Reader p(data + r.Pos(), payload);
    r.Skip(payload);
    switch (type) {
      case kRecordTexture: {
        ArchiveTextureRecord t;
        if (!p.Text(t.name) || !p.U32(t.width) || !p.U32(t.height) || !p.U32(t.levels) || !p.U32(t.format))
          return kArchiveBadFormat;
        textures.insert(t.name);
        out.textures.push_back(std::move(t));
        break;
      }
      case kRecordMaterial: {
        ArchiveMaterialRecord m;
        uint16 n;
        if (!p.Text(m.name) || !p.U16(n)) return kArchiveBadFormat;
        for (uint16 k = 0; k < n; ++k) {
          std::pair<uint32, std::string> t;
          if (!p.U32(t.first) || !p.Text(t.second) || textures.count(t.second) == 0) return kArchiveBadFormat;
          m.textures.push_back(std::move(t));
        }
        if (!p.U16(n)) return kArchiveBadFormat;
        for (uint16 k = 0; k < n; ++k) {
          std::pair<uint32, std::array<float, 4>> param;
          if (!p.U32(param.first)) return kArchiveBadFormat;
          for (float& f : param.second) {
            if (!p.F32(f)) return kArchiveBadFormat;
          }
          m.parameters.push_back(param);
        }
        // A record that ends here is valid and has no effect parameters. The effect and technique
        // texts are optional in the same way, but only after the parameter names.
        if (p.Left() > 0) {
          if (!p.U16(n)) return kArchiveBadFormat;
          for (uint16 k = 0; k < n; ++k) {
            std::string name;
            if (!p.Text(name)) return kArchiveBadFormat;
            m.effectParams.push_back(std::move(name));
          }
          if (p.Left() > 0 && (!p.Text(m.effect) || !p.Text(m.technique))) return kArchiveBadFormat;
        }
        materials.insert(m.name);
        out.materials.push_back(std::move(m));
        break;
      }
      case kRecordMesh: {
        ArchiveMeshRecord m;
        uint16 n;
        if (!p.Text(m.name) || !p.U32(m.vertices) || !p.U16(n)) return kArchiveBadFormat;
        for (uint16 k = 0; k < n; ++k) {
          std::string name;
          if (!p.Text(name) || materials.count(name) == 0) return kArchiveBadFormat;
          m.materials.push_back(std::move(name));
        }
        // A mesh record may end after its material names; it then has no box and no instances.
        if (p.Left() > 0 && !ReadMeshTail(p, m)) return kArchiveBadFormat;
        meshes.insert(m.name);
        out.meshes.push_back(std::move(m));
        break;
      }
      case kRecordObject:
      case kRecordLight: {
        ArchiveObjectRecord o;
        if (!p.Text(o.name)) return kArchiveBadFormat;
        if (type == kRecordLight) {
          uint8 kind;
          // The kind is used as an index into kLightClasses, so the limit must hold before the
          // lookup.
          if (!p.U8(kind) || kind > 3) return kArchiveBadFormat;
          o.classId = kLightClasses[kind];
        } else if (!p.U32(o.classId) || IsLightClass(o.classId)) {
          // A light class in an object record is refused, so lights have a single stored form, the
          // one WriteArchive produces.
          return kArchiveBadFormat;
        }
        if (!p.U8(o.manager) || o.manager > 1 || !p.I32(o.parent)) return kArchiveBadFormat;
        // Tested against the objects read so far, so the parent exists and comes earlier. Build
        // relies on this when it indexes its own list with the parent number.
        if (o.parent < -1 || o.parent >= static_cast<int32>(out.objects.size())) return kArchiveBadFormat;
        for (float& f : o.matrix) {
          if (!p.F32(f)) return kArchiveBadFormat;
        }
        if (type == kRecordObject) {
          uint16 n;
          if (!p.Text(o.mesh) || (!o.mesh.empty() && meshes.count(o.mesh) == 0) || !p.U16(n)) return kArchiveBadFormat;
          for (uint16 k = 0; k < n; ++k) {
            std::pair<std::string, std::string> prop;
            if (!p.Text(prop.first) || !p.Text(prop.second)) return kArchiveBadFormat;
            o.properties.push_back(std::move(prop));
          }
          if (p.Left() > 0 && !ReadObjectTail(p, meshes, o)) return kArchiveBadFormat;
        }
        out.objects.push_back(std::move(o));
        break;
      }
      case kRecordAnimation: {
        ArchiveAnimationRecord a;
        if (!p.Text(a.name) || !p.F32(a.duration) || !p.U32(a.keys)) return kArchiveBadFormat;
        animations.insert(a.name);
        out.animations.push_back(std::move(a));
        break;
      }
      case kRecordAnimator: {
        ArchiveAnimatorRecord a;
        if (!p.Text(a.name) || !p.Text(a.animation) || !p.Text(a.target) || !p.U32(a.flags))
          return kArchiveBadFormat;
        // An empty name means no animation and is allowed. Target names are not checked; Build
        // looks up those of a multi-target animator and passes over the ones it does not find.
        if (!a.animation.empty() && animations.count(a.animation) == 0) return kArchiveBadFormat;
        if (p.Left() > 0) {
          uint16 n;
          if (!p.U16(n)) return kArchiveBadFormat;
          for (uint16 k = 0; k < n; ++k) {
            std::string name;
            if (!p.Text(name)) return kArchiveBadFormat;
            a.targets.push_back(std::move(name));
          }
          if (!p.U16(n)) return kArchiveBadFormat;
          for (uint16 k = 0; k < n; ++k) {
            std::string name;
            if (!p.Text(name) || animations.count(name) == 0) return kArchiveBadFormat;
            a.blended.push_back(std::move(name));
          }
        }
        out.animators.push_back(std::move(a));
        break;
      }
      case kRecordTyped: {
        ArchiveTypedRecord t;
        uint32 n;
        // The byte count is held against the rest of the record inside Bytes, before anything is
        // copied. The content stays raw here; Build hands it to the reader registered for the
        // type.
        if (!p.Text(t.name) || !p.U32(t.typeId) || !p.U32(t.version) || !p.U32(n) || !p.Bytes(t.bytes, n)) {
          return kArchiveBadFormat;
        }
        out.typed.push_back(std::move(t));
        break;
      }
      case kRecordRoot:
        // The root record may stand anywhere, and if there are several the last one counts.
        if (!p.U32(out.rootClassId)) return kArchiveBadFormat;
        break;
      default:
        break;  // a record of a later version
    }
  }
  return kArchiveOk;
}

// Optional parts appear only when they are present or not zero, so a missing word in the listing
// means the default.
std::string DumpArchive(const ArchiveContent& content) {
  std::string text;
  // Holds one formatted piece at a time. snprintf cuts a piece longer than 2047 characters, while
  // texts appended directly to the string have no such limit.
  char line[2048];
  if (content.rootClassId != 0) {
    std::snprintf(line, sizeof(line), "root class=0x%08X\n", content.rootClassId);
    text += line;
  }
  for (const auto& t : content.textures) {
    std::snprintf(line, sizeof(line), "texture %s %ux%u levels=%u format=0x%08X\n", t.name.c_str(), t.width,
                  t.height, t.levels, t.format);
    text += line;
  }
  for (const auto& m : content.materials) {
    text += "material " + m.name;
    for (const auto& t : m.textures) {
      std::snprintf(line, sizeof(line), " texture[0x%08X]=%s", t.first, t.second.c_str());
      text += line;
    }
    for (const auto& p : m.parameters) {
      std::snprintf(line, sizeof(line), " param[0x%08X]=%g,%g,%g,%g", p.first, p.second[0], p.second[1],
                    p.second[2], p.second[3]);
      text += line;
    }
    for (const auto& name : m.effectParams) text += " effectparam=" + name;
    if (!m.effect.empty()) text += " effect=" + m.effect;
    if (!m.technique.empty()) text += " technique=" + m.technique;
    text += "\n";
  }
  for (const auto& m : content.meshes) {
    std::snprintf(line, sizeof(line), "mesh %s vertices=%u", m.name.c_str(), m.vertices);
    text += line;
    for (const auto& name : m.materials) text += " material=" + name;
    if (m.hasBox) {
      std::snprintf(line, sizeof(line), " box=%g,%g,%g,%g,%g,%g", m.box[0], m.box[1], m.box[2], m.box[3], m.box[4],
                    m.box[5]);
      text += line;
    }
    if (m.instanceFlags != 0) {
      std::snprintf(line, sizeof(line), " instances=%zu flags=0x%X", m.instances.size(), m.instanceFlags);
      text += line;
    }
    text += "\n";
  }
  for (size_t i = 0; i < content.objects.size(); ++i) {
    const auto& o = content.objects[i];
    // The index is printed because parent= refers to it. Elements 12 to 14 of the matrix are the
    // translation, relative to the parent if there is one.
    std::snprintf(line, sizeof(line), "%s %zu %s class=0x%08X manager=%u parent=%d pos=%g,%g,%g",
                  IsLightClass(o.classId) ? "light" : "object", i, o.name.c_str(), o.classId, o.manager, o.parent,
                  o.matrix[12], o.matrix[13], o.matrix[14]);
    text += line;
    if (!o.mesh.empty()) text += " mesh=" + o.mesh;
    for (const auto& p : o.properties) text += " prop:" + p.first + "=" + p.second;
    // The type is an 8-bit number; to_string prints it as digits, where appending it directly
    // would add a character.
    for (const auto& p : o.typedProperties) text += " typed:" + p.name + "=" + std::to_string(p.type) + ":" + p.value;
    for (const auto& level : o.levels) {
      std::snprintf(line, sizeof(line), " level=%g:", level.distance);
      text += line;
      // Meshes of one level are joined by plus signs: distance 50 with meshes a and b gives "
      // level=50:a+b".
      for (size_t k = 0; k < level.meshes.size(); ++k) text += (k == 0 ? "" : "+") + level.meshes[k];
    }
    if (o.flags != 0) text += " flags=" + std::to_string(o.flags);
    if (!o.skinBones.empty()) text += " bones=" + std::to_string(o.skinBones.size() / 3);
    if (o.tessellated) {
      std::snprintf(line, sizeof(line), " tessellated=%g,%g,%g,%g", o.tessellatedRect[0], o.tessellatedRect[1],
                    o.tessellatedRect[2], o.tessellatedRect[3]);
      text += line;
    }
    if (o.particleBudget != 0) {
      std::snprintf(line, sizeof(line), " particles=%u,%g,%g", o.particleBudget, o.particleRate, o.particleLife);
      text += line;
    }
    text += "\n";
  }
  for (const auto& a : content.animations) {
    std::snprintf(line, sizeof(line), "animation %s duration=%g keys=%u\n", a.name.c_str(), a.duration, a.keys);
    text += line;
  }
  for (const auto& a : content.animators) {
    std::snprintf(line, sizeof(line), "animator %s animation=%s target=%s flags=%u", a.name.c_str(),
                  a.animation.c_str(), a.target.c_str(), a.flags);
    text += line;
    for (const std::string& t : a.targets) text += " target=" + t;
    for (const std::string& b : a.blended) text += " blend=" + b;
    text += "\n";
  }
  for (const auto& t : content.typed) {
    std::snprintf(line, sizeof(line), "typed %s type=0x%08X version=%u bytes=%zu\n", t.name.c_str(), t.typeId, t.version,
                  t.bytes.size());
    text += line;
  }
  return text;
}

// Returns true with the whole content or false with out empty. An empty file counts as success
// here, and ParseArchive then refuses it for lack of a header.
bool ReadWholeFile(const char* path, std::vector<uint8>& out, size_t maxSize) {
  out.clear();
  if (path == nullptr || path[0] == '\0') return false;
  GFile* file = KIV::fopen(path, kFileRead);
  if (file == nullptr) return false;
  const int64 size = fsize(file);
  // The size is tested before the buffer is made, so a file over the limit costs no memory. A
  // negative size is refused first, because the cast would turn it into a huge number.
  bool ok = size >= 0 && static_cast<uint64>(size) <= maxSize;
  if (ok) {
    out.resize(static_cast<size_t>(size));
    // An empty vector may have a null data pointer, so nothing is read for size 0. A short read
    // counts as failure.
    ok = size == 0 || fread(out.data(), 1, out.size(), file) == out.size();
  }
  fclose(file);
  if (!ok) out.clear();
  return ok;
}

}  // namespace KIV
