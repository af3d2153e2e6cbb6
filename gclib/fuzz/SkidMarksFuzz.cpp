// Fuzz target: the first 96 bytes are the floats of a few frames of a bike's wheel (contact, hub,
// direction, slip, speed, frame time), of the shirt's four settings and of an arm's four points; the
// rest is a skid module element served from the RAM drive as its XML text. The element's "Config" and
// "Furrow" records are read, the marks built for two participants on a few surfaces, a bike's
// "FXBehaviour" bound and stepped through the frames with the synchronisation point after each; the
// shirt value and the arm solve run on the floats; the whole input is also read as a camera-level
// parameter text.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gamelib/world/GraphicResourceSource.h"
#include "gclib/behaviours/CameraBasedLodBehaviour.h"
#include "gclib/behaviours/DriverIKBehaviour.h"
#include "gclib/behaviours/EffectBehaviour.h"
#include "gclib/behaviours/ShirtMovementBehaviour.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/modules/SkidModule.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/core/Hash.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/threads/ThreadManager.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

constexpr size_t kFloatBytes = 96;

KIV::CRenderDevice* g_device = nullptr;

float FloatAt(const uint8_t* data, size_t size, size_t index) {
  float value = 0.0f;
  if ((index + 1) * sizeof(float) <= size) std::memcpy(&value, data + index * sizeof(float), sizeof value);
  return value;
}

void StepBehaviour(const uint8_t* data, size_t size, GraphicModule::SkidModule& module) {
  if (module.GetParticipantCount() == 0) return;
  GraphicModule::SkidModule::SkidParticipant& participant = module.GetParticipant(0);
  GCLib::EffectBehaviour fx;
  const int strips = participant.sets.empty() ? 0 : participant.sets.front()->GetStripCount();
  fx.BindEffects(&participant.table, strips);
  GCLib::BehaviourInputVehicle input(1);
  input.m_Wheels.PushBack(GCLib::VehicleWheelInput());
  input.m_Wheels.PushBack(GCLib::VehicleWheelInput());
  KIV::CThreadManager* threads = module.GetSyncCommand() != nullptr ? module.GetSyncCommand()->GetThreadManager() : nullptr;
  for (int frame = 0; frame < 4; ++frame) {
    const size_t base = static_cast<size_t>(frame) * 4;
    for (int w = 0; w < 2; ++w) {
      GCLib::VehicleWheelInput& wheel = input.m_Wheels[w];
      wheel.m_ContactPosition[0] = FloatAt(data, size, base) + static_cast<float>(w);
      wheel.m_ContactPosition[2] = FloatAt(data, size, base + 1);
      wheel.m_Position[0] = wheel.m_ContactPosition[0];
      wheel.m_Position[1] = FloatAt(data, size, base + 2);
      wheel.m_Direction[0] = FloatAt(data, size, 16 + frame);
      wheel.m_fSlipRatio = FloatAt(data, size, base + 3);
      wheel.m_bOnGround = (data[0] >> (frame + w)) & 1;
      wheel.m_uiSurfaceId = KIV::Hash64((frame & 1) != 0 ? "MUD" : "TARMAC");
    }
    input.m_fSpeed = FloatAt(data, size, 20);
    input.m_fTimeStep = frame == 2 ? 0.0f : FloatAt(data, size, 21);
    input.m_fTime += 1.0f / 60.0f;
    fx.Update(&input);
    if (threads != nullptr) threads->RunSyncPoint();
  }
  fx.Reset();
  fx.BindEffects(nullptr, 0);
  input.m_Wheels.Free();
}

void RiderFloats(const uint8_t* data, size_t size) {
  GCLib::ShirtMovementBehaviour::Params p;
  p.m_Amplitude = FloatAt(data, size, 0);
  p.m_Exponent = FloatAt(data, size, 1);
  p.m_MinSpeed = FloatAt(data, size, 2);
  p.m_MaxSpeed = FloatAt(data, size, 3);
  (void)GCLib::ShirtMovementBehaviour::Value(p, FloatAt(data, size, 4));
  KIV::GVector3 points[4];
  for (int i = 0; i < 4; ++i) points[i] = {FloatAt(data, size, 8 + 3 * i), FloatAt(data, size, 9 + 3 * i), FloatAt(data, size, 10 + 3 * i)};
  KIV::GVector3 elbow;
  if (GCLib::DriverIKBehaviour::SolveTwoBones(points[0], points[1], points[2], points[3], elbow)) {
    (void)GCLib::DriverIKBehaviour::LookAt(points[0], elbow, KIV::GVector3{0.0f, 1.0f, 0.0f});
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartTextFileLayer();
  g_device = new KIV::CRenderDevice();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RiderFloats(data, size);
  {
    // The camera-level parameter text: the whole input as one entry.
    GCLib::CameraBasedLodBehaviour lod;
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)lod.AddCameraLevel(text.c_str());
  }
  const size_t floats = size < kFloatBytes ? size : kFloatBytes;
  if (!fuzzsupport::ServeFromRam("Fuzz.xml", data + floats, size - floats)) return 0;
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* document = xml->OpenDocument("Fuzz.xml", true);
  if (document != nullptr) {
    if (xml->ParseDocument(document, false) && document->GetRoot() != nullptr) {
      KIV::CThreadManager threads;
      DeviceResourceSource source(g_device);
      {
        GraphicModule::SkidModule module(&threads);
        module.LoadConfig(document->GetRoot());
        std::vector<GraphicModule::SkidModule::ParticipantEntry> participants(2);
        participants[0].participant = ParticipantId(CObjectId("P1"));
        participants[0].localPlayer = true;
        participants[1].participant = ParticipantId(CObjectId("P2"));
        participants[1].wheels = size > 0 ? data[0] % 6 : 2;
        module.BuildSkidMarks({KIV::Hash64("TARMAC"), KIV::Hash64("MUD"), KIV::kEmptyNameHash64, KIV::Hash64("MUD")},
                              participants, &source, nullptr, nullptr, true);
        if (size > 0 && data[0] % 3 == 0) {
          // A manager without its owner: the participants' marks go with the module.
          module.ReleaseKey(KIV::Hash64("P2"));
        }
        StepBehaviour(data, size, module);
      }
      threads.RunSyncPoint();
    }
    xml->Close(document);
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
