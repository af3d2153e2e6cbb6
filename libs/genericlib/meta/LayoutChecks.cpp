// The engine's reflection reads and writes these program types by their layout alone (it only declares
// them): pin the layouts it relies on, so that a change here fails the build instead of the data.
#include <cstddef>

#include "genericlib/CObjectId.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GQuaternion.h"
#include "genericlib/math/GVector.h"

static_assert(sizeof(CObjectId) == 8 && offsetof(CObjectId, m_low) == 0 && offsetof(CObjectId, m_high) == 4,
              "an identifier is its low word, then its high word");
static_assert(sizeof(KIV::GVector2) == 2 * sizeof(float) && offsetof(KIV::GVector2, y) == sizeof(float));
static_assert(sizeof(KIV::GVector3) == 3 * sizeof(float) && offsetof(KIV::GVector3, z) == 2 * sizeof(float));
static_assert(sizeof(KIV::GVector4) == 4 * sizeof(float) && offsetof(KIV::GVector4, w) == 3 * sizeof(float));
static_assert(sizeof(KIV::GQuaternion) == 4 * sizeof(float) && offsetof(KIV::GQuaternion, w) == 3 * sizeof(float));
static_assert(sizeof(KIV::GMatrix) == 16 * sizeof(float));
