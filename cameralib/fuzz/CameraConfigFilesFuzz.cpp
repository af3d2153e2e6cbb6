// Fuzz target of the camera configuration files: the first byte picks one of the five records of the
// family (manager, camera set, near-plane adjuster, smoothing rules, collision specializer) and
// whether the file is read into a new record or into one read before from the same text; the rest is
// the file's XML text. The record read (if any) is destroyed again. Nothing may crash, hang or leak.
#include <cstdint>
#include <string>

#include "cameralib/race/CameraConfigFiles.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"

namespace {

constexpr const char* kFile = "Data/Cameras/FuzzConfig.xml";

template <class T>
void ReadAndDestroy(bool twice) {
  T* record = ReadCameraConfigFile<T>(kFile, nullptr);
  if (record != nullptr && twice) {
    T* again = ReadCameraConfigFile<T>(kFile, record);
    if (again != nullptr && again != record) T::GetMetadata()->GetInstancer()->Destroy(again);
  }
  if (record != nullptr) T::GetMetadata()->GetInstancer()->Destroy(record);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartTextFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  fuzzsupport::TempFolderScope folder("zeph_camera_config_fuzz");
  if (!folder.ok()) return 0;
  fuzzsupport::WriteHostFile(kFile, std::string(reinterpret_cast<const char*>(data + 1), size - 1), true);
  const bool twice = (data[0] & 0x80) != 0;
  switch (data[0] % 5) {
    case 0: ReadAndDestroy<cameralib::CZL_CameraMng::SZL_Params>(twice); break;
    case 1: ReadAndDestroy<cameralib::CZL_CameraSet::SZL_Params>(twice); break;
    case 2: ReadAndDestroy<cameralib::CZL_NearplaneAdjuster::SZL_Params>(twice); break;
    case 3: ReadAndDestroy<cameralib::CZL_CameraMng::SZL_SmoothTransitionRuleSet>(twice); break;
    default: ReadAndDestroy<cameralib::SplineParameterSpecializer>(twice); break;
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
