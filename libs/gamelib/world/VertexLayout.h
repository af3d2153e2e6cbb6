#pragma once
// VertexLayout: where the elements the game writes itself (position, normal, colour, texture
// coordinates, tangent) lie in a vertex of a buffer, and the writers that put them there. An
// element the buffer lacks is skipped.
#include "kiv/core/Types.h"

namespace KIV {
class IVertexBuffer;
struct VertexElement;
}  // namespace KIV

class VertexLayout {
 public:
  explicit VertexLayout(const KIV::IVertexBuffer* buffer);

  bool HasNormal() const { return m_normal >= 0; }
  bool HasColour() const { return m_colour >= 0; }
  bool HasTexCoord() const { return m_texCoord >= 0; }
  bool HasTangent() const { return m_tangent >= 0; }
  KIV::uint32 GetStride() const { return m_stride; }
  // The position's byte offset in a vertex (-1: the buffer has none).
  int GetPositionOffset() const { return m_position; }

  // vertex: the start of one vertex in the locked memory.
  void SetPosition(KIV::uint8* vertex, const float p[3]) const;
  void GetPosition(const KIV::uint8* vertex, float p[3]) const;
  void SetNormal(KIV::uint8* vertex, const float n[3]) const;
  void SetTangent(KIV::uint8* vertex, const float t[3]) const;
  void SetTexCoord(KIV::uint8* vertex, float u, float v) const;
  // A 32-bit ARGB colour, or four floats in [0, 1] (r, g, b, a).
  void SetColour(KIV::uint8* vertex, KIV::uint32 argb) const;
  void SetColour(KIV::uint8* vertex, const float rgba[4]) const;
  // The ARGB colour the float form writes (each channel clamped to [0, 1] and rounded).
  static KIV::uint32 PackColour(const float rgba[4]);

  // The element lists the drawables and trails create their buffers with (ended).
  static const KIV::VertexElement* PositionTexColour();
  static const KIV::VertexElement* PositionColour();
  static const KIV::VertexElement* PositionTex();

 private:
  KIV::uint32 m_stride = 0;
  int m_position = -1;
  int m_normal = -1;
  int m_colour = -1;
  int m_texCoord = -1;
  int m_tangent = -1;
};
