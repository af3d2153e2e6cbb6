// libFuzzer target of the race's menu states: any bytes as the property texts their descriptors set,
// then one visit of the state (entered, updated, told of the race's events, left).
//
// The first byte picks the state class, the second whether the state gets a race controller (one
// without modules or race, as a script error would leave it). Then each record is a byte picking one
// of the class's property names (its own and the ones every state takes) and a text up to the next zero
// byte (at most 200 bytes), set through the factory's property register as a state descriptor sets it.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "app/director/GDController.h"
#include "flow/factory/FSMFactory.h"
#include "flow/layers/LayerManager.h"
#include "flow/layers/ViewLayer.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "flow/menu/MenuFSM.h"
#include "flow/states/RaceStates.h"
#include "genericlib/MemoryHelpers.h"

namespace {

class RaceFsmFuzzLabels : public IFSMTransitionHandler {
 public:
  void PostLabel(const char*) override {}
  void ProcessLabel(const char*) override {}
  void SendAction(const char*) override {}
};

class RaceFsmFuzzPages : public Layers::IPageSource {
 public:
  Widgets::View* CreatePage(const char*, SubscriberHelper<Widgets::View::LifeTimeObserver>*, int*) override {
    return nullptr;
  }
};

// Tells its observers what the race controller tells them in a race.
class RaceFsmFuzzRace : public OfflineRaceMacroController {
 public:
  RaceFsmFuzzRace() : OfflineRaceMacroController(nullptr) {}
  void Tell(int kind) { Notify(kind, 0); }
};

const char* const kRaceFsmCommonNames[] = {"Transition", "EventOnTransition", "NoBackHistory", "Tag",
                                           "SetBackHistory", "EventOnEnter", "EventOnExit"};

struct RaceFsmFuzzClass {
  const char* names[12];
};

// In the order of RaceFsmFuzzCreate.
const RaceFsmFuzzClass kRaceFsmClasses[] = {
    {{"StartPhase", "WaitVideo", nullptr}},
    {{"EndSceneLengthMillis", "EndSceneCamera", nullptr}},
    {{"Enable2DAntialias", nullptr}},
    {{nullptr}},                                    // PrepareRaceState
    {{nullptr}},                                    // OL_PrepareRaceState
    {{nullptr}},                                    // StartRaceState
    {{"Task", nullptr}},                            // WaitBeforeRace
    {{nullptr}},                                    // QuickRestartState
    {{nullptr}},                                    // RestartStageState
    {{"Task", nullptr}},                            // RaceExitPhase
    {{nullptr}},                                    // CheckChampMathematicallyWonState
    {{"WaitFrames", "WaitSeconds", "CloseAllLayers", nullptr}},  // FillCustomRiderState
    {{"View", "Controller", "Group", "ViewParam", "ControllerParam", "AutoSkipTimeMillis", "Dialog", "Action",
      nullptr}},  // OL_GameViewState
    {{"View", "Group", "ViewParam", "UnfocusedLayers", "ExitLayersTransitions", "MainController",
      "ControllerBehaviour", "ModalTransition", "TransitionEnterAnimation", "EnableAutoExitAnimation",
      nullptr}},  // OL_LayeredGameViewState
};
constexpr int kRaceFsmClassCount = static_cast<int>(std::size(kRaceFsmClasses));

State* RaceFsmFuzzCreate(int kind, IFSMTransitionHandler* labels, CMacroController* controller) {
  switch (kind) {
    case 0: return MemNew<RaceInitPhase>(labels, "Fuzz", controller);
    case 1: return MemNew<GameState>(labels, "Fuzz", controller);
    case 2: return MemNew<SetupRaceState>(labels, "Fuzz", controller);
    case 3: return MemNew<PrepareRaceState>(labels, "Fuzz", controller);
    case 4: return MemNew<OL_PrepareRaceState>(labels, "Fuzz", controller);
    case 5: return MemNew<StartRaceState>(labels, "Fuzz", controller);
    case 6: return MemNew<WaitBeforeRace>(labels, "Fuzz", controller);
    case 7: return MemNew<QuickRestartState>(labels, "Fuzz", controller);
    case 8: return MemNew<RestartStageState>(labels, "Fuzz", controller);
    case 9: return MemNew<RaceExitPhase>(labels, "Fuzz", controller);
    case 10: return MemNew<CheckChampMathematicallyWonState>(labels, "Fuzz", controller);
    case 11: return MemNew<FillCustomRiderState>(labels, "Fuzz", controller);
    case 12: return MemNew<OL_GameViewState>(labels, "Fuzz", controller);
    default: return MemNew<OL_LayeredGameViewState>(labels, "Fuzz", controller);
  }
}

void RaceFsmFuzzOne(const std::uint8_t* data, std::size_t size) {
  static bool s_registered = false;
  if (!s_registered) {
    MenuFSM::RegisterStateProperties();
    CGDController director;
    director.RegisterStatesAndBehaviours();
    s_registered = true;
  }
  static RaceFsmFuzzPages pages;
  Layers::SetPageSource(&pages);
  const int kind = data[0] % kRaceFsmClassCount;
  const bool withRace = size > 1 && (data[1] & 1) != 0;
  std::vector<const char*> names(std::begin(kRaceFsmCommonNames), std::end(kRaceFsmCommonNames));
  for (const char* const* name = kRaceFsmClasses[kind].names; *name != nullptr; ++name) names.push_back(*name);

  RaceFsmFuzzLabels labels;
  RaceFsmFuzzRace* race = withRace ? MemNew<RaceFsmFuzzRace>() : nullptr;
  State* state = RaceFsmFuzzCreate(kind, &labels, race);
  CPropertiesRegister& properties = CFSMFactory::GetInstance()->GetPropertiesRegister();
  std::size_t at = 2;
  while (at < size) {
    const char* name = names[data[at++] % names.size()];
    std::string text;
    while (at < size && data[at] != 0 && text.size() < 200) text.push_back(static_cast<char>(data[at++]));
    if (at < size) ++at;
    properties.SetProperty(state->GetClassID().GetId(), static_cast<void*>(state), CObjectId(name), text.c_str());
  }

  // One visit: entered, updated through the race's end and a pause request, left and finished.
  state->Enter();
  for (int i = 0; i < 14; ++i) {
    if (race != nullptr && i == 4) race->Tell(GameState::kEventFreeze);
    if (race != nullptr && i == 6) race->Tell(GameState::kEventEndSceneStart);
    state->Tick();
  }
  state->HandleAction("FUZZ");
  state->OnExit();
  state->Leave();
  for (int i = 0; i < 8 && state->GetPhase() != State::kPhaseDone; ++i) state->Tick();
  MemDelete(state);
  if (race != nullptr) MemDelete(race);
  Layers::LayerManager::GetInstance()->Reset();
  Layers::SetPageSource(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  RaceFsmFuzzOne(data, size);
  return 0;
}
