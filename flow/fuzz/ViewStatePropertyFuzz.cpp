// Fuzz target: any bytes as the property texts of the view, task and player states, then one visit
// of the state (entered, updated, left) with the layers it declared.
//
// The first byte picks the state class; then each record is a byte picking one of the class's
// property names and a text (up to the next zero byte, at most 200 bytes) set through the factory's
// property register, as a state descriptor sets it. No page can be built (the page source has none),
// so every layer stays unopened while the group enters and leaves.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "flow/factory/FSMFactory.h"
#include "flow/layers/LayerManager.h"
#include "flow/layers/ViewLayer.h"
#include "flow/menu/MenuFSM.h"
#include "flow/states/LayeredViewState.h"
#include "flow/states/PlayerSelectorState.h"
#include "flow/states/TaskPollingState.h"
#include "flow/states/ViewState.h"
#include "genericlib/MemoryHelpers.h"

namespace {

class ViewStatePropertyFuzzPages : public Layers::IPageSource {
 public:
  Widgets::View* CreatePage(const char*, SubscriberHelper<Widgets::View::LifeTimeObserver>*, int*) override {
    return nullptr;
  }
};

class ViewStatePropertyFuzzLabels : public IFSMTransitionHandler {
 public:
  void PostLabel(const char*) override {}
  void ProcessLabel(const char*) override {}
  void SendAction(const char*) override {}
};

const char* const kViewStateCommonNames[] = {"Group",  "ViewParam",        "ControllerParam", "AutoSkipTimeMillis",
                                             "Dialog", "DialogResponse",   "DialogTransition", "DialogParam",
                                             "DialogTrigger", "Transition", "Tag"};

State* ViewStatePropertyFuzzCreate(int kind, IFSMTransitionHandler* labels) {
  switch (kind) {
    case 0:
      return MemNew<ViewState>(labels, "Fuzz", nullptr);
    case 1:
      return MemNew<TaskPollingViewState>(labels, "Fuzz", nullptr);
    case 2:
      return MemNew<LayeredViewState>(labels, "Fuzz", nullptr);
    case 3:
      return MemNew<TaskPollingState>(labels, "Fuzz", nullptr);
    default:
      return MemNew<PlayerSelectorState>(labels, "Fuzz", nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MenuFSM::RegisterStateProperties();
  static ViewStatePropertyFuzzPages pages;
  Layers::SetPageSource(&pages);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const char* const kOwnNames[5][24] = {
      {"View", "Controller", "Action", nullptr},
      {"View", "Controller", "Action", "Task", nullptr},
      {"View", "UnfocusedLayers", "ExitLayersTransitions", "MainController", "ControllerBehaviour", "ModalTransition",
       "TransitionEnterAnimation", "TransitionExitAnimation", "EnableAutoEnterAnimation", "EnableAutoExitAnimation",
       nullptr},
      {"Task", nullptr},
      {"CurrentPlayer", "AddPlayer", "RemovePlayer", "WaitFrames", "CloseAllLayers", nullptr},
  };
  const int kind = data[0] % 5;
  std::vector<const char*> names;
  for (const char* const* name = kOwnNames[kind]; *name != nullptr; ++name) names.push_back(*name);
  if (kind <= 2) names.insert(names.end(), std::begin(kViewStateCommonNames), std::end(kViewStateCommonNames));

  ViewStatePropertyFuzzLabels labels;
  State* state = ViewStatePropertyFuzzCreate(kind, &labels);
  if (state == nullptr) return 0;
  CFSMFactory* factory = CFSMFactory::GetInstance();
  CPropertiesRegister& properties = factory->GetPropertiesRegister();
  std::size_t at = 1;
  while (at < size) {
    const char* name = names[data[at++] % names.size()];
    std::string text;
    while (at < size && data[at] != 0 && text.size() < 200) text.push_back(static_cast<char>(data[at++]));
    if (at < size) ++at;
    properties.SetProperty(state->GetClassID().GetId(), static_cast<void*>(state), CObjectId(name), text.c_str());
  }

  // One visit: entered, a few updates, left and finished.
  state->Enter();
  for (int i = 0; i < 6; ++i) state->Tick();
  state->HandleAction("FUZZ");
  state->Leave();
  for (int i = 0; i < 8 && state->GetPhase() != State::kPhaseDone; ++i) state->Tick();
  MemDelete(state);
  Layers::LayerManager::GetInstance()->Reset();
  return 0;
}
