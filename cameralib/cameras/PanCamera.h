#pragma once
// The pan camera: it moves between pairs of key views and raises its finish event when its list
// ends. It holds the event while it is current.
#include "cameralib/Camera.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/core/TString.h"
#include "kiv/meta/BasicTypes.h"

namespace cameralib {

struct SZL_CameraData;

class CZL_PanCamera : public CZL_Camera {
 public:
  // "cameralib::CZL_PanCameraSZL_Params".
  struct SZL_Params : CZL_Camera::SZL_Params {
    const CObjectId& GetClassID() const override;
    KIV::GString m_szFinishEventName;  // empty: no event
  };

  ~CZL_PanCamera() override;
  // The base's activation, then the finish event's node held when the record names one.
  void Activate(SZL_CameraData& context) override;
  // Lets go of the finish event and nothing else.
  void Deactivate(SZL_CameraData& context) override;
  EventRegistry::EventNode* GetFinishEvent() const { return m_pFinishEvent; }

 private:
  EventRegistry::EventNode* m_pFinishEvent = nullptr;
};

}  // namespace cameralib
