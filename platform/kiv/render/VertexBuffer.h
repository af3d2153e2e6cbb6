#pragma once
// KIV::IVertexBuffer and KIV::CVertexDeclaration, headless: a vertex buffer keeps its bytes so that
// the draws that read it can be recorded; a declaration keeps the element list of its buffers.
//
// Element types (the engine's codes): 81 two floats, 82 three floats, 91 a 32-bit colour, 93 two half
// floats, 95 four half floats. Usages: 0 position, 3 normal, 5 colour, 6 texture coordinates, 7 tangent. The list ends with
// kVertexElementEnd.
#include <vector>

#include "kiv/core/Types.h"
#include "kiv/render/Object.h"

namespace KIV {

struct VertexElement {
  uint16 type;
  uint16 usage;
  uint16 usageIndex;
};

inline constexpr uint16 kVertexTypeFloat2 = 81;
inline constexpr uint16 kVertexTypeFloat3 = 82;
inline constexpr uint16 kVertexTypeFloat4 = 83;
inline constexpr uint16 kVertexTypeColor = 91;
inline constexpr uint16 kVertexTypeHalf2 = 93;
inline constexpr uint16 kVertexTypeHalf4 = 95;
inline constexpr uint16 kVertexTypeEnd = 0xFFFF;
inline constexpr VertexElement kVertexElementEnd = {kVertexTypeEnd, 0, 0};
inline constexpr uint16 kVertexUsagePosition = 0;
inline constexpr uint16 kVertexUsageNormal = 3;
inline constexpr uint16 kVertexUsageColor = 5;
inline constexpr uint16 kVertexUsageTexCoord = 6;
inline constexpr uint16 kVertexUsageTangent = 7;

// Bytes of one element of a type (0 for an unknown type).
KIV_API uint32 VertexElementSize(uint16 type);

class KIV_API IVertexBuffer : public NamedObject {
 public:
  // `elements` ends with kVertexElementEnd; the stride is the sum of the element sizes.
  IVertexBuffer(uint32 count, const VertexElement* elements);
  // A buffer of records of the stride that no element list describes (instance data).
  IVertexBuffer(uint32 count, uint32 stride);

  uint32 GetNumElements() const { return m_count; }
  uint32 GetStride() const { return m_stride; }
  const std::vector<VertexElement>& GetElements() const { return m_elements; }
  // Writable memory of the whole buffer until UnlockData; null when the buffer is already locked.
  void* LockData(int mode);
  void UnlockData();
  bool IsLocked() const { return m_locked; }
  int GetLockCount() const { return m_lockCount; }
  int GetLastLockMode() const { return m_lockMode; }
  const uint8* GetData() const { return m_bytes.data(); }
  uint8* GetData() { return m_bytes.data(); }
  // Whether the buffer's vertices carry a three-float position (the position element, usage 0).
  virtual bool HasPositions() const;
  // Vertex index's position read from locked memory (LockData's pointer); false without a
  // position element or past the last vertex.
  bool GetPosition(const void* locked, uint32 index, float out[3]) const;
  // Instance buffers: which parts of their records the model uses (0 for a plain vertex buffer).
  void SetInstanceFlags(uint32 flags) { m_instanceFlags = flags; }
  uint32 GetInstanceFlags() const { return m_instanceFlags; }

 private:
  uint32 m_count;
  uint32 m_stride = 0;
  std::vector<VertexElement> m_elements;
  std::vector<uint8> m_bytes;
  bool m_locked = false;
  int m_lockCount = 0;
  int m_lockMode = -1;
  uint32 m_instanceFlags = 0;
};

class KIV_API CVertexDeclaration : public Object {
 public:
  explicit CVertexDeclaration(const std::vector<VertexElement>& elements) : m_elements(elements) {}
  const std::vector<VertexElement>& GetElements() const { return m_elements; }

 private:
  std::vector<VertexElement> m_elements;
};

}  // namespace KIV
