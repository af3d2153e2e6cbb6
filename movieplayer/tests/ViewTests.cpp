// Views, plug-ins and program objects bound to clips: a movie's named clips find their program
// objects, the view plays the enter and exit animations and says when its movie closes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PlayTestSupport.h"
#include "movieplayer/navigation/ZL_ZTransitionMng.h"
#include "movieplayer/player/ZL_Z2dManager.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "movieplayer/player/ZL_ZPlayerCfg.h"
#include "movieplayer/views/ZL_ZMovieInterface.h"
#include "movieplayer/views/ZL_ZPlugin.h"
#include "movieplayer/views/ZL_ZPluginView.h"

namespace {

using movietest::PlayTest;

// A program object's interface that records what its clip tells it.
class Probe : public CZL_ZMovieInterface {
 public:
  explicit Probe(const char* name = nullptr, std::vector<const char*> parents = {})
      : CZL_ZMovieInterface(name), m_parents(std::move(parents)) {}
  void GetParentNames(ParentNames& names) override { names = m_parents; }
  bool OnFrameLabel(const char* label) override {
    labels.emplace_back(label);
    return takesLabels;
  }
  void OnAction(const KIV::CObjectId& action) override { actions.push_back(action); }

  std::vector<std::string> labels;
  std::vector<KIV::CObjectId> actions;
  bool takesLabels = true;

 private:
  std::vector<const char*> m_parents;
};

// A plug-in as the widgets make them: an unnamed one holds the probes as sub-interfaces; one
// marked unused takes the clip it is offered.
class ProbePlugin : public CZL_ZPlugin {
 public:
  bool OfferPlacedObj(CZL_ZPlacedObj* object) override {
    if (std::string(GetInterface().GetName()) == kUnusedInterface) return GetInterface().AttachPlacedObj(object, true);
    return CZL_ZPlugin::OfferPlacedObj(object);
  }
  bool CanStartTransitions() override { return allowTransitions; }
  void OnViewInit() override { ++inits; }
  void OnViewClose() override { ++closes; }
  bool allowTransitions = true;
  int inits = 0, closes = 0;
};

// Two named sprites, "Panel" and "Other", each holding a clip named "Btn"; then a free "btn" clip.
const char kClips[] =
    "movie 0 0 100 100 fps 30\n"
    "bitmap 1 \"A\" 10 10\n"
    "sprite 2\nplace 1 1 name \"Btn\"\nshow\nendsprite\n"
    "sprite 3\nplace 1 1 name \"Btn\"\nshow\nendsprite\n"
    "place 1 2 name \"I_Panel\"\n"
    "place 2 3 name \"I_Other\"\n"
    "show\n"
    "place 3 1 name \"btn\"\n"
    "show\nshow\n";

class BindingTest : public PlayTest {
 public:
  // The movie with a plug-in view whose one plug-in offers the clips to the probes.
  CZL_ZFlashFile* OpenWithProbes(std::vector<Probe*> probes, bool strict = true) {
    m_withView = false;
    CZL_ZFlashFile* file = Open(kClips);
    if (file == nullptr) return nullptr;
    auto* view = new CZL_ZPluginView(file);
    view->SetStrictHierarchicalChildRegistration(strict);
    file->SetView(view);
    m_plugin = std::make_unique<ProbePlugin>();
    for (Probe* p : probes) m_plugin->GetInterface().AddSubInterface(p);
    view->AddPluginChain(m_plugin.get());
    return file;
  }
  static CZL_ZPlacedObj* ButtonOf(CZL_ZFlashFile* file, const char* parent) {
    CZL_ZPlacedObj* p = Find(file, parent);
    return p != nullptr ? p->GetFirstChild() : nullptr;
  }
  void TearDown() override {
    m_files.clear();
    m_plugin.reset();
    PlayTest::TearDown();
  }
  std::unique_ptr<ProbePlugin> m_plugin;
};

TEST_F(BindingTest, ANamedClipBindsTheInterfaceOfItsNameInAnyCase) {
  Probe probe("BTN", {"Panel"});
  CZL_ZFlashFile* file = OpenWithProbes({&probe});
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  ASSERT_TRUE(file->Update(1.0f / 30.0f));
  ASSERT_NE(Find(file, "btn"), nullptr);
  CZL_ZPlacedObj* button = ButtonOf(file, "Panel");
  ASSERT_NE(button, nullptr);
  // The one inside "Panel" won against the one inside "Other"; the free "btn" lost to it too.
  EXPECT_EQ(probe.GetPlacedObj(), button);
  EXPECT_EQ(button->GetCallbackInterface(), static_cast<IZL_ZInterfaceA*>(&probe));
  EXPECT_EQ(button->GetRegisterInterface(), static_cast<IZL_ZInterfaceR*>(&probe));
  EXPECT_EQ(button->GetFrameListener(), nullptr);  // movie interfaces want no frame calls
  EXPECT_TRUE(button->IsEnabled());
  EXPECT_TRUE(probe.IsRegistered());
  EXPECT_EQ(probe.GetView(), file->GetView());
  // The clips nobody took are disabled.
  EXPECT_FALSE(ButtonOf(file, "Other")->IsOwnEnabled());
  // Binding the same object again changes nothing.
  EXPECT_TRUE(probe.LinkPlacedObj(button));
  EXPECT_EQ(probe.GetPlacedObj(), button);
  // The interface's state is the clip's: hidden and disabled, with an event for the program object.
  probe.actions.clear();
  probe.SetVisible(false);
  probe.SetEnable(false);
  EXPECT_FALSE(button->IsVisible());
  EXPECT_FALSE(button->IsEnabled());
  EXPECT_EQ(probe.actions, std::vector<KIV::CObjectId>{CZL_ZPlacedObj::kDisabledEvent});
}

TEST_F(BindingTest, TheReplacementRuleKeepsTheClipInsideTheNamedParent) {
  struct Case {
    const char* parent;  // the parent name the interface asks for
    const char* first;   // the clip bound first
    const char* second;  // the clip offered next
    const char* kept;
    bool strict;
  };
  const Case cases[] = {
      {"Panel", "Other", "Panel", "Panel", false},    // the new one matches: it replaces the bound one
      {"Panel", "Panel", "Other", "Panel", false},    // the bound one matches: it stays
      {"Nowhere", "Panel", "Other", "Other", false},  // no level decides: the new one wins
      {"Panel", "Other", "Panel", "Panel", true},     // the strict rule lets the matching one in
      {"Nowhere", "Panel", "Other", "Panel", true},   // and keeps a parent of another name out
  };
  for (const Case& c : cases) {
    Probe probe("Btn", {c.parent});
    CZL_ZFlashFile* file = OpenWithProbes({}, c.strict);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Update(0.0f));
    CZL_ZPlacedObj* first = ButtonOf(file, c.first);
    CZL_ZPlacedObj* second = ButtonOf(file, c.second);
    ASSERT_TRUE(probe.AttachPlacedObj(first, false));
    EXPECT_EQ(probe.LinkPlacedObj(second), std::string(c.kept) == c.second) << c.parent << c.first << c.strict;
    CZL_ZPlacedObj* kept = ButtonOf(file, c.kept);
    CZL_ZPlacedObj* other = kept == first ? second : first;
    EXPECT_EQ(probe.GetPlacedObj(), kept) << c.parent << c.first << c.strict;
    EXPECT_EQ(kept->GetCallbackInterface(), static_cast<IZL_ZInterfaceA*>(&probe));
    // The loser keeps no pointer to the interface.
    EXPECT_EQ(other->GetCallbackInterface(), nullptr) << c.parent << c.first << c.strict;
    EXPECT_EQ(other->GetRegisterInterface(), nullptr);
  }
}

TEST_F(BindingTest, TheStrictRuleWithNoParentNamesBindsOnlyOnce) {
  for (bool strict : {true, false}) {
    Probe probe("Btn");
    CZL_ZFlashFile* file = OpenWithProbes({&probe}, strict);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Update(0.0f));
    // The first "Btn" placed ("Panel"'s) binds by force of the offer; the later ones are refused
    // by the strict rule, or replace it without it.
    CZL_ZPlacedObj* bound = probe.GetPlacedObj();
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound == ButtonOf(file, "Panel"), strict) << strict;
  }
}

TEST(CallbackInterface, SubInterfacesTakeTheirNamesAndRootFromTheirTop) {
  CZL_ZMovieInterface top;
  CZL_ZMovieInterface sub, named("Label"), inner;
  top.AddSubInterface(&sub);
  top.AddSubInterface(&named);
  sub.AddSubInterface(&inner);
  EXPECT_STREQ(sub.GetName(), "UNNAMED_MOVIE");
  EXPECT_STREQ(named.GetName(), "Label");
  EXPECT_STREQ(inner.GetName(), "");  // only a top interface gives its name
  EXPECT_EQ(sub.GetRoot(), &top);
  EXPECT_EQ(inner.GetRoot(), &top);
  EXPECT_EQ(top.GetFirstSub(), &sub);
  EXPECT_EQ(sub.GetNextSub(), &named);
  CZL_ZMovieInterface titled("Title");
  CZL_ZMovieInterface child;
  titled.AddSubInterface(&child);
  EXPECT_STREQ(child.GetName(), "Title");
  // A name is cut at 23 characters.
  CZL_ZMovieInterface longName("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_STREQ(longName.GetName(), "ABCDEFGHIJKLMNOPQRSTUVW");
}

TEST_F(BindingTest, AProgramObjectDestroyedWhileBoundLeavesItsClipCallingNothing) {
  auto probe = std::make_unique<Probe>("btn");
  CZL_ZFlashFile* file = OpenWithProbes({probe.get()});
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  ASSERT_TRUE(file->Update(1.0f / 30.0f));
  CZL_ZPlacedObj* clip = ButtonOf(file, "Panel");  // the first "btn" in any case
  ASSERT_NE(clip, nullptr);
  ASSERT_EQ(probe->GetPlacedObj(), clip);
  probe->GetTransform().SetPosition(5.0f, 6.0f, 0.0f);
  probe.reset();
  EXPECT_EQ(m_plugin->GetInterface().GetSubInterfaceCount(), 0);
  EXPECT_EQ(clip->GetCallbackInterface(), nullptr);
  EXPECT_EQ(clip->GetRegisterInterface(), nullptr);
  EXPECT_EQ(clip->GetFrameListener(), nullptr);
  // Enabling, framing and closing the clip touch no freed interface (the sanitizer build sees it).
  clip->SetEnable(false);
  clip->SetEnable(true);
  ASSERT_TRUE(file->Update(1.0f / 30.0f));
  m_player->Update(0.0f);
}

TEST_F(BindingTest, ASpritesLabelsGoToTheProgramObjectsOfItsInstanceBeforeTheView) {
  m_withView = true;
  CZL_ZFlashFile* file = Open(
      "movie 0 0 100 100 fps 30\n"
      "sprite 1\nshow\nshow\nlabel \"intro\"\nshow\nlabel \"outro\"\nshow\nendsprite\n"
      "place 1 1 name \"I_clip\"\n"
      "show\nshow\nshow\nshow\nshow\nshow\n");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  Probe probe("clip");
  ASSERT_TRUE(probe.LinkPlacedObj(Find(file, "clip")));
  ASSERT_TRUE(file->Update(1.0f / 30.0f));
  EXPECT_EQ(probe.labels, std::vector<std::string>{"intro"});
  EXPECT_EQ(m_view->labels, std::vector<std::string>{});
  // A label the program object does not take goes on to the view.
  probe.takesLabels = false;
  ASSERT_TRUE(file->Update(1.0f / 30.0f));
  EXPECT_EQ(probe.labels, (std::vector<std::string>{"intro", "outro"}));
  EXPECT_EQ(m_view->labels, std::vector<std::string>{"outro"});
}

// ---- views ----

// Enter animation to "FRM_NAV_EN" (frame 2), exit animation from "FRM_EXIT" (frame 4) to its end.
std::string ExitMovie(const char* endLabel) {
  return std::string(
             "movie 0 0 100 100 fps 30\n"
             "show\nshow\n"
             "label \"FRM_NAV_EN\"\nshow\nshow\n"
             "label \"FRM_EXIT\"\nshow\nshow\n"
             "label \"") +
         endLabel + "\"\nshow\nshow\nshow\n";
}

TEST_F(PlayTest, AnExitAskedBeforeNavigationStartsWhenTheMovieReachesIt) {
  CZL_ZFlashFile* file = Open(ExitMovie("FRM_EXIT_end"));
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  m_view->Exit();
  EXPECT_TRUE(m_view->IsExitDeferred());
  ASSERT_TRUE(file->Update(1.0f / 30.0f));
  EXPECT_EQ(file->GetParser()->GetCurrentFrame(), 1);
  EXPECT_EQ(file->CountPendingActions(), 0);
  // Frame 2 reaches "FRM_NAV_EN": the exit jumps to "FRM_EXIT" in the same update.
  ASSERT_TRUE(file->Update(1.0f / 30.0f));
  EXPECT_TRUE(m_view->IsNavigationOn());
  EXPECT_FALSE(m_view->IsExitDeferred());
  EXPECT_EQ(file->GetParser()->GetCurrentFrame(), 4);
  EXPECT_EQ(m_view->labels, (std::vector<std::string>{"FRM_NAV_EN", "FRM_EXIT"}));
  // The end of the exit closes the movie: its next step says so.
  bool open = true;
  for (int i = 0; i < 10 && open; ++i) open = file->Update(1.0f / 30.0f);
  EXPECT_FALSE(open);
  EXPECT_EQ(m_view->labels.back(), "FRM_EXIT_end");
}

TEST_F(PlayTest, TheEndOfTheExitIsKnownInAnyCaseAndRewindsWhenAskedToStopThere) {
  struct Case {
    const char* label;
    bool stopAtEnd;
    bool closes;
  };
  const Case cases[] = {{"frm_exit_END", false, true}, {"FRM_EXIT_END", true, false}, {"FRM_EXIT_ends", false, false}};
  for (const Case& c : cases) {
    CZL_ZFlashFile* file = Open(ExitMovie(c.label));
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Update(0.0f));
    m_view->StartExit(c.stopAtEnd);
    ASSERT_TRUE(file->Update(1.0f / 30.0f));
    EXPECT_EQ(file->GetParser()->GetCurrentFrame(), 4) << c.label;
    ASSERT_TRUE(file->Update(1.0f / 30.0f));
    ASSERT_TRUE(file->Update(1.0f / 30.0f));
    EXPECT_EQ(m_view->labels.back(), c.label);
    EXPECT_EQ(file->Update(1.0f / 30.0f), !c.closes) << c.label;
    // Stopping at the end rewinds the movie to its start, frozen until it enters again.
    if (c.stopAtEnd) {
      EXPECT_TRUE(file->IsFrozen()) << c.label;
    }
  }
}

TEST_F(PlayTest, APendingTransitionGoesToTheMoviesTransitionsUnlessNavigationIsLocked) {
  CZL_ZFlashFile* file = Open(ExitMovie("FRM_EXIT_end"));
  ASSERT_NE(file, nullptr);
  CZL_ZTransitionMng* transitions = file->GetTransitionManager();
  ASSERT_NE(transitions, nullptr);
  m_view->SetPendingTransition("BTN_OPTIONS");
  file->SetNavigationLock(1);
  m_view->Update(0.0f);
  EXPECT_EQ(transitions->GetPendingCount(), 0) << "a locked navigation keeps the request";
  EXPECT_STREQ(m_view->GetPendingTransition(), "BTN_OPTIONS");
  file->SetNavigationLock(0);
  m_view->Update(0.0f);
  ASSERT_EQ(transitions->GetPendingCount(), 1);
  char name[ZTransitionEntry::kNameSize + 1];
  transitions->GetEntry(0).GetName(name);
  EXPECT_STREQ(name, "BTN_OPTIONS");
  EXPECT_EQ(transitions->GetEntry(0).key, CZL_ZTransitionMng::kMovieEndKey);
  EXPECT_EQ(transitions->GetEntry(0).target, nullptr);
  EXPECT_EQ(m_view->GetPendingTransition(), nullptr);
  m_view->Update(0.0f);
  EXPECT_EQ(transitions->GetPendingCount(), 1) << "handed over once";
}

TEST_F(PlayTest, AnExitOnAFrozenMovieClosesItAtTheNextFrame) {
  CZL_ZFlashFile* file = Open(ExitMovie("FRM_EXIT_end"));
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  ASSERT_TRUE(file->Update(1.0f / 30.0f));
  ASSERT_TRUE(file->Update(1.0f / 30.0f));
  ASSERT_TRUE(m_view->IsNavigationOn());
  file->Freeze();
  m_view->Exit();
  EXPECT_EQ(file->CountPendingActions(), 0);  // no exit animation
  EXPECT_FALSE(file->Update(1.0f / 30.0f));
}

TEST_F(PlayTest, TheExitAndEnterLabelsFallBackAndJump) {
  // Without "FRM_EXIT" the exit goes to the last frame; an enter label is jumped to at once.
  CZL_ZFlashFile* file = Open("movie 0 0 100 100 fps 30\nshow\nlabel \"In\"\nshow\nshow\nshow\nshow\n");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(m_view->SetEnterLabel("in"));
  ASSERT_TRUE(file->Update(0.0f));
  EXPECT_EQ(file->GetParser()->GetCurrentFrame(), 1);
  EXPECT_FALSE(m_view->IsAutomaticEnter());
  ASSERT_TRUE(m_view->SetExitLabel("Missing"));
  m_view->StartExit(false);
  ASSERT_TRUE(file->Update(1.0f / 30.0f));
  EXPECT_EQ(file->GetParser()->GetCurrentFrame(), file->GetFrameCount() - 1);
  // Labels are texts of the movie's own length at most.
  EXPECT_FALSE(m_view->SetExitLabel(std::string(100, 'x').c_str()));
  EXPECT_STREQ(m_view->GetExitLabel(), "Missing");
  char label[64];
  ASSERT_TRUE(CZL_ZView::FormatExitLabel("Options", label, sizeof label));
  EXPECT_STREQ(label, "FRM_exit_Options");
  EXPECT_FALSE(CZL_ZView::FormatExitLabel("", label, sizeof label));
}

TEST_F(PlayTest, TheLayoutClipsOf43AreBoundDisabledAndHidden) {
  CZL_ZFlashFile* file = Open(
      "movie 0 0 100 100 fps 30\nbitmap 1 \"A\" 10 10\n"
      "place 1 1 name \"LAYOUT_L_43\"\nplace 2 1 name \"layout_c_169\"\nplace 3 1 name \"LAYOUT_X\"\nshow\n");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  CZL_ZPlacedObj* narrow = Find(file, "LAYOUT_L_43");
  CZL_ZPlacedObj* wide = Find(file, "layout_c_169");
  EXPECT_EQ(m_view->GetLayout(CZL_ZView::kLeft43)->GetPlacedObj(), narrow);
  EXPECT_EQ(m_view->GetLayout(CZL_ZView::kCentre169)->GetPlacedObj(), wide);
  EXPECT_FALSE(narrow->IsEnabled());
  EXPECT_FALSE(narrow->IsVisible());
  EXPECT_TRUE(wide->IsEnabled());
  EXPECT_TRUE(wide->IsVisible());
  // A named clip no program object takes is disabled, but stays visible.
  EXPECT_FALSE(Find(file, "LAYOUT_X")->IsEnabled());
  EXPECT_TRUE(Find(file, "LAYOUT_X")->IsVisible());
}

TEST_F(PlayTest, PluginsGetTheClipsFirstAndHoldTransitions) {
  m_withView = false;
  CZL_ZFlashFile* file = Open(
      "movie 0 0 100 100 fps 30\nbitmap 1 \"A\" 10 10\n"
      "place 1 1 name \"LAYOUT_C_169\"\nplace 2 1 name \"Free\"\nplace 3 1 name \"Late\"\nshow\n");
  ASSERT_NE(file, nullptr);
  auto* view = new CZL_ZPluginView(file);
  file->SetView(view);
  ProbePlugin named, unused, second;
  named.GetInterface().SetName("Late");
  unused.MarkInterfaceUnused();
  second.MarkInterfaceUnused();
  named.AppendToChain(&unused);
  view->AddPluginChain(&named);
  view->AddPluginChain(&second);
  EXPECT_EQ(named.GetOwner(), view);
  EXPECT_EQ(unused.GetOwner(), view);
  view->Init();
  EXPECT_EQ(unused.inits, 1);
  ASSERT_TRUE(file->Update(0.0f));
  // The unused interface took the first clip offered, the layout clip, before the view's own
  // layout interface; the next one went to the second unused interface. A plug-in of another
  // name is skipped.
  EXPECT_EQ(unused.GetPlacedObj(), Find(file, "LAYOUT_C_169"));
  EXPECT_EQ(view->GetLayout(CZL_ZView::kCentre169)->GetPlacedObj(), nullptr);
  EXPECT_EQ(second.GetPlacedObj(), Find(file, "Free"));
  EXPECT_EQ(named.GetPlacedObj(), nullptr);
  EXPECT_EQ(unused.GetChainPlacedObj(), Find(file, "LAYOUT_C_169"));
  EXPECT_EQ(named.GetChainPlacedObj(), nullptr);
  EXPECT_FALSE(Find(file, "Late")->IsEnabled());

  EXPECT_TRUE(view->CanStartTransitions());
  unused.allowTransitions = false;
  EXPECT_FALSE(view->CanStartTransitions());
  view->Close();
  EXPECT_EQ(second.closes, 1);
  // The plug-ins go before the view: they leave its list and their clips.
}

TEST_F(PlayTest, PositionAndPanMoveTheRootAndScaleTheTransform) {
  CZL_ZFlashFile* file = Open("movie 0 0 1600 900 fps 30\nbitmap 1 \"A\" 10 10\nplace 1 1 name \"I_a\"\nshow\n");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Update(0.0f));
  CZL_ZDisplayList* list = file->GetDisplayList();
  m_view->SetPan(1.0f, 1.0f);  // pan off: nothing
  EXPECT_EQ(list->GetRootOffset().x, 0.0f);
  list->SetPanEnabled(true);
  m_view->SetPan(0.5f, 1.0f);
  m_view->SetPosition(10.0f, 20.0f);
  // The stage is wider and taller than the reference view: the pan moves it by those margins.
  const float x = -0.5f * (1600.0f - CZL_ZPlayerCfg::GetViewWidth());
  const float y = -1.0f * (900.0f - CZL_ZPlayerCfg::GetViewHeight());
  ASSERT_LT(x, 0.0f);
  EXPECT_FLOAT_EQ(list->GetRootOffset().x, x);
  EXPECT_FLOAT_EQ(list->GetRootOffset().y, y);
  EXPECT_FLOAT_EQ(list->GetRootMatrix().m[3][0], 10.0f + x);
  EXPECT_FLOAT_EQ(list->GetRootMatrix().m[3][1], 20.0f + y);
  file->GetDisplayList()->PostFramePlacedObjects();
  EXPECT_FLOAT_EQ(Find(file, "a")->GetWorldMatrix().m[3][0], 10.0f + x);
  m_view->SetScale(2.0f, 3.0f);
  m_view->SetTransformPosition(4.0f, 5.0f);
  EXPECT_FLOAT_EQ(m_view->GetTransform().m[0][0], 2.0f);
  EXPECT_FLOAT_EQ(m_view->GetTransform().m[1][1], 3.0f);
  EXPECT_FLOAT_EQ(m_view->GetTransform().m[3][0], 4.0f);
  m_view->SetPaletteColour(3, 0xFF8000);
  EXPECT_TRUE(m_view->HasPalette());
  EXPECT_FLOAT_EQ(m_view->GetPaletteColour(3).r, 1.0f);
  EXPECT_NEAR(m_view->GetPaletteColour(3).g, 0.502f, 0.001f);
}

// ---- the player and its views ----

std::vector<std::string>* g_viewEvents = nullptr;
class EventView : public CZL_ZView {
 public:
  explicit EventView(CZL_ZFlashFile* file) : CZL_ZView(file) {}
  ~EventView() override { g_viewEvents->push_back("destroyed"); }
  void Init() override {
    CZL_ZView::Init();
    g_viewEvents->push_back("init");
  }
  void Close() override { g_viewEvents->push_back("close"); }
  void PreUpdate() override { g_viewEvents->push_back("preupdate"); }
};
CZL_ZView* MakeEventView(CZL_ZFlashFile* file, const char* /*name*/) { return new EventView(file); }

TEST_F(PlayTest, ThePlayerMakesInitsUpdatesAndClosesTheViewOfAMovie) {
  std::vector<std::string> events;
  g_viewEvents = &events;
  ASSERT_TRUE(MakeMovie("Menu/Short.kzf", "movie 0 0 100 100 fps 30\nshow\nshow\n"));
  m_player->AttachCBView(&MakeEventView);
  const KIV::int32 number = m_player->OpenFlashFile("Menu/Short.kzf", false, 1, 1, KIV::CObjectId());
  ASSERT_NE(number, 0);
  CZL_ZFlashFile* file = m_player->FindFlashFileById(number);
  ASSERT_NE(file, nullptr);
  EXPECT_NE(dynamic_cast<EventView*>(file->GetView()), nullptr);
  EXPECT_TRUE(file->IsViewAttached());
  EXPECT_EQ(events, std::vector<std::string>{"init"});
  // The movie plays its two frames, then its step says it ends: it leaves the open list in that
  // frame, its view told Close before the movie and the view go.
  for (int i = 0; i < 4 && m_player->GetOpenFileCount() > 0; ++i) m_player->Update(1.0f / 30.0f);
  EXPECT_EQ(m_player->GetOpenFileCount(), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"init", "preupdate", "preupdate", "close", "destroyed"}));
  // A creator given to the open wins over the default one; none at all makes no view.
  m_player->AttachCBView(nullptr);
  const KIV::int32 plain = m_player->OpenFlashFile("Menu/Short.kzf", false, 1, 1, KIV::CObjectId());
  EXPECT_EQ(m_player->FindFlashFileById(plain)->GetView(), nullptr);
  events.clear();
  const KIV::int32 given = m_player->OpenFlashFile("Menu/Short.kzf", false, &MakeEventView, 1, 2, KIV::CObjectId());
  EXPECT_NE(m_player->FindFlashFileById(given)->GetView(), nullptr);
  m_player->CloseFlashFile(given);
  EXPECT_EQ(events, (std::vector<std::string>{"init", "close", "destroyed"}));
  g_viewEvents = nullptr;
}

TEST_F(PlayTest, ARemoveRequestTakesAMovieOffTheScreenAndTellsItsViewOnce) {
  std::vector<std::string> events;
  g_viewEvents = &events;
  std::string frames = "movie 0 0 100 100 fps 30\n";
  for (int i = 0; i < 20; ++i) frames += "show\n";
  ASSERT_TRUE(MakeMovie("Menu/Page.kzf", frames));
  const KIV::CObjectId renderer = CZL_Z2dManager::kDefaultRenderer;
  const KIV::int32 under = m_player->OpenFlashFile("Menu/Page.kzf", false, 1, 1, renderer);
  const KIV::int32 removed = m_player->OpenFlashFile("Menu/Page.kzf", false, &MakeEventView, 1, 2, renderer);
  const KIV::int32 over = m_player->OpenFlashFile("Menu/Page.kzf", false, 1, 3, renderer);
  CZL_ZFlashFile* file = m_player->FindFlashFileById(removed);
  ASSERT_NE(file, nullptr);
  m_player->Update(1.0f / 30.0f);
  file->RequestRemove();
  m_player->Update(1.0f / 30.0f);
  // Gone from the list and the draw list, its view told it closes, the movie kept alive.
  EXPECT_EQ(m_player->FindFlashFileById(removed), nullptr);
  EXPECT_EQ(m_player->GetOpenFileCount(), 2);
  EXPECT_EQ(m_player->Get2dManager()->GetDrawList(renderer)->size(), 2u);
  EXPECT_EQ(events, (std::vector<std::string>{"init", "preupdate", "preupdate", "close"}));
  EXPECT_FALSE(file->IsViewAttached());
  // The page that moved up in the list still played its frame.
  EXPECT_EQ(m_player->FindFlashFileById(over)->GetParser()->GetCurrentFrame(),
            m_player->FindFlashFileById(under)->GetParser()->GetCurrentFrame());
  m_player->Update(1.0f / 30.0f);
  EXPECT_EQ(events.size(), 4u);
  file->Release();
  EXPECT_EQ(events.back(), "destroyed");
  g_viewEvents = nullptr;
}

TEST_F(PlayTest, APreloadedMovieLetsItsViewGoWhenRewound) {
  std::vector<std::string> events;
  g_viewEvents = &events;
  ASSERT_TRUE(MakeMovie("Menu/Short.kzf", "movie 0 0 100 100 fps 30\nshow\nshow\n"));
  const KIV::int32 id = m_player->LoadInMemory("Menu/Short.kzf", false);
  ASSERT_NE(id, 0);
  const KIV::int32 number = m_player->OpenFlashFile("Menu/Short.kzf", false, &MakeEventView, 1, 1, KIV::CObjectId());
  CZL_ZFlashFile* file = m_player->FindFlashFileById(number);
  ASSERT_NE(file, nullptr);
  file->GetDisplayList()->SetRootPosition(30.0f, 40.0f);
  m_player->CloseFlashFile(number);
  EXPECT_EQ(events, (std::vector<std::string>{"init", "close", "destroyed"}));
  EXPECT_EQ(file->GetView(), nullptr);
  EXPECT_EQ(file->GetDisplayList()->GetRootMatrix().m[3][0], 0.0f);
  EXPECT_TRUE(m_player->UnloadFromMemory(id));
  g_viewEvents = nullptr;
}

}  // namespace
