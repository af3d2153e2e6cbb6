#pragma once
// The race state machine: global race elements that run for the whole race, and race states (race
// elements themselves, each with elements of its own) of which one or none is current. Every change
// of state reaches the machine's listeners, the event "Race/FSM/StateChanged" and, through its
// listener, the race.
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/RaceElementManager.h"
#include "gamelib/race/VehicleData.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/MethodEventHandler.h"

// A state of the race: its elements run only while it is current. A plain state only runs them.
class RaceState : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    Config() = default;
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;
    // Frees the list's storage, not the records it points to (they are the configuration set's).
    ~Config() override;
    const KIV::uint64& GetClassID() const override;
    RaceElement* CreateElement() const override;

    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    KIV::CGrowableArray<RaceElement::Config*> Element;
    EOldRaceState m_oldState = ERaceState_NotValid;
  };

  RaceState() = default;
  // A state that still has its race is released first.
  ~RaceState() override;

  // The base Init, then the state's own elements (settings matched by name).
  void Init(RaceElement::Config* config, Settings* settings, CAbsRace* race) override;
  void Setup(CAbsRace* race) override;
  int Release(CAbsRace* race) override;
  void Activate(void* context) override;
  int Update(const StepInfo* step) override;
  void FrameUpdate(float frameTime) override;
  int Deactivate(void* context) override;

  void SetConfig(RaceElement::Config* config) override;

  // The configuration's "m_oldState", ERaceState_NotValid without a state configuration.
  EOldRaceState GetOldState() const;
  RaceElementManager& GetElements() { return m_elements; }

 protected:
  RaceElementManager m_elements;

 private:
  // m_pConfig as a state configuration (null when it is none), cast again wherever m_pConfig is set:
  // the race asks for the old state many times a frame.
  const Config* m_pStateConfig = nullptr;
};

class RaceFsm {
 public:
  // Raised with "Race/FSM/StateChanged": the names of the new and of the previous state.
  struct RaceFsmEventParams {
    CObjectId newState;
    CObjectId prevState;
    static KIV::Metadata::Class* GetMetadata();
  };

  // Handed to the listeners.
  struct EventParams {
    RaceState* prevState = nullptr;
    RaceState* newState = nullptr;
    bool fakeBool = false;
    static KIV::Metadata::Class* GetMetadata();
  };

  class Config {
   public:
    // Frees the lists' storage, not the records (they are the configuration set's).
    virtual ~Config();

    static KIV::Metadata::Class* GetMetadata();

    CObjectId InitialState;
    KIV::CGrowableArray<RaceState::Config*> State;
    KIV::CGrowableArray<RaceElement::Config*> Element;
    ERaceType RaceType_Old = EStandard;
  };

  RaceFsm();
  RaceFsm(const RaceFsm&) = delete;
  RaceFsm& operator=(const RaceFsm&) = delete;
  // Frees storage only (owners call Release first), lets go of the event and unlinks the listeners.
  virtual ~RaceFsm();

  // The states of the configuration (without settings), then the global elements, which are
  // activated. No state is current yet.
  void Init(Config* config, CAbsRace* race);
  // Every state in order, then the global elements.
  void Setup(CAbsRace* race);
  // A change to no state, then to the configuration's initial state.
  void Restart();
  // The change of state; entering the current state again does nothing. A change asked for while
  // the machine is entering or leaving a state is made once that change is complete. Answers 0.
  int SetState(RaceState* state);
  // The first state of the name becomes current; nothing happens without one.
  void SetStateByName(const CObjectId& name);
  RaceState* FindState(const CObjectId& name) const;
  // The global elements, then the current state.
  void Update(const RaceElement::StepInfo* step);
  void FrameUpdate(float frameTime);
  // The global elements' states only.
  void WriteState(NET::BitStream& stream);
  void ReadState(NET::BitStream& stream);
  // No current state; the global elements deactivated and released; then each state released and
  // freed in order.
  void Release(CAbsRace* race);
  // At the head of the listeners (taken out of any list it was in first).
  void AddListener(AbstractEventHandler* handler);
  void RemoveListener(AbstractEventHandler* handler);

  RaceState* GetCurrentState() const { return m_pCurrentState; }
  Config* GetConfig() const { return m_pConfig; }
  int GetStateCount() const { return m_states.Count(); }
  RaceState* GetState(int index) const { return index >= 0 && index < m_states.Count() ? m_states[index] : nullptr; }
  RaceElementManager& GetElements() { return m_elements; }
  const RaceElementManager& GetElements() const { return m_elements; }

  static KIV::Metadata::Class* GetMetadata();

 private:
  void ChangeState(RaceState* state);

  EventList m_listeners;
  EventRegistry::EventNode* m_pStateChangedNode = nullptr;
  RaceState* m_pCurrentState = nullptr;
  Config* m_pConfig = nullptr;
  KIV::CGrowableArray<RaceState*> m_states;
  RaceElementManager m_elements;
  // Changes asked for while one is in progress, in order.
  bool m_bChanging = false;
  bool m_bReleasing = false;
  KIV::CGrowableArray<RaceState*> m_pendingStates;
};
