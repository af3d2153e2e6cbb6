#pragma once
// The controller behaviours: page controllers that a layered view state attaches to its main
// controller ("ControllerBehaviour") and configures through its "ControllerParam" values.
//
// EventToTransitionBehaviour turns events and actions into labels, actions or events;
// RaceChangeStateBehaviour switches the current race's state on events, actions, entry and exit;
// ViewConfiguratorBehaviour applies view configurations through the view-configurator service.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "flow/controllers/ViewController.h"
#include "flow/layers/LayerRecord.h"
#include "genericlib/events/RegistryMethodHandler.h"

class IModule;

namespace MenuStates {

// The base of the controller behaviours: the state's controller parameters.
class ControllerBehaviourBase : public ViewController {
 public:
  explicit ControllerBehaviourBase(const ViewControllerCreationArgs& args) : ViewController(args) {}

  // The behaviour keeps a copy: its tree is left when the next layered state enters, and by then the
  // state that configured it may be gone with its machine (a race's menus are let go as the race ends).
  void SetControllerParams(const Layers::ControllerParams* params) {
    if (params == nullptr) {
      m_pControllerParams = nullptr;
      return;
    }
    if (params != &m_ControllerParams) m_ControllerParams = *params;
    m_pControllerParams = &m_ControllerParams;
  }
  // The text values of the parameter; false when the state gives no such parameter.
  bool GetTextValues(const char* name, std::vector<std::string>& out) const;
  // The identifier values (and texts read as names) of the parameter.
  bool GetIdValues(const char* name, std::vector<CObjectId>& out) const;

 protected:
  Layers::ControllerParams m_ControllerParams;
  const Layers::ControllerParams* m_pControllerParams = nullptr;
};

// The identifier of an event path: its bracketed parts (filters) left out; an opening bracket
// without a closing one drops the rest of the path.
CObjectId EventPathId(const char* path);

std::string TrimmedText(const std::string& text);

// "left : right" split at the first colon, both trimmed; false without a colon.
bool SplitPair(const std::string& text, std::string& left, std::string& right);

}  // namespace MenuStates

class EventToTransitionBehaviour : public MenuStates::ControllerBehaviourBase {
 public:
  static const ClassID s_ClassID;  // "EventToTransitionBehaviour", parent ViewController

  explicit EventToTransitionBehaviour(const ViewControllerCreationArgs& args);
  ~EventToTransitionBehaviour() override;

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  // The events listed for the action (in that context) are fired, then its label is raised.
  void HandleAction(const ActionName& name, const KIV::GVariant& argument, const CObjectId& source) override;

  int GetPathHandlerCount() const { return static_cast<int>(m_PathHandlers.size()); }

 private:
  using ActionKey = std::pair<KIV::uint64, KIV::uint64>;  // action name, context
  void OnEventConverted(const char* name);
  void OnPathEvent(EventRegistry::EventNode* node);
  void SubscribePath(const std::string& path);
  void Raise(const std::string& label);
  static ActionKey KeyOf(const std::string& action, const CObjectId& context);
  void ReadActionPairs(const char* parameter, bool toEvent);

  std::map<KIV::uint64, std::string> m_EventLabels;
  std::map<KIV::uint64, std::string> m_EventActions;
  std::map<ActionKey, std::string> m_ActionLabels;
  std::map<ActionKey, std::vector<std::string>> m_ActionEvents;
  RegistryMethodHandler<EventToTransitionBehaviour, const char*> m_ConvertedHandler;
  EventRegistry::EventNode* m_pConvertedNode = nullptr;
  EventRegistry::EventNode* m_pLastEventNode = nullptr;
  std::map<KIV::uint64, std::unique_ptr<RegistryMethodHandlerMultiple<EventToTransitionBehaviour>>> m_PathHandlers;
};

class RaceChangeStateBehaviour : public MenuStates::ControllerBehaviourBase {
 public:
  static const ClassID s_ClassID;  // "RaceChangeStateBehaviour", parent ViewController

  explicit RaceChangeStateBehaviour(const ViewControllerCreationArgs& args);

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void EnterSubControllers() override;
  void ExitSubControllers() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

 private:
  void OnEventConverted(const char* name);
  void OnPathEvent(EventRegistry::EventNode* node);
  void Apply(const CObjectId& key);
  void ApplyParameter(const char* parameter, CObjectId& stored);

  CObjectId m_oOnEnter;
  CObjectId m_oOnExit;
  std::map<KIV::uint64, CObjectId> m_RaceStates;
  std::map<KIV::uint64, std::unique_ptr<RegistryMethodHandlerMultiple<RaceChangeStateBehaviour>>> m_Handlers;
  RegistryMethodHandler<RaceChangeStateBehaviour, const char*> m_ConvertedHandler;
};

class ViewConfiguratorBehaviour : public MenuStates::ControllerBehaviourBase {
 public:
  static const ClassID s_ClassID;  // "ViewConfiguratorBehaviour", parent ViewController

  explicit ViewConfiguratorBehaviour(const ViewControllerCreationArgs& args) : ControllerBehaviourBase(args) {}
  ~ViewConfiguratorBehaviour() override;

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void EnterSubControllers() override;
  void ExitSubControllers() override;

 private:
  void ApplyEach(const char* parameter);

  IModule* m_pService = nullptr;
  std::vector<CObjectId> m_RegisteredEvents;
};

// The page-controller registration of the controller behaviours.
void RegisterControllerBehaviours();
