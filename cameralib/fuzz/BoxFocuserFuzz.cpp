// Fuzz target of the pit box camera's behaviours: the input is cut in two. The first part is a
// document (XML text) whose root is read as an object focuser record; the second is a script: each
// step is one byte of operation and twelve bytes that make an element (its axes and origin, each byte
// a value from -8 to 8, some of them 0). The script places up to four elements in the scene the
// record's queries may find, raises the four box events (with its element for "GoToTarget"), presses
// and releases the d-pad, changes the clocks and runs frames. A photo-mode effect with random preset
// indices runs beside it. Nothing may crash or hang, and a finite view stays finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cameralib/CameraData.h"
#include "cameralib/race/ObjectFocuserCamBehav.h"
#include "cameralib/race/PhotoModeExtraEffectBehaviour.h"
#include "gamelibs/data/SceneTargetManager.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/input/InputManager.h"
#include "kiv/input/InputTypes.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/MetadataRegistry.h"

namespace {

using namespace cameralib;
using Element = SceneTargetManager::Element;

struct FuzzBoxScene {
  CObjectId current;
  KIV::CGrowableArray<Element> elements;
  KIV::GMatrix camera = KIV::GMatrix::IDENTITY;
  static KIV::Metadata::Class* GetMetadata();
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
KIV::Metadata::Class* FuzzBoxScene::GetMetadata() {
  using S = FuzzBoxScene;
  return DescribeClass<S, 3, kNotCreatable>({"BoxFocuserFuzz::Scene"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Current", offsetof(S, current), sizeof(CObjectId));
    p.AddArray<Element>("Elements", offsetof(S, elements), sizeof(KIV::CGrowableArray<Element>));
    p.Add<GMatrix>("Camera", offsetof(S, camera), sizeof(KIV::GMatrix));
  });
}
#pragma GCC diagnostic pop

constexpr const char* kBoxMap =
    "device pad0\n"
    "action BOX_NEXT PAD_DPAD_RIGHT\n"
    "action BOX_PREV PAD_DPAD_LEFT\n"
    "action BOX_TURN_RIGHT PAD_RIGHT_STICK_RIGHT\n";

const char* const kIds[] = {"A", "B", "C", "D"};

Element MakeElement(const uint8_t* bytes, int index) {
  Element e;
  e.Id = CObjectId(kIds[index & 3]);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) e.Transformation.m[r][c] = (static_cast<int>(bytes[r * 3 + c]) - 128) / 16.0f;
  }
  return e;
}

bool FiniteView(const SZL_CameraData& context) {
  const float values[] = {context.m_vPosition.x, context.m_vPosition.y, context.m_vPosition.z,
                          context.m_vInterest.x, context.m_vInterest.y, context.m_vInterest.z,
                          context.m_vUp.x,       context.m_vUp.y,       context.m_vUp.z};
  for (float v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// Every real of the record finite and within a million: beyond that the views the record asks for
// overflow whatever the behaviour does.
bool SaneRecord(const CZL_ObjectFocuserCamBehav::SZL_Params& r) {
  const float values[] = {r.m_fDegFocal, r.m_fSelectConeFovRatio, r.m_fMaxDegAngleAtLeft, r.m_fMaxDegAngleAtRight,
                          r.m_fFrameBoderRatio, r.m_fFrameDistOffset, r.m_fTransitionDuration, r.m_fBlurSpeed,
                          r.m_OnScreenExtraFocal, r.m_OnScreenExtraFocalLinearity, r.m_SmorzerConfig.ErrorHalvingTime,
                          r.m_SmorzerConfig.InternalTimeStep, r.m_fForceInterestDist, r.m_fMaxDegAngleWithHorizon,
                          r.m_fMinDegAngleWithHorizon, r.m_fInterpolationDuration, r.m_fInterestFilter,
                          r.m_fNormalSpeedDegFocal, r.m_ResetInterestMinDist, r.m_vTargetOffset.x, r.m_vTargetOffset.y,
                          r.m_vTargetOffset.z, r.m_ResetInterestOffset.x, r.m_ResetInterestOffset.y,
                          r.m_ResetInterestOffset.z};
  for (float v : values) {
    if (!std::isfinite(v) || std::fabs(v) > 1e6f) return false;
  }
  return true;
}

void Press(KIV::CInputManager& input, const char* name, int value) {
  if (const KIV::SInputData* data = KIV::FindInputDataByName(name, KIV::kInputDeviceTypePad)) {
    input.SetInputState(0, data->m_iCode, value);
    input.Update(1.0f / 60.0f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartTextFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 16)) return 0;
  fuzzsupport::TempFolderScope folder("zeph_box_focuser_fuzz");
  if (!folder.ok()) return 0;
  const std::vector<std::string> parts = fuzzsupport::Split(data, size, 2);
  if (!fuzzsupport::WriteWorkingText("BoxFocuser.xml", parts[0].c_str())) return 0;
  XmlMetadataReader reader;
  auto* record = static_cast<CZL_ObjectFocuserCamBehav::SZL_Params*>(
      reader.ReadFile("BoxFocuser.xml", nullptr, CZL_ObjectFocuserCamBehav::SZL_Params::GetMetadata()));
  if (record == nullptr) return 0;
  // The queries always reach the fuzz scene; the rest of the record is the input's.
  record->m_CurrentElementIdQuery = "BoxFocuserFuzz.Scene/Current";
  if (record->m_TargetsQuery.IsEmpty()) record->m_TargetsQuery = "BoxFocuserFuzz.Scene/Elements";
  if (record->m_WalkableTargetsQuery.IsEmpty()) record->m_WalkableTargetsQuery = "BoxFocuserFuzz.Scene/Elements[Id=A|Id=C]";
  if (record->m_CameraQuery.IsEmpty()) record->m_CameraQuery = "BoxFocuserFuzz.Scene/Camera";
  record->m_sHorizontalDigitalConfig.m_szActionMap = "BoxFuzz";
  record->m_sHorizontalDigitalConfig.m_szPositiveCmdName = "BOX_NEXT";
  record->m_sHorizontalDigitalConfig.m_szNegativeCmdName = "BOX_PREV";

  FuzzBoxScene scene;
  KIV::MetadataRegistry::AddEntry("BoxFocuserFuzz.Scene", &scene, FuzzBoxScene::GetMetadata());
  {
    KIV::CInputManager input;
    input.RegisterDeviceKind(4);
    input.ConnectPad(0);
    input.LoadActionMapText("BoxFuzz", kBoxMap, std::strlen(kBoxMap), "fuzz map");
    PhotoModeExtraEffectBehaviour::SZL_Params photoRecord;
    photoRecord.m_PresetClutTextures.PushBack(KIV::GString("a.dds"));
    photoRecord.m_VignetingPresets.PushBack(RenderLib::VignettingRenderSection::VignettingParams());
    PhotoModeExtraEffectBehaviour photo;
    photo.SetParams(&photoRecord);
    CZL_ObjectFocuserCamBehav focuser;
    focuser.SetParams(record);
    SZL_CameraData context;
    context.SetInputManager(&input);
    context.m_vPosition = {0.0f, 1.5f, -3.0f};
    context.m_vInterest = {0.0f, 1.0f, 2.0f};
    context.m_fRealTimeStep = 1.0f / 60.0f;
    context.m_fTimeStep = 1.0f / 60.0f;
    const std::string& script = parts[1];
    const auto* bytes = reinterpret_cast<const uint8_t*>(script.data());
    int placed = 0;
    for (size_t at = 0; at + 13 <= script.size() && at < 13 * 400; at += 13) {
      const uint8_t op = bytes[at];
      Element e = MakeElement(bytes + at + 1, op >> 4);
      switch (op & 15) {
        case 0:
          if (placed < 4) {
            scene.elements.PushBack(e);
            ++placed;
          }
          break;
        case 1: focuser.Activate(context); break;
        case 2: EventRegistry::GetInstance()->RaiseEvent("Race/Box/GoToTarget", Element::GetMetadata(), &e); break;
        case 3: EventRegistry::GetInstance()->RaiseEvent("Race/Box/ReturnBack", nullptr, nullptr); break;
        case 4: EventRegistry::GetInstance()->RaiseEvent("Race/Box/BeginBlur", nullptr, nullptr); break;
        case 5: EventRegistry::GetInstance()->RaiseEvent("Race/Box/BeginUnblur", nullptr, nullptr); break;
        case 6: Press(input, (op & 16) != 0 ? "PAD_DPAD_RIGHT" : "PAD_DPAD_LEFT", (op & 32) != 0 ? 128 : 0); break;
        case 7:
          context.m_fTimeStep = (static_cast<int>(bytes[at + 1]) - 64) / 600.0f;
          context.m_fRealTimeStep = bytes[at + 2] / 600.0f;
          context.m_fFov = bytes[at + 3] / 64.0f;
          break;
        case 8:
          photo.SetClutPreset(static_cast<int>(bytes[at + 1]) - 128);
          photo.SetVignettingPreset(static_cast<int>(bytes[at + 2]) - 128);
          break;
        default: {
          const bool finite = FiniteView(context);
          const int frames = 1 + (bytes[at + 1] & 31);
          for (int i = 0; i < frames; ++i) {
            context.m_fAfxFovOverride = -1.0f;
            focuser.Update(context);
            photo.Update(context);
          }
          const bool finiteRecord = SaneRecord(*record);
          if (finite && finiteRecord && !FiniteView(context)) std::abort();
          break;
        }
      }
    }
  }
  KIV::MetadataRegistry::RemoveEntry("BoxFocuserFuzz.Scene");
  CZL_ObjectFocuserCamBehav::SZL_Params::GetMetadata()->GetInstancer()->Destroy(record);
  return 0;
}
