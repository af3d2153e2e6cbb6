// Fuzz target of the camera tree files: any bytes, served from the RAM drive as a document's binary
// image or (bit 3 of the first byte) as its XML text. The root is read as the manager's main record
// (its sets, cameras, behaviours and providers chosen by "m_uiClassId"); a child element
// "SmoothingRules" is read as the smooth-transition rules. A manager then builds its tree from them,
// runs ten frames round a moving target with switches, reloads once, and is destroyed. Nothing may
// crash, hang or leak.
#include <cstdint>
#include <cstdlib>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraMng.h"
#include "cameralib/cameras/Factories.h"
#include "cameralib/cameras/PlaylistCamera.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/core/Hash.h"
#include "kiv/render/Camera.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"
#include "renderlib/Base3dWorld.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

using namespace cameralib;

struct Rider : CZL_BaseTarget {
  KIV::GMatrix frame = KIV::GMatrix::IDENTITY;
  const KIV::GMatrix& GetMatrix(int index) const override {
    (void)index;
    return frame;
  }
  float GetSpeed() const override { return 12.0f; }
  void UpdateParts(SZL_CameraData& context) override {
    context.m_TargetFrame.m_Matrix = frame;
    context.m_TargetFrame.m_bHasTrackPosition = true;
    context.m_TargetFrame.m_fTrackDistance = frame.m[3][2];
    context.m_TargetFrame.m_fTrackLength = 400.0f;  // a long lap: the spline TV cameras compare their marks
  }
};

// The playlist cameras' scene "FuzzScene": the shots "FuzzShot0" (keyed over 0-2 s), "FuzzShot1" (no
// keys), the target "FuzzTower" and the animator "FuzzCrane" playing "FuzzFlight".
KIV::CWorld* FuzzScene() {
  static KIV::CWorld* s_scene = [] {
    auto* scene = KIV::NewObject<KIV::CWorld>("FuzzScene");
    auto* flight = KIV::NewObject<KIV::CAnimation>("FuzzFlight", 2.0f, 2u);
    auto* crane = KIV::NewObject<KIV::CAnimator>("FuzzCrane");
    crane->AddBlendedAnimation(flight);
    for (const char* name : {"FuzzShot0", "FuzzShot1", "FuzzTower"}) {
      auto* node = KIV::NewObject<KIV::CObject3d>(name);
      scene->GetObjects().Add(node);
      crane->AddTarget(node);
      node->Release();
    }
    float key[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 2, 0, 1};
    flight->AddNodeKey("FuzzShot0", 0.0f, key);
    key[12] = 10.0f;
    flight->AddNodeKey("FuzzShot0", 2.0f, key);
    scene->GetAnimators().Add(crane);
    crane->Release();
    flight->Release();
    return scene;
  }();
  return s_scene;
}

KIV::CWorld* FindFuzzScene(const char* name) {
  KIV::CWorld* scene = FuzzScene();
  return name != nullptr && KIV::Hash64(name) == scene->GetNameId() ? scene : nullptr;
}

void Run(CZL_CameraMng::SZL_Params* main, CZL_CameraMng::SZL_SmoothTransitionRuleSet* rules) {
  RenderLib::Base3dWorld world("FuzzWorld");
  world.Initialize(1);
  KIV::CCamera engineCamera(0);
  engineCamera.SetViewport(0, 0, 640, 360, 0.0f, 1.0f);
  Rider rider;
  CZL_CameraMng manager("Fuzz", 0, nullptr);
  manager.SetSmoothTransitionRules(rules);
  manager.SetParams(main);
  manager.ReloadBehaviours();
  manager.AttachBehaviours(&manager);
  manager.GetCameraData().m_pTarget = &rider;
  SZL_CameraFrame frame;
  frame.m_pEngineCamera = &engineCamera;
  frame.m_pWorld = &world;
  for (int i = 0; i < 10; ++i) {
    rider.frame.m[3][2] = 3.0f * static_cast<float>(i);
    frame.m_fRealTimeStep = i == 4 ? 0.0f : 1.0f / 60.0f;
    frame.m_fGameTimeStep = i == 6 ? 0.0f : 1.0f / 60.0f;
    if (i % 3 == 2) {
      manager.SelectNextChild();
      if (CZL_Camera* child = manager.GetCurrentChild(); child != nullptr && child->IsSet()) {
        static_cast<CZL_CameraSet*>(child)->SelectNextChild();
      }
    }
    if (i == 5) {
      manager.ReloadBehaviours();
      manager.AttachBehaviours(&manager);
    }
    manager.Update(frame);
  }
  manager.SetSmoothTransitionRules(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  CZL_PlaylistCamera::SetSceneFinder(&FindFuzzScene);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
    if (CZL_XmlDoc* doc = xml->OpenDocument("Fuzz.xml", true)) {
      if (xml->ReadOrWrite(doc, false) && doc->GetRoot() != nullptr) {
        const KIV::Metadata::Class* mainClass = CZL_CameraMng::SZL_Params::GetMetadata();
        const KIV::Metadata::Class* rulesClass = CZL_CameraMng::SZL_SmoothTransitionRuleSet::GetMetadata();
        XmlMetadataReader reader;
        auto* main = static_cast<CZL_CameraMng::SZL_Params*>(reader.ReadElement(doc->GetRoot(), nullptr, mainClass));
        CZL_CameraMng::SZL_SmoothTransitionRuleSet* rules = nullptr;
        for (CZL_XmlElement* e = doc->GetRoot()->GetFirstChild(); e != nullptr; e = e->GetNext()) {
          if (!e->IsElement() || e->GetNameW() == nullptr) continue;
          const char16_t* name = e->GetNameW();
          const char16_t* expected = u"SmoothingRules";
          int i = 0;
          while (name[i] != 0 && name[i] == expected[i]) ++i;
          if (name[i] != 0 || expected[i] != 0) continue;
          XmlMetadataReader rulesReader;
          rules = static_cast<CZL_CameraMng::SZL_SmoothTransitionRuleSet*>(rulesReader.ReadElement(e, nullptr, rulesClass));
          break;
        }
        if (main != nullptr) Run(main, rules);
        if (rules != nullptr) rulesClass->GetInstancer()->Destroy(rules);
        if (main != nullptr) mainClass->GetInstancer()->Destroy(main);
      }
      xml->Close(doc);
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
