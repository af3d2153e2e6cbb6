/*
 * Turns a rider's speed into a flutter value and queues it for the materials of the attached
 * component. Attach collects the materials and loads the parameters, then each Update computes the
 * value and hands it to Queue, which skips the write when it would change nothing. The parameters
 * are one static set, while the materials and the record of the last queued value belong to the
 * instance.
 */
#include "gclib/behaviours/ShirtMovementBehaviour.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "gclib/behaviours/DynamicParamBehaviour.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/component/MaterialSynchronizer.h"
#include "genericlib/meta/MakeProperty.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"

namespace GCLib {

namespace {
const KIV::LogContext& ShirtLog() {
  static const KIV::LogContext log("/GCLib/Behaviours/Shirt");
  return log;
}
}  // namespace

KIV::Metadata::Class* ShirtMovementBehaviour::Params::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::Class s_class(sizeof(Params), nullptr, 0, "Parameters", nullptr, 0, nullptr, nullptr, nullptr);
  static KIV::Metadata::Property s_p[4];
  // The properties are filled in on the first pass only; later calls return the same static class.
  if (build.First()) {
    MakeProperty<GReal>(s_p[0], "m_Amplitude", offsetof(Params, m_Amplitude), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[1], "m_Exponent", offsetof(Params, m_Exponent), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[2], "m_MinSpeed", offsetof(Params, m_MinSpeed), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[3], "m_MaxSpeed", offsetof(Params, m_MaxSpeed), sizeof(GReal), false);
    s_class.SetProperties(s_p, 4);
  }
  return &s_class;
}

// Every instance reads this one set and each Attach overwrites it, so the values loaded last apply
// to all shirts.
ShirtMovementBehaviour::Params& ShirtMovementBehaviour::SharedParams() {
  static Params params;
  return params;
}

// Maps speed to 0..1 over the range, raises it to the exponent and scales by the amplitude. With a
// range of 10 to 30, exponent 2 and amplitude 0.5, speed 20 gives t = 0.5 and a value of 0.125.
// Exponent 0 gives the full amplitude at any speed, since pow(0, 0) is 1.
float ShirtMovementBehaviour::Value(const Params& params, float speed) {
  const float range = params.m_MaxSpeed - params.m_MinSpeed;
  float t;
  if (range > 0.0f) {
    t = (speed - params.m_MinSpeed) / range;
  } else {
    t = speed >= params.m_MaxSpeed ? 1.0f : 0.0f;  // no range: a step, never a division by zero
  }
  if (!(1.0f - t > 0.0f)) t = 1.0f;  // also a NaN speed
  if (!(t > 0.0f)) t = 0.0f;
  // From the top of the range on, t is 1, and 1 to any power, even one that is not a number, is 1.
  const float value = (t == 1.0f ? 1.0f : std::pow(t, params.m_Exponent)) * params.m_Amplitude;
  // A negative exponent at t = 0 makes the power infinite; such a result becomes 0 and never
  // reaches a material.
  return std::isfinite(value) ? value : 0.0f;
}

bool ShirtMovementBehaviour::Attach(GraphicComponentInterface* component) {
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  m_Materials.Clear();
  for (GraphicItem* item : m_GraphicItems) {
    for (int i = 0; i < item->GetObjectCount(); ++i) m_Materials.Collect(item->GetObject(i));
  }
  (void)MaterialSynchronizerController::GetInstance();
  Params& shared = SharedParams();
  shared.m_Amplitude = GetFloatParam(KIV::Hash64("Amplitude"), 0.0f);
  shared.m_Exponent = GetFloatParam(KIV::Hash64("Exponent"), 0.0f);
  shared.m_MaxSpeed = GetFloatParam(KIV::Hash64("MaxSpeed"), 0.0f);
  shared.m_MinSpeed = GetFloatParam(KIV::Hash64("MinSpeed"), 0.0f);
  m_bFluttered = false;
  m_bQueued = false;
  // No behaviour count equals -1, so the first Queue after attaching works out again whether the
  // materials are shared.
  m_iBehavioursSeen = -1;
  ShirtLog().Info("%d material(s) flutter, from %.1f to %.1f m/s up to %.2f", m_Materials.GetCount(), shared.m_MinSpeed,
                  shared.m_MaxSpeed, shared.m_Amplitude);
  return true;
}

void ShirtMovementBehaviour::Update(BehaviourInput* input) {
  // The class identifier check is what makes the cast below valid; other inputs leave the last
  // value in place.
  if (input == nullptr || input->GetClassId() != RiderBehaviourInput::kClassId) return;
  const float* v = static_cast<const RiderBehaviourInput*>(input)->m_Velocity;
  const float speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  m_fLastValue = Value(SharedParams(), speed);
  ++m_iWrites;
  // Once per rider: the first frame halfway up the speed range tells what the cloth got.
  const Params& params = SharedParams();
  if (!m_bFluttered && speed >= 0.5f * (params.m_MinSpeed + params.m_MaxSpeed) && m_Materials.GetCount() > 0) {
    m_bFluttered = true;
    ShirtLog().Info("the shirt flutters at %.3f at %.2f m/s in %d material(s)", m_fLastValue, speed,
                    m_Materials.GetCount());
  }
  Queue(m_fLastValue);
}

void ShirtMovementBehaviour::Queue(float value) {
  const int behaviours = m_pComponent != nullptr ? m_pComponent->GetBehaviourCount() : 0;
  // The sharing test is repeated only when the number of behaviours on the component changes, not
  // on each update.
  if (behaviours != m_iBehavioursSeen) {
    m_bShared = !m_Materials.AllPlain() || AnotherOfItsClass(m_pComponent, this) ||
                AnotherBehaviourNames(m_pComponent, this, &kSemantic, 1);
    m_iBehavioursSeen = behaviours;
  }
  // Skipping needs all three: no other writer that could have replaced the value, a last pass that
  // every material took, and the same bits as then.
  if (!m_bShared && m_bQueued && std::memcmp(&value, &m_fQueuedValue, sizeof value) == 0) return;
  bool taken = true;
  for (int i = 0; i < m_Materials.GetCount(); ++i) {
    // The call stands left of && so that it still runs for the remaining materials after one has
    // failed. A single failure leaves m_bQueued false, and the next update queues again even if
    // the value is unchanged.
    taken = QueueMaterialFloat(m_Materials.GetMaterial(i), m_Materials.GetIndex(i), value) !=
                MaterialParamSync::FullAnswer(kValueFloat) &&
            taken;
  }
  ++m_iQueues;
  m_fQueuedValue = value;
  m_bQueued = taken;
}

}  // namespace GCLib
