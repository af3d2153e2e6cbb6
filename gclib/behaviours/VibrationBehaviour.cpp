/*
 * Shakes up to four objects of each graphic item by turning them a small angle away from a stored
 * rest pose. Attach makes one record per item, with the parameters and a random phase, and Update
 * turns the input time into an angle and stores the bones' matrices through their buffer
 * controllers. A record holds counted references to its bones, so they are released before the
 * array is cleared. When the items have changed, Update finds the bones again before it moves
 * them.
 */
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
#include "kiv/core/LogContext.h"
#include "kiv/render/RenderObjects.h"

namespace GCLib {

namespace {
const KIV::LogContext& VibrationLog() {
  static const KIV::LogContext log("/GCLib/Behaviours/Vibration");
  return log;
}
const KIV::uint64 kFrequency = KIV::Hash64("m_Frequency");
const KIV::uint64 kAmplitude = KIV::Hash64("m_Amplitude");
const KIV::Metadata::Class* const g_bonesMetadata = VibrationBehaviour::VibratingBones::GetMetadata();
}  // namespace

// Handed out by reference so that every Attach draws from one running state; phases therefore
// depend on the order in which behaviours are attached.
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
  // This may exceed four (7 objects give 7), so loops over the bones must also stop at
  // kMovedBones.
  m_uiBoneCount = static_cast<KIV::uint32>(item.GetObjectCount());
  KIV::CObject3d* bones[kMovedBones];
  KIV::GMatrix rest[kMovedBones];
  for (int i = 0; i < kMovedBones; ++i) {
    bones[i] = item.GetObject(i);
    int kept = -1;
    // The old slots are searched by pointer, so a bone that moved from slot 2 to slot 0 still
    // brings its own rest pose along.
    for (int k = 0; bones[i] != nullptr && kept < 0 && k < kMovedBones; ++k) {
      if (m_pBones[k] == bones[i]) kept = k;
    }
    // A kept bone's local matrix is its turned pose: it keeps the rest it had.
    if (kept >= 0) {
      rest[i] = m_Rest[kept];
    } else if (bones[i] != nullptr) {
      std::memcpy(rest[i].m, bones[i]->GetLocalMatrix(), sizeof rest[i].m);
    } else {
      rest[i] = KIV::GMatrix::IDENTITY;
    }
    HoldObject(bones[i]);
  }
  // The new references are taken above before the old ones go, so a bone present in both sets
  // never drops to a count of zero in between.
  ReleaseBones();
  for (int i = 0; i < kMovedBones; ++i) {
    m_pBones[i] = bones[i];
    m_Rest[i] = rest[i];
  }
}

void VibrationBehaviour::VibratingBones::ReleaseBones() {
  for (KIV::CObject3d*& bone : m_pBones) KIV::SafeRelease(bone);
}

void VibrationBehaviour::ReleaseRecords() {
  for (VibratingBones& bones : m_Records) bones.ReleaseBones();
  m_Records.Clear();
}

VibrationBehaviour::~VibrationBehaviour() {
  ReleaseRecords();
  m_Records.Free();
}

float VibrationBehaviour::VibrationScale(const BehaviourInput& input) {
  // The class id is what makes the cast below valid.
  if (input.GetClassId() != BehaviourInputVehicle::kClassId) return 1.0f;
  return static_cast<const BehaviourInputVehicle&>(input).m_fSpare;
}

bool VibrationBehaviour::Attach(GraphicComponentInterface* component) {
  (void)g_bonesMetadata;
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  SetItemsChanged(false);  // found now: the first update need not look again
  ReleaseRecords();
  // A missing parameter reads as 0; without an amplitude the angle stays 0 and the bones remain at
  // rest.
  const float frequency = GetFloatParam(kFrequency, 0.0f);
  const float amplitude = GetFloatParam(kAmplitude, 0.0f);
  for (GraphicItem* item : m_GraphicItems) {
    // Counted in place: a record's copies share its counts.
    if (!m_Records.PushBack(VibratingBones{})) break;
    VibratingBones& bones = m_Records.Back();
    bones.SetBones(*item);
    // The factor is 2^-31, so an integer of 1073741824 gives a phase of 0.5 rad. Separate phases
    // keep items of equal frequency from shaking in step.
    bones.m_Phase = static_cast<float>(Ran0Random::NextInt(VibrationRandomState()) ^ Ran0Random::kMask) * (1.0f / 2147483648.0f);
    bones.m_Frequency = frequency;
    bones.m_Amplitude = amplitude;
    VibrationLog().Info("%u bone(s) vibrate at %.1f rad/s by %.3f rad, phase %.4f", bones.m_uiBoneCount, frequency,
                        amplitude, bones.m_Phase);
  }
  return true;
}

void VibrationBehaviour::Update(BehaviourInput* input) {
  if (input == nullptr) return;
  if (TakeItemsChanged()) {
    // Records and items pair by index, and the shorter list ends the loop. Phase, frequency and
    // amplitude stay as Attach set them.
    for (int i = 0; i < m_Records.Count() && i < m_GraphicItems.Count(); ++i) m_Records[i].SetBones(*m_GraphicItems[i]);
  }
  const float scale = VibrationScale(*input);
  // The counter comes first in the condition, so it advances whether or not the log is enabled.
  const bool logged = ++m_iUpdates % 60 == 0 && VibrationLog().IsEnabled();
  for (const VibratingBones& bones : m_Records) {
    if (bones.m_uiBoneCount == 0) continue;
    const float a = input->m_fTime * bones.m_Frequency + bones.m_Phase;
    // With amplitude 0.02, scale 1 and a sine of 0.5 this is 0.01 rad, and the four bones get
    // 0.01, 0.02, 0.03 and 0.04.
    const float amp = std::sin(a) * (scale * bones.m_Amplitude);
    if (logged) VibrationLog().Debug("vibration: turned %.4f rad at time %.3f, scale %.3f", amp, input->m_fTime, scale);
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
