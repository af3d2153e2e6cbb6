// libFuzzer target of the menu states and of what they hand the screen layers.
//
// The first byte chooses the half of the target.
// - Odd: random layer records (page names, second names, controller classes, slots in and out of the
//   table, reload and focus bytes, initial actions) entered into a layer group state after state, with
//   the pages' movies showing and ending them, layers closed, actions dispatched and messages sent
//   between them; the rest of the bytes is the script.
// - Even: any bytes as the property texts of the view, task and player states, then one visit of the
//   state (entered, updated, left) with the layers it declared. The next byte picks the state class;
//   then each record is a byte picking one of the class's property names and a text (up to the next
//   zero byte, at most 200 bytes) set through the factory's property register, as a state descriptor
//   sets it. No page can be built (the page source has none), so every layer stays unopened.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "flow/controllers/ViewController.h"
#include "flow/factory/FSMFactory.h"
#include "flow/layers/LayerGroup.h"
#include "flow/layers/LayerManager.h"
#include "flow/layers/ViewLayer.h"
#include "flow/menu/MenuFSM.h"
#include "flow/states/LayeredViewState.h"
#include "flow/states/PlayerSelectorState.h"
#include "flow/states/TaskPollingState.h"
#include "flow/states/ViewState.h"
#include "genericlib/MemoryHelpers.h"
#include "widgets/views/View.h"

namespace {

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool AtEnd() const { return m_pos >= m_size; }
  uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
  int32_t Int() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | Byte();
    return static_cast<int32_t>(value);
  }
  std::string Text(const char* const* names, int count) {
    const uint8_t pick = Byte();
    if (pick < 200) return names[pick % count];
    // A text of its own, up to 80 bytes (longer than the record's fields).
    std::string text;
    const int length = Byte() % 81;
    for (int i = 0; i < length && !AtEnd(); ++i) {
      const char c = static_cast<char>(Byte());
      text.push_back(c == '\0' ? 'x' : c);
    }
    return text;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

const char* const kPages[] = {"NavBar", "Body", "Background", "Help", "", "Broken", "Popup"};
const char* const kControllers[] = {"", "Probe", "Unknown", "ViewController", "Chatty"};
const char* const kActions[] = {"", "REFRESH", "PROCEED", "BACK", "SendBehaviourAction"};

// A controller that answers actions by sending messages to the other layers.
class Chatty : public ViewController {
 public:
  explicit Chatty(const ViewControllerCreationArgs& args) : ViewController(args) {}
  void OnAction(const ActionName& name, const KIV::GVariant&) override {
    if (m_depth > 2) return;
    ++m_depth;
    NotifyListeners(CObjectId(name.c_str()), 1, 2, LayerMessageAllTarget());
    --m_depth;
  }
  void OnLayerMessage(const LayerMessage& message) override {
    if (m_depth > 2) return;
    ++m_depth;
    NotifyListeners(message.item, message.first + 1, 0, CObjectId("Body"));
    --m_depth;
  }

 private:
  int m_depth = 0;
};

ViewController* CreateController(const CObjectId& classId, const ViewControllerCreationArgs& args) {
  if (classId == CObjectId("Chatty")) return MemNew<Chatty>(args);
  return MemNew<ViewController>(args);
}

class Pages : public Layers::IPageSource {
 public:
  Widgets::View* CreatePage(const char* pageName, SubscriberHelper<Widgets::View::LifeTimeObserver>* observers,
                            int* views) override {
    if (std::string(pageName) == "Broken") return nullptr;
    auto* view = new Widgets::View(nullptr, pageName, nullptr);
    observers[0].Subscribe(&view->GetLifeTimePublisher());
    if (views != nullptr) *views = 1;
    fresh.push_back(view);
    return view;
  }
  void Frame(bool show) {
    std::vector<Widgets::View*> keep;
    for (Widgets::View* view : shown) {
      if (view->IsExitDeferred()) {
        delete view;
      } else {
        keep.push_back(view);
      }
    }
    shown.swap(keep);
    if (!show) return;
    std::vector<Widgets::View*> showing;
    showing.swap(fresh);
    for (Widgets::View* view : showing) {
      shown.push_back(view);
      view->OnMovieFrameLabel("FRM_NAV_EN");
    }
  }
  void Clear() {
    for (Widgets::View* view : shown) delete view;
    for (Widgets::View* view : fresh) delete view;
    shown.clear();
    fresh.clear();
  }
  std::vector<Widgets::View*> fresh;
  std::vector<Widgets::View*> shown;
};

void FuzzLayerRecords(const uint8_t* data, size_t size) {
  static bool s_ready = false;
  if (!s_ready) {
    CFSMFactory* factory = CFSMFactory::GetInstance();
    for (const char* name : {"Probe", "ViewController", "Chatty"}) factory->RegisterViewController(&CreateController, CObjectId(name));
    s_ready = true;
  }
  Pages pages;
  Layers::SetPageSource(&pages);
  Layers::LayerManager* manager = Layers::LayerManager::GetInstance();
  manager->Reset();
  Layers::LayerGroup* group = manager->GetGroup(CObjectId("Fuzz"));
  Layers::LayerStateData state;
  Reader in(data, size);
  for (int step = 0; step < 64 && !in.AtEnd(); ++step) {
    switch (in.Byte() % 8) {
      case 0:
      case 1: {  // a new state's layers
        Layers::LayerTable& incoming = group->GetIncomingTable();
        incoming.Clear();
        const int count = in.Byte() % 6;
        for (int i = 0; i < count; ++i) {
          Layers::LayerRecord record;
          record.pageName.Assign(in.Text(kPages, 7).c_str());
          record.secondName.Assign(in.Byte() < 32 ? "Alt" : "");
          record.controllerName.Assign(in.Text(kControllers, 5).c_str());
          record.initialAction.Assign(in.Text(kActions, 5).c_str());
          const uint8_t slot = in.Byte();
          record.slotIndex = slot < 240 ? slot % 22 : in.Int();
          record.reload = in.Byte() & 1;
          record.focus = in.Byte() & 1;
          Layers::ViewLayer* layer = group->AcquireLayer(record, group->GetId());
          incoming.Set(record.slotIndex, layer);
        }
        state.mainControllerClass = CObjectId(in.Text(kControllers, 5).c_str());
        if (group->GetPhase() == Layers::LayerGroup::kPhaseEntered) group->SetPhase(Layers::LayerGroup::kPhaseIdle);
        break;
      }
      case 2:
        group->Step(state);
        break;
      case 3:
        pages.Frame(in.Byte() & 1);
        break;
      case 4:
        manager->Update(1.0f / 30.0f);
        break;
      case 5:
        group->CloseAllLayers();
        break;
      case 6:
        group->DispatchAction(in.Text(kActions, 5).c_str());
        break;
      default: {
        const int slot = in.Byte() % 21;
        Layers::ViewLayer* layer = group->GetActiveTable().Get(slot);
        if (layer != nullptr && (in.Byte() & 1)) {
          group->CloseLayer(layer);
        } else if (layer != nullptr && layer->GetController() != nullptr) {
          layer->GetController()->NotifyListeners(CObjectId("Item"), slot, 0, LayerMessageAllTarget());
        } else {
          group->OpenNamedLayer(state, in.Text(kPages, 7).c_str(), 17 + slot % 3);
        }
        break;
      }
    }
  }
  // The movies end what is left; then the group lets go of everything.
  for (int frame = 0; frame < 4; ++frame) {
    group->CloseAllLayers();
    pages.Frame(true);
    manager->Update(0.0f);
  }
  manager->Reset();
  pages.Clear();
  Layers::SetPageSource(nullptr);
}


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

void FuzzStateProperties(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return;
  static bool s_registered = false;
  if (!s_registered) {
    MenuFSM::RegisterStateProperties();
    s_registered = true;
  }
  static ViewStatePropertyFuzzPages pages;
  Layers::SetPageSource(&pages);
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
  if (state == nullptr) return;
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
  Layers::SetPageSource(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) {
    FuzzLayerRecords(data + 1, size - 1);
  } else {
    FuzzStateProperties(data + 1, size - 1);
  }
  return 0;
}
