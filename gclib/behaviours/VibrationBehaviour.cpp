#include "gclib/behaviours/VibrationBehaviour.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicItem.h"
#include "genericlib/CObjectId.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/render/RenderObjects.h"

namespace GCLib {

namespace {
const KIV::uint64 kFrequency = KIV::Hash64("m_Frequency");
const KIV::uint64 kAmplitude = KIV::Hash64("m_Amplitude");
const KIV::Metadata::Class* const g_bonesMetadata = VibrationBehaviour::VibratingBones::GetMetadata();
}  // namespace

KIV::int32& VibrationRandomState() {
  static KIV::int32 state = 0;
  return state;
}

KIV::Metadata::Class* VibrationBehaviour::VibratingBones::GetMetadata() {
  using B = VibrationBehaviour::VibratingBones;
  return DescribeClass<B, 3>({"VibrationBehaviour::VibratingBones", nullptr,
                              CObjectId::ValueOfName("VibrationBehaviour::VibratingBones"), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<GReal>("m_Frequency", offsetof(B, m_Frequency), sizeof(float));
                               p.Add<GReal>("m_Amplitude", offsetof(B, m_Amplitude), sizeof(float));
                               p.Add<GReal>("m_Phase", offsetof(B, m_Phase), sizeof(float));
                             });
}

void VibrationBehaviour::VibratingBones::SetBones(const GraphicItem& item) {
  m_uiBoneCount = static_cast<KIV::uint32>(item.GetObjectCount());
  for (int i = 0; i < kMovedBones; ++i) {
    m_pBones[i] = i < item.GetObjectCount() ? item.GetObject(i) : nullptr;
    if (m_pBones[i] != nullptr) std::memcpy(m_Rest[i].m, m_pBones[i]->GetLocalMatrix(), sizeof m_Rest[i].m);
  }
}

VibrationBehaviour::~VibrationBehaviour() { m_Records.Free(); }

float VibrationBehaviour::VibrationScale(const BehaviourInput& input) {
  if (input.GetClassId() != BehaviourInputVehicle::kClassId) return 1.0f;
  return static_cast<const BehaviourInputVehicle&>(input).m_fSpare;
}

bool VibrationBehaviour::Attach(GraphicComponentInterface* component) {
  (void)g_bonesMetadata;
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  m_Records.Clear();
  const float frequency = GetFloatParam(kFrequency, 0.0f);
  const float amplitude = GetFloatParam(kAmplitude, 0.0f);
  for (GraphicItem* item : m_GraphicItems) {
    VibratingBones bones;
    bones.SetBones(*item);
    bones.m_Phase = static_cast<float>(Ran0Random::NextInt(VibrationRandomState()) ^ Ran0Random::kMask) * (1.0f / 2147483648.0f);
    bones.m_Frequency = frequency;
    bones.m_Amplitude = amplitude;
    m_Records.PushBack(bones);
  }
  return true;
}

void VibrationBehaviour::Update(BehaviourInput* input) {
  if (input == nullptr) return;
  const float scale = VibrationScale(*input);
  for (const VibratingBones& bones : m_Records) {
    if (bones.m_uiBoneCount == 0) continue;
    const float a = input->m_fTime * bones.m_Frequency + bones.m_Phase;
    const float amp = std::sin(a) * (scale * bones.m_Amplitude);
    for (KIV::uint32 i = 0; i < bones.m_uiBoneCount && i < kMovedBones; ++i) {
      if (bones.m_pBones[i] == nullptr) continue;
      KIV::GMatrix rotation, local;
      KIV::GMatrix::FromUnitAxisAngle(KIV::GVector3{1.0f, 0.0f, 0.0f}, rotation, static_cast<float>(i + 1) * amp);
      bones.m_Rest[i].Multiply(local, rotation);
      StoreMatrix(GetOrCreateBufferController(bones.m_pBones[i]), local);
    }
  }
}

}  // namespace GCLib
