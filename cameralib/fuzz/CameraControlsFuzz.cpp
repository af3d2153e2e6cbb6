// Fuzz target of the camera controls and shakes: any bytes. With bit 0 of the first byte clear the
// rest is a document (binary image, or XML text with bit 3 set) whose root's elements are read as
// the record their "Record" attribute names (inputs, dependencies, shakes, the smaller camera
// records); behaviour records then drive their behaviour for a few frames on a landing, passing
// target. With bit 0 set the bytes are action states: a pad's right stick and buttons, frame by
// frame, read through a pair, an extended input (its record taken from the first bytes) and a
// toggle. Nothing may crash or leave NaN in the view from finite records.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraInputs.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CameraPieceRecords.h"
#include "cameralib/FunctionalDependency.h"
#include "cameralib/GlobalSettings.h"
#include "cameralib/KeyFramedFunction.h"
#include "cameralib/ShakeBehaviours.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/input/InputManager.h"
#include "kiv/input/InputTypes.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

using namespace cameralib;

class Rider : public CZL_BaseTarget {
 public:
  Rider() { AddStateVar(&m_Speed); }
  class Speed : public BaseStateVar {
   public:
    Speed() : BaseStateVar(CObjectId("Speed")) {}
    // Fixed at 14 whatever the source holds, while Drive puts 18 in m_fTargetSpeed, so the two
    // speeds can be told apart.
    float GetValue(const CZL_FunctionalDependencySource&) const override { return 14.0f; }
  } m_Speed;
};

struct Kind {
  const char* name;
  const KIV::Metadata::Class* (*cls)();
  CZL_Behaviour* (*make)();
};

template <class P>
const KIV::Metadata::Class* ClassOf() {
  return P::GetMetadata();
}
template <class B>
CZL_Behaviour* Make() {
  return MemNew<B>();
}

// The first six rows have a behaviour to drive. The records after them have none, so reading and
// destroying them is the whole test.
const Kind kKinds[] = {
    {"cameralib::CZL_BehavLandingShakeSZL_Params", &ClassOf<CZL_BehavLandingShake::SZL_Params>, &Make<CZL_BehavLandingShake>},
    {"cameralib::CZL_BehavVibrationSZL_Params", &ClassOf<CZL_BehavVibration::SZL_Params>, &Make<CZL_BehavVibration>},
    {"cameralib::CZL_BehavTargetNoiseSZL_Params", &ClassOf<CZL_BehavTargetNoise::SZL_Params>, &Make<CZL_BehavTargetNoise>},
    {"cameralib::CZL_BehavProximityShakerSZL_Params", &ClassOf<CZL_BehavProximityShaker::SZL_Params>,
     &Make<CZL_BehavProximityShaker>},
    {"cameralib::CZL_BehavShakeSZL_Params", &ClassOf<CZL_BehavShake::SZL_Params>, &Make<CZL_BehavShake>},
    {"cameralib::CZL_BehavWaveEffectSZL_Params", &ClassOf<CZL_BehavWaveEffect::SZL_Params>, &Make<CZL_BehavWaveEffect>},
    {"cameralib::CZL_ExtendedInput::SZL_Params", &ClassOf<CZL_ExtendedInput::SZL_Params>, nullptr},
    {"cameralib::CZL_ToogleInput::SZL_Params", &ClassOf<CZL_ToogleInput::SZL_Params>, nullptr},
    {"CZL_FunctionalDependency::SZL_Params", &ClassOf<CZL_FunctionalDependency::SZL_Params>, nullptr},
    {"CompoundDependencyParams", &ClassOf<CompoundDependencyParams>, nullptr},
    {"CZL_NoiseFunction::SZL_Params", &ClassOf<CZL_NoiseFunction::SZL_Params>, nullptr},
    {"KeyFramedFunction_GVector3", &ClassOf<KeyFramedFunction_GVector3>, nullptr},
    {"KeyFramedFunction_GReal", &ClassOf<KeyFramedFunction_GReal>, nullptr},
    {"TvCameraKeyFrame", &ClassOf<TvCameraKeyFrame>, nullptr},
    {"Vibration", &ClassOf<InternalCameraVibration>, nullptr},
    {"FocalSequence", &ClassOf<SplineTVCameraFocalSequence>, nullptr},
    {"CamGlobalSettings", &ClassOf<CZL_GlobalSettings::Settings>, nullptr},
};

const Kind* FindKind(CZL_XmlElement* element) {
  if (!element->HasAttribute(u"Record")) return nullptr;
  const char16_t* wide = element->GetAttributeW(u"Record");
  char name[128] = {};
  for (int i = 0; wide != nullptr && wide[i] != 0 && i < 127; ++i) name[i] = static_cast<char>(wide[i]);
  for (const Kind& kind : kKinds) {
    if (std::strcmp(kind.name, name) == 0) return &kind;
  }
  return nullptr;
}

// Decides whether a NaN in the view counts as a failure. All words past the leading pointer are
// taken as floats, whatever the fields are, so an int of -1 looks like NaN and turns the check
// off.
bool FiniteRecord(const void* record, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(record);
  for (size_t offset = sizeof(void*); offset + sizeof(float) <= size; offset += sizeof(float)) {
    float value;
    std::memcpy(&value, bytes + offset, sizeof value);
    if (!std::isfinite(value) || std::fabs(value) > 1e6f) return false;
  }
  return true;
}

void CheckFinite(const SZL_CameraData& context) {
  const float values[] = {context.m_vPosition.x, context.m_vPosition.y, context.m_vPosition.z,
                          context.m_vInterest.x, context.m_vInterest.y, context.m_vInterest.z};
  for (float v : values) {
    if (std::isnan(v)) std::abort();
  }
}

// A rider falling onto the ground and passing the camera, with a clock that stops and runs back.
void Drive(CZL_Behaviour* behaviour, bool checkFinite) {
  Rider rider;
  CZL_CameraMng manager("FuzzShakes", 0, nullptr);
  SZL_CameraData& context = manager.GetCameraData();
  context.m_pTarget = &rider;
  behaviour->Activate(context);
  for (int frame = 0; frame < 12; ++frame) {
    // The view is put back on every frame, so a shake's offset does not pile up and the check sees
    // the result of one update.
    context.m_vPosition = {5.0f, 2.0f, 0.0f};
    // The target moves along z from -3 to 3.6 and draws level with the camera at frame 5, where z
    // is about 0 and the distance is smallest, about 5.4.
    context.m_vTargetPosition = {0.0f, 0.0f, -3.0f + 0.6f * static_cast<float>(frame)};
    context.m_vInterest = context.m_vTargetPosition;
    // Falls at 15 for frames 0 to 3 and stops dead at frame 4, which is the landing. The speed set
    // below covers the forward part only.
    context.m_vTargetVelocity = {0.0f, frame < 4 ? -15.0f : 0.0f, 18.0f};
    context.m_fTargetSpeed = 18.0f;
    context.m_fTimeStep = frame == 6 ? 0.0f : (frame == 9 ? -1.0f / 60.0f : 1.0f / 60.0f);
    context.m_fRealTimeStep = 1.0f / 60.0f;
    behaviour->Update(context);
    if (checkFinite) CheckFinite(context);
  }
  behaviour->Deactivate(context);
}

void ReadDocument() {
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = xml->OpenDocument("Fuzz.xml", true);
  if (doc == nullptr) return;
  if (xml->ReadOrWrite(doc, false) && doc->GetRoot() != nullptr) {
    int elements = 0;
    for (CZL_XmlElement* e = doc->GetRoot()->GetFirstChild(); e != nullptr && elements < 64; e = e->GetNext()) {
      if (!e->IsElement()) continue;
      ++elements;
      const Kind* kind = FindKind(e);
      if (kind == nullptr) continue;
      const KIV::Metadata::Class* cls = kind->cls();
      XmlMetadataReader reader;
      void* record = reader.ReadElement(e, nullptr, cls);
      if (record == nullptr) continue;
      if (kind->make != nullptr) {
        CZL_Behaviour* behaviour = kind->make();
        if (behaviour != nullptr) {
          behaviour->SetParams(static_cast<CZL_Behaviour::SZL_Params*>(record));
          Drive(behaviour, FiniteRecord(record, cls->GetSize()));
          MemDelete(behaviour);
        }
      }
      if (cls->GetInstancer() != nullptr) cls->GetInstancer()->Destroy(record);
    }
  }
  xml->Close(doc);
}

float RealOf(const uint8_t* bytes) {
  float value;
  // Copied rather than cast, because the bytes may not be aligned for a float. Any bit pattern can
  // come out, NaN and infinity included.
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// The bytes after the first: 36 bytes of the extended input's record, then per frame 4 bytes (right,
// left, the toggle's button, the clock).
void DriveInputs(const uint8_t* data, size_t size) {
  static constexpr char kMap[] =
      "device pad0\naction CAM_LEFT PAD_RIGHT_STICK_LEFT\naction CAM_RIGHT PAD_RIGHT_STICK_RIGHT\n"
      "action CAM_NEXT PAD_RIGHT_THUMB\n";
  KIV::CInputManager input;
  input.RegisterDeviceKind(4);
  input.ConnectPad(0);
  input.LoadActionMapText("FuzzCamera", kMap, sizeof(kMap) - 1, "fuzz map");
  CZL_CameraMng manager("FuzzInputs", 0, nullptr);
  SZL_CameraData& context = manager.GetCameraData();
  context.SetInputManager(&input);

  CZL_ExtendedInput::SZL_Params record;
  record.m_szActionMap = "FuzzCamera";
  record.m_szPositiveCmdName = "CAM_RIGHT";
  record.m_szNegativeCmdName = "CAM_LEFT";
  bool finite = true;
  // With fewer than 36 bytes the record keeps its defaults and finite stays true, and all the
  // bytes serve as frames. Otherwise seven floats fill bytes 0 to 27, byte 28 carries the two
  // flags, and the frames start at byte 36.
  if (size >= 36) {
    float* reals[] = {&record.m_fSpeed,     &record.m_fSensibility, &record.m_fDeathZone,
                      &record.m_fFilterHalvingTime, &record.m_fMinValue, &record.m_fMaxValue, &record.m_fDefaultValue};
    for (int i = 0; i < 7; ++i) {
      *reals[i] = RealOf(data + 4 * i);
      // One bad value is enough to clear the flag for good. The record is still used, but a NaN
      // from the extended input is then accepted.
      finite = finite && std::isfinite(*reals[i]) && std::fabs(*reals[i]) < 1e6f;
    }
    record.m_bCumulative = (data[28] & 1) != 0;
    record.m_bUseGameTime = (data[28] & 2) != 0;
    data += 36;
    size -= 36;
  }
  CZL_ExtendedInput extended;
  // The settings of the three inputs reuse the first three frame bytes, which the loop below reads
  // again as stick and button states. A first byte of 40 gives 2.5 here; 255 gives about 15.9.
  extended.SetParams(context, &record, size > 0 ? static_cast<float>(data[0]) / 16.0f : 0.0f);
  CZL_Input pair;
  pair.SetSwap(size > 1 && (data[1] & 1) != 0);
  pair.SetParams(context, record);
  CZL_ToogleInput toggle;
  toggle.Bind(context, "FuzzCamera", "CAM_NEXT", size > 2 ? static_cast<float>(data[2]) / 200.0f : 0.5f);

  // These names must match the ones in kMap, or the states set below would not move the mapped
  // actions.
  const KIV::SInputData* right = KIV::FindInputDataByName("PAD_RIGHT_STICK_RIGHT", KIV::kInputDeviceTypePad);
  const KIV::SInputData* left = KIV::FindInputDataByName("PAD_RIGHT_STICK_LEFT", KIV::kInputDeviceTypePad);
  const KIV::SInputData* button = KIV::FindInputDataByName("PAD_RIGHT_THUMB", KIV::kInputDeviceTypePad);
  // Runs at most 512 frames and drops a tail shorter than four bytes: 10 bytes make two frames.
  for (size_t i = 0; i + 4 <= size && i < 4 * 512; i += 4) {
    input.SetInputState(0, right->m_iCode, data[i]);
    input.SetInputState(0, left->m_iCode, data[i + 1]);
    input.SetInputState(0, button->m_iCode, data[i + 2]);
    // Has to come after the new states and before the reads, which would otherwise see the frame
    // before.
    input.Update(1.0f / 60.0f);
    // Signed, so the step runs from -0.125 to about 0.124. A byte of 16 gives 0.015625, close to a
    // sixtieth; 240 is read as -16 and gives the same step backwards.
    const int clock = static_cast<int8_t>(data[i + 3]);
    context.m_fTimeStep = static_cast<float>(clock) / 1024.0f;
    context.m_fRealTimeStep = std::fabs(context.m_fTimeStep);
    // Comes from the clock byte as well, so the two are tied: with input enabled the clock value
    // is 0 to 63 or -128 to -65, and small backward steps occur only with input disabled.
    context.m_bInputEnabled = (data[i + 3] & 0x40) == 0;
    const float a = pair.GetValue(context);
    const float v = extended.GetValue(context);
    toggle.WasTriggered(context);
    // The pair must stay in range for every input, finite record or not. NaN makes both
    // comparisons false and so needs its own test.
    if (std::isnan(a) || a < -1.0f || a > 1.0f) std::abort();
    // No range is checked here, since the limits in the record can come from the input bytes.
    if (finite && std::isnan(v)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The controls path drops the whole first byte, while the document path passes it on, as another
  // of its bits selects the format. An empty input goes to the document path.
  if (size > 0 && (data[0] & 1) != 0) {
    DriveInputs(data + 1, size - 1);
    return 0;
  }
  if (fuzzsupport::ServeDocumentInput(data, size)) ReadDocument();
  fuzzsupport::ResetFileLayer();
  return 0;
}
