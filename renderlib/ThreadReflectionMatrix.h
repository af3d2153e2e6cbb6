#pragma once
// CThreadReflectionMatrix: the water-reflection matrix the game side writes and the renderer reads,
// exchanged at the engine's synchronisation point. Two matrices, one per side; both start as the
// mirror in the ground plane, diag(1, -1, 1, 1).
#include "genericlib/math/GMatrix.h"
#include "kiv/core/Types.h"
#include "kiv/threads/ThreadSync.h"

namespace RenderLib {

class CThreadReflectionMatrix : public KIV::ThreadSync {
 public:
  static constexpr KIV::int32 kKind = 4;

  // The side indices are the object's own buffer indices when it is made: the game side is the
  // source, the render side the destination.
  CThreadReflectionMatrix();

  // Copies the source side's matrix over the destination's; never finished.
  bool Synchronize() override;

  KIV::GMatrix& GetMatrix(int side) { return m_matrix[side & 1]; }
  const KIV::GMatrix& GetMatrix(int side) const { return m_matrix[side & 1]; }
  KIV::int32 GetDestinationIndex() const { return m_destination; }
  KIV::int32 GetSourceIndex() const { return m_source; }
  void SetIndices(KIV::int32 destination, KIV::int32 source) {
    m_destination = destination;
    m_source = source;
  }

  static KIV::GMatrix Mirror();

 private:
  KIV::int32 m_destination;
  KIV::int32 m_source;
  KIV::GMatrix m_matrix[2];
};

}  // namespace RenderLib
