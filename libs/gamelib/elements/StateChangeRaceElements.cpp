/*
 * Holds two elements that do their work when they are activated. ChangeStateRaceElement switches
 * the race's state machine at once or waits for a named event, and its deactivation cuts the
 * handler off from the element. InvokeActionRaceElement runs its configured action and keeps no
 * state. Both cast m_pConfig without a runtime check, so each must be initialised with its own
 * Config type.
 */
#include "gamelib/elements/StateChangeRaceElements.h"

#include <cstddef>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/RaceFsm.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/queries/MetadataActions.h"

// ---- ChangeStateRaceElement

const KIV::uint64& ChangeStateRaceElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("ChangeStateRaceElementConfig");
  return s_id;
}
const KIV::uint64& ChangeStateRaceElement::Config::GetClassID() const { return StaticClassID(); }
RaceElement* ChangeStateRaceElement::Config::CreateElement() const { return MemNew<ChangeStateRaceElement>(); }

void ChangeStateRaceElement::Activate(void*) {
  const auto* config = static_cast<const Config*>(m_pConfig);
  if (config == nullptr) return;
  if (config->EventName.IsEmpty()) {
    // On this path SetStateByName runs inside the element's own activation, and nothing is
    // subscribed.
    ChangeState();
    return;
  }
  // Bound before subscribing, so that the target is in place when the first event can arrive.
  m_handler.Bind(this, &ChangeStateRaceElement::ChangeState);
  m_handler.Subscribe(config->EventName.c_str());
}

int ChangeStateRaceElement::Deactivate(void*) {
  // Binding a null object disarms the handler, so a late event cannot change the state after this
  // element has been left; the next Activate binds it again. The cast gives the null the type that
  // Bind needs.
  m_handler.Bind(static_cast<ChangeStateRaceElement*>(nullptr), &ChangeStateRaceElement::ChangeState);
  return 0;
}

void ChangeStateRaceElement::ChangeState() {
  const auto* config = static_cast<const Config*>(m_pConfig);
  RaceFsm* fsm = m_pRace != nullptr ? m_pRace->GetRaceFsm() : nullptr;
  // Without a config, a race or a state machine the request is dropped silently.
  if (config != nullptr && fsm != nullptr) fsm->SetStateByName(config->NextState);
}

// ---- InvokeActionRaceElement

const KIV::uint64& InvokeActionRaceElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("InvokeActionRaceElementConfig");
  return s_id;
}
const KIV::uint64& InvokeActionRaceElement::Config::GetClassID() const { return StaticClassID(); }
RaceElement* InvokeActionRaceElement::Config::CreateElement() const { return MemNew<InvokeActionRaceElement>(); }

void InvokeActionRaceElement::Activate(void*) {
  const auto* config = static_cast<const Config*>(m_pConfig);
  // Nothing is undone at deactivation, and a new activation runs the action again.
  if (config != nullptr) InvokeMetadataAction(config->Query.c_str(), config->Action.c_str());
}

// ---- reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ChangeStateRaceElement::Config::GetMetadata() {
  using C = ChangeStateRaceElement::Config;
  return DescribeClass<C, 2>(
      {"ChangeStateRaceElementConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GString>("EventName", offsetof(C, EventName), sizeof(GString));
        p.Add<CObjectId>("NextState", offsetof(C, NextState), sizeof(CObjectId));
      });
}

KIV::Metadata::Class* InvokeActionRaceElement::Config::GetMetadata() {
  using C = InvokeActionRaceElement::Config;
  return DescribeClass<C, 2>(
      {"InvokeActionRaceElementConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GString>("Query", offsetof(C, Query), sizeof(GString));
        p.Add<GString>("Action", offsetof(C, Action), sizeof(GString));
      });
}

#pragma GCC diagnostic pop
