/*
 * Wrecks the rider's vehicle to an XML script: parts break one after another over a set time until
 * an "Outro" sequence ends the race. Load checks the script and fills the table Damages (0 whole,
 * 1 broken, keyed by part id), Init ties it to a vehicle and works out the break rates, and
 * SelectSequence starts a sequence. Update then goes from sequence to group, action and part,
 * spending the step on one part. SyncFromVehicle raises the same table to the damage model's
 * values and Repair lowers it against a budget. While m_bReady is false, Update, SelectSequence
 * and Repair do nothing.
 */
#include "collidables/DamageSimulation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <set>
#include <utility>
#include <vector>

#include "collidables/DeformableSkeletonVehicleElement.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/meta/MapProperty.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/LogContext.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/vehicle/DetachablePart.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/world/Object.h"
#include "screens/common/CommonHelpers.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/damage/DamageComponent.h"

namespace {

const KIV::LogContext& SimulationLog() {
  static const KIV::LogContext log("/GAME/CHALLENGES/VIRUS");
  return log;
}

constexpr const char* kLifeTimeStartPath = "Race/LifeTime/Start";
// Result of MinDamage for a group with no part in the table. It lies above kMaxDamage, so such a
// group counts as broken and cannot hold up a sequence.
constexpr float kNoPartMin = 999.9f;
// Result of MaxDamage for a group with no part in the table. It is below 0, so Repair never picks
// such a group.
constexpr float kNoPartMax = -1.0f;
constexpr float kMaxDamage = 1.0f;
// Repair counts in thousandths of the script's total weight: an amount of 0.1 gives a budget of
// 100 units.
constexpr float kBudgetUnits = 1000.0f;
// Compared with a squared length, so a bone counts as moved from a distance of about 0.0032 on.
constexpr float kMovedBoneDistanceSquared = 0.00001f;

// Compares without regard to ASCII case and takes null as the empty text. Script keywords go
// through here, so "inorder" and "InOrder" mean the same.
bool SameText(const KIV::TString<char>& text, const char* other) {
  const char* a = text.c_str();
  if (a == nullptr) a = "";
  if (other == nullptr) other = "";
  for (; *a != '\0' && *other != '\0'; ++a, ++other) {
    const unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*other);
    const int lx = (x >= 'A' && x <= 'Z') ? x + 32 : x;
    const int ly = (y >= 'A' && y <= 'Z') ? y + 32 : y;
    if (lx != ly) return false;
  }
  // Equal only if both texts ended together; otherwise "Random" would match "RandomSticky".
  return *a == *other;
}

// The group type whose parts show their damage as dents in the skeleton instead of through
// SetPartDamage while the script breaks them.
const CObjectId& DeformationType() {
  static const CObjectId s_id("Deformation");
  return s_id;
}
// A pseudo part: breaking it shakes the whole vehicle, so Init accepts it without asking the
// damage model.
const CObjectId& VibrateCarPart() {
  static const CObjectId s_id("VibrateCar");
  return s_id;
}

// The scale of every dent's push: taken from the first dent of the run and kept.
float g_pushScale = 0.0f;
// A flag of its own, because 0 is a possible scale and could not mark "not taken yet". Both
// variables are shared by all simulations, and neither Init nor Reset touches them.
bool g_pushScaleSet = false;

std::string Quoted(const char* text) { return std::string("\"") + (text != nullptr ? text : "") + "\""; }

// Gives the first element that is a deformable skeleton, or null without a vehicle or such an
// element; users of m_pSkeleton must expect null.
PhysicsAnimators::DeformableSkeletonVehicleElement* SkeletonOf(Physics::Vehicle* vehicle) {
  if (vehicle == nullptr) return nullptr;
  for (Physics::VehicleElement* element : vehicle->GetElements()) {
    if (auto* skeleton = dynamic_cast<PhysicsAnimators::DeformableSkeletonVehicleElement*>(element)) return skeleton;
  }
  return nullptr;
}

}  // namespace

DamageSimulation::DamageSimulation() {
  Damages.Reserve(128);
  m_lifeTimeStartHandler.Bind(this, &DamageSimulation::OnLifeTimeStart);
  m_lifeTimeStartHandler.Subscribe(kLifeTimeStartPath);
}

// The subscriptions go first, because OnPartDetached reads Settings and must not be called once
// they are freed.
DamageSimulation::~DamageSimulation() {
  m_lifeTimeStartHandler.Leave();
  m_detachSubscription.UnsubscribeAll();
  if (Settings != nullptr) MemDelete(Settings);
  Settings = nullptr;
  Damages.Free();
}

// The common exit for failures: keeps the message, blocks the simulation and logs. It returns
// false so that Load and Init can return its result directly.
bool DamageSimulation::Refuse(const std::string& message) {
  m_error = message;
  m_bReady = false;
  SimulationLog().Error("%s: the virus challenge runs without its damage script", message.c_str());
  return false;
}

// The first group with the id wins if a script repeats one. Null means no settings or no such
// group.
const DamageSimulation::DamagablePartGroup* DamageSimulation::FindGroup(const CObjectId& id) const {
  if (Settings == nullptr) return nullptr;
  for (const DamagablePartGroup& group : Settings->DamagableGroups.Groups) {
    if (group.ID == id) return &group;
  }
  return nullptr;
}

// Returns the first sequence of the type, so a later one of the same type is never reached through
// this lookup.
const DamageSimulation::Sequence* DamageSimulation::FindSequence(const char* type) const {
  if (Settings == nullptr) return nullptr;
  for (const Sequence& sequence : Settings->Flow.Sequences) {
    if (SameText(sequence.Type, type)) return &sequence;
  }
  return nullptr;
}

// Drops the previous script before reading, so a failed load leaves no settings at all and the
// reason in m_error. Success does not make the simulation ready; that takes a successful Init.
bool DamageSimulation::Load(const char* path) {
  if (Settings != nullptr) MemDelete(Settings);
  Settings = nullptr;
  Damages.Clear();
  m_iDeformationParts = 0;
  m_pCurrent = nullptr;
  m_bReady = false;
  m_error.clear();
  m_path = path != nullptr ? path : "";
  const std::string file = Quoted(m_path.c_str());
  if (m_path.empty()) return Refuse("the challenge names no damage script (\"DamageSimulationFile\")");
  // Held locally until the read succeeds, so Settings never points to a half-read script.
  auto* settings = MemNew<SimulationSettings>();
  XmlMetadataReader reader;
  if (reader.ReadFile(m_path.c_str(), settings, SimulationSettings::GetMetadata()) == nullptr) {
    MemDelete(settings);
    return Refuse(file + " cannot be read");
  }
  Settings = settings;
  // What the rules below would turn into NaN, a rate of infinity or a script that never ends.
  std::string fault;
  // Keeps the first fault found: once the text is set, this check and the loops below do nothing
  // more.
  const auto finite = [&](float value, const char* field) {
    if (fault.empty() && !std::isfinite(value)) fault = file + " \"" + field + "\" is not a finite number";
  };
  finite(Settings->MinDeformationPhysicsImpulse, "MinDeformationPhysicsImpulse");
  finite(Settings->MaxDeformationPhysicsImpulse, "MaxDeformationPhysicsImpulse");
  finite(Settings->DetachedPartImpulse, "DetachedPartImpulse");
  const Sequence* main = FindSequence("Main");
  if (fault.empty() && main == nullptr) fault = file + " \"SimulationFlow\" has no \"Sequence\" of \"Type\" \"Main\"";
  for (int s = 0; fault.empty() && s < Settings->Flow.Sequences.Count(); ++s) {
    const Sequence& sequence = Settings->Flow.Sequences[s];
    const std::string where = file + " \"Sequence\" " + std::to_string(s + 1) + " (" + Quoted(sequence.Type.c_str()) + ")";
    for (int g = 0; fault.empty() && g < sequence.ActionGroups.Count(); ++g) {
      const ActionGroup& group = sequence.ActionGroups[g];
      const std::string at = where + " \"ActionGroup\" " + std::to_string(g + 1);
      if (!std::isfinite(group.DamageWeight) || group.DamageWeight < 0.0f) {
        fault = at + " \"DamageWeight\" is not a finite number of 0 or more";
      } else if (&sequence == main && !(group.DamageWeight > 0.0f) && !group.Actions.IsEmpty()) {
        // A main group of weight 0 would have to break its parts in no time.
        fault = at + " \"DamageWeight\" is 0 in the \"Main\" sequence";
      }
      // Resolves the group of every action up front; an action with an unknown group would
      // otherwise be passed over silently in play.
      for (int a = 0; fault.empty() && a < group.Actions.Count(); ++a) {
        if (FindGroup(group.Actions[a].Group) == nullptr) {
          fault = at + " \"DamageAction\" " + std::to_string(a + 1) + " \"Group\" names no part group of \"DamagableGroups\"";
        }
      }
    }
  }
  for (int r = 0; fault.empty() && r < Settings->Repair.Items.Count(); ++r) {
    if (FindGroup(Settings->Repair.Items[r].Group) == nullptr) {
      fault = file + " \"RepairSettings\" \"RepairItem\" " + std::to_string(r + 1) +
              " \"Group\" names no part group of \"DamagableGroups\"";
    }
  }
  // The lookups above needed Settings in place, so a faulty script is taken out again here before
  // refusing.
  if (!fault.empty()) {
    MemDelete(Settings);
    Settings = nullptr;
    return Refuse(fault);
  }
  // A set, because a part may be listed in several deformation groups but must count once: the
  // count is the divisor for the share of bones that Repair straightens.
  std::set<KIV::uint64> deformationParts;
  for (const DamagablePartGroup& group : Settings->DamagableGroups.Groups) {
    const bool deformation = group.Type == DeformationType();
    for (const DamagablePart& part : group.Parts) {
      // The table is keyed by part, not by group, so groups that list the same part share its
      // damage.
      Damages.Insert(part.ID, 0.0f);
      if (deformation) deformationParts.insert(part.ID.ToUInt64());
    }
  }
  m_iDeformationParts = static_cast<int>(deformationParts.size());
  return true;
}

// Needs a successful Load. Every refusal leaves m_bReady false; success ends in Reset, so the
// table starts at 0 and no sequence is current.
bool DamageSimulation::Init(DamageComponent* damage, Physics::Vehicle* vehicle, float timeUntilDestroyed) {
  m_bReady = false;
  if (Settings == nullptr) {
    // After a refused Load its message stays, as it names the real cause.
    if (m_error.empty()) return Refuse("no damage script is loaded");
    return false;
  }
  const std::string file = Quoted(m_path.c_str());
  if (damage == nullptr) return Refuse(file + ": the rider's bike has no damage model");
  if (!std::isfinite(timeUntilDestroyed) || !(timeUntilDestroyed > 0.0f)) {
    return Refuse(file + ": \"TimeUntilDestroyed\" of the challenge is not a finite number of seconds above 0");
  }
  m_pDamage = damage;
  m_pVehicle = vehicle;
  m_pSkeleton = SkeletonOf(vehicle);
  // A part the damage model does not know would break nothing the player sees.
  const CObjectId skeletonPart = m_pSkeleton != nullptr ? m_pSkeleton->GetPartId() : CObjectId();
  // An id counts as a zone when its index is below this number.
  const int zones = damage->GetSettings() != nullptr ? damage->GetSettings()->GetZoneCount() : 0;
  const auto& groups = Settings->DamagableGroups.Groups;
  for (int g = 0; g < groups.Count(); ++g) {
    for (int p = 0; p < groups[g].Parts.Count(); ++p) {
      const CObjectId& id = groups[g].Parts[p].ID;
      const bool known = id == VibrateCarPart() || damage->FindPart(id) != nullptr || damage->FindZoneIndex(id) < zones ||
                         damage->FindScratchEffectIndex(id) >= 0 || (m_pSkeleton != nullptr && id == skeletonPart);
      if (!known) {
        return Refuse(file + " \"Group\" " + std::to_string(g + 1) + " \"DamagablePart\" " + std::to_string(p + 1) +
                      " \"ID\" is no part or zone of the bike's damage model");
      }
    }
  }
  // Leaves the previous vehicle first, so a repeated Init does not keep getting its detached
  // parts.
  m_detachSubscription.UnsubscribeAll();
  if (vehicle != nullptr) vehicle->SubscribeDetachablePartObserver(m_detachSubscription);
  m_fTimeUntilDestroyed = timeUntilDestroyed;
  // Seeds the generator with the low 32 bits of the clock, so runs differ. All random choices of
  // this object draw from this one state, so an added or removed draw shifts the later ones.
  m_iRandomState = static_cast<KIV::int32>(static_cast<KIV::uint32>(static_cast<KIV::uint64>(GetTimeMicroseconds())));
  // Clears rates left from an earlier Init. Only the sequence found as "Main" gets new ones below,
  // so a "SingleLinear" action elsewhere adds no damage.
  for (Sequence& sequence : Settings->Flow.Sequences) {
    for (ActionGroup& group : sequence.ActionGroups) {
      for (DamageAction& action : group.Actions) action.Rate = 0.0;
    }
  }
  // The lookup is const, but the settings belong to this object and are not const, so the rates
  // may be written through the cast.
  if (Sequence* main = const_cast<Sequence*>(FindSequence("Main"))) {
    for (ActionGroup& group : main->ActionGroups) {
      if (group.Actions.IsEmpty()) continue;
      // Seconds for one action. With weight 0.5, 120 s and 2 actions the share is 30 s; a group of
      // 3 parts then gets the rate 3 / 30 = 0.1 per second. Each part takes 10 s, and one after
      // another they fill the 30 s. Weights that add up to 1 thus spread "SingleLinear" actions
      // over the whole time.
      const double share = static_cast<double>(group.DamageWeight) * static_cast<double>(timeUntilDestroyed) /
                           static_cast<double>(group.Actions.Count());
      for (DamageAction& action : group.Actions) {
        const DamagablePartGroup* target = FindGroup(action.Group);
        if (target == nullptr) continue;
        // A part listed twice in a group breaks once, so it counts once in the rate.
        std::set<KIV::uint64> distinct;
        for (const DamagablePart& part : target->Parts) distinct.insert(part.ID.ToUInt64());
        if (!distinct.empty() && share > 0.0) action.Rate = static_cast<double>(distinct.size()) / share;
      }
    }
  }
  m_bReady = true;
  m_error.clear();
  Reset();
  return true;
}

// Clears the simulation's own state only and does not write to the damage model. With no current
// sequence, Update stays idle until SelectSequence is called.
void DamageSimulation::Reset() {
  // A high start value lets the first shake come at once instead of after a full period, as long
  // as kVibrationPeriod is below it.
  m_fVibrationTimer = 999.0f;
  m_bFinished = false;
  m_pCurrent = nullptr;
  m_iCurrentIndex = 0;
  for (auto& entry : Damages) entry.value = 0.0f;
}

// Follows damage model, owner and play component to the results; null as soon as one link is
// missing, so callers must check.
CAbsVehicleResults* DamageSimulation::RiderResults() const {
  CZL_BaseVehicle* owner = m_pDamage != nullptr ? m_pDamage->GetOwner() : nullptr;
  CZL_PlayComponent* play = owner != nullptr ? CZL_PlayComponent::Of(*owner) : nullptr;
  return play != nullptr ? play->GetResults() : nullptr;
}

// An unknown type leaves the current sequence running. Choosing "Outro" has side effects: it marks
// the rider as wrecked and ends the race.
void DamageSimulation::SelectSequence(const char* type) {
  if (!m_bReady) return;
  const Sequence* sequence = FindSequence(type);
  if (sequence == nullptr) return;
  m_pCurrent = sequence;
  // The position in the script, from which Update finds the following sequence.
  m_iCurrentIndex = static_cast<int>(sequence - Settings->Flow.Sequences.begin());
  if (!SameText(sequence->Type, "Outro")) return;
  // Set before the race ends, so that the results already show the wreck at that point.
  if (CAbsVehicleResults* results = RiderResults()) results->SetWrecked(1);
  m_bFinished = true;
  EndCurrentRace();
}

// The least damaged part decides: a group is fully broken once this reaches 1.
float DamageSimulation::MinDamage(const DamagablePartGroup& group) const {
  float lowest = kNoPartMin;
  for (const DamagablePart& part : group.Parts) {
    if (const float* d = Damages.Find(part.ID)) lowest = std::min(lowest, *d);
  }
  return lowest;
}

// The most damaged part decides: a value above 0 means that there is something to repair.
float DamageSimulation::MaxDamage(const DamagablePartGroup& group) const {
  float highest = kNoPartMax;
  for (const DamagablePart& part : group.Parts) {
    if (const float* d = Damages.Find(part.ID)) highest = std::max(highest, *d);
  }
  return highest;
}

// Complete when every part its actions can reach is at 1. A sequence without groups, or whose
// actions reach no part, is complete at once, so the next Update passes over it.
bool DamageSimulation::IsComplete(const Sequence& sequence) const {
  if (sequence.ActionGroups.IsEmpty()) return true;
  float lowest = kNoPartMin;
  for (const ActionGroup& group : sequence.ActionGroups) {
    for (const DamageAction& action : group.Actions) {
      if (const DamagablePartGroup* target = FindGroup(action.Group)) lowest = std::min(lowest, MinDamage(*target));
    }
  }
  return lowest >= kMaxDamage;
}

// The result is capped at n, not n - 1, and is 0 for n = 0. Callers must therefore compare it with
// the count before indexing; n means that nothing was picked.
int DamageSimulation::RandomIndex(int n) {
  const float draw = Ran0Random::NextFloatBelowOne(m_iRandomState);
  const int index = static_cast<int>(draw * static_cast<float>(n));
  return index < n ? index : n;
}

void DamageSimulation::Update(float seconds) {
  // A time that is NaN or infinite would spread into the damage table and stay there, so the step
  // is dropped.
  if (!m_bReady || !std::isfinite(seconds)) return;
  if (m_pCurrent != nullptr && IsComplete(*m_pCurrent)) {
    // Past the last sequence the script stops; otherwise the new sequence already acts in this
    // same step.
    const int next = m_iCurrentIndex + 1;
    if (next >= Settings->Flow.Sequences.Count()) {
      m_pCurrent = nullptr;
    } else {
      // The type's first sequence: a script that repeats a type loops back to that one.
      const KIV::TString<char> type = Settings->Flow.Sequences[next].Type;
      SelectSequence(type.c_str());
    }
  }
  // Any other Selection leaves the sequence current but idle; it can still complete through damage
  // taken over by SyncFromVehicle.
  if (m_pCurrent == nullptr || !SameText(m_pCurrent->Selection, "InOrder")) return;
  // One group per step: the first that still has something to break uses the time, and the later
  // ones wait. The rates from Init rely on this.
  for (const ActionGroup& group : m_pCurrent->ActionGroups) {
    if (ApplyGroup(group, seconds)) break;
  }
}

// Returns true when the group took the step, which keeps later groups waiting. False means that
// its actions are all done or its Selection is unknown, and the next group gets its turn.
bool DamageSimulation::ApplyGroup(const ActionGroup& group, float seconds) {
  // Gives the action's part group while at least one of its parts is below 1, otherwise null.
  const auto open = [&](const DamageAction& action) -> const DamagablePartGroup* {
    const DamagablePartGroup* target = FindGroup(action.Group);
    return target != nullptr && MinDamage(*target) < kMaxDamage ? target : nullptr;
  };
  if (SameText(group.Selection, "InOrder")) {
    for (const DamageAction& action : group.Actions) {
      if (const DamagablePartGroup* target = open(action)) {
        ApplyAction(action, *target, seconds);
        return true;
      }
    }
    return false;
  }
  if (SameText(group.Selection, "Random")) {
    std::vector<std::pair<const DamageAction*, const DamagablePartGroup*>> candidates;
    for (const DamageAction& action : group.Actions) {
      if (const DamagablePartGroup* target = open(action)) candidates.emplace_back(&action, target);
    }
    if (candidates.empty()) return false;
    // Drawn anew in each step, so the damage of a "Random" group spreads over its open actions. A
    // draw without a pick still uses up the step.
    const int index = RandomIndex(static_cast<int>(candidates.size()));
    if (index < static_cast<int>(candidates.size())) ApplyAction(*candidates[index].first, *candidates[index].second, seconds);
    return true;
  }
  return false;
}

// Picks one unbroken part and passes it to DamagePart. "InOrder" takes the first in script order,
// "Random" draws anew in each step, and "RandomSticky" stays with a started part: of parts at 0,
// 0.4 and 1 it takes the one at 0.4. An unknown Selection damages nothing.
void DamageSimulation::ApplyAction(const DamageAction& action, const DamagablePartGroup& group, float seconds) {
  std::vector<const CObjectId*> candidates;
  for (const DamagablePart& part : group.Parts) {
    const float* d = Damages.Find(part.ID);
    if (d != nullptr && *d < kMaxDamage) candidates.push_back(&part.ID);
  }
  const CObjectId* chosen = nullptr;
  if (SameText(action.Selection, "InOrder")) {
    if (!candidates.empty()) chosen = candidates.front();
  } else if (SameText(action.Selection, "Random") || SameText(action.Selection, "RandomSticky")) {
    if (candidates.empty()) return;
    if (SameText(action.Selection, "RandomSticky")) {
      // The part that has started breaks on before another one starts.
      for (const CObjectId* id : candidates) {
        // Find cannot give null here, since the candidates were all found in the table above.
        if (*Damages.Find(*id) > 0.0f) {
          chosen = id;
          break;
        }
      }
    }
    if (chosen == nullptr) {
      const int index = RandomIndex(static_cast<int>(candidates.size()));
      if (index < static_cast<int>(candidates.size())) chosen = candidates[index];
    }
  }
  if (chosen != nullptr) DamagePart(*chosen, group, action, seconds);
}

// Splits by kind of part: the shake, dents, and ordinary parts, whose new damage goes straight to
// the damage model.
void DamageSimulation::DamagePart(const CObjectId& part, const DamagablePartGroup& group, const DamageAction& action,
                                  float seconds) {
  float* damage = Damages.Find(part);
  if (damage == nullptr) return;
  if (part == VibrateCarPart()) {
    // The shake ignores the action's rate and mode. Steps add up until a period is full; then the
    // damage grows by the period's own length, so about one second of shaking breaks it.
    m_fVibrationTimer += seconds;
    if (m_fVibrationTimer >= kVibrationPeriod) {
      m_fVibrationTimer = 0.0f;
      *damage = std::clamp(*damage + kVibrationPeriod, 0.0f, kMaxDamage);
      if (m_pVehicle != nullptr) m_pVehicle->m_reference.ApplyImpulse({0.0f, kVibrationImpulse, 0.0f});
    }
    return;
  }
  if (group.Type == DeformationType()) {
    Dent(*damage, action, seconds);
    return;
  }
  if (SameText(action.DamageMode, "SingleLinear")) {
    *damage = static_cast<float>(std::clamp(static_cast<double>(*damage) + action.Rate * seconds, 0.0, 1.0));
  } else if (SameText(action.DamageMode, "SingleFull")) {
    *damage = kMaxDamage;
  }
  if (m_pDamage != nullptr) m_pDamage->SetPartDamage(part, *damage, false);
}

// Damage builds up unseen, and the step that reaches 1 makes the dent. ApplyAction then no longer
// offers the part, so it dents once unless a repair lowers it. Modes other than "SingleLinear" do
// nothing here.
void DamageSimulation::Dent(float& damage, const DamageAction& action, float seconds) {
  if (!SameText(action.DamageMode, "SingleLinear")) return;
  damage = static_cast<float>(std::clamp(static_cast<double>(damage) + action.Rate * seconds, 0.0, 1.0));
  if (damage < kMaxDamage || m_pSkeleton == nullptr) return;
  PhysicsAnimators::DeformableSkeleton& skeleton = m_pSkeleton->GetSkeleton();
  const int bones = skeleton.Points.Count();
  const int bone = RandomIndex(bones);
  // Also covers a skeleton without bones, where the draw gives 0.
  if (bone >= bones) return;
  const float low = Settings->MinDeformationPhysicsImpulse;
  const float high = Settings->MaxDeformationPhysicsImpulse;
  // Evenly spread between the limits: with 100 and 300 a draw of 0.25 gives 150.
  const float u = low + Ran0Random::NextFloatBelowOne(m_iRandomState) * (high - low);
  if (!g_pushScaleSet) {
    // A first u of 200 gives a scale of 10. Later dents draw a new u for their collision but push
    // the vehicle with this scale.
    g_pushScale = 0.05f * u;
    g_pushScaleSet = true;
  }
  const KIV::GVector3& at = skeleton.Points[bone];
  // The hit lies 10% farther from the origin than the bone, and the push points back to the
  // origin. A bone at (0, 1, 0) gives the point (0, 1.1, 0) and, with a scale of 10, the push (0,
  // -11, 0).
  const KIV::GVector3 p{at.x * 1.1f, at.y * 1.1f, at.z * 1.1f};
  const KIV::GVector3 push{-p.x * g_pushScale, -p.y * g_pushScale, -p.z * g_pushScale};
  Physics::CollisionInfo info;
  CollisionLib::Material material = Physics::NoCollisionMaterial();
  info.Set(p, p, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, u, 5, material, nullptr, nullptr);
  if (m_pVehicle != nullptr) m_pVehicle->m_reference.ApplyImpulse(push);
  // The made-up hit reaches the skeleton through the observer interface for vehicle collisions.
  static_cast<Physics::VehicleCollisionsObserver*>(m_pSkeleton)->OnCollision(info);
}

// Weighted damage of the "Main" parts from 0 to 1. A weight of 0.4 shared by 2 actions and 4 parts
// gives each part 0.05, so three broken parts add 0.15. Without a script or a "Main" sequence the
// result is 0.
float DamageSimulation::GetTotalDamage() const {
  const Sequence* main = FindSequence("Main");
  if (main == nullptr) return 0.0f;
  std::vector<std::pair<CObjectId, float>> weights;
  for (const ActionGroup& group : main->ActionGroups) {
    const float a = static_cast<float>(std::max(group.Actions.Count(), 1));
    for (const DamageAction& action : group.Actions) {
      const DamagablePartGroup* target = FindGroup(action.Group);
      if (target == nullptr) continue;
      const float w = group.DamageWeight / a / static_cast<float>(std::max(target->Parts.Count(), 1));
      for (const DamagablePart& part : target->Parts) {
        auto it = std::find_if(weights.begin(), weights.end(), [&](const auto& e) { return e.first == part.ID; });
        if (it != weights.end()) {
          // A part reached by several actions counts once, with the weight of the last one.
          it->second = w;
        } else {
          weights.emplace_back(part.ID, w);
        }
      }
    }
  }
  float total = 0.0f;
  for (const auto& [id, w] : weights) {
    if (const float* d = Damages.Find(id)) total += *d * w;
  }
  return std::clamp(total, 0.0f, 1.0f);
}

// Takes over damage from the model only where it is higher, capped at 1. Crashes thus speed up the
// script, and a lower model value does not undo its progress.
void DamageSimulation::SyncFromVehicle() {
  if (m_pDamage == nullptr) return;
  for (auto& entry : Damages) {
    const float model = m_pDamage->GetPartDamage(entry.key);
    if (model > entry.value) entry.value = std::min(model, kMaxDamage);
  }
}

// Finds the first "Main" action group that targets the part group. On false, owner is left
// untouched.
bool DamageSimulation::FindMainAction(const CObjectId& group, const ActionGroup** owner) const {
  const Sequence* main = FindSequence("Main");
  if (main == nullptr) return false;
  for (const ActionGroup& actions : main->ActionGroups) {
    for (const DamageAction& action : actions.Actions) {
      if (action.Group == group) {
        *owner = &actions;
        return true;
      }
    }
  }
  return false;
}

// Sends the whole table to the damage model in one call.
void DamageSimulation::WriteTable(bool restore) {
  if (m_pDamage == nullptr) return;
  KIV::CGrowableArray<DamageComponent::PartDamage> table;
  table.Reserve(Damages.Count());
  for (const auto& entry : Damages) table.PushBack({entry.key, entry.value});
  m_pDamage->SetPartsDamage(table, restore);
}

// Spends the amount on the script's repair list and returns the units used, in thousandths. An
// amount that is negative or not finite, or a simulation that is not ready, gives 0 and changes
// nothing.
float DamageSimulation::Repair(float amount) {
  if (!m_bReady || !std::isfinite(amount) || amount < 0.0f) return 0.0f;
  float budget = amount * kBudgetUnits;
  // The order of the repair items is the priority: the first group with any damage is chosen, and
  // the search runs again after each pass.
  const auto findRepairGroup = [&]() -> const DamagablePartGroup* {
    for (const RepairItem& item : Settings->Repair.Items) {
      const DamagablePartGroup* group = FindGroup(item.Group);
      if (group != nullptr && MaxDamage(*group) > 0.0f) return group;
    }
    return nullptr;
  };
  const DamagablePartGroup* group = findRepairGroup();
  // The cap on passes ends the loop even if a group keeps showing damage.
  for (int pass = 0; group != nullptr && budget > 0.0f && pass < kMaxRepairPasses; ++pass) {
    // A group that no "Main" action targets costs a single unit in all, so its repair is nearly
    // free.
    float weight = 1.0f;
    const ActionGroup* owner = nullptr;
    if (FindMainAction(group->ID, &owner)) {
      // The divisor is at least 1, because FindMainAction found an action in this group.
      weight = owner->DamageWeight * kBudgetUnits / static_cast<float>(owner->Actions.Count());
    }
    // Units for one part at full damage: weight 0.2, one action and 4 parts give 200 / 4 = 50. The
    // group has parts, or MaxDamage would have been below 0.
    const float cost = weight / static_cast<float>(group->Parts.Count());
    int full = 0;
    for (const DamagablePart& part : group->Parts) {
      float* d = Damages.Find(part.ID);
      if (d == nullptr || !(*d > 0.0f)) continue;
      // A part at 0.8 with cost 50 needs 40 units. If 10 are left, it drops by 10 / 40 to 0.55 and
      // the budget is used up. The division is only reached when partCost exceeds the budget, so
      // it is never by 0.
      const float partCost = cost * *d;
      if (partCost <= budget) {
        budget -= partCost;
        *d = 0.0f;
        ++full;
        if (m_pDamage != nullptr) m_pDamage->SetPartDamage(part.ID, 0.0f, true);
      } else {
        *d = std::clamp(*d - budget / partCost, 0.0f, 1.0f);
        budget = 0.0f;
        // The last argument is true just when the part has come back to 0, as in the full repair
        // above.
        if (m_pDamage != nullptr) m_pDamage->SetPartDamage(part.ID, *d, *d <= 0.0f);
      }
    }
    // Dents do not record which part caused them, so fully repaired parts straighten a matching
    // share of the moved bones, picked at random.
    if (group->Type == DeformationType() && m_iDeformationParts > 0 && m_pSkeleton != nullptr) {
      PhysicsAnimators::DeformableSkeleton& skeleton = m_pSkeleton->GetSkeleton();
      std::vector<int> moved;
      for (int i = 0; i < skeleton.Points.Count() && i < skeleton.BasePoints.Count(); ++i) {
        const KIV::GVector3& a = skeleton.Points[i];
        const KIV::GVector3& b = skeleton.BasePoints[i];
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        if (dx * dx + dy * dy + dz * dz > kMovedBoneDistanceSquared) moved.push_back(i);
      }
      // With 10 moved bones and 2 of 4 deformation parts repaired in this pass, 5 bones go back.
      const long k = std::lround(static_cast<double>(moved.size()) * full / m_iDeformationParts);
      for (long i = 0; i < k && !moved.empty(); ++i) {
        const int index = RandomIndex(static_cast<int>(moved.size()));
        if (index >= static_cast<int>(moved.size())) continue;
        skeleton.ResetPoint(moved[index]);
        // Removed from the list, so that no bone is drawn twice and each reset straightens another
        // one.
        moved.erase(moved.begin() + index);
      }
    }
    group = findRepairGroup();
  }
  // Sends the final table even if nothing could be repaired, so the model also gets the values of
  // parts this call left alone.
  WriteTable(false);
  return amount * kBudgetUnits - budget;
}

// Gives -1 for a part outside the table, which keeps it apart from an undamaged part at 0.
float DamageSimulation::GetPartDamage(const CObjectId& part) const {
  const float* d = Damages.Find(part);
  return d != nullptr ? *d : -1.0f;
}

// Throws a part that has just come off away from the vehicle. It works from the subscription made
// in Init and does nothing without a vehicle, settings or a body for the part.
void DamageSimulation::OnPartDetached(const CObjectId& partId) {
  if (m_pVehicle == nullptr || Settings == nullptr) return;
  Physics::DetachablePart* part = m_pVehicle->FindDetachablePart(partId);
  Physics::Object* body = part != nullptr ? part->GetBody() : nullptr;
  if (body == nullptr) return;
  const float inverseMass = body->GetInverseMass();
  // An inverse mass of 0 stands for a body that cannot be moved; dividing by it would give an
  // infinite mass.
  if (!(inverseMass > 0.0f)) return;
  const float mass = 1.0f / inverseMass;
  KIV::GVector3 position;
  KIV::GQuaternion orientation;
  part->GetTransform(position, orientation);
  const KIV::GVector3& centre = m_pVehicle->m_reference.m_position;
  // Pushed away sideways, never up or down.
  const KIV::GVector3 direction{position.x - centre.x, 0.0f, position.z - centre.z};
  // The direction is not normalised, so parts farther out are pushed harder. An impulse of 30 on a
  // mass of 10 gives a scale of 3; an offset of 2 along x and 1 along z becomes (6, 0, 3).
  const float scale = Settings->DetachedPartImpulse / mass;
  const KIV::GVector3 impulse{direction.x * scale, direction.y * scale, direction.z * scale};
  KIV::GVector3 low, high;
  body->GetLocalBounds(low, high);
  // A quarter of the size, so the point below falls within the middle half of the bounds' width
  // and height. A width of 0.8 gives hx 0.2, and r1 = 0.75 puts the point at 0.1. Being off
  // centre, the push can also make the part spin.
  const float hx = (high.x - low.x) * 0.25f, hy = (high.y - low.y) * 0.25f;
  const float r1 = Ran0Random::NextFloatBelowOne(m_iRandomState);
  const float r2 = Ran0Random::NextFloatBelowOne(m_iRandomState);
  // The value is dropped, but the draw moves the generator on; without it later random choices
  // would change.
  Ran0Random::NextFloatBelowOne(m_iRandomState);
  const KIV::GVector3 point{r1 * 2.0f * hx - hx, r2 * 2.0f * hy - hy, 0.0f};
  // The body takes forces only: the impulse is spread over one physics step.
  const float step = m_pVehicle->GetStepTime();
  // Guards the division below. Over a step of 0.02 s an impulse of 6 becomes a force of 300.
  if (!(step > 0.0f)) return;
  body->ApplyForce({impulse.x / step, impulse.y / step, impulse.z / step}, point);
}

// ---- metadata

KIV::Metadata::Class* DamageSimulation::DamagablePart::GetMetadata() {
  using P = DamageSimulation::DamagablePart;
  // The number in the template arguments equals the count of properties added, here and in the
  // descriptions below; change both together. The property names are what the script uses, so
  // renaming one breaks existing scripts.
  return DescribeClass<P, 1>({"DamageSimulation_DamagablePart"}, [](ClassProperties& p) {
    p.Add<CObjectId>("ID", offsetof(P, ID), sizeof(CObjectId));
  });
}

KIV::Metadata::Class* DamageSimulation::DamagablePartGroup::GetMetadata() {
  using G = DamageSimulation::DamagablePartGroup;
  return DescribeClass<G, 3>({"DamageSimulation_DamagablePartGroup"}, [](ClassProperties& p) {
    // The name is singular because the element is repeated in the script, once for each array
    // entry.
    p.AddArray<DamageSimulation::DamagablePart>("DamagablePart", offsetof(G, Parts), sizeof(G::Parts));
    p.Add<CObjectId>("ID", offsetof(G, ID), sizeof(CObjectId));
    p.Add<CObjectId>("Type", offsetof(G, Type), sizeof(CObjectId));
  });
}

KIV::Metadata::Class* DamageSimulation::DamagablePartGroupList::GetMetadata() {
  using L = DamageSimulation::DamagablePartGroupList;
  return DescribeClass<L, 1>({"DamagableGroups"}, [](ClassProperties& p) {
    p.AddArray<DamageSimulation::DamagablePartGroup>("Group", offsetof(L, Groups), sizeof(L::Groups));
  });
}

KIV::Metadata::Class* DamageSimulation::DamageAction::GetMetadata() {
  using A = DamageSimulation::DamageAction;
  // Rate is left out on purpose of the description: it is not read from the script but worked out
  // by Init.
  return DescribeClass<A, 3>({"DamageSimulation_DamageAction"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Group", offsetof(A, Group), sizeof(CObjectId));
    p.Add<GString>("DamageMode", offsetof(A, DamageMode), sizeof(GString));
    p.Add<GString>("Selection", offsetof(A, Selection), sizeof(GString));
  });
}

KIV::Metadata::Class* DamageSimulation::ActionGroup::GetMetadata() {
  using G = DamageSimulation::ActionGroup;
  return DescribeClass<G, 4>({"DamageSimulation_ActionGroup"}, [](ClassProperties& p) {
    p.AddArray<DamageSimulation::DamageAction>("DamageAction", offsetof(G, Actions), sizeof(G::Actions));
    p.Add<CObjectId>("ID", offsetof(G, ID), sizeof(CObjectId));
    p.Add<GString>("Selection", offsetof(G, Selection), sizeof(GString));
    p.Add<GReal>("DamageWeight", offsetof(G, DamageWeight), sizeof(GReal));
  });
}

KIV::Metadata::Class* DamageSimulation::Sequence::GetMetadata() {
  using S = DamageSimulation::Sequence;
  return DescribeClass<S, 4>({"DamageSimulation_Sequence"}, [](ClassProperties& p) {
    p.AddArray<DamageSimulation::ActionGroup>("ActionGroup", offsetof(S, ActionGroups), sizeof(S::ActionGroups));
    p.Add<CObjectId>("ID", offsetof(S, ID), sizeof(CObjectId));
    p.Add<GString>("Selection", offsetof(S, Selection), sizeof(GString));
    p.Add<GString>("Type", offsetof(S, Type), sizeof(GString));
  });
}

KIV::Metadata::Class* DamageSimulation::SimulationFlow::GetMetadata() {
  using F = DamageSimulation::SimulationFlow;
  return DescribeClass<F, 1>({"DamageSimulation_SimulationFlow"}, [](ClassProperties& p) {
    p.AddArray<DamageSimulation::Sequence>("Sequence", offsetof(F, Sequences), sizeof(F::Sequences));
  });
}

KIV::Metadata::Class* DamageSimulation::RepairItem::GetMetadata() {
  using R = DamageSimulation::RepairItem;
  return DescribeClass<R, 1>({"DamageSimulation_RepairItem"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Group", offsetof(R, Group), sizeof(CObjectId));
  });
}

KIV::Metadata::Class* DamageSimulation::RepairSettings::GetMetadata() {
  using R = DamageSimulation::RepairSettings;
  return DescribeClass<R, 1>({"DamageSimulation_RepairSettings"}, [](ClassProperties& p) {
    p.AddArray<DamageSimulation::RepairItem>("RepairItem", offsetof(R, Items), sizeof(R::Items));
  });
}

KIV::Metadata::Class* DamageSimulation::SimulationSettings::GetMetadata() {
  using S = DamageSimulation::SimulationSettings;
  // Load passes this description to the XML reader; the nested types bring their own, so one read
  // fills the whole tree of settings.
  return DescribeClass<S, 7>({"DamageSimulation_SimulationSettings"}, [](ClassProperties& p) {
    p.Add<DamageSimulation::DamagablePartGroupList>("DamagableGroups", offsetof(S, DamagableGroups),
                                                    sizeof(S::DamagableGroups));
    p.Add<DamageSimulation::SimulationFlow>("SimulationFlow", offsetof(S, Flow), sizeof(S::Flow));
    p.Add<GReal>("MinDeformationPhysicsImpulse", offsetof(S, MinDeformationPhysicsImpulse), sizeof(GReal));
    p.Add<GReal>("MaxDeformationPhysicsImpulse", offsetof(S, MaxDeformationPhysicsImpulse), sizeof(GReal));
    p.Add<GBool>("OnlyVerticalDeformationImpulse", offsetof(S, OnlyVerticalDeformationImpulse), sizeof(GBool));
    p.Add<GReal>("DetachedPartImpulse", offsetof(S, DetachedPartImpulse), sizeof(GReal));
    p.Add<DamageSimulation::RepairSettings>("RepairSettings", offsetof(S, Repair), sizeof(S::Repair));
  });
}

// The simulation is polymorphic; g++ gives its member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* DamageSimulation::GetMetadata() {
  using D = DamageSimulation;
  return DescribeClass<D, 2, kNotCreatable>({"DamageSimulation"}, [](ClassProperties& p) {
    // Marked as owned, which matches the destructor and Load, where this object frees the
    // settings.
    p.Add<DamageSimulation::SimulationSettings*>("Settings", offsetof(D, Settings), sizeof(void*))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    // Takes its slot through Next, so the map counts as the second of the two properties.
    MakeMapProperty<decltype(D::Damages)>(p.Next(), "Damages", offsetof(D, Damages), false);
  });
}

#pragma GCC diagnostic pop
