/*
 * Holds the reflection matrix twice and copies it one way, from the source index to the
 * destination index, at each synchronisation.
 */
#include "renderlib/ThreadReflectionMatrix.h"

namespace RenderLib {

// Negates y only: the point (2, 3, 4) goes to (2, -3, 4).
KIV::GMatrix CThreadReflectionMatrix::Mirror() {
  KIV::GMatrix m;
  m.m[0][0] = 1.0f;
  m.m[1][1] = -1.0f;
  m.m[2][2] = 1.0f;
  m.m[3][3] = 1.0f;
  return m;
}

CThreadReflectionMatrix::CThreadReflectionMatrix()
    : m_destination(static_cast<KIV::int32>(GetBufferIndex(1))), m_source(static_cast<KIV::int32>(GetBufferIndex(0))) {
  SetSyncId(kKind);
  m_matrix[0] = m_matrix[1] = Mirror();
}

bool CThreadReflectionMatrix::Synchronize() {
  // Indices outside the two sides name nothing to copy.
  if (m_source >= 0 && m_source < 2 && m_destination >= 0 && m_destination < 2 && m_source != m_destination) {
    // Anything written to the destination side is overwritten here.
    m_matrix[m_destination] = m_matrix[m_source];
  }
  return false;
}

}  // namespace RenderLib
