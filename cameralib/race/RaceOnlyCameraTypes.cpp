// The cameras that exist only for races are the game's: the game camera factory makes them.
#include "cameralib/cameras/Factories.h"
#include "cameralib/race/FinishlineCamera.h"
#include "cameralib/race/RiderHeadCamera.h"
#include "cameralib/race/SemaphoreCamera.h"

// Every record's class exists before the first camera file is read.
KIV::Metadata::Class* g_pSemaphoreCameraRecordMetadata = cameralib::SemaphoreCamera::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pFinishlineCameraStateMetadata = cameralib::FinishlineCamera::SZL_Params::State::GetMetadata();
KIV::Metadata::Class* g_pFinishlineCameraRecordMetadata = cameralib::FinishlineCamera::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pRiderHeadCameraRecordMetadata = cameralib::RiderHeadCamera::SZL_Params::GetMetadata();

const bool g_bRaceOnlyCamerasRegistered = [] {
  using namespace cameralib;
  auto& table = CZL_GameCameraFactory::GameTable();
  table.Register(SemaphoreCamera::TypeId(), &CreateWithAllocator<CZL_Camera, SemaphoreCamera>);
  table.Register(FinishlineCamera::TypeId(), &CreateWithAllocator<CZL_Camera, FinishlineCamera>);
  table.Register(RiderHeadCamera::TypeId(), &CreateWithAllocator<CZL_Camera, RiderHeadCamera>);
  return true;
}();
