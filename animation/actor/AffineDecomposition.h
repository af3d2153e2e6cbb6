#pragma once
// Splits a 4 x 4 matrix into translation, sign, rotation, stretch rotation and stretch factors by the
// polar decomposition M = T F R U K U^T (the published method of Shoemake and Duff).
#include "animation/mcore/Matrix.h"

namespace AnimKit {

class AffineDecomposition {
 public:
  AffineDecomposition() = default;
  explicit AffineDecomposition(const MCore::Matrix& matrix) { Decompose(matrix); }

  // From a matrix in the kit's layout (rows, translation in the fourth row).
  void Decompose(const MCore::Matrix& matrix);
  MCore::Matrix ToMatrix() const;
  static MCore::Matrix TransposedCopy(const MCore::Matrix& matrix) { return matrix.Transposed(); }

  const MCore::Quaternion& GetRotation() const { return m_rotation; }
  const MCore::Quaternion& GetStretchRotation() const { return m_stretchRotation; }
  const MCore::Vector3& GetScale() const { return m_scale; }
  const MCore::Vector3& GetTranslation() const { return m_translation; }
  float GetSign() const { return m_sign; }

 private:
  MCore::Quaternion m_rotation;
  MCore::Quaternion m_stretchRotation;
  MCore::Vector3 m_scale{1.0f, 1.0f, 1.0f};
  MCore::Vector3 m_translation;
  float m_sign = 1.0f;
};

}  // namespace AnimKit
