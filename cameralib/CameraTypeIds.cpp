/*
 * Maps camera type enumerators to their data names and to identifiers hashed from those names.
 * Names and enumerators expand from one macro list, so an enumerator's value is its index in both
 * the name table and the getter table.
 */
#include "cameralib/CameraTypeIds.h"

#include <array>
#include <utility>

namespace cameralib {

namespace {

constexpr const char* kTypeNames[] = {
#define ZEPH_CAMERA_TYPE_NAME(e, name) name,
    ZEPH_CAMERA_TYPE_NAMES(ZEPH_CAMERA_TYPE_NAME)
#undef ZEPH_CAMERA_TYPE_NAME
};
constexpr int kTypeCount = static_cast<int>(ECameraType::Count);
static_assert(sizeof(kTypeNames) / sizeof(kTypeNames[0]) == kTypeCount);

// One static per type, hashed when its getter first runs.
template <int I>
const CObjectId& TypeIdEntry() {
  static const CObjectId s_id(kTypeNames[I]);
  return s_id;
}

using Getter = const CObjectId& (*)();

// Builds one getter address per index at compile time; no name is hashed until its getter is
// called.
template <int... I>
constexpr auto MakeGetters(std::integer_sequence<int, I...>) {
  return std::array<Getter, sizeof...(I)>{&TypeIdEntry<I>...};
}

}  // namespace

const char* GetCameraTypeName(ECameraType type) {
  const int i = static_cast<int>(type);
  return i >= 0 && i < kTypeCount ? kTypeNames[i] : "";
}

const CObjectId& GetCameraTypeId(ECameraType type) {
  static constexpr auto kGetters = MakeGetters(std::make_integer_sequence<int, kTypeCount>{});
  const int i = static_cast<int>(type);
  // Count and values outside the table get the zero identifier, so callers always receive a valid
  // reference.
  return i >= 0 && i < kTypeCount ? kGetters[i]() : kNoCameraTypeId;
}

bool IsCameraType(const CObjectId* recordType, const CObjectId& type) {
  const CObjectId& id = recordType != nullptr ? *recordType : kNoCameraTypeId;
  return id.m_low == type.m_low && id.m_high == type.m_high;
}

}  // namespace cameralib

const CObjectId& TypeIdOfTvCameraSet() { return cameralib::GetCameraTypeId(cameralib::ECameraType::TvCameraSet); }
