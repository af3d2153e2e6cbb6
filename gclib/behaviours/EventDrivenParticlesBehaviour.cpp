/*
 * Plays particle effects on named events, using slots prepared in advance. Attach builds a group
 * per graphic item, gives each slot its own clones of the item's emitters under one holder, and
 * silences the originals. A start event claims a slot, and later events change its intensity or
 * free it. In each group the running slots come first, and activeSlots counts them; OnStart and
 * OnParticleEvent both depend on that order. Clones with a ratio handle also get an elapsed time,
 * which Update advances. Clear takes down what Attach built.
 */
#include "gclib/behaviours/EventDrivenParticlesBehaviour.h"

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "gclib/behaviours/AmbientParticlesBehaviour.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/core/Object.h"
#include "kiv/render/Particle.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"

namespace GCLib {

namespace {

GraphicBehaviourInterface* NewEventDrivenParticlesBehaviour() { return new EventDrivenParticlesBehaviour(); }

// Exists for its side effect: initialising it registers the behaviour's class id and factory while
// the program's statics are set up.
const bool g_eventDrivenParticlesRegistered = [] {
  RegisterEventDrivenParticlesBehaviour();
  return true;
}();

const KIV::LogContext& EventParticlesLog() {
  static const KIV::LogContext log("/GCLib/Behaviours/EventParticles");
  return log;
}

constexpr KIV::uint64 kStartEvent = KIV::Hash64("StartParticleEvent");
constexpr KIV::uint64 kUpdateEvent = KIV::Hash64("UpdateParticleEvent");
constexpr KIV::uint64 kStopEvent = KIV::Hash64("StopParticleEvent");

// The slot count of an item: its parameter's integer, default 10; 0 or less fails (-1), more than 64
// is cut to 64.
int SlotCount(const GraphicBehaviourInterface& behaviour, const GraphicItem& item) {
  // The parameter is keyed by the item's id, so each group can have its own slot count.
  const KIV::TString<char>& text = behaviour.GetParameter(item.GetId());
  if (text.c_str()[0] == '\0') return EventDrivenParticlesBehaviour::kDefaultSlots;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise reject a good number.
  errno = 0;
  const long count = std::strtol(text.c_str(), &end, 10);
  // The whole text must be a number: "12" gives 12, while "12a" and "abc" fall back to 10 slots.
  if (end == text.c_str() || *end != '\0' || errno == ERANGE) {
    EventParticlesLog().Warning("slot count \"%s\" of group \"%s\" is not a number: %d slots", text.c_str(),
                                item.GetName().c_str(), EventDrivenParticlesBehaviour::kDefaultSlots);
    return EventDrivenParticlesBehaviour::kDefaultSlots;
  }
  // Zero or a negative count does not fall back to the default; -1 makes Attach refuse the whole
  // behaviour.
  if (count <= 0) return -1;
  if (count > EventDrivenParticlesBehaviour::kMaxSlots) {
    EventParticlesLog().Warning("slot count %ld of group \"%s\" cut to %d", count, item.GetName().c_str(),
                                EventDrivenParticlesBehaviour::kMaxSlots);
    return EventDrivenParticlesBehaviour::kMaxSlots;
  }
  return static_cast<int>(count);
}

void SetRate(KIV::Particle::Emitter* emitter, float rate, float spread) {
  if (emitter != nullptr) emitter->SetEmissionRate(rate, spread);
}

}  // namespace

KIV::Metadata::Class* StartParticleEffectParams::GetMetadata() {
  using R = StartParticleEffectParams;
  // The 4 matches the four properties added below; keep the two in step when a field is added.
  return DescribeClass<R, 4>({"StartBarrelParticleEffectParams"}, [](ClassProperties& p) {
    p.Add<CObjectId>("m_oType", offsetof(R, m_oType), sizeof(CObjectId));
    p.Add<CObjectId>("m_oIdentifier", offsetof(R, m_oIdentifier), sizeof(CObjectId));
    p.Add<GMatrix>("m_fTransformation", offsetof(R, m_fTransformation), sizeof(GMatrix));
    p.Add<GReal>("m_fIntesity", offsetof(R, m_fIntesity), sizeof(GReal));
  });
}

// Describes the parameters of stop events as well as update events; Attach subscribes both
// handlers with it.
KIV::Metadata::Class* UpdateParticleEffectParams::GetMetadata() {
  using R = UpdateParticleEffectParams;
  return DescribeClass<R, 2>({"UpdateBarrelParticleEffectParams"}, [](ClassProperties& p) {
    p.Add<CObjectId>("m_oIdentifier", offsetof(R, m_oIdentifier), sizeof(CObjectId));
    p.Add<GReal>("m_fIntesity", offsetof(R, m_fIntesity), sizeof(GReal));
  });
}

void RegisterEventDrivenParticlesBehaviour() {
  (void)g_eventDrivenParticlesRegistered;
  GraphicBehaviourRegistry::Instance().Register(EventDrivenParticlesBehaviour::kClassId, &NewEventDrivenParticlesBehaviour);
}

KIV::Particle::CParticleSystem* EventDrivenParticlesBehaviour::FindParticleSystemOfEmitter(KIV::CWorld* world,
                                                                                          const KIV::Particle::Emitter* emitter) {
  return AmbientParticlesBehaviour::FindParticleSystemOfEmitter(world, emitter);
}

EventDrivenParticlesBehaviour::EventDrivenParticlesBehaviour() {
  // Inactive until OnStart gives a slot its first effect.
  SetActive(false);
  m_StartHandler.Bind(this, &EventDrivenParticlesBehaviour::OnStart);
  m_UpdateHandler.Bind(this, &EventDrivenParticlesBehaviour::OnParticleEvent);
  // Stop events share the method of update events. What frees a slot is an intensity below
  // kFreeBelow, not which of the two events arrived.
  m_StopHandler.Bind(this, &EventDrivenParticlesBehaviour::OnParticleEvent);
}

EventDrivenParticlesBehaviour::~EventDrivenParticlesBehaviour() {
  // The handlers are bound to this object, so they leave before the groups they work on are
  // deleted.
  m_StartHandler.Leave();
  m_UpdateHandler.Leave();
  m_StopHandler.Leave();
  Clear();
}

void EventDrivenParticlesBehaviour::Clear() {
  for (EventParticleGroup* group : m_Groups) {
    for (EventParticleSlot* slot : group->slots) {
      for (int c = 0; c < slot->clones.Count(); ++c) {
        KIV::Particle::Emitter* clone = slot->clones[c];
        // A clone is taken out of its particle system and its holder before the behaviour gives up
        // its own reference. clones and systems are parallel arrays, so the same index finds the
        // system it was added to.
        if (slot->systems[c] != nullptr) slot->systems[c]->RemoveEmitter(clone);
        if (slot->holder != nullptr) slot->holder->RemoveChild(clone);
        clone->Release();
      }
      if (slot->holder != nullptr) slot->holder->Release();
      delete slot;
    }
    delete group;
  }
  m_Groups.Clear();
  // The ramp entries point at the clones released above, so they must go with them.
  m_Ramps.Clear();
}

bool EventDrivenParticlesBehaviour::Attach(GraphicComponentInterface* component) {
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  // Attaching again starts from nothing; otherwise the clones of the earlier attach would stay in
  // their particle systems beside the new ones.
  Clear();
  m_StartHandler.Leave();
  m_UpdateHandler.Leave();
  m_StopHandler.Leave();
  const char* start = GetParameter(kStartEvent).c_str();
  const char* update = GetParameter(kUpdateEvent).c_str();
  const char* stop = GetParameter(kStopEvent).c_str();
  // An event without a configured name is simply not subscribed.
  if (start[0] != '\0') m_StartHandler.Subscribe(start, StartParticleEffectParams::GetMetadata());
  if (update[0] != '\0') m_UpdateHandler.Subscribe(update, UpdateParticleEffectParams::GetMetadata());
  if (stop[0] != '\0') m_StopHandler.Subscribe(stop, UpdateParticleEffectParams::GetMetadata());

  KIV::CWorld* world = component != nullptr ? component->GetModelWorld() : nullptr;
  for (int i = 0; i < GetGraphicItemCount(); ++i) {
    const GraphicItem* item = GetGraphicItem(i);
    const int slots = SlotCount(*this, *item);
    if (slots < 0) {
      EventParticlesLog().Warning("group \"%s\" has no slot: the event particles are not attached", item->GetName().c_str());
      // One group without slots fails the attach, and the groups already built are dropped too.
      Clear();
      return false;
    }
    auto* group = new EventParticleGroup();
    group->itemId = CObjectId::FromUInt64(item->GetId());
    // All slots exist before the emitters are walked, so each slot receives a clone of each
    // accepted emitter in the same order.
    for (int s = 0; s < slots; ++s) {
      auto* slot = new EventParticleSlot();
      slot->holder = KIV::NewObject<KIV::CObject3d>("EventParticleSlot");
      group->slots.PushBack(slot);
    }
    for (int k = 0; k < item->GetObjectCount(); ++k) {
      KIV::CObject3d* object = item->GetObject(k);
      auto* emitter = dynamic_cast<KIV::Particle::Emitter*>(object);
      if (emitter == nullptr) continue;
      KIV::Particle::CParticleSystem* system = FindParticleSystemOfEmitter(world, emitter);
      // Objects that are no emitters, or belong to no particle system, are skipped before anything
      // is stored. This keeps baseRates[c], baseSpreads[c] and every slot's clones[c] about the
      // same emitter.
      if (system == nullptr) continue;
      // The emitter's own parameters: a second attach finds the template already silenced.
      group->baseRates.PushBack(emitter->GetParameter().rate);
      group->baseSpreads.PushBack(emitter->GetParameter().spread);
      emitter->SetEmissionRate(0.0f, 0.0f);
      for (EventParticleSlot* slot : group->slots) {
        auto* clone = KIV::NewObject<KIV::Particle::Emitter>(emitter->GetName());
        clone->Init(*emitter);
        // A clone stays silent until an event gives it a rate.
        clone->SetEmissionRate(0.0f, 0.0f);
        slot->holder->AddChild(clone);
        system->AddEmitter(clone);
        slot->clones.PushBack(clone);
        slot->systems.PushBack(system);
      }
    }
    m_Groups.PushBack(group);
    EventParticlesLog().Debug("group \"%s\": %d slots of %d emitters", item->GetName().c_str(), group->slots.Count(),
                              group->baseRates.Count());
  }
  // False when the behaviour has no items. A group whose item held no usable emitter still counts.
  return m_Groups.Count() > 0;
}

EventDrivenParticlesBehaviour::EventParticleGroup* EventDrivenParticlesBehaviour::FindGroup(const CObjectId& itemId) const {
  for (EventParticleGroup* group : m_Groups) {
    if (group->itemId == itemId) return group;
  }
  return nullptr;
}

void EventDrivenParticlesBehaviour::OnStart(StartParticleEffectParams& params) {
  EventParticleGroup* group = FindGroup(params.m_oType);
  if (group == nullptr || group->slots.Count() == 0) return;
  // NaN or infinity is taken as 0; it would otherwise reach the emission rates and spoil the
  // comparison of strengths below.
  const float intensity = std::isfinite(params.m_fIntesity) ? params.m_fIntesity : 0.0f;
  // The slot is chosen in three steps: one already running this identifier, then the first free
  // one, then the weakest running one. Restarting an effect therefore reuses its slot and does not
  // play it twice in the group.
  int chosen = -1;
  for (int s = 0; s < group->activeSlots && chosen < 0; ++s) {
    if (group->slots[s]->effectId == params.m_oIdentifier) chosen = s;
  }
  // The first free slot sits at index activeSlots: with 3 of 10 running, index 3 is taken and 4
  // are running afterwards.
  if (chosen < 0 && group->activeSlots < group->slots.Count()) chosen = group->activeSlots++;
  if (chosen < 0) {
    chosen = 0;
    // With strengths 0.8, 0.3 and 0.5 and no free slot, index 1 is taken over. On a tie the lowest
    // index wins.
    for (int s = 1; s < group->activeSlots; ++s) {
      if (group->slots[s]->strength < group->slots[chosen]->strength) chosen = s;
    }
  }
  EventParticleSlot* slot = group->slots[chosen];
  // For a slot taken over, this replaces the former effect's identifier, so later events for that
  // effect no longer match this slot.
  slot->effectId = params.m_oIdentifier;
  slot->strength = intensity;
  // Places the whole effect at once, because the clones are children of the holder.
  slot->holder->SetLocalMatrix(&params.m_fTransformation.m[0][0]);
  for (int c = 0; c < slot->clones.Count(); ++c) {
    KIV::Particle::Emitter* clone = slot->clones[c];
    const KIV::uint16 ratio = clone->GetRatioHandle();
    // Without a ratio handle the rate follows the intensity directly: a base rate of 40 at
    // intensity 0.5 emits 20. With one, the clone's time starts at 0 here and Update carries it
    // on.
    if (ratio == KIV::Particle::Emitter::kNoHandle) {
      SetRate(clone, group->baseRates[c] * intensity, group->baseSpreads[c] * intensity);
      continue;
    }
    bool listed = false;
    // An emitter already listed is rewound, not added again; two entries for one emitter would
    // write competing times into the same handle.
    for (RampEntry& ramp : m_Ramps) {
      if (ramp.emitter != clone) continue;
      ramp.time = 0.0f;
      listed = true;
    }
    if (!listed) m_Ramps.PushBack(RampEntry{clone, ratio, 0.0f});
  }
  SetActive(true);
}

void EventDrivenParticlesBehaviour::OnParticleEvent(UpdateParticleEffectParams& params) {
  const float intensity = std::isfinite(params.m_fIntesity) ? params.m_fIntesity : 0.0f;
  // These events carry an identifier but no type, so all groups are searched, and the effect is
  // changed in each group where it runs.
  for (EventParticleGroup* group : m_Groups) {
    for (int s = 0; s < group->activeSlots; ++s) {
      EventParticleSlot* slot = group->slots[s];
      if (!(slot->effectId == params.m_oIdentifier)) continue;
      slot->strength = intensity;
      for (int c = 0; c < slot->clones.Count(); ++c) {
        SetRate(slot->clones[c], group->baseRates[c] * intensity, group->baseSpreads[c] * intensity);
      }
      if (intensity >= kFreeBelow) continue;
      // Freed: it changes places with the last active slot, which the walk then looks at here.
      const int last = group->activeSlots - 1;
      // With 4 running and index 1 freed, the slot from index 3 moves to 1, the freed one goes to
      // 3 and activeSlots drops to 3. Running slots thus stay in front without gaps. Stepping s
      // back makes the loop examine the moved slot, which it would otherwise skip.
      group->slots[s] = group->slots[last];
      group->slots[last] = slot;
      slot->effectId = CObjectId();
      --group->activeSlots;
      --s;
    }
  }
}

void EventDrivenParticlesBehaviour::Update(BehaviourInput* input) {
  // A missing input or a step that is not finite counts as 0, so the ramps hold their time.
  const float step = input != nullptr && std::isfinite(input->m_fTimeStep) ? input->m_fTimeStep : 0.0f;
  // Each entry's time keeps growing, even after its slot was freed, until a restart rewinds it or
  // Reset or Clear empties the list.
  for (RampEntry& ramp : m_Ramps) {
    ramp.time += step;
    ramp.emitter->SetValue(ramp.handle, ramp.time);
  }
}

void EventDrivenParticlesBehaviour::Reset() {
  for (EventParticleGroup* group : m_Groups) {
    // Covers all slots, not just the running ones, and silences their clones. Slots, clones and
    // subscriptions remain, so the next start event works without a new Attach.
    for (EventParticleSlot* slot : group->slots) {
      for (KIV::Particle::Emitter* clone : slot->clones) clone->SetEmissionRate(0.0f, 0.0f);
      slot->effectId = CObjectId();
      slot->strength = 0.0f;
    }
    group->activeSlots = 0;
  }
  m_Ramps.Clear();
}

}  // namespace GCLib
