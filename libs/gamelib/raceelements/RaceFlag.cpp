/*
 * Keeps a race-wide flag whose state changes from three sides: the per-step Update, the network
 * state and, for the chequered flag, the session's time-expired event. All three raise it through
 * RaiseIfEnabled, which respects m_bEnabled, and then the virtual Raise, which fires the events.
 * Subclasses supply the condition in ShouldBeRaised and the event names in Init. The chequered
 * flag latches: once up, its own condition never lowers it, so it comes down through Reset, a
 * received state or a direct Lower.
 */
#include "gamelib/raceelements/RaceFlag.h"

#include <cstddef>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/elements/SessionRaceElement.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/flags/FlagAI.h"
#include "gamelib/race/VehicleEvents.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "net/BitStream.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace {
// Takes the pointer by reference so the owner's copy becomes null too. If the registry is already
// gone, the pointer is just dropped.
void ReleaseNode(EventRegistry::EventNode*& node) {
  if (node == nullptr) return;
  if (EventRegistry* events = EventRegistry::GetInstance()) events->AssignNode(node, nullptr);
  node = nullptr;
}

void FireWithout(EventRegistry::EventNode* node) {
  // A plain RaceFlag assigns no nodes, so its raises and lowers pass here with null and fire
  // nothing.
  if (node != nullptr) node->Fire(nullptr, nullptr);
}
}  // namespace

// ---- race flag

const KIV::uint64& RaceFlag::Config::StaticClassID() {
  // A function-local static is computed on the first call, whichever file's start-up code asks
  // first; the metadata table at the end of this file needs the id that early. Config and element
  // hash different names, so their ids differ.
  static const KIV::uint64 s_id = CObjectId::ValueOfName("RaceFlagParams");
  return s_id;
}
const KIV::uint64& RaceFlag::Config::GetClassID() const { return StaticClassID(); }
// Elements are described as not creatable in the metadata; the config is what makes them.
RaceElement* RaceFlag::Config::CreateElement() const { return MemNew<RaceFlag>(); }

const KIV::uint64& RaceFlag::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("RaceFlag");
  return s_id;
}

RaceFlag::~RaceFlag() {
  ReleaseNode(m_pLoweredEvent);
  ReleaseNode(m_pRaisedEvent);
}

void RaceFlag::Init(RaceElement::Config* config, Settings* settings, CAbsRace* race) {
  RaceElement::Init(config, settings, race);
}

int RaceFlag::Update(const StepInfo*) {
  const CAbsRace* race = m_pRace != nullptr ? m_pRace : GetCurrentRace();
  // Until the race has started the condition is not even evaluated.
  if (race == nullptr || !race->RaceStarted) return 0;
  const bool up = ShouldBeRaised();
  if (up && !Raised) {
    // While the flag is disabled, Raised stays false and this is tried again on every step the
    // condition holds.
    RaiseIfEnabled();
  } else if (!up && Raised) {
    Lower();
  }
  return 0;
}

// Answers the present state, so Update never changes a plain flag.
bool RaceFlag::ShouldBeRaised() { return Raised; }

void RaceFlag::RaiseIfEnabled() {
  if (m_bEnabled) Raise();
}

void RaceFlag::Raise() {
  // Fired before Raised changes: a handler that runs inside Fire still reads the old value. Lower
  // keeps the same order.
  FireWithout(m_pRaisedEvent);
  Raised = true;
}

void RaceFlag::Lower() {
  FireWithout(m_pLoweredEvent);
  Raised = false;
}

// Silent, unlike Lower: no lowered event is fired. Clearing the count keeps bits received before
// the reset from helping to raise the flag afterwards.
void RaceFlag::Reset() {
  Raised = false;
  m_uiConfirmCount = 0;
}

void RaceFlag::WriteState(NET::BitStream& stream) { stream.WriteBit(Raised); }

// Raising takes two set bits in a row, lowering a single clear one. Received bits 1, 0, 1, 1 give
// counts 1, 0, 1, 2, so the flag goes up on the fourth. If it is disabled at that point, the count
// stays and the next set bit tries again.
void RaceFlag::ReadState(NET::BitStream& stream) {
  const bool wasRaised = Raised;
  const bool bit = stream.ReadBit();
  // A failed read leaves both the flag and the count as they were.
  if (stream.HasFailed()) return;
  m_uiConfirmCount = bit ? m_uiConfirmCount + 1 : 0;
  if (m_uiConfirmCount >= 2 && !wasRaised) {
    RaiseIfEnabled();
  } else if (m_uiConfirmCount == 0 && wasRaised) {
    Lower();
  }
}

// ---- chequered flag

const KIV::uint64& ChequeredFlag::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("ChequeredFlagParams");
  return s_id;
}
const KIV::uint64& ChequeredFlag::Config::GetClassID() const { return StaticClassID(); }
RaceElement* ChequeredFlag::Config::CreateElement() const { return MemNew<ChequeredFlag>(); }

const KIV::uint64& ChequeredFlag::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("ChequeredFlag");
  return s_id;
}

ChequeredFlag::ChequeredFlag() { m_TimeExpiredHandler.Bind(this, &ChequeredFlag::OnTimeExpired); }

ChequeredFlag::~ChequeredFlag() {
  // Leaves the event first, so a time-expired event cannot reach an object being torn down. The
  // raised and lowered nodes are released afterwards by the base destructor.
  m_TimeExpiredHandler.Leave();
  DeclareVehicleEvent(m_pVehicleEvent, nullptr);
}

void ChequeredFlag::Init(RaceElement::Config* config, Settings* settings, CAbsRace* race) {
  RaceFlag::Init(config, settings, race);
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    // These nodes belong to the base class, whose Raise and Lower fire them.
    events->AssignNode(m_pRaisedEvent, "Race/Flags/ChequeredFlagRaised");
    events->AssignNode(m_pLoweredEvent, "Race/Flags/ChequeredFlagLowered");
  }
  DeclareVehicleEvent(m_pVehicleEvent, "Race/Vehicle/ChequeredFlag");
  m_TimeExpiredHandler.Subscribe("Race/Session/TimeExpired");
}

void ChequeredFlag::OnTimeExpired() {
  // Does not wait for RaceStarted as Update does. The Raised test keeps a flag that is already up
  // from firing its events again.
  if (!Raised) RaiseIfEnabled();
}

CAbsVehicleData* ChequeredFlag::Leader() const {
  const CAbsRace* race = m_pRace != nullptr ? m_pRace : GetCurrentRace();
  const SessionRaceElement* session = race != nullptr ? race->GetSessionElement() : nullptr;
  if (session == nullptr || session->GetResults().Count() == 0) return nullptr;
  return session->GetResults()[0];
}

// Returns either true or the present state, never a fresh false. A leader who is missing, inactive
// or in the pits therefore neither raises nor lowers the flag.
bool ChequeredFlag::ShouldBeRaised() {
  const CAbsVehicleData* leader = Leader();
  CZL_BaseVehicle* vehicle = leader != nullptr ? leader->Vehicle : nullptr;
  if (vehicle == nullptr || !vehicle->IsActive || FlagAI::IsInPits(vehicle->GetAIComponent())) return Raised;
  const CZL_PlayComponent* play = CZL_PlayComponent::Of(*vehicle);
  if (play == nullptr) return Raised;
  // The cast below needs exactly this config class; with another config, or none, the distance
  // counts as 0.
  const bool own = m_pConfig != nullptr && m_pConfig->GetClassID() == Config::StaticClassID();
  const float distance = own ? static_cast<const Config*>(m_pConfig)->ChequeredFlagDistance : 0.0f;
  // Negative distances become 0. With 150 configured, a leader 149 from the finish raises the
  // flag; with -20, the remaining distance must be 0 or less.
  const float threshold = distance > 0.0f ? distance : 0.0f;
  return play->RealDistanceFromFinishLine <= threshold ? true : Raised;
}

bool ChequeredFlag::IsRaisedIn(const CAbsRace& race) {
  const RaceFsm* fsm = race.GetRaceFsm();
  if (fsm == nullptr) return false;
  // Found by element name, then checked by type: an element of that name but another class answers
  // false.
  const auto* flag = dynamic_cast<const ChequeredFlag*>(fsm->GetElements().FindElement(CObjectId("ChequeredFlag")));
  return flag != nullptr && flag->IsRaised();
}

void ChequeredFlag::Raise() {
  const CAbsVehicleData* leader = Leader();
  const CZL_BaseVehicle* vehicle = leader != nullptr ? leader->Vehicle : nullptr;
  // Time can run out with no leader or no physics component. The vehicle event is then skipped,
  // but the flag still goes up through the base call below.
  if (vehicle != nullptr && vehicle->GetPhysicsComponent() != nullptr && m_pVehicleEvent != nullptr) {
    CAbsRace::VehicleEventParams params(vehicle->GetIndex());
    m_pVehicleEvent->Fire(CAbsRace::VehicleEventParams::GetMetadata(), &params);
  }
  RaceFlag::Raise();
}

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* RaceFlag::Config::GetMetadata() {
  using C = RaceFlag::Config;
  return DescribeClass<C, 1>({"RaceFlagParams", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
                             [](ClassProperties& p) { p.Add<GBool>("Dummy", offsetof(C, Dummy), sizeof(GBool)); });
}

KIV::Metadata::Class* RaceFlag::GetMetadata() {
  using E = RaceFlag;
  return DescribeClass<E, 1, kNotCreatable>({"RaceFlag", RaceElement::GetMetadata(), StaticClassID(), nullptr},
                                            [](ClassProperties& p) {
                                              p.Add<GBool>("Raised", offsetof(E, Raised), sizeof(GBool));
                                            });
}

KIV::Metadata::Class* ChequeredFlag::Config::GetMetadata() {
  using C = ChequeredFlag::Config;
  return DescribeClass<C, 1>({"ChequeredFlagParams", RaceFlag::Config::GetMetadata(), StaticClassID(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<GReal>("ChequeredFlagDistance", offsetof(C, ChequeredFlagDistance), sizeof(GReal));
                             });
}

KIV::Metadata::Class* ChequeredFlag::GetMetadata() {
  using E = ChequeredFlag;
  return DescribeClass<E, 1, kNotCreatable>({"ChequeredFlag", RaceFlag::GetMetadata(), StaticClassID(), nullptr},
                                            [](ClassProperties& p) {
                                              p.Add<GBool>("Dummy", offsetof(E, Dummy), sizeof(GBool));
                                            });
}

// Start-up objects: these records exist before the first file that names them is read.
extern const KIV::Metadata::Class* const g_forcedRaceFlagClasses[];
// Each derived GetMetadata asks for its parent's record itself, so the order of the entries does
// not matter.
const KIV::Metadata::Class* const g_forcedRaceFlagClasses[] = {
    RaceFlag::Config::GetMetadata(),
    RaceFlag::GetMetadata(),
    ChequeredFlag::Config::GetMetadata(),
    ChequeredFlag::GetMetadata()};

#pragma GCC diagnostic pop
