#pragma once
#include <type_traits>

// The race camera loader's small services: the name of a race's weather (camera after-effect
// categories are chosen by it) and the reading of one camera configuration file as a record of the
// camera configuration family (manager, camera set, near-plane adjuster, smoothing rules, collision
// specializer).
#include "cameralib/CameraMng.h"
#include "cameralib/CameraSet.h"
#include "cameralib/FramingBehaviours.h"
#include "cameralib/SplineParameterSpecializer.h"
#include "genericlib/xml/XmlMetadataReader.h"

class CAbsRace;

// "Clear", "Wet", "Cloudy" or "Rain" by the race's weather id; "Clear" for any other id, an unset
// one or no race.
const char* GetRaceWeatherName(const CAbsRace* race);

namespace camera_config_detail {
template <class T>
struct IsCameraConfigRecord : std::false_type {};
template <> struct IsCameraConfigRecord<cameralib::CZL_CameraMng::SZL_Params> : std::true_type {};
template <> struct IsCameraConfigRecord<cameralib::CZL_CameraSet::SZL_Params> : std::true_type {};
template <> struct IsCameraConfigRecord<cameralib::CZL_NearplaneAdjuster::SZL_Params> : std::true_type {};
template <> struct IsCameraConfigRecord<cameralib::CZL_CameraMng::SZL_SmoothTransitionRuleSet> : std::true_type {};
template <> struct IsCameraConfigRecord<cameralib::SplineParameterSpecializer> : std::true_type {};
}  // namespace camera_config_detail

// The file read into existing (or into a new record of T, or of the family class its root element
// names, when existing is null); null when the file cannot be read.
template <class T>
T* ReadCameraConfigFile(const char* fileName, T* existing) {
  static_assert(camera_config_detail::IsCameraConfigRecord<T>::value, "not a camera configuration record");
  if (fileName == nullptr || fileName[0] == '\0') return nullptr;
  XmlMetadataReader reader;
  return static_cast<T*>(reader.ReadFile(fileName, existing, T::GetMetadata()));
}
