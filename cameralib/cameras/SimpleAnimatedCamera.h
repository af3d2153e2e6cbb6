#pragma once
// The camera of scripted scenes: it looks along one engine object that the scripts attach to it and
// move. Until an object is attached it only sets the focal and the cockpit and helmet switches.
#include "cameralib/Camera.h"

namespace KIV {
class CObject3d;
}
namespace KIV::Metadata {
class Class;
}

namespace cameralib {

struct SZL_CameraData;

class CZL_SimpleAnimatedCamera : public CZL_Camera {
 public:
  // "cameralib::CZL_SimpleAnimatedCameraSZL_Params".
  struct SZL_Params : CZL_Camera::SZL_Params {
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    bool m_bShowHelmet = false;
    bool m_bShowCockpit = false;
    float m_fRadFocal = 45.0f;  // degrees, whatever the name says; used above 0
  };

  void Update(SZL_CameraData& context) override;
  // Not owned; the owner detaches it (null) before the object goes.
  void SetObject(KIV::CObject3d* object) { m_pObject = object; }
  KIV::CObject3d* GetObject() const { return m_pObject; }

 private:
  KIV::CObject3d* m_pObject = nullptr;
};

}  // namespace cameralib
