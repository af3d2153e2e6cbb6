/*
 * Turns collisions into damage on a vehicle's parts, scratches, glasses and lights, and sums the
 * parts into one evaluation that can wreck the vehicle. The settings record and the parts come
 * from the same XML file, and the parts go into two lists: one stepped at every update, one
 * stepped just after a collision. OnCollision leaves zone intensities and flags behind; the next
 * Update lets the parts' conditions judge them, clears the intensities and tells the observers.
 * Collisions therefore have to arrive before the Update that is to see them. The whole state can
 * go through a bit stream, and an encoded copy is kept for reuse while it does not change.
 */
#include "vehicle/damage/DamageComponent.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "collidables/DeformableSkeletonVehicleElement.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/VehicleEvents.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/meta/RecordNumbers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "physics/drivetrain/Brake.h"
#include "physics/drivetrain/Engine.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/pilot/Rider.h"
#include "physics/terrain/Terrain.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/wheels/Suspension.h"
#include "physics/wheels/Wheel.h"
#include "physics/world/Object.h"
#include "vehicle/VehicleGraphics.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/VehicleSetupFiles.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/damage/DamageConditions.h"
#include "vehicle/damage/DamageEffects.h"
#include "vehicle/damage/DamageText.h"
#include "vehicle/damage/DamageablePart.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "xmllib/ZL_XmlDoc.h"

using damage_text::Is;
using damage_text::IsEmpty;

namespace {

// Made at the first call, so its construction does not depend on the order in which static objects
// of other files are made.
const KIV::LogContext& DamageLog() {
  static const KIV::LogContext log("/GAME/VEHICLES/DAMAGE");
  return log;
}

constexpr const char* kDamageEventPath = "Race/Damage";
constexpr const char* kWreckEventPath = "Race/Vehicle/Wreck";
// The zone a fallen rider scratches: hashed once, at compile time, not at each step he is down.
constexpr CObjectId kRiderZoneId{"ZONE_RIDER"};

// The position in this table is the glass index used by GlassesBroken, by the notification flags
// and by OnGlassBroken. Reordering the ids changes what each index means for all of them.
const CObjectId kGlassIds[DamageComponent::kGlassCount] = {CObjectId("GLASS_F"),  CObjectId("GLASS_FL"),
                                                          CObjectId("GLASS_FR"), CObjectId("GLASS_RL"),
                                                          CObjectId("GLASS_RR"), CObjectId("GLASS_R")};
// As for the glasses, the position is the index: "LIGHT_RC" is light 3 in LightsBroken and in what
// OnLightBroken is told.
const CObjectId kLightIds[DamageComponent::kLightCount] = {CObjectId("LIGHT_FL"), CObjectId("LIGHT_FR"),
                                                          CObjectId("LIGHT_RL"), CObjectId("LIGHT_RC"),
                                                          CObjectId("LIGHT_RR")};


// A NaN comes out as 0: comparisons with it are false, so min hands the NaN on and max then keeps
// its first argument.
float DmgClampUnit(float x) { return std::max(0.0f, std::min(x, 1.0f)); }

// An attribute's value copied out of the document's scratch area.
KIV::TString<char16_t> AttrOf(CZL_XmlElement* element, const char16_t* name) {
  // A null value becomes an empty text, so callers can pass it on or test it with IsEmpty without
  // a null check.
  const char16_t* value = element->GetAttributeW(name);
  return KIV::TString<char16_t>(value != nullptr ? value : u"");
}

KIV::TString<char16_t> NameOf(CZL_XmlElement* element) {
  const char16_t* name = element->GetNameW();
  return KIV::TString<char16_t>(name != nullptr ? name : u"");
}

// Nodes that are not elements are passed over; null when the element has no child element.
CZL_XmlElement* FirstChildElement(CZL_XmlElement* element) {
  for (CZL_XmlElement* c = element->GetFirstChild(); c != nullptr; c = c->GetNext()) {
    if (c->IsElement()) return c;
  }
  return nullptr;
}

// The fallback stands in for a missing attribute, not for an empty one: a present attribute goes
// through FloatOf whatever its text.
float FloatAttr(CZL_XmlElement* element, const char16_t* name, float fallback) {
  if (!element->HasAttribute(name)) return fallback;
  return damage_text::FloatOf(AttrOf(element, name).c_str());
}

void DeleteDamagePart(DamageablePart* part) { MemDelete(part); }

// The number attributes of the parts layer (the parts' weights, the effects' values, the conditions'
// intensities, times and chances).
constexpr const char16_t* kPartNumbers[] = {u"weigth",        u"Value",           u"MinIntensity",     u"MaxIntensity",
                                            u"TriggerIntensity", u"TimeToLive",    u"BrokenTime",       u"MinProblemChance",
                                            u"MaxProblemChance", u"MinRacePercentage", u"MaxRacePercentage"};

// The first number attribute under the element that is not a finite number, as "\"<element>\" attribute
// \"<name>\" ..."; empty when every one is.
std::string FindUnusableNumber(CZL_XmlElement* element, int depth) {
  // The root has depth 0 and the cap bounds the recursion: elements at depths 0 to 32 are looked
  // at.
  if (element == nullptr || depth > 32) return {};
  for (const char16_t* name : kPartNumbers) {
    if (!element->HasAttribute(name)) continue;
    const KIV::TString<char16_t> text = AttrOf(element, name);
    // An empty text is let through here; what is reported is a text whose number comes out as NaN
    // or infinite.
    if (damage_text::IsEmpty(text.c_str()) || std::isfinite(damage_text::FloatOf(text.c_str()))) continue;
    return std::string("\"") + damage_text::Narrow(NameOf(element).c_str()).c_str() + "\" attribute \"" +
           damage_text::Narrow(name).c_str() + "\" is not a finite number";
  }
  // Children are searched depth first in document order, and the first finding ends the search, so
  // one message names one attribute.
  for (CZL_XmlElement* c = element->GetFirstChild(); c != nullptr; c = c->GetNext()) {
    if (!c->IsElement()) continue;
    std::string found = FindUnusableNumber(c, depth + 1);
    if (!found.empty()) return found;
  }
  return {};
}

// The first number of a read settings file that is not finite: in the reflected layer or in the parts
// layer of root; "" when there is none.
std::string FindSettingsRefusal(CZL_XmlElement* root, const DamageComponentSettings& settings) {
  std::string refusal;
  // The reflected record is checked first; the parts layer is walked when all of the record's
  // numbers are finite.
  if (!CheckRecordNumbers(&settings, DamageComponentSettings::GetMetadata(), refusal)) {
    return "\"DamageComponentSettings\" property " + refusal;
  }
  return FindUnusableNumber(root, 0);
}

// The lines of a part that the step and the damage evaluation read: from its damage to its weight
// (its flags and its cause's root lie between).
void AskForWeightLines(const KIV::CGrowableArray<DamageablePart*>& parts) {
  for (const DamageablePart* part : parts) {
    __builtin_prefetch(&part->CurrentDamage);
    __builtin_prefetch(&part->Weigth);
  }
}

// The parts and their condition trees lie apart on the heap, and the step walks from each part to
// its conditions through pointers: the lines of every part of a list are asked for together, then
// those of the roots that the parts name, so that they come in side by side rather than one after
// another during the walk. Only the memory's timing changes.
void AskForPartLines(const KIV::CGrowableArray<DamageablePart*>& parts) {
  AskForWeightLines(parts);
  for (const DamageablePart* part : parts) __builtin_prefetch(part->GetCauseRoot());
}

}  // namespace

// ---- records

KIV::Metadata::Class* WreckController::GetMetadata() {
  using W = WreckController;
  // Health is the one reflected field; the multiplier that SetWreckMultiplier writes is not
  // described here. The number in the template arguments matches the count of Add calls, so the
  // two change together.
  return DescribeClass<W, 1>({"WreckController"}, [](ClassProperties& p) {
    p.Add<GReal>("Health", offsetof(W, Health), sizeof(GReal));
  });
}

KIV::Metadata::Class* DamageComponent::DamageEventParams::GetMetadata() {
  using P = DamageComponent::DamageEventParams;
  return DescribeClass<P, 1>({"DamageEventParams"}, [](ClassProperties& p) {
    p.Add<GReal>("m_fDamageQuote", offsetof(P, m_fDamageQuote), sizeof(GReal));
  });
}


// An unknown id gives kGlassCount, one past the last glass, and not -1. SetGlassDamage ignores
// that index.
int DamageComponent::FindGlassIndex(const CObjectId& id) {
  for (int i = 0; i < kGlassCount; ++i) {
    if (kGlassIds[i] == id) return i;
  }
  return kGlassCount;
}

// An unknown id gives kLightCount, which SetLightBroken ignores.
int DamageComponent::FindLightIndex(const CObjectId& id) {
  for (int i = 0; i < kLightCount; ++i) {
    if (kLightIds[i] == id) return i;
  }
  return kLightCount;
}

// ---- life cycle

DamageComponent::DamageComponent() {
  // This names the receiver of the collisions; the subscription to the physics component is made
  // in Init.
  m_collisionSubscription.SetObserver(this);
  FrameParts.Reserve(8);
  CollisionParts.Reserve(8);
  DamageData.Clear();
  // There are no parts yet, so this gives the plain fields their starting values, such as a wreck
  // health of 1.
  ResetDamage(false);
}

DamageComponent::~DamageComponent() {
  m_initialised = false;
  // Unsubscribed before anything is freed, so that no collision reaches OnCollision while the
  // settings and the parts are being deleted.
  m_collisionSubscription.UnsubscribeAll();
  MemDelete(Settings);
  Settings = nullptr;
  DestroyParts();
  ReleaseEvents();
}

void DamageComponent::DestroyParts() {
  // Emptying the lists changes the parts' state, and the kept encodings are checked against the
  // count of such changes.
  NoteStateChange();
  // Within a list the last part goes first. Conditions and effects take their part pointers from
  // FindPart while the file is read, so a part can point to an earlier one of its list, which is
  // still there when it goes.
  for (int i = FrameParts.Count() - 1; i >= 0; --i) DeleteDamagePart(FrameParts[i]);
  FrameParts.Free();
  for (int i = CollisionParts.Count() - 1; i >= 0; --i) DeleteDamagePart(CollisionParts[i]);
  CollisionParts.Free();
}

void DamageComponent::ReleaseEvents() {
  // The registry may already be gone; then the node is not released and the pointer is just
  // dropped.
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    if (m_damageEvent != nullptr) events->ReleaseNode(m_damageEvent);
  }
  m_damageEvent = nullptr;
  DeclareVehicleEvent(m_wreckEvent, nullptr);
}

const KIV::uint64& DamageComponent::GetStaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("Damage");
  return s_id;
}

// Asked through the owner at each call. Null without an owner or without a physics component, so
// callers have to test it unless DamagesEnabled has just returned true.
CZL_PhysicsComponent* DamageComponent::GetPhysics() const {
  CZL_BaseVehicle* owner = GetOwner();
  return owner != nullptr ? owner->GetPhysicsComponent() : nullptr;
}

// Needs the component's own flag, a physics component with properties, and the damage switch in
// those properties. The own flag is part of the written state, so ReadState can turn damage on or
// off.
bool DamageComponent::DamagesEnabled() const {
  if (!m_enabled) return false;
  CZL_PhysicsComponent* physics = GetPhysics();
  return physics != nullptr && physics->GetProperties() != nullptr && physics->GetProperties()->bEnableDamages;
}

void DamageComponent::SetSettings(DamageComponentSettings* settings) {
  // Takes ownership of the record. Without this test, setting the current record again would
  // delete it and then keep the dead pointer.
  if (settings == Settings) return;
  MemDelete(Settings);
  Settings = settings;
  if (Settings != nullptr) {
    DamageData.Setup(*Settings);
    // The wreck controller is given an address inside the record, so it has to be renewed with
    // every change of the record.
    WreckControllerRecord.SetSettings(&Settings->wreckControllerSettings);
  } else {
    DamageData.Clear();
    WreckControllerRecord.SetSettings(nullptr);
  }
}

void DamageComponent::Init() {
  CZL_PhysicsComponent* physics = GetPhysics();
  // Dropping the old subscription first keeps a repeated Init from receiving each collision twice.
  m_collisionSubscription.UnsubscribeAll();
  if (physics != nullptr) physics->SubscribeCollisionsObserver(m_collisionSubscription);
  // The file is read when there are no settings yet; a later Init keeps the record and the parts
  // and just resets their damage.
  if (Settings == nullptr) LoadSettingsAndParts(kDamageSettingsFile);
  ResetDamage(false);
  // Comes after the loading because the boxes are worked out from the settings' zones. When the
  // model is not there yet, this asks Update to try again.
  ComputeZoneBoxes();
  m_initialised = true;
  DamageLog().Debug("vehicle %d: collisions %s", physics != nullptr ? physics->Index : -1,
                    DamagesEnabled() ? "damage it" : "do no damage");
  OnDamageChanged();
  m_enabled = true;
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    events->AssignNode(m_damageEvent, kDamageEventPath);
    // The event's parameters are described once here; OnCollision then fires it with a
    // DamageEventParams of the same class.
    if (m_damageEvent != nullptr) m_damageEvent->SetParams(DamageEventParams::GetMetadata());
  }
  DeclareVehicleEvent(m_wreckEvent, kWreckEventPath);
}

// ---- the parts layer of the settings file

void DamageComponent::LoadSettingsAndParts(const char* path) {
  // The record and the parts come from one parse of the file: neither reading changes the document.
  // While the vehicles are set up together, the document is the one parsed for the first of them.
  VehicleSetupFiles::WithRoot(path, [&](CZL_XmlElement* root) {
    auto* settings = MemNew<DamageComponentSettings>();
    XmlMetadataReader reader;
    // A file that cannot be read leaves the record with its defaults.
    if (root == nullptr || reader.ReadElement(root, settings, DamageComponentSettings::GetMetadata()) == nullptr) {
      DamageLog().Warning("\"%s\" could not be read: the vehicle runs on default damage settings", path);
    } else {
      // A "nan" or "inf" turns the scratches, the damage evaluation or the bike's performance into NaN.
      const std::string refusal = FindSettingsRefusal(root, *settings);
      if (!refusal.empty()) {
        DamageLog().Error("\"%s\": %s: the file is refused, the vehicle runs on default damage settings", path,
                          refusal.c_str());
        // The refused record already holds what was read, so a new one with the defaults takes its
        // place. Clearing root also keeps the parts layer of the refused file from being built.
        MemDelete(settings);
        settings = MemNew<DamageComponentSettings>();
        root = nullptr;
      }
    }
    // The settings have to be in place before the parts are read: CreateCondition turns zone names
    // into indices with FindZoneIndex, which looks them up in Settings.
    SetSettings(settings);
    // Without a root, or after a refusal, the vehicle has no damageable parts. When just the
    // reading of the record failed, the parts are still built from the root, beside the default
    // settings.
    if (root != nullptr) LoadSettingsFrom(root);
  });
}

// Makes the same finite-number checks as loading, on a temporary record, and builds no parts. An
// empty result means that nothing was refused; a file that cannot be read gives it too. Otherwise
// the message starts with the quoted path.
std::string DamageComponent::CheckSettingsFile(const char* path) {
  std::string refusal;
  VehicleSetupFiles::WithRoot(path, [&](CZL_XmlElement* root) {
    if (root == nullptr) return;
    auto* settings = MemNew<DamageComponentSettings>();
    XmlMetadataReader reader;
    if (settings != nullptr && reader.ReadElement(root, settings, DamageComponentSettings::GetMetadata()) != nullptr) {
      refusal = FindSettingsRefusal(root, *settings);
    }
    MemDelete(settings);
  });
  return refusal.empty() ? refusal : std::string("\"") + path + "\" " + refusal;
}

// Adds the parts of each "DamageablePartList" under the root to the two lists, in document order.
// It does not empty the lists first.
void DamageComponent::LoadSettingsFrom(CZL_XmlElement* root) {
  if (root == nullptr) return;
  CZL_PhysicsComponent* physics = GetPhysics();
  const bool hasTurbo = physics != nullptr && physics->GetEngine().m_turboCharger != nullptr;
  for (CZL_XmlElement* list = root->GetFirstChild(); list != nullptr; list = list->GetNext()) {
    if (!list->IsElement() || !Is(NameOf(list).c_str(), "DamageablePartList")) continue;
    for (CZL_XmlElement* e = list->GetFirstChild(); e != nullptr; e = e->GetNext()) {
      if (!e->IsElement()) continue;
      const KIV::TString<char16_t> key = AttrOf(e, u"key");
      const KIV::TString<char16_t> area = AttrOf(e, u"area");
      // A part needs both: the key is hashed into its id, and the area groups it for the averages.
      // An entry lacking either is passed over.
      if (IsEmpty(key.c_str()) || IsEmpty(area.c_str())) continue;
      // A vehicle without a turbocharger gets no turbo part, so that part cannot add to the
      // evaluation. Its id is remembered as skipped.
      if (damage_text::IsExactly(key.c_str(), "Damaged Turbo") && !hasTurbo) {
        m_skippedPartIds.PushBack(damage_text::IdOf(key.c_str()));
        continue;
      }
      auto* part = MemNew<DamageablePart>(this, key.c_str(), area.c_str(),
                                         damage_text::FloatOf(AttrOf(e, u"weigth").c_str()));
      part->RepairPartName = damage_text::Narrow(AttrOf(e, u"repairName").c_str());
      part->RepairPartID = static_cast<KIV::int32>(damage_text::UIntOf(AttrOf(e, u"repairID").c_str()));
      part->SetSkipMultiplier(Is(AttrOf(e, u"skipMultiplier").c_str(), "true"));
      bool everyFrame = false;
      // While its children are read the part is in neither list yet. FindPart therefore finds just
      // the parts built before it, and the file has to list a part ahead of those whose conditions
      // or effects name it.
      for (CZL_XmlElement* c = e->GetFirstChild(); c != nullptr; c = c->GetNext()) {
        if (!c->IsElement()) continue;
        const KIV::TString<char16_t> name = NameOf(c);
        if (Is(name.c_str(), "DecayFunction")) {
          const KIV::TString<char16_t> type = AttrOf(c, u"type");
          // Any other type leaves the decay function that the part was constructed with.
          if (Is(type.c_str(), "STEP")) part->SetDecayFunction(DamageablePart::kDecayStep);
          if (Is(type.c_str(), "LINEAR")) part->SetDecayFunction(DamageablePart::kDecayLinear);
        } else if (Is(name.c_str(), "DamageCause")) {
          // One condition is the root of the cause: further elements under "DamageCause" are not
          // read, and several conditions have to be joined by an "And" or "Or". An unknown
          // condition leaves the part with a null cause.
          CZL_XmlElement* first = FirstChildElement(c);
          GenericFunction* cause = first != nullptr ? CreateCondition(first) : nullptr;
          part->SetCause(cause != nullptr ? MemNew<DamageCauseHolder>(cause) : nullptr);
        } else if (Is(name.c_str(), "Effects")) {
          for (CZL_XmlElement* x = c->GetFirstChild(); x != nullptr; x = x->GetNext()) {
            if (!x->IsElement()) continue;
            if (DamageEffect* effect = CreateEffect(x)) part->AddEffect(effect);
          }
        } else if (Is(name.c_str(), "FrameTimeCheck")) {
          // Its presence is enough, and its place among the children does not matter, because the
          // list is chosen after the loop. Without it the part is stepped only in updates that
          // follow a collision.
          everyFrame = true;
        }
      }
      (everyFrame ? FrameParts : CollisionParts).PushBack(part);
    }
  }
}

// Gives a new effect for the caller to hand to a part, or null when the element is unknown, lacks
// a required attribute or names something the vehicle does not have. The caller leaves a null out
// and goes on with the next element.
DamageEffect* DamageComponent::CreateEffect(CZL_XmlElement* element) {
  if (element == nullptr) return nullptr;
  CZL_BaseVehicle* vehicle = GetOwner();
  CZL_PhysicsComponent* physics = GetPhysics();
  const KIV::TString<char16_t> name = NameOf(element);
  DamageEffect* effect = nullptr;
  // Turned off for the technical problem and the raised event, whose "Tunable" attribute is not
  // looked at.
  bool readsTunable = true;
  if (Is(name.c_str(), "Performances")) {
    const KIV::TString<char16_t> key = AttrOf(element, u"key");
    const float value = damage_text::FloatOf(AttrOf(element, u"Value").c_str());
    // The file gives percentages: a Value of 25 becomes a loss of 0.25. The steering angle effect
    // takes the raw value instead.
    const float loss = value / 100.0f;
    // The indexed kinds: their attribute, and whether the index names a wheel (else a suspension).
    struct IndexedKind {
      const char* key;
      const char16_t* attribute;
      bool wheel;
    };
    // Each key names its index attribute and the count that bounds it: the springs and dampers are
    // checked against the suspensions, the tires and brakes against the wheels.
    static const IndexedKind kIndexed[] = {{"SpringStiffness", u"springId", false},
                                           {"DamperCompression", u"damperId", false},
                                           {"FlatTire", u"wheelId", true},
                                           {"BrakingPower", u"brakeId", true}};
    if (Is(key.c_str(), "Engine Power")) {
      effect = MemNew<DamageEffectEnginePower>(vehicle, loss);
    } else if (Is(key.c_str(), "TurboEfficiency")) {
      effect = MemNew<DamageEffectTurboEfficiency>(vehicle, loss);
    } else if (Is(key.c_str(), "Steering Angle")) {
      // "Sign" counts by its presence: any non-empty text passes true.
      effect = MemNew<DamageEffectSteeringAngle>(vehicle, value, !IsEmpty(AttrOf(element, u"Sign").c_str()));
    } else if (Is(key.c_str(), "UpGearsBlocked")) {
      effect = MemNew<DamageEffectUpGearsBlocked>(vehicle);
    } else if (Is(key.c_str(), "GearsEngage")) {
      effect = MemNew<DamageEffectGearsEngage>(vehicle, loss);
    } else {
      for (const IndexedKind& kind : kIndexed) {
        if (!Is(key.c_str(), kind.key)) continue;
        const KIV::TString<char16_t> id = AttrOf(element, kind.attribute);
        const int index = DamageWheelIndex(id.c_str());
        // Checked here so that no effect is made for a wheel or suspension past the end: on a
        // vehicle with 2 wheels, index 2 is reported and refused. Without a physics component
        // there is no count to compare with, and the effect is made as the file names it.
        if (physics != nullptr) {
          const int count = kind.wheel ? static_cast<int>(physics->GetNumWheels()) : physics->GetNumSuspensions();
          if (index >= count) {
            DamageLog().Error("\"%s\" names %s %d of a vehicle with %d: the effect is not created", kind.key,
                              kind.wheel ? "wheel" : "suspension", index, count);
            return nullptr;
          }
        }
        if (Is(key.c_str(), "SpringStiffness")) effect = MemNew<DamageEffectSpringStiffness>(vehicle, loss, index);
        if (Is(key.c_str(), "DamperCompression")) effect = MemNew<DamageEffectCompression>(vehicle, loss, index);
        if (Is(key.c_str(), "FlatTire")) effect = MemNew<DamageEffectTire>(vehicle, loss, index);
        if (Is(key.c_str(), "BrakingPower")) effect = MemNew<DamageEffectBrakePower>(vehicle, loss, index);
        break;
      }
    }
  } else if (Is(name.c_str(), "ResetDamageablePart")) {
    const KIV::TString<char16_t> id = AttrOf(element, u"id");
    if (IsEmpty(id.c_str())) return nullptr;
    const KIV::TString<char16_t> detachableId = AttrOf(element, u"detachablePartId");
    // The detachable part is optional: null is handed over when the attribute is empty or there is
    // no physics component. The part to reset is looked up among those already built.
    Physics::DetachablePart* detachable =
        physics != nullptr && !IsEmpty(detachableId.c_str())
            ? physics->FindDetachablePart(damage_text::IdOf(detachableId.c_str()))
            : nullptr;
    effect = MemNew<DamageEffectResetDamageablePart>(FindPart(id.c_str()), detachable);
  } else if (Is(name.c_str(), "EnableDetachablePart") || Is(name.c_str(), "DetachPart")) {
    const KIV::TString<char16_t> id = AttrOf(element, u"id");
    if (IsEmpty(id.c_str()) || physics == nullptr) return nullptr;
    Physics::DetachablePart* part = physics->FindDetachablePart(damage_text::IdOf(id.c_str()));
    // A vehicle model may lack the named part; the effect is then left out.
    if (part == nullptr) return nullptr;
    if (Is(name.c_str(), "DetachPart")) {
      effect = MemNew<DamageEffectDetach>(part);
    } else {
      effect = MemNew<DamageEffectEnableDetachablePart>(part);
    }
  } else if (Is(name.c_str(), "BreakLight")) {
    const KIV::TString<char16_t> light = AttrOf(element, u"Light");
    if (IsEmpty(light.c_str())) return nullptr;
    // An unknown light name gives kLightCount, an index for which SetLightBroken does nothing.
    effect = MemNew<DamageEffectBreakLight>(this, FindLightIndex(damage_text::IdOf(light.c_str())));
  } else if (Is(name.c_str(), "BreakGlass")) {
    const KIV::TString<char16_t> glass = AttrOf(element, u"Glass");
    if (IsEmpty(glass.c_str())) return nullptr;
    effect = MemNew<DamageEffectBreakGlass>(this, FindGlassIndex(damage_text::IdOf(glass.c_str())));
  } else if (Is(name.c_str(), "TechnicalProblem")) {
    effect = MemNew<DamageEffectTechnicalProblem>(vehicle);
    readsTunable = false;
  } else if (Is(name.c_str(), "RaiseEvent")) {
    const KIV::TString<char16_t> eventName = AttrOf(element, u"eventName");
    if (IsEmpty(eventName.c_str())) return nullptr;
    effect = MemNew<DamageEffectEvent>(vehicle, damage_text::Narrow(eventName.c_str()).c_str());
    readsTunable = false;
  }
  if (effect == nullptr) return nullptr;
  if (readsTunable) {
    const KIV::TString<char16_t> tunable = AttrOf(element, u"Tunable");
    // Just "off" and "on" change the flag; a missing attribute or another text keeps the effect's
    // own default.
    if (Is(tunable.c_str(), "off")) effect->SetTunable(false);
    if (Is(tunable.c_str(), "on")) effect->SetTunable(true);
  }
  return effect;
}

// Builds the condition tree from the element downwards by calling itself for the children of
// "And", "Or" and "Not". Null stands for an unknown element or a missing required attribute; each
// caller decides what that does to the node above.
GenericFunction* DamageComponent::CreateCondition(CZL_XmlElement* element) {
  if (element == nullptr) return nullptr;
  CZL_BaseVehicle* vehicle = GetOwner();
  const KIV::TString<char16_t> name = NameOf(element);
  if (Is(name.c_str(), "And") || Is(name.c_str(), "Or")) {
    // OrFunction derives from AndFunction, so one pointer and one loop fill either kind.
    AndFunction* node = Is(name.c_str(), "And") ? MemNew<AndFunction>() : MemNew<OrFunction>();
    for (CZL_XmlElement* c = element->GetFirstChild(); c != nullptr; c = c->GetNext()) {
      if (!c->IsElement()) continue;
      // A child that could not be made is left out, and the node is returned with those that
      // remain, even when there are none.
      if (GenericFunction* child = CreateCondition(c)) node->AddChild(child);
    }
    return node;
  }
  if (Is(name.c_str(), "Not")) {
    CZL_XmlElement* first = FirstChildElement(element);
    GenericFunction* child = first != nullptr ? CreateCondition(first) : nullptr;
    // A "Not" has a single operand; when that cannot be made, the whole node is dropped rather
    // than made around null.
    return child != nullptr ? MemNew<NotFunction>(child) : nullptr;
  }
  if (Is(name.c_str(), "IsColliding") || Is(name.c_str(), "TimedAfterCollision")) {
    const KIV::TString<char16_t> zone = AttrOf(element, u"Zone");
    if (IsEmpty(zone.c_str())) return nullptr;
    // An unknown zone does not drop the condition: the index is then the count of the settings'
    // zones, one past the last.
    const int index = FindZoneIndex(damage_text::IdOf(zone.c_str()));
    if (Is(name.c_str(), "IsColliding")) {
      return MemNew<IsColliding>(this, index, FloatAttr(element, u"MinIntensity", 0.0f),
                                 FloatAttr(element, u"MaxIntensity", 0.0f));
    }
    return MemNew<TimedAfterCollision>(this, index, FloatAttr(element, u"TriggerIntensity", 0.0f),
                                       FloatAttr(element, u"TimeToLive", 0.0f));
  }
  if (Is(name.c_str(), "IsSteering")) return MemNew<IsSteering>(vehicle);
  if (Is(name.c_str(), "HasPhysicalPart")) {
    // The flag is false for "Turbocharger" and true for every other key, a missing one included.
    return MemNew<HasPhysicalPart>(vehicle, !Is(AttrOf(element, u"key").c_str(), "Turbocharger"));
  }
  if (Is(name.c_str(), "TimedInOverRev")) return MemNew<TimedInOverRev>(vehicle, FloatAttr(element, u"TimeToLive", 0.0f));
  if (Is(name.c_str(), "IsBroken") || Is(name.c_str(), "TimeAfterBreak")) {
    const KIV::TString<char16_t> key = AttrOf(element, u"key");
    if (IsEmpty(key.c_str())) return nullptr;
    DamageablePart* part = FindPart(key.c_str());
    if (Is(name.c_str(), "IsBroken")) return MemNew<IsBroken>(part);
    return MemNew<TimeAfterBreak>(part, FloatAttr(element, u"BrokenTime", 0.0f));
  }
  if (Is(name.c_str(), "TechnicalProblem")) {
    // The missing attributes get defaults here: chances from 0.02 to 0.5, and a share of the race
    // from 0.5 to 1. Configure runs once these ranges are in the object.
    auto* problem = MemNew<TechnicalProblem>(
        vehicle, FloatAttr(element, u"MinProblemChance", 0.02f), FloatAttr(element, u"MaxProblemChance", 0.5f),
        FloatAttr(element, u"MinRacePercentage", 0.5f), FloatAttr(element, u"MaxRacePercentage", 1.0f));
    problem->Configure();
    return problem;
  }
  if (Is(name.c_str(), "IsNotRespawning")) return MemNew<IsNotRespawning>(this);
  return nullptr;
}

// ---- collisions

float DamageComponent::SpeedRangeMultiplier(float deltaSpeed) const {
  // Metres per second to kilometres per hour: 10 becomes 36.
  const float s = deltaSpeed * 3.6f;
  const DamageComponentSettings::Range* ranges = Settings->SpeedRanges.ranges;
  // The first range whose limit lies above the speed is taken, so the limits have to ascend. With
  // limits of 20 and 50, a speed of 36 takes the second range, and a speed of exactly 20 does too.
  // The last range takes all that is left, and its own limit is not read.
  for (int i = 0; i < DamageComponentSettings::kRangeCount - 1; ++i) {
    if (static_cast<float>(ranges[i].MaxDeltaSpeed) > s) return ranges[i].DamageMultiplier;
  }
  return ranges[DamageComponentSettings::kRangeCount - 1].DamageMultiplier;
}

// Works out two strengths from one contact: q, from the push along the normal, drives zone
// intensity, the wreck check and the damage event; r, at least the sliding speed, drives the
// scratches. The parts themselves are not touched here but at the next Update.
void DamageComponent::OnCollision(const Physics::CollisionInfo& collision) {
  using namespace physics_math;
  // DamagesEnabled also proves that there is a physics component, which the lines below use
  // without testing it.
  if (Settings == nullptr || !DamagesEnabled()) return;
  const DamageComponentSettings& S = *Settings;
  const float impulse = collision.impulse;
  const KIV::GVector3& v = collision.contactVelocity;
  // Either a strong impulse or a high contact speed is enough to go on. Speeds are compared as
  // squares to spare the root, and the negated form also turns away a contact in which both values
  // are NaN.
  if (!(impulse > S.MinImpulseThreshold) && !(LengthSquared(v) > S.MinRelSpeedThreshold * S.MinRelSpeedThreshold)) {
    return;
  }
  // The vehicle's multiplier scales both velocity and impulse, so it enters q three times: through
  // h, through w and through l.
  const float k = S.VehicleImpulseMultiplier;
  const KIV::GVector3 scaled = v * k;
  const float g = k * impulse;
  // Dividing the impulse by the mass gives the change of speed: an impulse of 1000 on a mass of
  // 200, with a multiplier of 1, gives 5 m/s, which SpeedRangeMultiplier looks up as 18 km/h.
  const float mass = GetPhysics()->m_reference.m_mass;
  // A body without mass takes no change of speed.
  const float w = mass > 0.0f ? g / mass : 0.0f;
  const KIV::GVector3& n = collision.contactNormal;
  // Splits the velocity into its part along the normal and the rest along the surface. This holds
  // for a normal of length 1.
  const float h = Dot(n, scaled);
  const KIV::GVector3 tangential = scaled - n * h;
  const float b = std::sqrt(LengthSquared(tangential));
  const float lengthSquared = LengthSquared(scaled);
  // A contact speed of 0.1 or less counts as none; q is then 0 and the contact does no damage,
  // though it may still scratch.
  const float l = lengthSquared > 0.01f ? std::sqrt(lengthSquared) : 0.0f;
  // Straight into a wall at 4 m/s with a change of speed of 5 m/s: h and l are 4 in size, so q is
  // 4 * 5 * 4 = 80.
  const float q = std::fabs(h * w * l);
  // Scratches take the sliding speed or 0.3 of q, whichever is greater: for the q of 80 without
  // any sliding, r is 24.
  const float r = std::max(0.3f * q, b);
  const KIV::GVector3 p = ZonePoint(collision.localContactPoint);
  if (q > 0.001f) {
    // This figure goes to the log and to the damage event. What the parts' conditions can ask for
    // is the zone intensity raised below.
    const float damage = SpeedRangeMultiplier(w) * q;
    int inZones = 0;
    for (const DamageDataManagement::ZoneData& zone : DamageData.Zones) inZones += zone.Contains(p) ? 1 : 0;
    const KIV::GVector3& c = collision.localContactPoint;
    DamageLog().Debug("vehicle %d: a collision (impulse %.1f) at %.2f %.2f %.2f, in %d zones, does damage %.3f",
                      GetPhysics()->Index, impulse, c.x, c.y, c.z, inZones, damage);
    for (DamageDataManagement::ZoneData& zone : DamageData.Zones) {
      // Zones may overlap, and each one holding the point is raised. The intensities of several
      // collisions add up until Update clears them: a scaled impulse of 1000 adds 50.
      if (zone.Contains(p)) zone.intensity += 0.05f * g;
    }
    m_damageNotification = true;
    m_collisionHappened = true;
    // A true result is not acted on here; NotifyObservers marks the vehicle as wrecked at the next
    // update.
    m_wreckNotification = WreckControllerRecord.OnCollision();
    // Fired at once and for each damaging collision, while the observers are told once per update
    // however many there were.
    if (m_damageEvent != nullptr) {
      DamageEventParams params;
      params.m_fDamageQuote = damage;
      m_damageEvent->Fire(DamageEventParams::GetMetadata(), &params);
    }
  }
  if (r > 0.001f) {
    AddScratches(p, S.ScratchMultiplier * r, &collision.contactMaterial);
    m_scratchNotification = true;
    // A contact that just scratches also makes the next update step the collision parts.
    m_collisionHappened = true;
  }
}

void DamageComponent::AddScratches(const KIV::GVector3& point, float amount, const CollisionLib::Material* material) {
  if (Settings == nullptr) return;
  // The same index is used in the data and in the settings, so the loop stays within the shorter
  // of the two.
  const int zones = std::min(DamageData.GetZoneCount(), Settings->GetZoneCount());
  for (int i = 0; i < zones; ++i) {
    if (!DamageData.Zones[i].Contains(point)) continue;
    const float resistance = Settings->damageZones.zones[i].Resistance;
    // The more resistant the zone, the less is added: an amount of 40 on a resistance of 0.25 with
    // a graphics multiplier of 1 adds 30. The maximum from the settings is passed along, and the
    // material goes with it.
    DamageData.AddScratch(i, (1.0f - resistance) * amount * GraphicsMultiplier, Settings->ScratchMaxValue, material);
  }
}

// ---- the step

void DamageComponent::Update(float timeStep) {
  // One update is passed over whole. The intensities and flags raised so far stay for the next
  // one.
  if (m_skipNextUpdate) {
    m_skipNextUpdate = false;
    return;
  }
  CZL_PhysicsComponent* physics = GetPhysics();
  // A fallen rider in contact with terrain is scratched without any collision. This applies when
  // the first zone of the settings is the rider's, and both zone lists are tested for being empty
  // before their first entry is read.
  if (physics != nullptr && Settings != nullptr && physics->Rider != nullptr && physics->Rider->IsFallen() &&
      physics->Rider->GetTerrainFollower() != nullptr && Settings->GetZoneCount() > 0 &&
      DamageData.GetZoneCount() > 0 && Settings->damageZones.zones[0].ID == kRiderZoneId) {
    // A corner of the zone's own box serves as the contact point. The amount is the step's length,
    // so the scratches follow the time spent down and not the number of steps: one second adds up
    // to 1 before resistance and multiplier.
    AddScratches(DamageData.Zones[0].boxMin, timeStep, physics->Rider->GetTerrainFollower()->GetMaterial());
  }
  if (Settings != nullptr && Settings->ForceUpdate) {
    // Cleared before the call because ComputeZoneBoxes sets it again while the model is still
    // missing. In the other order that request would be lost.
    Settings->ForceUpdate = false;
    ComputeZoneBoxes();
  }
  if (DamagesEnabled()) {
    CZL_PhysicsComponent* p = GetPhysics();
    bool grew = false;
    // Steps one list of parts and logs those whose damage passed a thousandth. From 0.0104 to
    // 0.0109 nothing is logged, from 0.0109 to 0.0111 the part is.
    auto step = [&grew, p, timeStep](const KIV::CGrowableArray<DamageablePart*>& parts) {
      AskForPartLines(parts);
      for (DamageablePart* part : parts) {
        const float old = part->GetDamage();
        part->Update(timeStep);
        // Logged at each thousandth it passes: the frame causes (an engine held over its revs) grow
        // by far less a step. Most parts do not change in a step, and an unchanged damage passes none.
        const float now = part->GetDamage();
        if (now == old || !(std::floor(now * 1000.0f) > std::floor(old * 1000.0f))) continue;
        // Used just to decide whether the performance line is logged at the end of the step.
        grew = true;
        DamageLog().Info("vehicle %d: part \"%s\" damaged from %.4f to %.4f", p != nullptr ? p->Index : -1,
                         part->GetKeyText().c_str(), old, now);
      }
    };
    // The flag is dropped after the one step that follows a collision. Until the next contact
    // these parts keep their damage without being stepped.
    if (m_collisionHappened) {
      step(CollisionParts);
      m_collisionHappened = false;
    } else {
      // The parts are not stepped, but the sum below still reads their weight and damage.
      AskForWeightLines(CollisionParts);
    }
    step(FrameParts);
    // The intensities hold the collisions of one step. Cleared before the parts ran, they would
    // show no collision; left standing, they would be judged again at the next step.
    for (DamageDataManagement::ZoneData& zone : DamageData.Zones) zone.intensity = 0.0f;
    float evaluation = 0.0f;
    // Both lists count, stepped or not: weights of 0.5 and 0.8 on two parts with full damage make
    // 1.3, which is then limited to 1.
    for (const DamageablePart* part : FrameParts) evaluation += part->GetWeight() * part->GetDamage();
    for (const DamageablePart* part : CollisionParts) evaluation += part->GetWeight() * part->GetDamage();
    const float before = DamageEvalutation;
    DamageEvalutation = DmgClampUnit(evaluation);
    if (DamageEvalutation > before + 0.0001f) {
      DamageLog().Info("vehicle %d: damage grows from %.4f to %.4f", p != nullptr ? p->Index : -1, before,
                       DamageEvalutation);
    }
    if (grew && p != nullptr) LogPerformance(*p);
    // Asked just while the vehicle is not wrecked, otherwise an evaluation above the threshold
    // would announce the wreck at every step.
    if (!VehicleWrecked && IsEvaluationOverThreshold()) m_wreckNotification = true;
    // Comes after the evaluation, so observers that ask for the damage get this step's value.
    NotifyObservers();
  }
  // Cleared at the end, so that a respawn noted before this update holds during the whole of it.
  // An update that is passed over leaves it set.
  m_respawning = false;
}

// What the damage left of the bike's performance, as the effects set it on the physics vehicle.
void DamageComponent::LogPerformance(CZL_PhysicsComponent& physics) const {
  // Returns before the wheels and suspensions are looked up when nothing would be logged.
  if (!DamageLog().IsEnabled()) return;
  auto brake = [&physics](KIV::uint32 i) {
    const Physics::Wheel* wheel = physics.GetWheel(i);
    // A wheel that the vehicle does not have is shown with full efficiency, as is a missing
    // suspension below.
    return wheel != nullptr ? wheel->m_brake.m_sData.brakeEfficiency : 1.0f;
  };
  auto spring = [&physics](int i) {
    const Physics::Suspension* suspension = physics.GetSuspension(i);
    return suspension != nullptr ? suspension->m_backupable.m_efficiency : 1.0f;
  };
  DamageLog().Info(
      "vehicle %d: performance torque %.3f, brakes %.3f %.3f, springs %.3f %.3f, steering %.3f (factor %.2f)",
      physics.Index, physics.GetEngine().m_sData.fTorqueEfficiency, brake(0), brake(1), spring(0), spring(1),
      physics.m_sData.steerDamage, PerformanceDamagesMultiplier);
}

// The evaluation has to exceed the threshold; being equal is not enough. Without settings there is
// no threshold and the answer is false.
bool DamageComponent::IsEvaluationOverThreshold() const {
  return Settings != nullptr && DamageEvalutation > Settings->DamageEvalutationThreshold;
}

// The one list that pairs each pending flag with the way to tell it. NotifyObservers walks it
// three times, to test, to tell and to clear, so a notification added here takes part in all
// three.
template <class Visit>
void DamageComponent::ForEachNotification(Visit&& visit) {
  visit(m_wreckNotification, [this] {
    // The state is set before the observers hear of it, so OnWreck already finds the vehicle
    // marked as wrecked. The wreck comes first in the list, ahead of the damage that caused it.
    SetWrecked(true);
    m_observers.Notify([](DamageObserver& o) { o.OnWreck(); });
  });
  visit(m_damageNotification, [this] { m_observers.Notify([](DamageObserver& o) { o.OnDamage(); }); });
  visit(m_scratchNotification, [this] { m_observers.Notify([](DamageObserver& o) { o.OnScratch(); }); });
  for (int i = 0; i < kGlassCount; ++i) {
    visit(m_glassNotifications[i], [this, i] { m_observers.Notify([i](DamageObserver& o) { o.OnGlassBroken(i); }); });
  }
  for (int i = 0; i < kLightCount; ++i) {
    visit(m_lightNotifications[i], [this, i] { m_observers.Notify([i](DamageObserver& o) { o.OnLightBroken(i); }); });
  }
}

void DamageComponent::NotifyObservers() {
  // Most steps have nothing to tell: the flags are read once, without a branch each, and all stay clear.
  bool pending = false;
  ForEachNotification([&pending](bool flag, auto&&) { pending |= flag; });
  if (!pending) return;
  // Each flag is read when its turn comes: one that an observer raises for an entry further down
  // the list is still told in this pass.
  ForEachNotification([](bool flag, auto&& tell) {
    if (flag) tell();
  });
  // Cleared once all are told, with any flag an observer raised meanwhile.
  ForEachNotification([](bool& flag, auto&&) { flag = false; });
}

// The state is stored whether or not the event can be fired. The event goes out for true alone, at
// each such call, and needs the owner and its physics component for the index and the participant.
void DamageComponent::SetWrecked(bool wrecked) {
  VehicleWrecked = wrecked;
  if (!wrecked || m_wreckEvent == nullptr) return;
  CZL_BaseVehicle* owner = GetOwner();
  CZL_PhysicsComponent* physics = GetPhysics();
  if (owner == nullptr || physics == nullptr) return;
  CAbsRace::VehicleEventParams params(physics->Index, owner->GetParticipantObjId());
  m_wreckEvent->Fire(CAbsRace::VehicleEventParams::GetMetadata(), &params);
}

// Told at once, unlike the flagged notifications: it follows changes made from outside the step,
// such as a reset, a value set by name or a state that was read.
void DamageComponent::OnDamageChanged() {
  m_observers.Notify([](DamageObserver& o) { o.OnDamageChanged(); });
}

void DamageComponent::ComputeZoneBoxes() {
  using namespace physics_math;
  CZL_BaseVehicle* owner = GetOwner();
  if (owner == nullptr || owner->GetComponentSlot0() == nullptr || Settings == nullptr) return;
  if (!VehicleGraphics::HasVehicleItem(*owner)) {
    // The model is not loaded yet: the next update tries again.
    Settings->ForceUpdate = true;
    return;
  }
  CZL_PhysicsComponent* physics = GetPhysics();
  KIV::GVector3 min{0.0f, 0.0f, 0.0f}, max{0.0f, 0.0f, 0.0f};
  // Without a physics object the box stays empty. SizeZones then notes that the vehicle has no
  // size, and ZonePoint hands contacts on as they are.
  if (physics != nullptr && physics->GetPhysicsObject() != nullptr) physics->GetPhysicsObject()->GetLocalBounds(min, max);
  SizeZones(min, max);
  const KIV::GVector3 size = max - min;
  DamageLog().Info("vehicle %d: %d damage zones sized from the bike's box %.2f x %.2f x %.2f",
                   physics != nullptr ? physics->Index : -1, std::min(DamageData.GetZoneCount(), Settings->GetZoneCount()),
                   size.x, size.y, size.z);
}

void DamageComponent::SizeZones(const KIV::GVector3& min, const KIV::GVector3& max) {
  using namespace physics_math;
  if (Settings == nullptr) return;
  const KIV::GVector3 size = max - min;
  // All three sides have to be positive; a flat or empty box cannot be used to limit contact
  // points.
  m_vehicleBoxSized = size.x > 0.0f && size.y > 0.0f && size.z > 0.0f;
  m_vehicleBoxMin = min;
  m_vehicleBoxMax = max;
  const int zones = std::min(DamageData.GetZoneCount(), Settings->GetZoneCount());
  for (int i = 0; i < zones; ++i) {
    const DamageComponentSettings::Zone& zone = Settings->damageZones.zones[i];
    // The settings give a zone as fractions of the vehicle's box: with a box from -1 to 1 along x,
    // a fraction of 0.25 lies at -1 + 0.25 * 2 = -0.5.
    DamageData.Zones[i].boxMin = {min.x + zone.Min.x * size.x, min.y + zone.Min.y * size.y, min.z + zone.Min.z * size.z};
    DamageData.Zones[i].boxMax = {min.x + zone.Max.x * size.x, min.y + zone.Max.y * size.y, min.z + zone.Max.z * size.z};
  }
}

KIV::GVector3 DamageComponent::ZonePoint(const KIV::GVector3& contact) const {
  if (!m_vehicleBoxSized) return contact;
  auto within = [](float v, float low, float high) { return v < low ? low : (v > high ? high : v); };
  return {within(contact.x, m_vehicleBoxMin.x, m_vehicleBoxMax.x), within(contact.y, m_vehicleBoxMin.y, m_vehicleBoxMax.y),
          within(contact.z, m_vehicleBoxMin.z, m_vehicleBoxMax.z)};
}

// ---- damage by name

void DamageComponent::ResetDamage(bool restore) {
  for (float& level : DamageData.ScratchEffects) level = 0.0f;
  std::fill(std::begin(GlassesBroken), std::end(GlassesBroken), 0.0f);
  std::fill(std::begin(LightsBroken), std::end(LightsBroken), false);
  for (KIV::CGrowableArray<DamageablePart*>* parts : {&FrameParts, &CollisionParts}) {
    for (DamageablePart* part : *parts) {
      part->SetDamage(0.0f);
      part->ResetEffects(restore);
    }
  }
  DamageEvalutation = 0.0f;
  VehicleWrecked = false;
  HasTechnicalProblems = false;
  WreckControllerRecord.Health = 1.0f;
  OnDamageChanged();
}

// Gives the ids of all parts side by side, frame parts first, so that a search does not have to
// visit each part on the heap. The block is a cache: the pointer is good until the lists change
// and the block is built again.
const KIV::uint64* DamageComponent::PartIds() const {
  PartIdBlock& block = m_partIds;
  const int frames = FrameParts.Count();
  const int collisions = CollisionParts.Count();
  // Adding a part changes a count and freeing a list changes its storage; either one makes the ids
  // be collected again.
  if (block.frameData != FrameParts.Data() || block.frameCount != frames ||
      block.collisionData != CollisionParts.Data() || block.collisionCount != collisions) {
    block.ids.clear();
    for (const DamageablePart* part : FrameParts) block.ids.push_back(part->ID.ToUInt64());
    for (const DamageablePart* part : CollisionParts) block.ids.push_back(part->ID.ToUInt64());
    block.frameData = FrameParts.Data();
    block.collisionData = CollisionParts.Data();
    block.frameCount = frames;
    block.collisionCount = collisions;
  }
  return block.ids.data();
}

DamageablePart* DamageComponent::FindPart(const CObjectId& id) const {
  // The first part of the id, frame parts first. A part's id is its key, given when it is made.
  const KIV::uint64* ids = PartIds();
  const KIV::uint64 wanted = id.ToUInt64();
  const int frames = FrameParts.Count();
  const int all = frames + CollisionParts.Count();
  for (int i = 0; i < all; ++i) {
    // The block runs through both lists: with 3 frame parts, index 4 is the second collision part.
    if (ids[i] == wanted) return i < frames ? FrameParts[i] : CollisionParts[i - frames];
  }
  return nullptr;
}

DamageablePart* DamageComponent::FindPart(const char16_t* key) const { return FindPart(damage_text::IdOf(key)); }

// Unlike the zone, glass and light searches, this one gives -1 for an unknown id, or without
// settings.
int DamageComponent::FindScratchEffectIndex(const CObjectId& id) const {
  if (Settings == nullptr) return -1;
  for (int i = 0; i < Settings->ScratchEffect.Count(); ++i) {
    if (Settings->ScratchEffect[i].ID == id) return i;
  }
  return -1;
}

// An index outside the list, such as the -1 of a failed search, reads as no scratches.
float DamageComponent::GetScratchLevel(int index) const {
  return index >= 0 && index < DamageData.ScratchEffects.Count() ? DamageData.ScratchEffects[index] : 0.0f;
}

// An unknown zone gives the number of zones, and 0 without settings.
int DamageComponent::FindZoneIndex(const CObjectId& id) const {
  const int count = Settings != nullptr ? Settings->GetZoneCount() : 0;
  for (int i = 0; i < count; ++i) {
    if (Settings->damageZones.zones[i].ID == id) return i;
  }
  return count;
}

// Reads 0 for an index outside the list. The value is that of the collisions since the last
// clearing in Update, so it is of use to the parts' conditions during the step.
float DamageComponent::GetZoneIntensity(int zone) const {
  return zone >= 0 && zone < DamageData.Zones.Count() ? DamageData.Zones[zone].intensity : 0.0f;
}

void DamageComponent::SetGlassDamage(int glass, float level, bool notify) {
  if (glass < 0 || glass >= kGlassCount) return;
  // Any change of level is announced, a repair as well as a break. With notify off the level is
  // stored silently; the observers are told at the next NotifyObservers.
  if (GlassesBroken[glass] != level && notify) m_glassNotifications[glass] = true;
  GlassesBroken[glass] = level;
}

void DamageComponent::SetLightBroken(int light, bool notify) {
  if (light < 0 || light >= kLightCount) return;
  // A light goes from whole to broken here and is announced once; breaking it again raises
  // nothing. ResetDamage makes it whole.
  if (!LightsBroken[light] && notify) m_lightNotifications[light] = true;
  LightsBroken[light] = true;
}

PhysicsAnimators::DeformableSkeletonVehicleElement* DamageComponent::CurrentDeformableSkeleton() const {
  // Asked each time: the physics vehicle makes its elements again when its properties are applied
  // again (a change of control flags does), so a kept pointer would outlive its element.
  const CZL_PhysicsComponent* physics = GetPhysics();
  return physics != nullptr ? physics->GetDeformableSkeleton() : nullptr;
}

// The id is looked for among the parts, then the scratch effects, then the deformable skeleton,
// and the first match answers. Scratch levels are brought to the same scale: 40 reads as 0.4. An
// unknown id reads as undamaged.
float DamageComponent::GetPartDamage(const CObjectId& id) const {
  if (const DamageablePart* part = FindPart(id)) return part->GetDamage();
  const int effect = FindScratchEffectIndex(id);
  if (effect >= 0) return GetScratchLevel(effect) / 100.0f;
  const auto* skeleton = CurrentDeformableSkeleton();
  if (skeleton != nullptr && skeleton->GetPartId() == id) return skeleton->GetDamageLevel();
  return 0.0f;
}

void DamageComponent::SetPartDamage(const CObjectId& id, float value, bool restore) {
  if (DamageablePart* part = FindPart(id)) {
    part->SetValue(value, restore);
  } else {
    const int effect = FindScratchEffectIndex(id);
    if (effect >= 0 && effect < DamageData.ScratchEffects.Count()) {
      // A found effect index implies settings, so they are not tested again. With a maximum of
      // 100, a value of 0.5 sets a level of 50.
      DamageData.ScratchEffects[effect] = Settings->ScratchMaxValue * value;
    }
  }
  OnDamageChanged();
}

// Sets a whole list and tells the observers once at the end, instead of once per entry as repeated
// calls of SetPartDamage would.
void DamageComponent::SetPartsDamage(const KIV::CGrowableArray<PartDamage>& entries, bool restore) {
  for (const PartDamage& entry : entries) {
    if (DamageablePart* part = FindPart(entry.id)) {
      part->SetValue(entry.value, restore);
    } else if (auto* skeleton = CurrentDeformableSkeleton(); skeleton != nullptr && skeleton->GetPartId() == entry.id) {
      // The skeleton takes no damage value by name: 0 gives it back its undamaged shape and any
      // other value is passed over.
      if (entry.value == 0.0f) skeleton->RestoreRestShape();
    } else {
      const int effect = FindScratchEffectIndex(entry.id);
      if (effect >= 0 && effect < DamageData.ScratchEffects.Count()) {
        DamageData.ScratchEffects[effect] = entry.value * Settings->ScratchMaxValue;
      }
    }
  }
  OnDamageChanged();
}

// The plain mean over the area's parts in both lists, without their weights: 0.2 and 0.6 give 0.4.
// An area without parts gives 0, which also avoids the division by zero.
float DamageComponent::GetAverageDamage(const CObjectId& area) const {
  float sum = 0.0f;
  int count = 0;
  for (const KIV::CGrowableArray<DamageablePart*>* parts : {&FrameParts, &CollisionParts}) {
    for (const DamageablePart* part : *parts) {
      if (!(part->Area == area)) continue;
      sum += part->GetDamage();
      ++count;
    }
  }
  return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

namespace {

// The distinct areas of the parts, in part order.
void CollectAreas(const KIV::CGrowableArray<DamageablePart*>& frame, const KIV::CGrowableArray<DamageablePart*>& collision,
                  std::vector<CObjectId>& out) {
  for (const KIV::CGrowableArray<DamageablePart*>* parts : {&frame, &collision}) {
    for (const DamageablePart* part : *parts) {
      // An area is added at its first appearance. That order is the area index, so FindAreaIndex
      // and GetAreaPercentage agree as long as the parts stay the same.
      if (std::find(out.begin(), out.end(), part->Area) == out.end()) out.push_back(part->Area);
    }
  }
}

}  // namespace

int DamageComponent::FindAreaIndex(const CObjectId& area) const {
  std::vector<CObjectId> areas;
  CollectAreas(FrameParts, CollisionParts, areas);
  const auto at = std::find(areas.begin(), areas.end(), area);
  return at == areas.end() ? -1 : static_cast<int>(at - areas.begin());
}

float DamageComponent::GetAreaPercentage(int index) const {
  std::vector<CObjectId> areas;
  CollectAreas(FrameParts, CollisionParts, areas);
  // Accepts the -1 that FindAreaIndex gives for an unknown area and answers 0 for it.
  if (index < 0 || index >= static_cast<int>(areas.size())) return 0.0f;
  return 100.0f * GetAverageDamage(areas[static_cast<size_t>(index)]);
}

// The comparison is strict: with a threshold of 0, any part with the slightest damage answers
// true, and an undamaged vehicle answers false.
bool DamageComponent::IsDamaged(float threshold) const {
  for (const KIV::CGrowableArray<DamageablePart*>* parts : {&FrameParts, &CollisionParts}) {
    for (const DamageablePart* part : *parts) {
      if (part->GetDamage() > threshold) return true;
    }
  }
  return false;
}

void DamageComponent::SetPerformanceDamagesMultiplier(float x) {
  PerformanceDamagesMultiplier = DmgClampUnit(x);
  // The limited value is pushed into the parts of both lists, because each part holds its own
  // intensity.
  for (DamageablePart* part : FrameParts) part->SetIntensity(PerformanceDamagesMultiplier);
  for (DamageablePart* part : CollisionParts) part->SetIntensity(PerformanceDamagesMultiplier);
}

void DamageComponent::SetImpulseMultiplier(float x) { ImpulseMultiplier = DmgClampUnit(x); }
void DamageComponent::SetGraphicsMultiplier(float x) { GraphicsMultiplier = DmgClampUnit(x); }
void DamageComponent::SetWreckMultiplier(float x) { WreckControllerRecord.m_wreckMultiplier = DmgClampUnit(x); }

// ---- state

namespace {
// 16,777,216 bytes: the buffer size at which KeepPartsState stops doubling.
constexpr KIV::uint32 kMaxPartsStateBytes = 1u << 24;
}  // namespace

// Frame parts, then collision parts, without counts or ids. ReadStateValues goes through the lists
// in the same order, so reader and writer need the same parts.
void DamageComponent::WritePartsState(NET::BitStream& stream) const {
  for (const DamageablePart* part : FrameParts) part->WriteState(stream);
  for (const DamageablePart* part : CollisionParts) part->WriteState(stream);
}

// A stamp holds while no part has reported a change and both lists still have the same storage and
// length.
bool DamageComponent::PartsMatch(const DamagePartsStamp& stamp) const {
  return stamp.reported && stamp.changes == m_partsStateChanges && stamp.frameData == FrameParts.Data() &&
         stamp.frameCount == FrameParts.Count() && stamp.collisionData == CollisionParts.Data() &&
         stamp.collisionCount == CollisionParts.Count();
}

DamagePartsStamp DamageComponent::StampParts() const {
  DamagePartsStamp stamp;
  stamp.reported = true;
  for (const KIV::CGrowableArray<DamageablePart*>* parts : {&FrameParts, &CollisionParts}) {
    for (const DamageablePart* part : *parts) {
      // A part that is missing or belongs to another component would not report its changes here,
      // so the stamp is marked as one that cannot match.
      if (part == nullptr || part->GetOwner() != this) stamp.reported = false;
    }
  }
  stamp.changes = m_partsStateChanges;
  stamp.frameData = FrameParts.Data();
  stamp.frameCount = FrameParts.Count();
  stamp.collisionData = CollisionParts.Data();
  stamp.collisionCount = CollisionParts.Count();
  return stamp;
}

bool DamageComponent::PartsUnchangedSince(DamagePartsStamp& stamp) const {
  if (PartsMatch(stamp)) return true;
  // The caller's stamp is brought up to date on a mismatch, so false is given once per change. The
  // caller has to renew what it derived from the parts right then.
  stamp = StampParts();
  return false;
}

void DamageComponent::KeepPartsState() const {
  // Only parts that report their changes here can be kept encoded.
  const DamagePartsStamp stamp = StampParts();
  // Both kept forms are declared invalid first; a return on the way then leaves nothing that looks
  // current.
  m_keptStamp.reported = false;
  m_keptRecordValid = false;
  if (!stamp.reported) return;
  KIV::uint32 capacity = std::max<KIV::uint32>(512, static_cast<KIV::uint32>(m_keptPartsBytes.size()));
  for (;;) {
    // Every kept bit is one the parts write (each write ends the data, clearing the rest of its last
    // byte): a buffer of the size is reused as it is, and the stream goes straight onto it.
    if (m_keptPartsBytes.size() != capacity) m_keptPartsBytes.assign(capacity, 0);
    NET::BitStream encoded = NET::BitStream::BitStreamOnWritableBuffer(m_keptPartsBytes.data(), capacity);
    encoded.Reset();
    WritePartsState(encoded);
    if (!encoded.HasFailed()) {
      m_keptPartsBits = encoded.GetPosition();
      break;
    }
    // Too large to keep: the stamp stays unreported, and WriteState writes the parts directly.
    if (capacity >= kMaxPartsStateBytes) return;
    capacity *= 2;
  }
  // Stored last, when the bytes and their bit count are complete.
  m_keptStamp = stamp;
}

bool DamageComponent::WriteStateBytes(std::vector<KIV::uint8>& out, KIV::uint32 maxBytes) const {
  // Tries 512 bytes and doubles until the state fits. The limit is tested after a failed try: with
  // a maximum of 1000, the tries are 512 and 1024, and then the output is emptied and false
  // returned.
  for (KIV::uint32 capacity = 512;; capacity *= 2) {
    out.assign(capacity, 0);
    NET::BitStream stream = NET::BitStream::BitStreamOnWritableBuffer(out.data(), capacity);
    stream.Reset();
    WriteState(stream);
    if (!stream.HasFailed()) {
      out.resize(stream.GetByteLength());
      return true;
    }
    if (capacity >= maxBytes) {
      out.clear();
      return false;
    }
  }
}

void DamageComponent::WriteTail(NET::BitStream& stream) const {
  {
    // The braces end this run before the next one starts on the same stream, which keeps the
    // scratches ahead of the other fields.
    NET::FieldRun<16> run(stream);
    for (float level : DamageData.ScratchEffects) run.Real(level / 100.0f);
  }
  // The last five fields gathered in one run: the same bits as their single writes.
  NET::BitRun run(stream);
  // The order here and the order of reading in ReadStateValues have to stay the same, since the
  // stream holds no names.
  run.Bit(m_enabled);
  run.Real(DamageEvalutation);
  run.Bit(VehicleWrecked);
  run.Bit(HasTechnicalProblems);
  run.Real(WreckControllerRecord.Health);
}

bool DamageComponent::RecordIsKept() const {
  const KeptTail& kept = m_keptTail;
  const int count = DamageData.ScratchEffects.Count();
  // Compared as bits: the same bits of each field write the same record.
  auto same = [](float a, float b) { return std::bit_cast<KIV::uint32>(a) == std::bit_cast<KIV::uint32>(b); };
  // Comparing with == would take -0 and 0 for the same although their bits differ, and would find
  // a NaN unequal to itself. With no scratch effects the memory comparison is skipped, since the
  // pointers may then be null.
  return m_keptRecordValid && kept.enabled == m_enabled && kept.wrecked == VehicleWrecked &&
         kept.problems == HasTechnicalProblems && same(kept.evaluation, DamageEvalutation) &&
         same(kept.health, WreckControllerRecord.Health) && kept.scratch.size() == static_cast<size_t>(count) &&
         (count == 0 ||
          std::memcmp(kept.scratch.data(), DamageData.ScratchEffects.Data(), sizeof(float) * count) == 0);
}

void DamageComponent::KeepRecord() const {
  m_keptRecordValid = false;
  // The shifted copy is made from the kept record, so it falls with it.
  m_placedRecordValid = false;
  KeptTail& kept = m_keptTail;
  kept.scratch.assign(DamageData.ScratchEffects.begin(), DamageData.ScratchEffects.end());
  kept.enabled = m_enabled;
  kept.evaluation = DamageEvalutation;
  kept.wrecked = VehicleWrecked;
  kept.problems = HasTechnicalProblems;
  kept.health = WreckControllerRecord.Health;
  // The parts' bits and the tail's: each write ends the data, so every kept bit is one written.
  const KIV::uint32 capacity = static_cast<KIV::uint32>(m_keptPartsBits / 8 + 1 + 4 * (kept.scratch.size() + 2) + 16);
  // With 800 bits of parts and 10 scratch levels, capacity is 101 + 48 + 16 = 165 bytes: the
  // parts, twelve floats and spare room that takes in the flag bits. A buffer that is already
  // larger is kept.
  if (m_keptRecordBytes.size() < capacity) m_keptRecordBytes.assign(capacity, 0);
  NET::BitStream encoded =
      NET::BitStream::BitStreamOnWritableBuffer(m_keptRecordBytes.data(), static_cast<KIV::uint32>(m_keptRecordBytes.size()));
  encoded.Reset();
  encoded.WriteBits(m_keptPartsBytes.data(), m_keptPartsBits);
  WriteTail(encoded);
  if (encoded.HasFailed()) return;
  m_keptRecordBits = encoded.GetPosition();
  m_keptRecordValid = true;
}

// Writes the kept record as one block at the stream's current bit. The result is false when the
// stream does not take the block, and the caller then writes the fields one by one.
bool DamageComponent::WriteKeptRecord(NET::BitStream& stream) const {
  const KIV::uint32 shift = stream.GetPosition() & 7;
  // At a byte boundary the kept bytes fit as they are and need no shifted copy.
  if (shift == 0) return stream.TryWriteBits(m_keptRecordBytes.data(), m_keptRecordBits);
  // Elsewhere the record is shifted once to start at the same bit within its byte. That copy
  // serves again as long as the record and the shift stay the same.
  if (!m_placedRecordValid || m_placedRecordShift != shift) {
    // Rounded up to whole bytes: a shift of 3 and 100 bits need (3 + 100 + 7) / 8 = 13 bytes.
    const KIV::uint32 size = (shift + m_keptRecordBits + 7) / 8;
    if (m_placedRecordBytes.size() < size) m_placedRecordBytes.assign(size, 0);
    NET::BitStream placed = NET::BitStream::BitStreamOnWritableBuffer(m_placedRecordBytes.data(), size);
    placed.Reset();
    placed.SetPosition(shift);
    if (!placed.WriteBits(m_keptRecordBytes.data(), m_keptRecordBits)) {
      return stream.TryWriteBits(m_keptRecordBytes.data(), m_keptRecordBits);
    }
    m_placedRecordShift = shift;
    m_placedRecordValid = true;
  }
  return stream.TryWritePlacedBits(m_placedRecordBytes.data(), m_keptRecordBits, shift);
}

void DamageComponent::WriteState(NET::BitStream& stream) const {
  // The parts count as settled when they reported no change since the last write. Just then are
  // they encoded for keeping, so parts that change at every step do not pay for a copy that would
  // be used once.
  const bool settled = m_partsChangesWritten == m_partsStateChanges;
  m_partsChangesWritten = m_partsStateChanges;
  if (settled && !PartsStateIsKept()) KeepPartsState();
  if (settled && m_keptStamp.reported) {
    // Most steps change none of the fields: the record kept whole goes out as one block where the
    // stream has room for it, the same bits as the writes below.
    if (!RecordIsKept()) KeepRecord();
    if (m_keptRecordValid && WriteKeptRecord(stream)) return;
    // Reached when the whole record could not be kept or placed: the parts still go out as one
    // block, and WriteTail below adds the rest in the same order.
    stream.WriteBits(m_keptPartsBytes.data(), m_keptPartsBits);
  } else {
    WritePartsState(stream);
  }
  WriteTail(stream);
}

// Reads in the order in which WritePartsState and WriteTail write. Parts and scratch levels are
// replaced as they come, so a stream that ends early leaves a mixture, which ReadState undoes from
// its backup.
void DamageComponent::ReadStateValues(NET::BitStream& stream) {
  for (DamageablePart* part : FrameParts) part->ReadState(stream);
  for (DamageablePart* part : CollisionParts) part->ReadState(stream);
  // The levels travel as fractions: 0.4 with a maximum of 100 becomes 40. Without settings 100 is
  // used.
  const float maxValue = Settings != nullptr ? Settings->ScratchMaxValue : 100.0f;
  for (float& level : DamageData.ScratchEffects) {
    const float value = stream.ReadFloat();
    if (!stream.HasFailed()) level = value * maxValue;
  }
  const bool enabled = stream.ReadBit();
  const float evaluation = stream.ReadFloat();
  const bool wrecked = stream.ReadBit();
  const bool problems = stream.ReadBit();
  const float health = stream.ReadFloat();
  // The last five fields are read first and stored together, so a stream that ends among them
  // changes none of them.
  if (stream.HasFailed()) return;
  m_enabled = enabled;
  DamageEvalutation = evaluation;
  VehicleWrecked = wrecked;
  HasTechnicalProblems = problems;
  WreckControllerRecord.Health = health;
}

namespace {
// Both ends are included, and a NaN is refused because each comparison with it is false.
bool DamageValueIsSound(float x) { return x >= 0.0f && x <= 1.0f; }
constexpr KIV::uint32 kMaxStateBytes = 1u << 24;
}  // namespace

void DamageComponent::ReadState(NET::BitStream& stream) {
  // The state as it is, so that a record that runs out or carries unusable values changes nothing.
  // Its buffer is the component's, reused from read to read at the size the last read needed, and
  // the stream goes straight onto it without clearing an inline buffer it never uses.
  std::vector<KIV::uint8>& saved = m_readBackupBytes;
  KIV::uint32 capacity = std::max<KIV::uint32>(256, static_cast<KIV::uint32>(saved.size()));
  saved.assign(capacity, 0);
  NET::BitStream backup = NET::BitStream::BitStreamOnWritableBuffer(saved.data(), capacity);
  for (;;) {
    WriteState(backup);
    // Doubles the buffer until the present state fits, or gives up at the cap.
    if (!backup.HasFailed() || capacity >= kMaxStateBytes) break;
    capacity *= 2;
    saved.assign(capacity, 0);
    backup.SetBuffer(saved.data(), capacity);
  }
  ReadStateValues(stream);
  // The values are judged after they have been stored: evaluation and part damages have to lie
  // from 0 to 1, while the health and the scratch levels just have to be finite.
  bool sound = !stream.HasFailed() && DamageValueIsSound(DamageEvalutation) && std::isfinite(WreckControllerRecord.Health);
  for (const KIV::CGrowableArray<DamageablePart*>* parts : {&FrameParts, &CollisionParts}) {
    for (const DamageablePart* part : *parts) {
      sound = sound && DamageValueIsSound(part->GetDamage()) && DamageValueIsSound(part->GetPreviousDamage());
    }
  }
  for (float level : DamageData.ScratchEffects) sound = sound && std::isfinite(level);
  if (!sound) {
    // The backup is read with the same function that read the record, so each field it covers goes
    // back. The observers are not told, as they already know this state.
    backup.SetPosition(0);
    ReadStateValues(backup);
    return;
  }
  OnDamageChanged();
}

// ---- reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* DamageComponent::GetMetadata() {
  using C = DamageComponent;
  // The number in the template arguments matches the count of Add and AddArray calls below, so a
  // new property raises it too. The two part lists and the settings are marked as owned, in
  // keeping with the destructor, which deletes them.
  return DescribeClass<C, 13>(
      {"DamageComponent", GameObjectComponent::GetMetadata(), GetStaticClassID(), "ClassID"}, [](ClassProperties& p) {
        p.Add<GReal[kGlassCount]>("GlassesBroken", offsetof(C, GlassesBroken), sizeof(C::GlassesBroken));
        p.Add<GBool[kLightCount]>("LightsBroken", offsetof(C, LightsBroken), sizeof(C::LightsBroken));
        p.AddArray<DamageablePart*>("DamageablePart", offsetof(C, FrameParts), sizeof(C::FrameParts))
            .SetFlag(KIV::Metadata::kPropertyOwned, true);
        p.Add<DamageDataManagement>("DamageDataManagement", offsetof(C, DamageData), sizeof(DamageDataManagement));
        p.AddArray<DamageablePart*>("CollisionDamageablePart", offsetof(C, CollisionParts), sizeof(C::CollisionParts))
            .SetFlag(KIV::Metadata::kPropertyOwned, true);
        p.Add<GReal>("PerformanceDamagesMultiplier", offsetof(C, PerformanceDamagesMultiplier), sizeof(GReal));
        p.Add<GReal>("ImpulseMultiplier", offsetof(C, ImpulseMultiplier), sizeof(GReal));
        p.Add<GReal>("GraphicsMultiplier", offsetof(C, GraphicsMultiplier), sizeof(GReal));
        p.Add<WreckController>("WreckController", offsetof(C, WreckControllerRecord), sizeof(WreckController));
        p.Add<DamageComponentSettings*>("Settings", offsetof(C, Settings), sizeof(void*))
            .SetFlag(KIV::Metadata::kPropertyOwned, true);
        p.Add<GReal>("DamageEvalutation", offsetof(C, DamageEvalutation), sizeof(GReal));
        p.Add<GBool>("VehicleWrecked", offsetof(C, VehicleWrecked), sizeof(GBool));
        p.Add<GBool>("HasTechnicalProblems", offsetof(C, HasTechnicalProblems), sizeof(GBool));
      });
}

#pragma GCC diagnostic pop
