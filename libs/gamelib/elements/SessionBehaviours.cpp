/*
 * Gives a session its accompanying behaviour. The base behaviour finds the session of the race and
 * listens for ended laps and restarts; the weekend one builds on its setup, sends the AI riders to
 * the box and has a restart handler that starts the race. The ids and factories of both come from
 * one macro, and the last part describes their properties for reflection.
 */
#include "gamelib/elements/SessionBehaviours.h"

#include <cstddef>

#include "ai/RaceAISide.h"
#include "gamelib/RaceServices.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"

// Defines the three class ids and the factory of one behaviour, which must have nested Config and
// Settings classes. The name has to be a string literal, because the suffix is joined to it at
// compile time: "RaceSessionBehaviour" and "Config" become "RaceSessionBehaviourConfig". A
// variable would not compile here.
#define ZEPH_BEHAVIOUR_IDS(Behaviour, name)                                        \
  const KIV::uint64& Behaviour::StaticClassID() {                                  \
    static const KIV::uint64 s_id = CObjectId::ValueOfName(name);                  \
    return s_id;                                                                   \
  }                                                                                \
  const KIV::uint64& Behaviour::Config::StaticClassID() {                          \
    static const KIV::uint64 s_id = CObjectId::ValueOfName(name "Config");         \
    return s_id;                                                                   \
  }                                                                                \
  const CObjectId& Behaviour::Settings::StaticClassID() {                          \
    static const CObjectId s_id(name "Settings");                                  \
    return s_id;                                                                   \
  }                                                                                \
  RaceElement* Behaviour::Config::CreateElement() const { return MemNew<Behaviour>(); }

// No semicolon follows, since the expansion ends with a complete function body.
ZEPH_BEHAVIOUR_IDS(RaceSessionBehaviour, "RaceSessionBehaviour")
ZEPH_BEHAVIOUR_IDS(WeekendSessionBehaviour, "WeekendSessionBehaviour")

#undef ZEPH_BEHAVIOUR_IDS

const KIV::uint64& PerformanceFeedbackRaceElement::Config::StaticClassID() {
  // Written out without the macro, which would also define ids for the element itself and for a
  // Settings class.
  static const KIV::uint64 s_id = CObjectId::ValueOfName("PerformanceFeedbackRaceElementConfig");
  return s_id;
}

RaceElement* PerformanceFeedbackRaceElement::Config::CreateElement() const {
  return MemNew<PerformanceFeedbackRaceElement>();
}

// ---- behaviours -------------------------------------------------------------------------------

void RaceSessionBehaviour::Setup(CAbsRace* race) {
  // The race passed in wins, and the stored one is used only when the argument is null.
  CAbsRace* owner = race != nullptr ? race : m_pRace;
  // The pointer is assigned in either case, so a setup without a race clears the session of an
  // earlier one instead of keeping it.
  m_pSession = owner != nullptr ? owner->GetSessionElement() : nullptr;
}

void RaceSessionBehaviour::ListenToSession() {
  // The handlers hold this object as their target, so it has to outlive its subscriptions.
  m_EndLapHandler.Bind(this, &RaceSessionBehaviour::OnSessionEndLap);
  m_EndLapHandler.Subscribe("Race/Session/Vehicle/EndLap");
  m_RestartHandler.Bind(this, &RaceSessionBehaviour::OnSessionRestart);
  m_RestartHandler.Subscribe("Race/Session/Restart");
}

void RaceSessionBehaviour::Activate(void*) { ListenToSession(); }

int RaceSessionBehaviour::Deactivate(void*) {
  m_EndLapHandler.Leave();
  return 0;
}

void WeekendSessionBehaviour::Setup(CAbsRace* race) {
  RaceSessionBehaviour::Setup(race);
  // The choice of race is made again because the base setup stores only the session. Both must
  // follow the same rule, or the session and the vehicles could come from different races.
  CAbsRace* owner = race != nullptr ? race : m_pRace;
  CZL_BaseVehicleManager* manager = owner != nullptr ? owner->GetVehicleManager() : nullptr;
  // The base setup has already run, so a race without a vehicle manager still leaves the session
  // in place.
  if (manager == nullptr) return;
  for (int i = 0; i < manager->GetVehicleCount(); ++i) {
    CZL_BaseVehicle* vehicle = manager->GetItem(i);
    // Vehicles without a configuration are passed over like those not marked as AI, so human
    // riders stay where they are. This happens in Setup and does not wait for Activate.
    if (vehicle != nullptr && vehicle->GetConfig() != nullptr && vehicle->GetConfig()->IsAI()) RaceAISide::SendToBox(*vehicle);
  }
}

void WeekendSessionBehaviour::OnSessionRestart() {
  // Without a race the restart is ignored.
  if (m_pRace != nullptr) m_pRace->StartRace();
}

// ---- reflection -------------------------------------------------------------------------------

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* RaceSessionBehaviour::GetMetadata() {
  using E = RaceSessionBehaviour;
  // One property is added, and the template argument says one; the two numbers go together in each
  // description below.
  return DescribeClass<E, 1>({"RaceSessionBehaviour", RaceElement::GetMetadata(), StaticClassID(), "ClassID"},
                             [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(E, Dummy), sizeof(GBool)); });
}

KIV::Metadata::Class* RaceSessionBehaviour::Config::GetMetadata() {
  using C = RaceSessionBehaviour::Config;
  return DescribeClass<C, 1>(
      {"RaceSessionBehaviourConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(C, Dummy), sizeof(GBool)); });
}

KIV::Metadata::Class* RaceSessionBehaviour::Settings::GetMetadata() {
  using S = RaceSessionBehaviour::Settings;
  // The settings id is a CObjectId and has to be turned into its 64-bit value here, while the
  // element and configuration ids already are such values.
  return DescribeClass<S, 1>(
      {"RaceSessionBehaviourSettings", RaceElement::Settings::GetMetadata(), StaticClassID().ToUInt64()},
      [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(S, Dummy), sizeof(GBool)); });
}

KIV::Metadata::Class* WeekendSessionBehaviour::GetMetadata() {
  using E = WeekendSessionBehaviour;
  // The parent named here is RaceElement and not RaceSessionBehaviour, so properties added to that
  // class's description do not arrive here through the parent.
  return DescribeClass<E, 1>(
      {"WeekendSessionBehaviour", RaceElement::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GReal>("TotalTimeSkipped", offsetof(E, TotalTimeSkipped), sizeof(GReal)); });
}

KIV::Metadata::Class* WeekendSessionBehaviour::Config::GetMetadata() {
  using C = WeekendSessionBehaviour::Config;
  return DescribeClass<C, 3>(
      {"WeekendSessionBehaviourConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GReal>("AIMinWaitInPit", offsetof(C, AIMinWaitInPit), sizeof(GReal));
        p.Add<GReal>("AIMaxWaitInPit", offsetof(C, AIMaxWaitInPit), sizeof(GReal));
        // This field is described as GInt and the two waits above as GReal. The described type,
        // the offset and the size must all change together with the field.
        p.Add<GInt>("AILapsPerTry", offsetof(C, AILapsPerTry), sizeof(GInt));
      });
}

KIV::Metadata::Class* WeekendSessionBehaviour::Settings::GetMetadata() {
  using S = WeekendSessionBehaviour::Settings;
  return DescribeClass<S, 1>(
      {"WeekendSessionBehaviourSettings", RaceElement::Settings::GetMetadata(), StaticClassID().ToUInt64()},
      [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(S, Dummy), sizeof(GBool)); });
}

KIV::Metadata::Class* PerformanceFeedbackRaceElement::Config::GetMetadata() {
  using C = PerformanceFeedbackRaceElement::Config;
  return DescribeClass<C, 1>(
      {"PerformanceFeedbackraceElementConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GReal>("DummyProperty", offsetof(C, DummyProperty), sizeof(GReal)); });
}

#pragma GCC diagnostic pop
