#pragma once
// The replay, highlights and rewind behaviours: sub-controllers of a race page's main controller
// that turn page parameters, race events and input into calls on the race's replay services.
//
// Highlights and Replay map events to their actions with "ActionFromEvent" entries ("event
// path:action name"; an entry without a colon is ignored, a later entry for the same path replaces
// its action) and run "ActionOnEnter" / "ActionOnExit" with the page. A "Play" or "Start" whose
// service is not ready sends "ACTION_FAIL". Rewind publishes the rewinds left as "NumRewind" and
// starts the rewind mode on its "GoToRewind" action (input items of
// "Data\RewindBehaviourActions.xml") or on "UI/Rewind/StartRewindMode".
#include <map>
#include <memory>

#include "flow/states/ControllerBehaviours.h"
#include "gamelibs/input/InputItem.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"

class IHighlightsModule;
class IReplayModule;
class IRewindModule;

const ClassID& HighlightsBehaviourClassId();
const ClassID& ReplayBehaviourClassId();
const ClassID& RewindBehaviourClassId();

// What Highlights and Replay share: the event map and the enter and exit actions.
class EventActionBehaviour : public MenuStates::ControllerBehaviourBase {
 public:
  explicit EventActionBehaviour(const ViewControllerCreationArgs& args);
  ~EventActionBehaviour() override;
  // Reads "ActionFromEvent" and subscribes each new path.
  void OnEnter() override;
  void EnterSubControllers() override;
  void ExitSubControllers() override;
  // What the action of that identifier does.
  virtual void RunAction(const CObjectId& action) = 0;
  void OnMappedEvent(EventRegistry::EventNode* node);

  int GetSubscriptionCount() const { return static_cast<int>(m_Handlers.size()); }
  CObjectId GetMappedAction(const CObjectId& pathId) const;

 protected:
  virtual void ReadEnterParams() {}
  // The text values of a page or controller parameter.
  void ReadTexts(const char* name, std::vector<std::string>& out) const;
  // The identifier value of a parameter (a text counts as its name's identifier); false when absent.
  bool ReadId(const char* name, CObjectId& out) const;

  std::map<KIV::uint64, std::unique_ptr<RegistryMethodHandlerMultiple<EventActionBehaviour>>> m_Handlers;
  std::map<KIV::uint64, CObjectId> m_Actions;
};

class HighlightsBehaviour : public EventActionBehaviour {
 public:
  explicit HighlightsBehaviour(const ViewControllerCreationArgs& args);
  const ClassID& GetClassID() const override { return HighlightsBehaviourClassId(); }
  void RunAction(const CObjectId& action) override;
  float GetSpeedMultiplier() const { return m_fSpeedMultiplier; }

 protected:
  void ReadEnterParams() override;

 private:
  IHighlightsModule* m_pHighlights = nullptr;
  float m_fSpeedMultiplier = 1.0f;
};

class ReplayBehaviour : public EventActionBehaviour {
 public:
  explicit ReplayBehaviour(const ViewControllerCreationArgs& args);
  const ClassID& GetClassID() const override { return ReplayBehaviourClassId(); }
  void RunAction(const CObjectId& action) override;

 private:
  IReplayModule* m_pReplay = nullptr;
};

class RewindBehaviour : public MenuStates::ControllerBehaviourBase {
 public:
  explicit RewindBehaviour(const ViewControllerCreationArgs& args);
  ~RewindBehaviour() override;
  const ClassID& GetClassID() const override { return RewindBehaviourClassId(); }
  void OnEnter() override;
  void Update(float frameTime) override;

  // The reflected action "GoToRewind" (and "UI/Rewind/StartRewindMode").
  void GoToRewind();
  bool CanRewind();
  // The race's allowance less the rewinds used, published as "NumRewind"; 0 without a race or service.
  int PublishRewindsLeft();
  bool HasInputItems() const { return m_pItems != nullptr; }

  static KIV::Metadata::Class* GetMetadata();

  Input::InputItemContainer* m_pItems = nullptr;  // "InputItems"

 private:
  IRewindModule* m_pRewind = nullptr;
  int m_iRewindsLeft = 0;
  Input::InputUpdateParams m_Context;
  EventRegistry::EventNode* m_pStartNode = nullptr;
  RegistryMethodHandler<RewindBehaviour, void> m_StartHandler;
};
