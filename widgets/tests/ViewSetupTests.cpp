// A screen as a page descriptor sets it up: what a fresh view is, its eighteen named actions with
// and without their parameters, its descriptor keys and the value types they take, and what goes
// with it when it is destroyed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "flow/properties/SetPropertyFunctor.h"
#include "genericlib/properties/PropertiesRegister.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "movieplayer/tests/PlayTestSupport.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/core/Widget.h"
#include "widgets/dataview/UIProperty.h"
#include "widgets/views/View.h"
#include "widgets/views/ViewActions.h"

namespace view_setup_tests {

using Widgets::View;
using Parameters = View::Parameters;
using Log = std::vector<std::string>;

// These makers fix the variant's type, which the actions look at: SetInputEnabledAction obeys
// Bool(false) but ignores Text("false") and Int(0).
KIV::GVariant Bool(bool b) {
  KIV::GVariant v;
  v.SetBool(b);
  return v;
}
KIV::GVariant Int(int i) {
  KIV::GVariant v;
  v.SetInt(i);
  return v;
}
KIV::GVariant Text(const char* t) {
  KIV::GVariant v;
  v.SetString(t);
  return v;
}
KIV::GVariant Id(const char* name) {
  KIV::GVariant v;
  v.SetId(CObjectId(name));
  return v;
}
// Params({}) gives an empty list, which is how the tests below invoke an action without
// parameters.
Parameters Params(std::initializer_list<KIV::GVariant> values) {
  Parameters out;
  for (const KIV::GVariant& v : values) out.PushBack(v);
  return out;
}

class CountingController : public IActionController {
 public:
  bool OnAction(const ActionName&, const KIV::GVariant&, const CObjectId&) override { return true; }
  void OnBehaviourAction(const ActionName&, const KIV::GVariant&, const CObjectId&) override {}
  // Counts calls and not time, so an update of zero seconds counts too.
  void Update(float) override { ++updates; }
  int updates = 0;
};

// Logs the notifications it is given: "<name>:<action>".
class LoggingBehaviour : public Widgets::TBehaviour<Widgets::UIElementCommon> {
 public:
  // The log is borrowed from the test, and several behaviours may share it, so its order is the
  // order in which they were reached.
  LoggingBehaviour(const char* name, View* view, Log* log) : TBehaviour(name, view), m_log(log) {}
  bool HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) override {
    // The action arrives as an identifier, so its name is found by comparing with the identifier
    // of each known name. An action other than these two leaves no entry.
    for (const char* name : {"POKE", "NUDGE"}) {
      if (action == CObjectId(name)) m_log->push_back(std::string(GetName()) + ":" + name);
    }
    return false;
  }

 private:
  Log* m_log;
};

// What a player could see of a page: its movie's queue, visibility, navigation, pads and labels.
struct Snapshot {
  int pending = 0;
  bool visible = false;
  bool navigation = false;
  bool wrap = false;
  bool focusLock = false;
  bool input = false;
  bool palette = false;
  std::string exitLabel;
  std::vector<bool> pads;
  // The defaulted comparison takes in every field, so a field added here also has to be filled in
  // Take, or it will compare equal whatever the page does.
  bool operator==(const Snapshot&) const = default;
};

// Reads the movie's state through the view's file, so the view must have been opened with a movie;
// a view made with a null file cannot be used here.
Snapshot Take(View& view) {
  CZL_ZFlashFile* file = view.GetFlashFile();
  CZL_ZNavigationMng* navigation = file->GetNavigationManager();
  Snapshot s;
  s.pending = file->CountPendingActions();
  s.visible = file->GetDisplayList()->IsVisible();
  s.navigation = navigation->IsInputEnabled();
  s.wrap = navigation->IsWrapAround();
  s.focusLock = navigation->IsFocusLock();
  s.input = view.IsInputEnabled();
  s.palette = view.HasPalette();
  s.exitLabel = view.GetExitLabel();
  // One entry for each slot, in slot order, so pads[1] in the cases below is pad 1.
  for (int i = 0; i < CZL_ZView::kPadSlots; ++i) s.pads.push_back(navigation->IsPadEnabled(i));
  return s;
}

// A page whose movie places the clip "Panel", bound to a widget of the view.
const char kPanelMovie[] =
    "movie 0 0 100 100 fps 30\nbitmap 1 \"A\" 10 10\nsprite 2\nplace 1 1\nshow\nshow\nendsprite\n"
    "place 1 2 name \"Panel\"\nshow\nlabel \"FRM_EXIT\"\nshow\nshow\n";

class ViewSetupTest : public movietest::PlayTest {
 public:
  // The view belongs to its movie from here on.
  View* OpenPage(const char* name = "Menu/Setup.kzf") {
    m_withView = false;
    CZL_ZFlashFile* file = Open(kPanelMovie, name);
    if (file == nullptr) return nullptr;
    auto* view = new View(file, "Page", nullptr);
    view->SetPlayer(m_player);
    // The clip placed by the movie and this widget share the name "Panel", which is what ties them
    // together. After AddChild the view owns the widget and m_panel only borrows it.
    m_panel = new Widgets::Widget("Panel", view);
    view->AddChild(m_panel);
    // The view is given to the movie before the first update, so that the clip is placed with the
    // view already there to bind its widget.
    file->SetView(view);
    // A step of zero seconds is enough to build the first frame without moving the movie on.
    if (!file->Update(0.0f)) return nullptr;
    // Lets go of the actions that the first update queued, before a test takes its first Snapshot.
    file->ReleasePendingActions();
    return view;
  }
  // Points into the page opened last: each OpenPage replaces it, and it must not be used once that
  // page is gone.
  Widgets::Widget* m_panel = nullptr;
};

// ---- a fresh view

TEST_F(ViewSetupTest, AFreshViewIsARootWithWrappingNavigationItsInputOnAndItsControllerUpdated) {
  // A view can be made without a movie, a name or a parent. It then has its action table, but
  // nothing that could be played.
  View named(nullptr, "", nullptr);
  EXPECT_EQ(named.GetViewId(), Widgets::DataView::IModel::KeyOf(nullptr)) << "an empty name has the empty id";
  EXPECT_TRUE(named.IsRoot());
  EXPECT_EQ(named.GetActionCount(), View::kActionCount);

  View* view = OpenPage();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(m_panel->GetPlacedObject(), nullptr) << "the view bound its widget to the clip";
  ASSERT_NE(m_panel->GetClip(), nullptr);
  ASSERT_NE(view->GetFlashFile()->GetNavigationManager(), nullptr);
  EXPECT_TRUE(view->GetFlashFile()->GetNavigationManager()->IsWrapAround());
  EXPECT_TRUE(view->GetFlashFile()->GetNavigationManager()->IsIgnoringInputWhileOff())
      << "no pad input is taken while the focus or the navigation is off";
  EXPECT_TRUE(view->IsInputEnabled());
  EXPECT_NE(view->GetDebugger(), nullptr);
  CountingController controller;
  view->SetController(&controller);
  // Even a step of zero seconds reaches the controller, exactly once.
  view->Update(0.0f);
  EXPECT_EQ(controller.updates, 1);
  // With its updates turned off the controller stays attached, and the count has to remain at 1.
  view->SetControllerUpdate(false);
  view->Update(0.0f);
  EXPECT_EQ(controller.updates, 1);
  // The controller is a local of this test while the view belongs to the movie and outlives it, so
  // it is detached before it goes.
  view->SetController(nullptr);
  // The parent given to the constructor already decides that the child is no root. AddChild is a
  // separate step, which hands the child over to the parent.
  auto* child = new View(nullptr, "Child", view);
  EXPECT_FALSE(child->IsRoot());
  ASSERT_TRUE(view->AddChild(child));
}

// ---- the action table

TEST_F(ViewSetupTest, TheActionMapHoldsTheEighteenSortedAndRegisteringAgainReplacesThem) {
  // RegisterActions is not called before the lookups, so the constructor must have filled the
  // table.
  View view(nullptr, "Page", nullptr);
  for (int i = 0; i < Widgets::kViewActionCount; ++i) {
    const auto action = static_cast<Widgets::ViewAction>(i);
    SCOPED_TRACE(Widgets::ViewActionName(action));
    const View::ActionEntry& entry = view.FindAction(Widgets::ViewActionId(action));
    EXPECT_TRUE(static_cast<bool>(entry.handler));
    EXPECT_EQ(entry.defaults.Count(), 0);
  }
  EXPECT_STREQ(Widgets::ViewActionName(Widgets::kSetInputEnabledAction), "SetInputEnabledAction");
  EXPECT_STREQ(Widgets::ViewActionName(Widgets::kEnableProfileInput), "EnableProfileInput");
  // A failed lookup returns a reference to an entry without a handler and not null, so callers
  // test the handler.
  const View::ActionEntry& none = view.FindAction(CObjectId("NoSuchAction"));
  EXPECT_FALSE(static_cast<bool>(none.handler));
  EXPECT_EQ(&none, &view.FindAction(CObjectId("AnotherMissingAction"))) << "one shared empty entry";
  // Registering a second time must overwrite the entries by their identifiers; added ones would
  // raise the count.
  view.RegisterActions();
  EXPECT_EQ(view.GetActionCount(), View::kActionCount);
  // An unknown name gives false. A known action that lacks its parameters still gives true, as the
  // next test shows.
  EXPECT_FALSE(view.InvokeAction("NoSuchAction", Params({})));
}

TEST_F(ViewSetupTest, AnActionWithoutItsParametersChangesNothingAPlayerCouldSee) {
  View* view = OpenPage();
  ASSERT_NE(view, nullptr);
  // These are the thirteen actions that need a parameter. The other five, PlayAction, StopAction,
  // EnableFocusAction, DisableFocusAction and SetResetAllAction, do their work with an empty list
  // and so are not here.
  for (const char* action : {"SetInputEnabledAction", "SetVisibleAction", "SetFocusOnWidgetAction", "GoToFrameAction",
                             "GoToLabelAction", "DirectLoadTexture", "DirectLoadTextureLib", "DirectUnloadTexture",
                             "EnableCyclicFocusAction", "SetExitAnimationAction", "PressButtonAction",
                             "SendBehaviourAction", "EnableProfileInput"}) {
    SCOPED_TRACE(action);
    // Updates before the snapshot as well as after the action, so that a waiting request shows up
    // on the side it belongs to.
    view->Update(0.0f);
    const Snapshot before = Take(*view);
    // True says only that the action was found; the snapshots show whether it did anything.
    ASSERT_TRUE(view->InvokeAction(action, Params({})));
    view->Update(0.0f);
    EXPECT_TRUE(Take(*view) == before);
  }
  // One parameter where two are needed, and parameters naming what is not there.
  const Snapshot before = Take(*view);
  view->InvokeAction("EnableProfileInput", Params({Int(1)}));
  // A target that is not found must stop the action. Falling back to the whole page would queue
  // one action, as PlayAction does without parameters.
  view->InvokeAction("PlayAction", Params({Text("Nobody")}));
  // The first part of this path exists and only its last part does not, so the lookup must not
  // settle for "Panel".
  view->InvokeAction("StopAction", Params({Text("Panel/Nobody")}));
  view->InvokeAction("GoToLabelAction", Params({Text("Nobody"), Text("FRM_EXIT")}));
  view->InvokeAction("GoToFrameAction", Params({Text("Nobody"), Int(1), Bool(false)}));
  EXPECT_TRUE(Take(*view) == before);
}

TEST_F(ViewSetupTest, EachActionGivenItsParametersDoesItsWork) {
  // One action on a page of its own. The setup, where there is one, runs before the first
  // snapshot, and expected compares that snapshot with one taken after the action and an update.
  struct Case {
    const char* action;
    Parameters parameters;
    std::function<void(View&)> setup;
    std::function<bool(const Snapshot& before, const Snapshot& after)> expected;
  };
  auto same = [](const Snapshot& b, const Snapshot& a) { return a == b; };
  // Compares only the number of waiting actions, so it tells that something was queued and not
  // what.
  auto queued = [](int n) { return [n](const Snapshot& b, const Snapshot& a) { return a.pending == b.pending + n; }; };
  // Frames may be given as a number or as text: Int(2) and Text("2") each queue one action.
  // Numbers such as -1, 65536 and 70000 queue nothing instead of wrapping, which in sixteen bits
  // would turn 70000 into frame 4464. With Text first and a number second, the text names the
  // widget to act on. Rows that turn something on have a setup that turns it off first, as the
  // change could not be seen otherwise.
  const std::vector<Case> cases = {
      {"SetInputEnabledAction", Params({Bool(false)}), nullptr, [](auto&, auto& a) { return !a.input; }},
      {"SetInputEnabledAction", Params({Text("false")}), nullptr, same},
      {"SetInputEnabledAction", Params({Int(0)}), nullptr, same},
      {"SetVisibleAction", Params({Bool(false)}), nullptr, [](auto&, auto& a) { return !a.visible; }},
      {"DisableFocusAction", Params({}), nullptr, [](auto&, auto& a) { return !a.navigation && a.focusLock; }},
      {"EnableFocusAction", Params({}), [](View& v) { v.SetFocusEnabled(false); },
       [](auto&, auto& a) { return a.navigation && !a.focusLock; }},
      {"PlayAction", Params({}), nullptr, queued(1)},
      {"PlayAction", Params({Text("Panel")}), nullptr, queued(1)},
      {"StopAction", Params({}), nullptr, queued(1)},
      {"StopAction", Params({Text("Panel")}), nullptr, queued(1)},
      {"GoToFrameAction", Params({Int(2)}), nullptr, queued(1)},
      {"GoToFrameAction", Params({Text("2")}), nullptr, queued(1)},
      {"GoToFrameAction", Params({Int(2), Text("ignored")}), nullptr, queued(1)},
      {"GoToFrameAction", Params({Text("Panel"), Int(1), Bool(false)}), nullptr, queued(1)},
      {"GoToFrameAction", Params({Int(70000)}), nullptr, same},
      {"GoToFrameAction", Params({Int(-1)}), nullptr, same},
      {"GoToFrameAction", Params({Text("Panel"), Int(65536), Bool(true)}), nullptr, same},
      {"GoToLabelAction", Params({Text("FRM_EXIT")}), nullptr, queued(1)},
      {"GoToLabelAction", Params({Text("Panel"), Text("FRM_EXIT")}), nullptr, queued(1)},
      {"EnableCyclicFocusAction", Params({Bool(false)}), nullptr, [](auto&, auto& a) { return !a.wrap; }},
      {"SetExitAnimationAction", Params({Text("FRM_OUT")}), nullptr, [](auto&, auto& a) { return a.exitLabel == "FRM_OUT"; }},
      {"SetExitAnimationAction", Params({Text("")}), nullptr, same},
      {"SetResetAllAction", Params({}), [](View& v) { v.QueueGoToLabel("FRM_EXIT", 0); },
       [](auto&, auto& a) { return a.pending == 0; }},
      {"EnableProfileInput", Params({Int(1), Bool(false)}), nullptr, [](auto&, auto& a) { return !a.pads[1]; }},
      {"EnableProfileInput", Params({Int(1), Bool(true)}), [](View& v) { v.DisablePadNumber(1); },
       [](auto&, auto& a) { return a.pads[1]; }},
      {"EnableProfileInput", Params({Int(7), Bool(false)}), nullptr, same},
      {"EnableProfileInput", Params({Int(-1), Bool(false)}), nullptr, same},
  };
  int page = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " #" + std::to_string(page));
    // Each case opens a new page under its own file name, so what one case changed cannot reach
    // the next.
    const std::string name = "Menu/Setup" + std::to_string(page++) + ".kzf";
    View* view = OpenPage(name.c_str());
    ASSERT_NE(view, nullptr);
    // A null setup becomes an empty function, which tests false here; calling it would throw.
    if (c.setup) c.setup(*view);
    // Applies what the setup only requested, so that it counts as the state before the action.
    view->Update(0.0f);
    const Snapshot before = Take(*view);
    ASSERT_TRUE(view->InvokeAction(c.action, c.parameters));
    // Taken between the action and the update: for SetInputEnabledAction with Bool(false) the
    // input is still on here and goes off only in the Update below.
    const Snapshot now = Take(*view);
    EXPECT_EQ(now.input, before.input) << "an input request waits for the next update";
    view->Update(0.0f);
    EXPECT_TRUE(c.expected(before, Take(*view)));
  }
}

TEST_F(ViewSetupTest, SendBehaviourActionReachesTheSameBehavioursByTextOrByItsIdentifier) {
  Log log;
  View* view = OpenPage();
  ASSERT_NE(view, nullptr);
  // One behaviour sits on the view itself and the other on its panel, so the log shows how far an
  // action travels.
  ASSERT_TRUE(view->AddChild(new LoggingBehaviour("OnView", view, &log)));
  auto* onPanel = new LoggingBehaviour("OnPanel", view, &log);
  ASSERT_TRUE(m_panel->AddChild(onPanel));
  view->InvokeAction("SendBehaviourAction", Params({Text("POKE")}));
  // A copy, because the log is cleared and filled again by the call with the identifier.
  const Log byText = log;
  log.clear();
  view->InvokeAction("SendBehaviourAction", Params({Id("POKE")}));
  EXPECT_EQ(log, byText);
  // The view's own behaviour hears the action before the one on its child.
  EXPECT_EQ(byText, (Log{"OnView:POKE", "OnPanel:POKE"})) << "the view's element tree hears it";
  log.clear();
  // With two parameters the first names the widget and the second the action, and the behaviour on
  // the view is passed over.
  view->InvokeAction("SendBehaviourAction", Params({Text("Panel"), Text("NUDGE")}));
  EXPECT_EQ(log, (Log{"OnPanel:NUDGE"})) << "two parameters: only the named widget";
  log.clear();
  // A widget that is not found means that nobody hears the action; it does not go to the whole
  // view instead.
  view->InvokeAction("SendBehaviourAction", Params({Text("Nobody"), Text("NUDGE")}));
  EXPECT_TRUE(log.empty());
}

// ---- descriptor keys

TEST_F(ViewSetupTest, DescriptorKeysSetTheViewThroughTheRegister) {
  // A register of the test's own, so the keys under test are only those that RegisterProperties
  // adds.
  CPropertiesRegister r;
  View::RegisterProperties(r);
  View* view = OpenPage();
  ASSERT_NE(view, nullptr);
  CZL_ZFlashFile* file = view->GetFlashFile();
  // Looks the key up under the view's class and returns whether the register took the value. That
  // is not always whether anything changed, as the palette and pad keys below show.
  auto set = [&](const char* key, const char* text) {
    return r.SetProperty(Widgets::ViewClassId().GetId(), view, CObjectId(key), text);
  };
  struct LayerCase {
    const char* key;
    const char* text;
    int layer;
    int position;
  };
  // The rows run on one view, so each starts from what the one before it left. After "dialog" has
  // set layer 3, the unknown "sideways" has to bring it back to 1 and not leave it. In the same
  // way "middle" takes the position from 19 back to 1, and USE_DEFAULT takes it from 0 to 1. A
  // layer key leaves the position alone, and a position key leaves the layer alone.
  const LayerCase layers[] = {{"LayerType", "dialog", 3, 1},         {"LayerType", "sideways", 1, 1},
                              {"LayerType", "system", 4, 1},         {"LayerType", "USE_DEFAULT", 1, 1},
                              {"LayerPosition", "top", 1, 19},       {"LayerPosition", "middle", 1, 1},
                              {"LayerPosition", "bottom", 1, 0},     {"LayerPosition", "USE_DEFAULT", 1, 1}};
  for (const LayerCase& c : layers) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.text);
    EXPECT_TRUE(set(c.key, c.text));
    EXPECT_EQ(file->GetLayer(), c.layer);
    EXPECT_EQ(file->GetSublayer(), c.position);
  }
  // Unlike the layer keys, "Visible" has no default to fall back on: USE_DEFAULT is replaced by
  // the registered default text, which is itself "%NULL_VALUE%", so both are refused.
  EXPECT_FALSE(set("Visible", "%NULL_VALUE%"));
  EXPECT_FALSE(set("Visible", "USE_DEFAULT")) << "its default is no value";
  EXPECT_FALSE(set("NoSuchKey", "1"));

  // "ChangeColorOfPalette" needs exactly two items; components beyond 0..1 are clamped.
  EXPECT_TRUE(set("ChangeColorOfPalette", "5"));
  EXPECT_TRUE(set("ChangeColorOfPalette", "5,1 1 1,extra"));
  EXPECT_FALSE(view->HasPalette());
  // The comma separates the index from the colour and spaces separate the components: entry 5 gets
  // 1.5 held to 1 and -0.5 held to 0.
  EXPECT_TRUE(set("ChangeColorOfPalette", "5,1.5 -0.5 0.5"));
  ASSERT_TRUE(view->HasPalette());
  EXPECT_FLOAT_EQ(view->GetPaletteColour(5).r, 1.0f);
  EXPECT_FLOAT_EQ(view->GetPaletteColour(5).g, 0.0f);
  // The component is kept as a byte with its fraction cut off: 0.5 * 255 is 127.5, stored as 127,
  // so it reads back as about 0.498.
  EXPECT_FLOAT_EQ(view->GetPaletteColour(5).b, 127.0f / 255.0f);

  // The paired 3D names set the same frame.
  struct Pair {
    const char* first;
    const char* second;
    std::function<float(const View&)> read;
  };
  // Each vector is read only by its y, the one component that the texts below make different from
  // 0.
  const Pair pairs[] = {{"3DPosition", "Position3D", [](const View& v) { return v.Get3DPosition().y; }},
                        {"3DXAxis", "XAxis3D", [](const View& v) { return v.Get3DXAxis().y; }},
                        {"3DYAxis", "YAxis3D", [](const View& v) { return v.Get3DYAxis().y; }}};
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.first);
    EXPECT_TRUE(set(p.first, "0,7,0"));
    EXPECT_FLOAT_EQ(p.read(*view), 7.0f);
    // Writes another value through the second name, so the getter shows -2 only if both names
    // reach the same field.
    EXPECT_TRUE(set(p.second, "0,-2,0"));
    EXPECT_FLOAT_EQ(p.read(*view), -2.0f);
  }
  EXPECT_TRUE(set("3DWorldWrapper", "gauge"));
  EXPECT_EQ(view->GetWorldWrapper(), CObjectId("gauge"));
  EXPECT_TRUE(set("WorldWrapper3D", "gauge1"));
  EXPECT_EQ(view->GetWorldWrapper(), CObjectId("gauge1"));

  // A single item is the data element. With two, the first is the object and the second the
  // element, so "Garage,Bikes" moves the element from Garage to Bikes.
  EXPECT_TRUE(set("DataView", "Garage"));
  EXPECT_EQ(view->GetDataElementId(), CObjectId("Garage"));
  EXPECT_TRUE(set("DataView", "Garage,Bikes"));
  EXPECT_EQ(view->GetObjectId(), CObjectId("Garage"));
  EXPECT_EQ(view->GetDataElementId(), CObjectId("Bikes"));
  // Takes effect at once, with no Update between the key and the check.
  EXPECT_TRUE(set("Visible", "false"));
  EXPECT_FALSE(file->GetDisplayList()->IsVisible());
  EXPECT_TRUE(set("EnablePad", "9")) << "a pad outside the slots is accepted and does nothing";
  EXPECT_TRUE(set("DisablePad", "2"));
  EXPECT_FALSE(file->GetNavigationManager()->IsPadEnabled(2));
  EXPECT_TRUE(set("ExitAnimation", "FRM_LEAVE"));
  EXPECT_STREQ(view->GetExitLabel(), "FRM_LEAVE");
  EXPECT_TRUE(set("FlashFile", "Menu\\Other.kzf"));
  EXPECT_STREQ(view->GetFlashFileName(), "Menu\\Other.kzf");
}

// The view's rows of the descriptor vocabulary: every key with the value type its setter reads.
// A value type carried as a tag, for the generic lambdas below.
template <class T>
struct TypeTag {
  using type = T;
};

TEST(ViewVocabularyTest, EveryKeyOfTheViewIsRegisteredWithItsValueType) {
  using Check = bool (*)(GSetFunctor*);
  // Makes a check for one value type. The tag carries the type into the lambda, and the inner
  // lambda captures nothing, so it converts to the plain function pointer Check. The dynamic_cast
  // gives null when the setter was registered for another type, so a key that takes an integer
  // fails a row that says bool.
  auto type = [](auto tag) -> Check {
    using T = typename decltype(tag)::type;
    return [](GSetFunctor* f) { return dynamic_cast<GSetPropretyFunctor1<View, T>*>(f) != nullptr; };
  };
  auto is = [&](auto t) { return type(t); };
  using Bool_ = TypeTag<bool>;
  using Int_ = TypeTag<int>;
  using Text_ = TypeTag<KIV::TString<char>>;
  using Id_ = TypeTag<CObjectId>;
  using V2_ = TypeTag<KIV::GVector2>;
  using V3_ = TypeTag<KIV::GVector3>;
  using L32_ = TypeTag<View::List<32>>;
  using L64_ = TypeTag<View::List<64>>;
  struct Row {
    const char* name;
    Check check;
  };
  // The type in a row is the one its setter takes, and it decides how the descriptor's text is
  // read. A key that is added to the view or changes its type needs its row here changed too.
  const Row rows[] = {
      {"ChangeColorOfPalette", is(L32_{})},
      {"Assign3DTexture", is(Id_{})},
      {"UseFastRendering", is(Bool_{})},
      {"EnableFocusOnThisView", is(Bool_{})},
      {"EnableNavigationRecursive", is(Bool_{})},
      {"EnableSetOfLogicalFocusWhenInactive", is(Bool_{})},
      {"EnableNewHierarchicalChildRegistration", is(Bool_{})},
      {"EnableStrictHierarchicalChildRegistration", is(Bool_{})},
      {"EnableAutomaticEnter", is(Bool_{})},
      {"IsModalView", is(Bool_{})},
      {"FlashFile", is(Text_{})},
      {"LayerType", is(Text_{})},
      {"LayerPosition", is(Text_{})},
      {"BackgroundVisible", is(Bool_{})},
      {"NavigationEnabled", is(Bool_{})},
      {"Visible", is(Bool_{})},
      {"DisableAutomaticNavigation", is(Bool_{})},
      {"TextureLibrary", is(Text_{})},
      {"TextureLibrarySet", is(Text_{})},
      {"Texture", is(Text_{})},
      {"TextureSet", is(Text_{})},
      {"ExpectedTransitions", is(L32_{})},
      {"NavigationInputBind", is(Id_{})},
      {"NavMngCanResetFocus", is(Bool_{})},
      {"Is3D", is(Bool_{})},
      {"RecursiveIs3D", is(Bool_{})},
      {"3DPosition", is(V3_{})},
      {"3DXAxis", is(V3_{})},
      {"3DYAxis", is(V3_{})},
      {"3DWorldWrapper", is(Id_{})},
      {"Position3D", is(V3_{})},
      {"XAxis3D", is(V3_{})},
      {"YAxis3D", is(V3_{})},
      {"WorldWrapper3D", is(Id_{})},
      {"Position", is(V2_{})},
      {"Scale", is(V2_{})},
      {"DataView", is(L64_{})},
      {"SkinningEnabled", is(Bool_{})},
      {"EventNotification", is(L32_{})},
      {"ExitAnimation", is(Text_{})},
      {"EnterAnimation", is(Text_{})},
      {"Circular", is(Bool_{})},
      {"EnablePad", is(Int_{})},
      {"DisablePad", is(Int_{})},
  };
  CPropertiesRegister r;
  View::RegisterProperties(r);
  const CPropertiesRegister::PropertyMap* map = r.FindMap(Widgets::ViewClassId().GetId());
  ASSERT_NE(map, nullptr);
  // The names in the rows are all different, so equal counts together with each name being found
  // leave no room for a key that has no row.
  EXPECT_EQ(map->Count(), static_cast<int>(std::size(rows)));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int index = map->Find(CObjectId(row.name));
    // A missing key gives a negative index, so this has to stop the test before the entry is read.
    ASSERT_GE(index, 0);
    const CPropertiesRegister::PropertyEntry& entry = (*map)[index];
    EXPECT_TRUE(row.check(entry.setter));
    const bool layer = std::string(row.name) == "LayerType" || std::string(row.name) == "LayerPosition";
    // Three outcomes: "standard" for LayerType, "default" for LayerPosition and "%NULL_VALUE%" for
    // the other keys. The last one makes USE_DEFAULT a refused value for them.
    const char* expected = std::string(row.name) == "LayerType" ? "standard" : (layer ? "default" : "%NULL_VALUE%");
    EXPECT_STREQ(entry.defaultText.c_str(), expected);
  }
}

// ---- destruction

int g_deleted = 0;

class CountedWidget : public Widgets::Widget {
 public:
  using Widget::Widget;
  // The destructor is virtual, so it also counts when the view deletes the widget through a base
  // pointer.
  ~CountedWidget() override { ++g_deleted; }
};
class CountedPlugin : public Widgets::Plugin {
 public:
  using Plugin::Plugin;
  ~CountedPlugin() override { ++g_deleted; }
};
class CountedBehaviour : public Widgets::TBehaviour<Widgets::UIElementCommon> {
 public:
  // Joins the view's per-frame list by itself. That is separate from AddChild, which gives the
  // view ownership.
  CountedBehaviour(const char* name, View* view) : TBehaviour(name, view), m_view(view) { view->AddBehaviour(this); }
  // Leaves the view's per-frame list as it goes: the view must still be whole.
  ~CountedBehaviour() override {
    m_view->RemoveBehaviour(this);
    ++g_deleted;
  }
  bool HandleAction(const CObjectId&, const KIV::GVariant&, const CObjectId&) override { return false; }

 private:
  // Borrowed: the view owns the behaviour, and the destructor still needs this pointer.
  View* m_view;
};
class CountedView : public View {
 public:
  CountedView(const char* name, View* parent) : View(nullptr, name, parent) {}
  ~CountedView() override { ++g_deleted; }
};
// Neither a widget nor another element: it is handed over through AddDataRequester, so it covers a
// different path of ownership.
class CountedRequester : public IDataRequester {
 public:
  ~CountedRequester() override { ++g_deleted; }
  bool OnModelChanged(Widgets::DataView::IModel*) override { return false; }
};

TEST(ViewDestructionTest, DestroyingAViewDeletesEachOfItsElementsAndCallbacksOnce) {
  // The counter is a global, so it starts again from 0 in case the test is repeated in the same
  // process.
  g_deleted = 0;
  {
    // The view is a local of this block, so the closing brace destroys it and the count can be
    // read afterwards.
    View view(nullptr, "Page", nullptr);
    auto* panel = new CountedWidget("Panel", &view);
    // The inner widget is known to the view only through its panel, so deleting it depends on the
    // panel deleting its own children.
    ASSERT_TRUE(panel->AddChild(new CountedWidget("Inner", &view)));
    ASSERT_TRUE(view.AddChild(panel));
    ASSERT_TRUE(view.AddChild(new CountedPlugin("Bar", &view)));
    ASSERT_TRUE(view.AddChild(new CountedBehaviour("Ticker", &view)));
    auto* child = new CountedView("Sub", &view);
    // Built for the child view and added to it, so it has to go when the outer view deletes the
    // child.
    ASSERT_TRUE(child->AddChild(new CountedWidget("SubPanel", child)));
    ASSERT_TRUE(view.AddChild(child));
    ASSERT_TRUE(view.AddDataRequester("Extra", new CountedRequester()));
    Widgets::DataView::UIInterfaceProperty<int> receiver("Receiver");
    // The text before the colon is the query and the text after it an option. With nothing before
    // the colon the call gives false and the count below stays at 1.
    EXPECT_TRUE(view.AddQueryableValue("Game.Value:UpdateEachFrame", &receiver));
    EXPECT_FALSE(view.AddQueryableValue(":UpdateEachFrame", &receiver)) << "no query, nothing made";
    EXPECT_EQ(view.GetQueryableValueCount(), 1);
    // The behaviour was both listed by its constructor and added as a child, yet it stands in the
    // list only once.
    EXPECT_EQ(view.GetBehaviourListCount(), 1);
  }
  // An element that is never deleted leaves the count below 7, and one deleted twice may take it
  // above.
  EXPECT_EQ(g_deleted, 7) << "two widgets, a plug-in, a behaviour, a child view with its widget, a callback";
}

}  // namespace view_setup_tests

namespace view_setup_tests {

// A view class of the game, which declares no key of its own.
class GameView : public View {
 public:
  static const ClassID& StaticClassId() {
    // Names the view's class as its parent, and this link is what lets the register treat the
    // class as a view. The static is built once, so each call returns the same identity.
    static const ClassID s_id("TestGameView", &Widgets::ViewClassId());
    return s_id;
  }
  GameView() : View(nullptr, "Game", nullptr) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  // Sets only this class's own flag, so ownVisible tells which of the two "Visible" setters was
  // run.
  void SetOwnVisible(bool on) { ownVisible = on; }
  bool ownVisible = false;
};

TEST(ViewRegistrationTest, DerivedViewsTakeTheViewsKeysOverTheirOwnAndPluginsKeepTheirs) {
  CPropertiesRegister r;
  // The order counts: the targets are named first, then every class registers its keys, and
  // ApplyTargets comes last to hand the base class's keys down to the derived targets.
  r.ClearTargets();
  r.AddTarget(Widgets::ViewClassId());
  r.AddTarget(GameView::StaticClassId());
  r.AddTarget(Widgets::PluginClassId());
  View::RegisterProperties(r);
  Widgets::Plugin::RegisterProperties(r);
  // Registers under the same name as a key of the view, so that the two meet in ApplyTargets.
  r.RegisterProperty<GameView, bool>("Visible", &GameView::SetOwnVisible, "");
  r.ApplyTargets();

  GameView view;
  const CObjectId game = GameView::StaticClassId().GetId();
  // The pointer is passed as a View, the type that the inherited setters were registered with,
  // although the key is looked up under the derived class.
  EXPECT_TRUE(r.SetProperty(game, static_cast<View*>(&view), CObjectId("DataView"), "Garage"));
  EXPECT_EQ(view.GetObjectId(), CObjectId("Garage")) << "a derived view accepts the view's keys";
  // The call succeeds because the view's setter takes the value, and so the flag of the derived
  // class stays false.
  EXPECT_TRUE(r.SetProperty(game, static_cast<View*>(&view), CObjectId("Visible"), "true"));
  EXPECT_FALSE(view.ownVisible) << "the inherited setter replaced the class's own";
  EXPECT_FALSE(r.SetProperty(game, static_cast<View*>(&view), CObjectId("SaveData"), "Row"))
      << "a view is no plug-in of the register";

  // The plug-in needs no view to take its keys.
  Widgets::Plugin plugin("Bar", nullptr);
  const CObjectId pluginId = Widgets::PluginClassId().GetId();
  // The comma splits the text into two names, and each can be asked for by itself.
  EXPECT_TRUE(r.SetProperty(pluginId, &plugin, CObjectId("SaveData"), "LastFocusedObj,Scroll"));
  EXPECT_TRUE(plugin.HasSaveDataName("LastFocusedObj"));
  EXPECT_TRUE(plugin.HasSaveDataName("Scroll"));
  // "DataView" is a key of the view, and since a plug-in does not derive from the view's class it
  // is not handed down to it.
  EXPECT_FALSE(r.SetProperty(pluginId, &plugin, CObjectId("DataView"), "Garage"));
  EXPECT_FALSE(r.SetProperty(pluginId, &plugin, CObjectId("Visible"), "USE_DEFAULT"));
}

}  // namespace view_setup_tests
