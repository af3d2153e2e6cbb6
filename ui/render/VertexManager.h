#pragma once
// UI::VertexManager: the engine vertex buffers into which one draw list writes the vertices of a
// frame (while the device keeps no draw log nothing reads those bytes, and none are written).
// Buffers are filled in order; a partly filled buffer never takes a request that would end exactly at
// its capacity (the request moves on to the next buffer), a fresh one takes a request of exactly its
// size. Once the last buffer is passed every request fails until the next Lock.
//
// Vertex layout, 20 bytes: position x, y, z (floats), texture u, v (half floats), colour (alpha in
// bits 24-31, then red, green, blue).
#include <cmath>
#include <cstring>

#include "genericlib/math/HalfFloat.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "ui/render/PreparedVertex.h"

namespace KIV {
class CEngine;
class IVertexBuffer;
class CVertexDeclaration;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace UI {

class VertexManager {
 public:
  static constexpr KIV::uint32 kVertexSize = 20;
  static constexpr KIV::uint32 kBufferCreationValue = 0x45966538u;
  static constexpr int kLockMode = 2;
  static constexpr KIV::uint32 kNoIndex = 0xFFFFFFFFu;

  // Reflected settings: the callers pass the same values to Init directly.
  struct VertexBufferConfig {
    KIV::uint32 uiVertexCount = 0;
    static KIV::Metadata::Class* GetMetadata();
  };
  struct Config {
    bool Vertices2d = false;
    bool Growable = false;
    KIV::CGrowableArray<VertexBufferConfig> VertexBuffers;
    static KIV::Metadata::Class* GetMetadata();
  };

  VertexManager() = default;
  ~VertexManager();
  VertexManager(const VertexManager&) = delete;
  VertexManager& operator=(const VertexManager&) = delete;

  // Releases what is held, then makes one buffer per count and the declaration. False when the device
  // refused a buffer (the ones made stay) or the declaration.
  bool Init(KIV::CEngine* engine, const char* name, const KIV::uint32* counts, KIV::uint32 number, int mode);
  void Release();
  // Makes buffer 0 current and locks it; the capacity, 0 without buffers.
  KIV::uint32 Lock();
  void Unlock();
  bool IsLocked() const { return m_locked != nullptr; }
  // Whether the writers store vertex bytes under the lock in effect (without one: true).
  bool WritesBytes() const { return m_bytesRead; }
  // n consecutive vertices: the buffer and the first index, or false, null and kNoIndex.
  bool Allocate(KIV::uint32 n, KIV::IVertexBuffer** buffer, KIV::uint32* first);
  // Whether Allocate(n) would take the n vertices from the locked current buffer.
  bool FitsCurrent(KIV::uint64 n) const { return HasLockedCurrent() && m_used + n < m_capacity; }
  // One vertex at the index of the locked current buffer; false when nothing is locked or the index
  // lies outside it.
  // (Inline: the draw lists write every vertex of a frame through it.)
  bool WriteVertex(KIV::uint32 index, const float* position, int dimensions, const float* uv, KIV::uint32 argb);
  // count vertices from index first on: 2D positions, texture coordinates (none: zero) and the colour
  // argbOf(i) gives vertex i. The same bytes as count WriteVertex calls; the lock and the bounds are
  // looked at once for the run.
  template <typename ArgbOf>
  void WriteVertices2d(KIV::uint32 first, KIV::uint32 count, const float* positions, const float* uvs,
                       ArgbOf argbOf);
  // The same from 3D positions (12 bytes each: x, y, z) and one colour for all.
  void WriteVertices3d(KIV::uint32 first, KIV::uint32 count, const void* positions, const float* uvs,
                       KIV::uint32 argb);
  // The same with the texture coordinates as halves already (two per vertex, TexCoordToHalf's; none:
  // zero).
  void WriteVertices3dHalfUV(KIV::uint32 first, KIV::uint32 count, const void* positions, const KIV::uint16* st,
                             KIV::uint32 argb);
  // The same for vertices prepared with PrepareVertex2d.
  template <typename ArgbOf>
  void WritePreparedVertices(KIV::uint32 first, KIV::uint32 count, const PreparedVertex* vertices, ArgbOf argbOf);
  // The same with one colour per run of `run` vertices: vertex i gets argbOfRun(i / run).
  template <typename ArgbOfRun>
  void WritePreparedRuns(KIV::uint32 first, KIV::uint32 count, const PreparedVertex* vertices, KIV::uint32 run,
                         ArgbOfRun argbOfRun);

  KIV::CVertexDeclaration* GetDeclaration() const { return m_declaration; }
  int GetBufferCount() const { return m_buffers.Count(); }
  KIV::IVertexBuffer* GetBuffer(int index) const;
  int GetMode() const { return m_mode; }
  KIV::uint32 GetCurrent() const { return m_current; }
  KIV::uint32 GetUsed() const { return m_used; }

 private:
  bool LockCurrent();
  // Whether a buffer is locked and the current one is among the buffers: the only state in which
  // anything may be written or unlocked, whatever the counters say.
  bool HasLockedCurrent() const {
    return m_locked != nullptr && m_current < static_cast<KIV::uint32>(m_buffers.Count());
  }
  // Where vertex first lies in the locked current buffer and how many of the count from it do (*n);
  // null when none does, or when the buffer's bytes go unread.
  KIV::uint8* LockedRun(KIV::uint32 first, KIV::uint32 count, KIV::uint32* n) const;
  // vertexOf(i, at) for the vertices first + i of the run that lie in the locked current buffer.
  template <typename VertexOf>
  void WriteRun(KIV::uint32 first, KIV::uint32 count, VertexOf vertexOf);
  // The 3D writers: stOf(i, st) gives the halves of vertex i.
  template <typename StOf>
  void WritePositions3d(KIV::uint32 first, KIV::uint32 count, const void* positions, KIV::uint32 argb, StOf stOf);

  KIV::CGrowableArray<KIV::IVertexBuffer*> m_buffers;
  KIV::CVertexDeclaration* m_declaration = nullptr;
  KIV::uint32 m_current = 0;
  KIV::uint32 m_capacity = 0;
  KIV::uint32 m_used = 0;
  int m_mode = 1;
  KIV::uint8* m_locked = nullptr;
  // Whether anyone reads the bytes of the buffer locked last: only the device's draw log does, so a
  // lock taken while the device keeps no logs takes the allocations but writes no vertex.
  bool m_bytesRead = true;
};

namespace half_detail {
// FloatToHalf's cases by the exponent of the rounded value, for any value but NaN: the half's bits are
// add + ((mantissa | 1024) >> shift). Below 101 the value is lost (shift 24), up to 112 it is
// subnormal, up to 142 normal (the implicit 1024 and add give the exponent), above it infinity.
struct ExponentCase {
  KIV::uint16 add;
  KIV::uint8 shift;
};
struct ExponentCases {
  ExponentCase of[256];
};
constexpr ExponentCases MakeExponentCases() {
  ExponentCases t{};
  for (KIV::uint32 e = 0; e < 256; ++e) {
    if (e < 101u) {
      t.of[e] = {0, 24};
    } else if (e < 113u) {
      t.of[e] = {0, static_cast<KIV::uint8>(113u - e)};
    } else if (e <= 142u) {
      t.of[e] = {static_cast<KIV::uint16>((e - 113u) << 10), 0};
    } else {
      t.of[e] = {0x7C00u, 24};
    }
  }
  return t;
}
inline constexpr ExponentCases kExponentCases = MakeExponentCases();
}  // namespace half_detail

// IEEE half precision of a texture coordinate: nearest, ties away from zero; too large values become
// infinity and NaN stays NaN. Bit for bit FloatToHalf for every other value, by table: the vertex
// writers convert two per vertex.
inline KIV::uint16 TexCoordToHalf(float value) {
  KIV::uint32 bits;
  std::memcpy(&bits, &value, sizeof bits);
  const KIV::uint32 sign = (bits >> 16) & 0x8000u;
  if ((bits & 0x7FFFFFFFu) > 0x7F800000u) return static_cast<KIV::uint16>(sign | 0x7E00u);
  // Rounding on the highest dropped bit: its carry runs through the mantissa into the exponent (never
  // out of it: only a NaN has a full mantissa under the largest exponent).
  const KIV::uint32 rounded = bits + (bits & 0x1000u);
  const half_detail::ExponentCase& c = half_detail::kExponentCases.of[(rounded >> 23) & 0xFFu];
  return static_cast<KIV::uint16>(sign | (c.add + ((((rounded >> 13) & 0x3FFu) | 1024u) >> c.shift)));
}

// A vertex's two texture coordinates (none: zero) as halves.
inline void PrepareTexCoords(const float* uv, KIV::uint16* st) {
  st[0] = TexCoordToHalf(uv != nullptr ? uv[0] : 0.0f);
  st[1] = TexCoordToHalf(uv != nullptr ? uv[1] : 0.0f);
}

// The 16 bytes of a vertex before its colour: its position and its texture coordinates as halves.
// The writers below taking float texture coordinates encode through this or, when they copy the
// positions as bytes, through PrepareTexCoords; the others store the halves they are given.
inline PreparedVertex PrepareVertex(float x, float y, float z, const float* uv) {
  PreparedVertex v;
  v.xyz[0] = x;
  v.xyz[1] = y;
  v.xyz[2] = z;
  PrepareTexCoords(uv, v.st);
  return v;
}

// The 20 bytes of a vertex at `at`: the prepared part, then the colour.
inline void StoreVertex(KIV::uint8* at, const PreparedVertex& vertex, KIV::uint32 argb) {
  std::memcpy(at, &vertex, sizeof(PreparedVertex));
  std::memcpy(at + sizeof(PreparedVertex), &argb, sizeof argb);
}

// The bytes WriteVertex writes for a 2D position and texture coordinates (none: zero), less the colour.
inline PreparedVertex PrepareVertex2d(const float* position, const float* uv) {
  return PrepareVertex(position[0], position[1], 0.0f, uv);
}

inline bool VertexManager::WriteVertex(KIV::uint32 index, const float* position, int dimensions, const float* uv,
                                       KIV::uint32 argb) {
  if (m_locked == nullptr || index >= m_capacity || position == nullptr) return false;
  if (!m_bytesRead) return true;
  StoreVertex(m_locked + static_cast<size_t>(index) * kVertexSize,
              PrepareVertex(position[0], position[1], dimensions >= 3 ? position[2] : 0.0f, uv), argb);
  return true;
}

inline KIV::uint8* VertexManager::LockedRun(KIV::uint32 first, KIV::uint32 count, KIV::uint32* n) const {
  if (m_locked == nullptr || first >= m_capacity || !m_bytesRead) return nullptr;
  *n = count < m_capacity - first ? count : m_capacity - first;
  return m_locked + static_cast<size_t>(first) * kVertexSize;
}

template <typename VertexOf>
inline void VertexManager::WriteRun(KIV::uint32 first, KIV::uint32 count, VertexOf vertexOf) {
  KIV::uint32 n = 0;
  KIV::uint8* v = LockedRun(first, count, &n);
  if (v == nullptr) return;
  for (KIV::uint32 i = 0; i < n; ++i, v += kVertexSize) vertexOf(i, v);
}

template <typename ArgbOf>
inline void VertexManager::WriteVertices2d(KIV::uint32 first, KIV::uint32 count, const float* positions,
                                           const float* uvs, ArgbOf argbOf) {
  if (positions == nullptr) return;
  WriteRun(first, count, [positions, uvs, &argbOf](KIV::uint32 i, KIV::uint8* v) {
    StoreVertex(v, PrepareVertex(positions[2 * i], positions[2 * i + 1], 0.0f, uvs != nullptr ? uvs + 2 * i : nullptr),
                argbOf(i));
  });
}

template <typename StOf>
inline void VertexManager::WritePositions3d(KIV::uint32 first, KIV::uint32 count, const void* positions,
                                            KIV::uint32 argb, StOf stOf) {
  if (positions == nullptr) return;
  WriteRun(first, count, [positions, argb, &stOf](KIV::uint32 i, KIV::uint8* v) {
    PreparedVertex vertex;
    std::memcpy(vertex.xyz, static_cast<const KIV::uint8*>(positions) + 12 * static_cast<size_t>(i), 12);
    stOf(i, vertex.st);
    StoreVertex(v, vertex, argb);
  });
}

inline void VertexManager::WriteVertices3d(KIV::uint32 first, KIV::uint32 count, const void* positions,
                                           const float* uvs, KIV::uint32 argb) {
  WritePositions3d(first, count, positions, argb, [uvs](KIV::uint32 i, KIV::uint16* st) {
    PrepareTexCoords(uvs != nullptr ? uvs + 2 * i : nullptr, st);
  });
}

inline void VertexManager::WriteVertices3dHalfUV(KIV::uint32 first, KIV::uint32 count, const void* positions,
                                                 const KIV::uint16* st, KIV::uint32 argb) {
  WritePositions3d(first, count, positions, argb, [st](KIV::uint32 i, KIV::uint16* out) {
    out[0] = st != nullptr ? st[2 * i] : TexCoordToHalf(0.0f);
    out[1] = st != nullptr ? st[2 * i + 1] : TexCoordToHalf(0.0f);
  });
}

template <typename ArgbOf>
inline void VertexManager::WritePreparedVertices(KIV::uint32 first, KIV::uint32 count, const PreparedVertex* vertices,
                                                 ArgbOf argbOf) {
  if (vertices == nullptr) return;
  WriteRun(first, count, [vertices, &argbOf](KIV::uint32 i, KIV::uint8* v) { StoreVertex(v, vertices[i], argbOf(i)); });
}

template <typename ArgbOfRun>
inline void VertexManager::WritePreparedRuns(KIV::uint32 first, KIV::uint32 count, const PreparedVertex* vertices,
                                             KIV::uint32 run, ArgbOfRun argbOfRun) {
  KIV::uint32 n = 0;
  KIV::uint8* v = vertices != nullptr && run != 0 ? LockedRun(first, count, &n) : nullptr;
  if (v == nullptr) return;
  for (KIV::uint32 i = 0, r = 0; i < n; ++r) {
    const KIV::uint32 argb = argbOfRun(r);
    const KIV::uint32 end = n - i < run ? n : i + run;
    for (; i < end; ++i, v += kVertexSize) StoreVertex(v, vertices[i], argb);
  }
}

// The forced metadata of the settings records (built before the entry).
extern KIV::Metadata::Class* const g_pVertexBufferConfigMetadata;
extern KIV::Metadata::Class* const g_pVertexManagerConfigMetadata;

}  // namespace UI
