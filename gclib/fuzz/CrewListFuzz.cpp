// Fuzz target: any bytes as a crew animation list ("AnimationList" of the crew behaviours), served
// from the RAM drive as its binary image or (bit 3 of the first byte) its XML text. A driver and a
// co-driver load it on an animator holding the usual crew animations and play a few frames of
// cockpit input made from the input's first bytes.
#include <cstdint>
#include <memory>

#include "gclib/behaviours/CrewBehaviours.h"
#include "gclib/vehiclebehaviours/CockpitBehaviours.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/core/Hash.h"
#include "kiv/render/RenderObjects.h"
#include "vehicle/codriver/CodriverNotifications.h"
#include "xmllib/ZL_XmlDoc.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    KIV::CAnimator* animator = KIV::NewObject<KIV::CAnimator>("Crew");
    for (const char* name : {"GearUp", "GearDown", "Handbrake", "SteerLeft", "SteerRight", "LeanLeft", "LeanRight", "Bump",
                             "Crash", "EndGood", "EndBad", "Note"}) {
      KIV::CAnimation* animation = KIV::NewObject<KIV::CAnimation>(name, (KIV::Hash32(name) % 7) * 0.25f);
      animator->AddBlendedAnimation(animation);
      animation->Release();
    }
    {
      GCLib::CrewDriverBehaviour driver;
      GCLib::CrewCodriverBehaviour codriver;
      GCLib::CockpitBehaviourInput input(1);
      for (GCLib::CrewAnimationsBehaviour* crew : {static_cast<GCLib::CrewAnimationsBehaviour*>(&driver),
                                                   static_cast<GCLib::CrewAnimationsBehaviour*>(&codriver)}) {
        crew->AddParameter(KIV::Hash64("AnimationList"), "Fuzz.xml");
        crew->SetAnimator(animator);
        crew->LoadAnimations();
        crew->ResetAnimations();
        crew->SetEndKind(data[0] & 3);
      }
      for (int frame = 0; frame < 24; ++frame) {
        const uint8_t b = static_cast<size_t>(frame + 1) < size ? data[frame + 1] : 0;
        input.m_fTimeStep = (b & 3) * 0.02f;
        input.m_iGear = (b >> 2) % 7 - 1;
        input.m_fSteeringAngle = (static_cast<int>(b) - 128) / 64.0f;
        input.m_fMaxSteeringAngle = (b & 16) != 0 ? 0.0f : 1.0f;
        input.m_bHandbrakeRequest = (b & 32) != 0;
        input.m_bBumpRequest = (b & 64) != 0;
        input.m_fLateralAcceleration = (static_cast<int>(b) - 100) * 0.5f;
        if ((b & 128) != 0) {
          driver.RequestCrash();
          codriver.GetPacenoteListener().OnNotification(CodriverNotification(CodriverNotification::kPacenotes));
        }
        driver.Update(&input);
        codriver.Update(&input);
      }
    }
    animator->Release();
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
