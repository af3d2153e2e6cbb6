/*
 * Runs the race's state machine: it builds states and global elements from a configuration, keeps
 * at most one state current and announces each change. The expected order is Init, Setup, Restart,
 * then updates, and Release before destruction. SetState is the entry for changes; it queues
 * requests made during a change and leaves the work to ChangeState. A RaceState passes its
 * operations on to its own element manager, so its elements are updated only while the state is
 * current, whereas the global elements stay active from Init to Release.
 */
#include "gamelib/elements/RaceFsm.h"

#include <cstddef>

#include "app/AppBehaviour.h"
#include "gclib/rideranimation/AnimKitModule.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Enum.h"

namespace {

constexpr const char* kRaceFsmStateChangedPath = "Race/FSM/StateChanged";

// The state is recognised by its configured name, so renaming "Game" in the configuration would
// stop ChangeState from switching the frame throttle. No state counts as not being the game state.
bool IsRaceFsmGameState(const RaceState* state) {
  static const CObjectId s_game("Game");
  return state != nullptr && state->GetName() == s_game;
}

}  // namespace

const KIV::Metadata::Enum* GetEnumMetadata(EOldRaceState) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"ERaceState_NotValid", 0},          {"ERaceState_BeforeSemaphore", 1},
      {"ERaceState_SemaphoreCounting", 2}, {"ERaceState_RaceStarted", 3},
      {"ERaceState_RaceFinished", 4},      {"ERaceState_WaitingRemotePlayers", 5},
      {"ERaceState_InBox", 6}};
  // The 7 is the number of entries in the table, values 0 to 6, and must change with it.
  static const KIV::Metadata::Enum s_enum("EOldRaceState", kItems, 7);
  return &s_enum;
}

// ---- RaceState

RaceState::Config::~Config() { Element.Free(); }

const KIV::uint64& RaceState::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("RaceStateConfig");
  return s_id;
}

const KIV::uint64& RaceState::Config::GetClassID() const { return StaticClassID(); }

RaceElement* RaceState::Config::CreateElement() const { return MemNew<RaceState>(); }

RaceState::~RaceState() {
  // Release clears m_pRace, so a state released before its deletion is not released a second time
  // here.
  if (m_pRace != nullptr) Release(m_pRace);
}

void RaceState::Init(RaceElement::Config* config, Settings* settings, CAbsRace* race) {
  RaceElement::Init(config, settings, race);
  // The base Init sets m_pConfig directly, not through SetConfig, so the cast pointer has to be
  // set here as well. With a configuration of another type the state gets no elements and
  // GetOldState answers ERaceState_NotValid.
  auto* stateConfig = dynamic_cast<RaceState::Config*>(config);
  m_pStateConfig = stateConfig;
  if (stateConfig != nullptr) m_elements.CreateElements(stateConfig->Element, race);
}

void RaceState::SetConfig(RaceElement::Config* config) {
  // Only the configuration pointers change; elements already created from the former configuration
  // stay as they are.
  RaceElement::SetConfig(config);
  m_pStateConfig = dynamic_cast<const RaceState::Config*>(config);
}

void RaceState::Setup(CAbsRace* race) { m_elements.SetupAll(race); }

int RaceState::Release(CAbsRace* race) {
  // The elements go first, while the state still has its own configuration and race.
  m_elements.ReleaseAll(race);
  const int result = RaceElement::Release(race);
  m_pStateConfig = nullptr;  // as m_pConfig
  return result;
}

void RaceState::Activate(void* context) { m_elements.ActivateAll(context); }
int RaceState::Update(const StepInfo* step) { return m_elements.UpdateAll(step); }
void RaceState::FrameUpdate(float frameTime) { m_elements.FrameUpdateAll(frameTime); }

int RaceState::Deactivate(void* context) {
  m_elements.DeactivateAll(context);
  return 0;
}

EOldRaceState RaceState::GetOldState() const {
  return m_pStateConfig != nullptr ? m_pStateConfig->m_oldState : ERaceState_NotValid;
}

// ---- RaceFsm

RaceFsm::Config::~Config() {
  State.Free();
  Element.Free();
}

RaceFsm::RaceFsm() {
  EventRegistry* events = EventRegistry::GetInstance();
  events->AssignNode(m_pStateChangedNode, kRaceFsmStateChangedPath);
  // Names the type of the parameters that ChangeState passes to Fire; both places must use the
  // same description.
  if (m_pStateChangedNode != nullptr) m_pStateChangedNode->SetParams(RaceFsmEventParams::GetMetadata());
}

RaceFsm::~RaceFsm() {
  m_states.Free();
  m_pendingStates.Free();
  m_listeners.DetachAll();
  EventRegistry::GetInstance()->ReleaseNode(m_pStateChangedNode);
  m_pStateChangedNode = nullptr;
}

void RaceFsm::Init(Config* config, CAbsRace* race) {
  if (config == nullptr) return;
  m_states.Reserve(m_states.Count() + config->State.Count());
  for (RaceState::Config* stateConfig : config->State) {
    RaceElement* element = stateConfig != nullptr ? stateConfig->CreateElement() : nullptr;
    auto* state = dynamic_cast<RaceState*>(element);
    if (state == nullptr) {
      // A null configuration, a failed allocation and an element that is not a RaceState all end
      // here; in the last case the element made has to be freed.
      MemDelete(element);
      continue;
    }
    // The state itself gets no settings, but its elements still find theirs through the race when
    // Init creates them.
    state->Init(stateConfig, nullptr, race);
    if (!m_states.PushBack(state)) {
      state->Release(race);
      MemDelete(state);
    }
  }
  m_elements.CreateElements(config->Element, race);
  // Global elements are activated before Setup has run for them, so their Activate cannot rely on
  // it.
  m_elements.ActivateAll(nullptr);
  // Set last: during the activation above, a new machine still has no configuration, so a Restart
  // called from there would not enter the initial state.
  m_pConfig = config;
}

void RaceFsm::Setup(CAbsRace* race) {
  for (RaceState* state : m_states) state->Setup(race);
  m_elements.SetupAll(race);
}

void RaceFsm::Restart() {
  // ChangeState ignores a change to the current state, so passing through no state is what makes a
  // restart from the initial state leave and enter it again. Listeners then see two changes.
  SetState(nullptr);
  if (m_pConfig != nullptr) SetStateByName(m_pConfig->InitialState);
}

int RaceFsm::SetState(RaceState* state) {
  // A state left while the machine is released asks for nothing more.
  if (m_bReleasing) return 0;
  if (m_bChanging) {
    // An element of the state being entered or left asks for another state: that change follows
    // the one in progress.
    m_pendingStates.PushBack(state);
    return 0;
  }
  ChangeState(state);
  while (!m_pendingStates.IsEmpty()) {
    // The entry is taken out before the change because that change may append more. If entering B
    // asks for C and then D, the queue is C, D; a request made while entering C runs after D. A
    // null entry is a valid request for no state.
    RaceState* next = m_pendingStates[0];
    m_pendingStates.EraseAt(0);
    ChangeState(next);
  }
  return 0;
}

// Does one change at once, without the queue or the releasing check. Until m_pCurrentState is
// assigned, GetCurrentState still answers the state being left, so that is what its Deactivate,
// the listeners and the event's receivers see; the new state's Activate already finds itself
// current.
void RaceFsm::ChangeState(RaceState* state) {
  if (state == m_pCurrentState) return;
  GCLib::AnimationHandOver::NoteWhileAhead("the race machine changes its state");
  m_bChanging = true;
  RaceState* previous = m_pCurrentState;
  if (previous != nullptr) {
    // The throttle is switched off before the game state's elements are deactivated and on after
    // they are activated, so each entry is matched by the next exit, including the one made by
    // Release.
    if (IsRaceFsmGameState(previous)) FrameThrottle(false);
    previous->Deactivate(nullptr);
  }
  // The name of a missing state stays empty: the first change of a race, from no state to "Game",
  // carries an empty prevState.
  RaceFsmEventParams params;
  if (state != nullptr) params.newState = state->GetName();
  if (previous != nullptr) params.prevState = previous->GetName();
  // This record and the names above live on the stack, so a receiver must copy what it wants to
  // keep after the call.
  EventParams record;
  record.prevState = previous;
  record.newState = state;
  m_listeners.Emit(&record);
  if (m_pStateChangedNode != nullptr) m_pStateChangedNode->Fire(RaceFsmEventParams::GetMetadata(), &params);
  m_pCurrentState = state;
  if (state != nullptr) {
    state->Activate(nullptr);
    if (IsRaceFsmGameState(state)) FrameThrottle(true);
  }
  m_bChanging = false;
}

void RaceFsm::SetStateByName(const CObjectId& name) {
  if (RaceState* state = FindState(name)) SetState(state);
}

RaceState* RaceFsm::FindState(const CObjectId& name) const {
  for (RaceState* state : m_states) {
    if (state->GetName() == name) return state;
  }
  return nullptr;
}

void RaceFsm::Update(const RaceElement::StepInfo* step) {
  m_elements.UpdateAll(step);
  // Read after the global elements have run: if one of them moves the machine from A to B, B is
  // activated at once and updated in this same step. If an element of A asks for the change during
  // A's update, B gets its first update in the next step, and A's remaining elements are still
  // updated after their Deactivate.
  if (m_pCurrentState != nullptr) m_pCurrentState->Update(step);
}

void RaceFsm::FrameUpdate(float frameTime) {
  m_elements.FrameUpdateAll(frameTime);
  if (m_pCurrentState != nullptr) m_pCurrentState->FrameUpdate(frameTime);
}

// Which state is current is not written, nor is anything of the states' own elements.
void RaceFsm::WriteState(NET::BitStream& stream) { m_elements.WriteStateAll(stream); }
void RaceFsm::ReadState(NET::BitStream& stream) { m_elements.ReadStateAll(stream); }

void RaceFsm::Release(CAbsRace* race) {
  // Makes SetState drop requests raised by the last Deactivate or by listeners. ChangeState is
  // called directly because SetState would now return at once.
  m_bReleasing = true;
  ChangeState(nullptr);
  m_pendingStates.Clear();
  m_elements.DeactivateAll(nullptr);
  m_elements.ReleaseAll(race);
  // The states outlive the global elements, so a global element can still reach a state in its
  // Deactivate or Release.
  for (RaceState* state : m_states) {
    state->Release(race);
    MemDelete(state);
  }
  m_states.Clear();
  m_pConfig = nullptr;
  // The machine can be initialised again from here; its listeners are still attached.
  m_bReleasing = false;
}

void RaceFsm::AddListener(AbstractEventHandler* handler) {
  if (handler != nullptr) m_listeners.Add(handler);
}

void RaceFsm::RemoveListener(AbstractEventHandler* handler) {
  if (handler != nullptr) m_listeners.Remove(handler);
}

// ---- reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* RaceState::Config::GetMetadata() {
  using C = RaceState::Config;
  // Only the two properties added here are counted; "ClassID" and "Name" belong to the parent
  // description.
  return DescribeClass<C, 2>({"RaceStateConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
                             [](ClassProperties& p) {
                               p.AddArray<RaceElement::Config*>("Element", offsetof(C, Element), sizeof(C::Element))
                                   .SetFlag(KIV::Metadata::kPropertyOwned, true);
                               p.Add<EOldRaceState>("m_oldState", offsetof(C, m_oldState), sizeof(EOldRaceState));
                             });
}

KIV::Metadata::Class* RaceFsm::RaceFsmEventParams::GetMetadata() {
  using P = RaceFsm::RaceFsmEventParams;
  return DescribeClass<P, 2>({"EventParams"}, [](ClassProperties& p) {
    p.Add<CObjectId>("newState", offsetof(P, newState), sizeof(CObjectId));
    p.Add<CObjectId>("prevState", offsetof(P, prevState), sizeof(CObjectId));
  });
}

KIV::Metadata::Class* RaceFsm::EventParams::GetMetadata() {
  using P = RaceFsm::EventParams;
  // Only fakeBool is described, so the two state pointers are not visible through reflection. The
  // type shares its registered name with RaceFsmEventParams.
  return DescribeClass<P, 1>({"EventParams"}, [](ClassProperties& p) {
    p.Add<GBool>("fakeBool", offsetof(P, fakeBool), sizeof(GBool));
  });
}

KIV::Metadata::Class* RaceFsm::Config::GetMetadata() {
  using C = RaceFsm::Config;
  return DescribeClass<C, 4>({"RaceFsm::Config"}, [](ClassProperties& p) {
    p.Add<CObjectId>("InitialState", offsetof(C, InitialState), sizeof(CObjectId));
    // The owned flag assigns the records to this configuration in the reflection data, while
    // ~Config itself frees only the arrays.
    p.AddArray<RaceState::Config*>("State", offsetof(C, State), sizeof(C::State))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    p.AddArray<RaceElement::Config*>("Element", offsetof(C, Element), sizeof(C::Element))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    p.Add<ERaceType>("RaceType_Old", offsetof(C, RaceType_Old), sizeof(ERaceType));
  });
}

KIV::Metadata::Class* RaceFsm::GetMetadata() {
  using F = RaceFsm;
  return DescribeClass<F, 2>({"RaceFsm"}, [](ClassProperties& p) {
    p.Add<RaceFsm::Config*>("Config", offsetof(F, m_pConfig), sizeof(void*));
    // A RaceState pointer is described as a RaceElement pointer; this holds because RaceElement is
    // the state's only base, so both have the same address.
    p.Add<RaceElement*>("CurrentState", offsetof(F, m_pCurrentState), sizeof(void*));
  });
}

#pragma GCC diagnostic pop
