#include "physics/drivetrain/TransmissionPart.h"

#include "genericlib/MemoryHelpers.h"
#include "kiv/core/GrowableArray.h"
#include "physics/reflection/PhysicsReflection.h"

namespace Physics {

PHYSICS_STATIC_CLASS_ID(TransmissionPart, "TransmissionPart")
PHYSICS_STATIC_CLASS_ID(WheelTransmissionPart, "WheelTransmissionPart")
PHYSICS_STATIC_CLASS_ID(Differential, "Differential")
PHYSICS_STATIC_CLASS_ID(TransmissionPart::Properties, "TransmissionPart::Properties")
PHYSICS_STATIC_CLASS_ID(WheelTransmissionPart::Properties, "WheelTransmissionPart::Properties")
PHYSICS_STATIC_CLASS_ID(Differential::Properties, "Differential::Properties")

TransmissionPart::Properties* WheelTransmissionPart::Properties::Clone() const {
  Properties* copy = MemNew<Properties>();
  if (copy != nullptr) copy->wheel = wheel;
  return copy;
}

void TransmissionPart::Properties::DestroyTrees(Properties* const* roots, int rootCount, const void* const* keep,
                                                 int keepCount) {
  KIV::CGrowableArray<Properties*> pending;
  KIV::CGrowableArray<Properties*> reached;
  // Taken from the back: pushed in reverse so that the roots are reached in their order.
  for (int i = rootCount; i-- > 0;) pending.PushBack(roots[i]);
  while (!pending.IsEmpty()) {
    Properties* node = pending.Back();
    pending.PopBack();
    if (node == nullptr || reached.Find(node) >= 0) continue;
    bool kept = false;
    for (int i = 0; i < keepCount && !kept; ++i) kept = keep[i] == node;
    if (kept) continue;
    reached.PushBack(node);
    if (auto* differential = dynamic_cast<Differential::Properties*>(node)) {
      pending.PushBack(differential->FirstPart);
      pending.PushBack(differential->SecondPart);
      differential->FirstPart = nullptr;
      differential->SecondPart = nullptr;
    }
  }
  for (Properties* node : reached) MemDeleteTagged(node, 0, "", 0, "");
  reached.Free();
  pending.Free();
}

Differential::Properties::~Properties() {
  TransmissionPart::Properties* const roots[2] = {SecondPart, FirstPart};
  const void* const keep[1] = {this};
  SecondPart = nullptr;
  FirstPart = nullptr;
  DestroyTrees(roots, 2, keep, 1);
}

TransmissionPart::Properties* Differential::Properties::Clone() const {
  Properties* copy = MemNew<Properties>();
  if (copy == nullptr) return nullptr;
  copy->Balance = Balance;
  copy->BalanceLimit = BalanceLimit;
  copy->ReleaseBalance = ReleaseBalance;
  copy->ReleaseBalanceLimit = ReleaseBalanceLimit;
  copy->TorqueFactor = TorqueFactor;
  copy->TorqueExponential = TorqueExponential;
  copy->SmoothFactor = SmoothFactor;
  copy->FirstPart = FirstPart != nullptr ? FirstPart->Clone() : nullptr;
  copy->SecondPart = SecondPart != nullptr ? SecondPart->Clone() : nullptr;
  return copy;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* TransmissionPart::Properties::GetMetadata() {
  static KIV::Metadata::ActionContainer<Properties> s_actions;
  static KIV::Metadata::Class s_class(sizeof(Properties), nullptr, 0, "Physics::TransmissionPart::Properties", nullptr, 0,
                                      "type", nullptr, &s_actions);
  static KIV::Metadata::Property s_properties[1];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeClassIdProperty<Properties>(s_properties[0], "type");
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

KIV::Metadata::Class* WheelTransmissionPart::Properties::GetMetadata() {
  static KIV::Metadata::InstancerImpl<Properties> s_instancer;
  static KIV::Metadata::ActionContainer<Properties> s_actions;
  static KIV::Metadata::Class s_class(sizeof(Properties), nullptr, 0, "Physics::WheelTransmissionPart::Properties",
                                      TransmissionPart::Properties::GetMetadata(), GetStaticClassID().ToUInt64(),
                                      nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[1];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GInt>(s_properties[0], "wheel", PHYSICS_MEMBER(Properties, wheel), false);
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

KIV::Metadata::Class* Differential::Properties::GetMetadata() {
  static KIV::Metadata::InstancerImpl<Properties> s_instancer;
  static KIV::Metadata::ActionContainer<Properties> s_actions;
  static KIV::Metadata::Class s_class(sizeof(Properties), nullptr, 0, "Physics::Differential::Properties",
                                      TransmissionPart::Properties::GetMetadata(), GetStaticClassID().ToUInt64(),
                                      nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[9];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_properties[0], "Balance", PHYSICS_MEMBER(Properties, Balance), false);
    MakeProperty<GReal>(s_properties[1], "BalanceLimit", PHYSICS_MEMBER(Properties, BalanceLimit), false);
    MakeProperty<GReal>(s_properties[2], "ReleaseBalance", PHYSICS_MEMBER(Properties, ReleaseBalance), false);
    MakeProperty<GReal>(s_properties[3], "ReleaseBalanceLimit", PHYSICS_MEMBER(Properties, ReleaseBalanceLimit), false);
    MakeProperty<GReal>(s_properties[4], "SmoothFactor", PHYSICS_MEMBER(Properties, SmoothFactor), false);
    MakeProperty<GReal>(s_properties[5], "TorqueFactor", PHYSICS_MEMBER(Properties, TorqueFactor), false);
    MakeProperty<GReal>(s_properties[6], "TorqueExponential", PHYSICS_MEMBER(Properties, TorqueExponential), false);
    MakeOwnedProperty<TransmissionPart::Properties*>(s_properties[7], "FirstPart", PHYSICS_MEMBER(Properties, FirstPart));
    MakeOwnedProperty<TransmissionPart::Properties*>(s_properties[8], "SecondPart",
                                                     PHYSICS_MEMBER(Properties, SecondPart));
    s_class.SetProperties(s_properties, 9);
  }
  return &s_class;
}

#pragma GCC diagnostic pop

}  // namespace Physics
