// The layer manager's frame: three screens of 20 layers each, their main controllers (each with four
// sub-controllers) updated and their closed layers checked, against calling those controllers'
// Update directly.
#include <cstdio>
#include <vector>

#include "BenchRatio.h"
#include "flow/controllers/ViewController.h"
#include "flow/factory/FSMFactory.h"
#include "flow/layers/LayerGroup.h"
#include "flow/layers/LayerManager.h"
#include "flow/layers/ViewLayer.h"
#include "widgets/views/View.h"

namespace {

constexpr int kGroups = 3;
constexpr int kLayersPerGroup = 20;
constexpr int kSubControllers = 4;

class Ticking : public ViewController {
 public:
  explicit Ticking(const ViewControllerCreationArgs& args) : ViewController(args) {}
  // Costs one addition, which leaves mostly the cost of reaching the controller. It doesn't pass
  // the call on to sub-controllers, so the direct loop has to list those one by one.
  void Update(float frameTime) override { m_time += frameTime; }
  float m_time = 0.0f;
};

// Ignores the id, as one class serves every controller name used here.
ViewController* CreateTicking(const CObjectId&, const ViewControllerCreationArgs& args) { return MemNew<Ticking>(args); }

// Owns the views it hands out and deletes them only when it is destroyed itself.
class Pages : public Layers::IPageSource {
 public:
  ~Pages() override {
    for (Widgets::View* view : views) delete view;
  }
  Widgets::View* CreatePage(const char* pageName, SubscriberHelper<Widgets::View::LifeTimeObserver>* observers,
                            int* count) override {
    auto* view = new Widgets::View(nullptr, pageName, nullptr);
    // One page is one view, so only the first observer is subscribed and the reported count is 1.
    // The count pointer may be null.
    observers[0].Subscribe(&view->GetLifeTimePublisher());
    if (count != nullptr) *count = 1;
    views.push_back(view);
    return view;
  }
  std::vector<Widgets::View*> views;
};

struct Screens {
  Screens() {
    // The class and the page source are put in place before any group is stepped.
    CFSMFactory::GetInstance()->RegisterViewController(&CreateTicking, CObjectId("Ticking"));
    Layers::SetPageSource(&pages);
    manager = Layers::LayerManager::GetInstance();
    // The manager is a singleton and the benchmark library may call a benchmark function several
    // times, so each Screens starts by dropping what the manager held.
    manager->Reset();
    Layers::LayerStateData data;
    data.mainControllerClass = CObjectId("Ticking");
    for (int s = 0; s < kSubControllers; ++s) data.subControllerClasses.PushBack(CObjectId("Ticking"));
    for (int g = 0; g < kGroups; ++g) {
      char name[32];
      std::snprintf(name, sizeof name, "Screen%d", g);
      Layers::LayerGroup* group = manager->GetGroup(CObjectId(name));
      for (int i = 0; i < kLayersPerGroup; ++i) {
        Layers::LayerRecord record;
        std::snprintf(name, sizeof name, "Page%d", i);
        record.pageName.Assign(name);
        record.controllerName.Assign("Ticking");
        // Kept equal to the index the layer is stored under in the incoming table.
        record.slotIndex = i;
        group->GetIncomingTable().Set(i, group->AcquireLayer(record, group->GetId()));
      }
      // Step is repeated with the same data until it returns true; only then is the main
      // controller fetched and used.
      while (!group->Step(data)) {
      }
      ViewController* main = group->GetMainController();
      controllers.push_back(main);
      // With four sub-controllers under each main one, the list ends up with 3 x 5 = 15 entries.
      for (int s = 0; s < main->GetSubControllerCount(); ++s) controllers.push_back(main->GetSubController(s));
    }
    // Runs after the group loop so that the label reaches the views of all three screens.
    for (Widgets::View* view : pages.views) view->OnMovieFrameLabel("FRM_NAV_EN");
  }
  ~Screens() {
    // The manager is reset while the views still exist; pages, a member, deletes them after this
    // body has run.
    manager->Reset();
    Layers::SetPageSource(nullptr);
  }
  Pages pages;
  Layers::LayerManager* manager = nullptr;
  // Borrowed pointers, not to be used once the manager has been reset.
  std::vector<ViewController*> controllers;
};

void BM_LayerManagerUpdate(benchmark::State& state) {
  Screens screens;
  for (auto _ : state) {
    screens.manager->Update(1.0f / 30.0f);
    // Makes the compiler treat memory as read here, so the m_time stores can't be dropped. The
    // direct loop does the same.
    benchmark::ClobberMemory();
  }
}

void BM_ControllersUpdatedDirectly(benchmark::State& state) {
  Screens screens;
  for (auto _ : state) {
    for (ViewController* controller : screens.controllers) controller->Update(1.0f / 30.0f);
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_LayerManagerUpdate);
BENCHMARK(BM_ControllersUpdatedDirectly);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime of the layer manager's update over 3 screens of 20 layers / their controllers updated directly:\n");
  reporter.PrintRatio("layer update", "BM_LayerManagerUpdate", "BM_ControllersUpdatedDirectly");
  benchmark::Shutdown();
  return 0;
}
