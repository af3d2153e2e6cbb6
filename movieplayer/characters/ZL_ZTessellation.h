#pragma once
// The pieces of shape tessellation: paths under construction, curve flattening, fill colouring,
// ear clipping and line widening.
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class CZL_ZGradient;
struct FillStyle;
struct LineStyle;
namespace UI {
class SpriteEntry;
}

namespace ZTessellation {
// A path holds at most this many entries; its arrays jump straight to it on their first growth.
inline constexpr int kMaxPathPoints = 2048;
// A line path is cut to this many points before widening (two strip entries a point).
inline constexpr int kMaxLinePoints = kMaxPathPoints / 2;
inline constexpr float kSamePoint = 0.001f;
inline constexpr float kCloseDistance2 = 0.0001f;
inline constexpr float kCurveTolerance = 1.75f;

bool SamePoint(const KIV::GVector2& a, const KIV::GVector2& b);
bool Closes(const KIV::GVector2& first, const KIV::GVector2& point);
}  // namespace ZTessellation

// A growable array of the paths: room for `initial` at first, then straight to the maximum.
template <class T>
class ZPathArray {
 public:
  explicit ZPathArray(int initial) : m_initial(initial) {}
  // False when the array is full.
  bool Append(const T& value) {
    if (m_items.Count() >= ZTessellation::kMaxPathPoints) return false;
    if (m_items.Count() == m_items.Capacity()) {
      m_items.Reserve(m_items.Capacity() == 0 ? m_initial : ZTessellation::kMaxPathPoints);
    }
    return m_items.PushBack(value);
  }
  int Count() const { return m_items.Count(); }
  T& operator[](int i) { return m_items[i]; }
  const T& operator[](int i) const { return m_items[i]; }
  T& Last() { return m_items[m_items.Count() - 1]; }
  void Truncate(int n) {
    if (n < m_items.Count()) m_items.Resize(n);
  }
  void Clear() { m_items.Clear(); }

 private:
  KIV::CGrowableArray<T> m_items;
  int m_initial;
};

struct FillPath {
  ZPathArray<KIV::GVector2> points{8};
  ZPathArray<KIV::GVector2> texCoords{8};
  ZPathArray<KIV::uint32> colours{8};  // 0xAARRGGBB
  UI::SpriteEntry* texture = nullptr;
  // A point with texture coordinate (0, 0) and colour 0, below the maximum.
  bool Append(const KIV::GVector2& p);
};

struct LinePath {
  ZPathArray<KIV::GVector2> points{32};
  KIV::uint32 colour = 0;  // 0xAARRGGBB
};

struct QuadCurve {
  KIV::GVector2 start, end, control;
  float flatness = 0.0f;

  void Set(const KIV::GVector2& start, const KIV::GVector2& controlDelta, const KIV::GVector2& anchorDelta);
  // The distance from the control point to the segment start-end.
  void ComputeFlatness();
  void Split(QuadCurve* first, QuadCurve* second) const;
  // Appends the curve's points after its start (ending with its end point) by midpoint subdivision.
  static void Flatten(const QuadCurve& curve, ZPathArray<KIV::GVector2>& out, float tolerance);
};

// Colours and texture coordinates of a finished fill path by its style.
void ApplyFillStyle(const FillStyle* style, FillPath& path);
float PolygonArea(const KIV::GVector2* points, int n);
// Point indices, three a triangle; false for fewer than 3 points or a polygon that is not simple
// (the triangles found until then are kept).
bool EarClipTriangulate(const KIV::GVector2* points, int n, KIV::CGrowableArray<int>& out);
bool IsEar(const KIV::GVector2* points, const int* v, int nv, int u, int vi, int w);
// The path's points become a strip of twice as many (paths of fewer than 2 points stay empty).
void WidenPolyline(const LineStyle& style, LinePath& path);
