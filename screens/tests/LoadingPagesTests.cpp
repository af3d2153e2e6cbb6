// The loading pages: the tips drawn for a loading context, the track's data before a race, and the
// views' answers to the loading manager (leave at once, or wait for the player's confirmation).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "db/DBLookups.h"
#include "db/records/KitRecords.h"
#include "flow/controllers/LoadingManager.h"
#include "flow/macro/MacroController.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/tests/SampleDbTest.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "modules/options/DefaultOptionsModule.h"
#include "movieplayer/tests/PlayTestSupport.h"
#include "screens/frontend/FrontendPages.h"
#include "screens/frontend/LoadingControllers.h"
#include "screens/frontend/LoadingViews.h"
#include "screens/tests/PageTestSupport.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/PageLayerAccess.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

using pagetest::ValueAt;

// The minimal standard generator written out plainly: 64-bit products, the mask around each step.
std::vector<int> ReferenceDraw(int32_t state, unsigned k, unsigned n) {
  // The indices are kept in the order drawn, and a repeated one is thrown away while the state
  // still moves on. The loop ends only when k different indices are found, so k must not exceed n;
  // the calling test passes the count already cut, such as 3 of 12.
  std::vector<int> out;
  while (out.size() < k) {
    // The product is taken in 64 bits because a 31-bit value times 16807 does not fit in 32. For
    // seed 1 the masked state is 123459877 and the remainder 520949737; the mask is divisible by
    // four, so the first index for n = 4 is 520949737 % 4 = 1.
    int64_t s = static_cast<int64_t>(state ^ 123459876) * 16807 % 2147483647;
    // In C++ the remainder takes the sign of the dividend, so a negative seed such as -12345 gives
    // a negative one. Adding the modulus brings it into 1 to 2147483646. The states that follow
    // are not negative, so this can happen on the first step only.
    if (s < 0) s += 2147483647;
    state = static_cast<int32_t>(s) ^ 123459876;
    // Zero is a fixed point of the multiplication: the seed 123459876 masks to 0 and would come
    // back for ever. The value 123459875 differs from the mask in its low three bits, so the next
    // step starts from 7 and gives 7 * 16807 = 117649.
    if (s == 0) state = 123459875;
    // Reading the state as unsigned keeps the index in 0 to n - 1 whatever the sign. An n of 0
    // must not get here.
    const int index = static_cast<int>(static_cast<uint32_t>(state) % n);
    bool seen = false;
    for (int i : out) seen = seen || i == index;
    if (!seen) out.push_back(index);
  }
  return out;
}

TEST(LoadingTips, TheDrawGivesDistinctIndicesAsTheMinimalStandardGeneratorDoes) {
  struct Case {
    // The value in shown is what maxTips has to become, the smaller of maxTips and n: 10 wanted of
    // 4 gives 4, while 3 wanted of 12 stays 3. The seeds include a negative one and 123459876, the
    // one that masks to zero.
    KIV::uint32 maxTips, n, shown;
    KIV::int32 seed;
  } cases[] = {{10, 4, 4, 1}, {3, 12, 3, 987654321}, {0, 5, 0, 7}, {6, 6, 6, -12345}, {1, 1, 1, 123459876}, {2, 0, 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "max " << c.maxTips << ", n " << c.n << ", seed " << c.seed);
    KIV::int32 state = c.seed;
    // ChooseTips cuts the count it is given, so it gets a local copy and the cut value is read
    // back from there.
    KIV::uint32 max = c.maxTips;
    KIV::CGrowableArray<int> drawn;
    LoadingController::ChooseTips(state, max, c.n, drawn);
    EXPECT_EQ(max, c.shown);
    std::vector<int> got(drawn.begin(), drawn.end());
    EXPECT_EQ(got, c.n == 0 ? std::vector<int>{} : ReferenceDraw(c.seed, c.shown, c.n));
    EXPECT_EQ(std::set<int>(got.begin(), got.end()).size(), got.size()) << "no entry twice";
  }
}

// The number in the key is the index plus one, padded to two digits but not cut to them, so index
// 122 gives 123.
TEST(LoadingTips, ATipKeyCountsFromOneWithTwoDigitsAndNoTipTextsGiveTheFirst) {
  EXPECT_STREQ(LoadingTipsBehaviour::TipKey(0).c_str(), "LOADING_TIP_01");
  EXPECT_STREQ(LoadingTipsBehaviour::TipKey(9).c_str(), "LOADING_TIP_10");
  EXPECT_STREQ(LoadingTipsBehaviour::TipKey(122).c_str(), "LOADING_TIP_123");
  for (KIV::int32 seed : {0, 1, 99999, -5, 2147483647}) {
    // With no texts there is no range to draw from, and the answer is 0 for each of the seeds;
    // TipKey would turn that into LOADING_TIP_01.
    EXPECT_EQ(LoadingTipsBehaviour::DrawTip(seed, 0), 0);
    const int i = LoadingTipsBehaviour::DrawTip(seed, 8);
    EXPECT_GE(i, 0);
    EXPECT_LT(i, 8);
  }
  // The largest step of the generator still stays below N.
  KIV::int32 state = 2147483646 ^ 123459876;
  // The mask was applied to the state in advance, so a generator that masks as ReferenceDraw does
  // gets 2147483646 back, the last value below the modulus.
  EXPECT_LT(LoadingTipsBehaviour::DrawTip(state, 8), 8);
}

// ---- the page controllers over the sample database

constexpr const char* kTipsView = "Items:[Title:text,Info:text,Image:string,ImageTrack:string]";
// The same row layout as the tips' view, plus four values at the root that TrackLoadingController
// writes beside the rows.
constexpr const char* kTracksView =
    "Items:[Title:text,Info:text,Image:string,ImageTrack:string],TrackName:text,Terrain:text,Flag:string,TrackLength:text";

// A page reads the database, the player's choices, its parameters and a named data view when it is
// entered. The tests therefore prepare the choices, params and views first and call Enter last.
class LoadingPagesTest : public gdtest::SampleDbTest {
 protected:
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    // The module is given a pointer to choice, a member declared before it and so destroyed after
    // it.
    choices.SetPlayerChoices(&choice);
    choices.SetGameMode(CObjectId("Official_QuickRace"));
    macro.AddModule(&choices);
  }
  void TearDown() override {
    // The module leaves the macro controller while both still exist, then the factory singleton
    // goes so that the next test does not inherit it, and the base class takes down its own part
    // last.
    macro.RemoveModule(&choices);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    gdtest::SampleDbTest::TearDown();
  }
  // The type text decides what kind of value is stored, and the controllers mind it: Context has
  // to be an "id" and MaxNumTips an "int". The same texts stored as "string" leave the defaults in
  // place.
  void Param(const char* name, const char* type, const char* value) {
    KIV::GVariant v;
    v.FromString(value, type);
    SetViewParam(params, name, v);
  }
  // The parameters and the random state go in before OnEnter, which reads the former and draws
  // with the latter; the fixed state 4242 makes the draw repeatable. The cast is unchecked, so
  // className must name LoadingController or a class derived from it. A page that could not be
  // made comes back as null, for the caller to check.
  pagetest::PagePtr Enter(const char* className, CMacroController* owner) {
    pagetest::PagePtr page = pagetest::MakePage(className, owner, &sink);
    if (page == nullptr) return page;
    page->SetParams(&params);
    static_cast<LoadingController&>(*page).SetRandomState(4242);
    page->OnEnter();
    return page;
  }
  static LoadingController& Loading(pagetest::PagePtr& page) { return static_cast<LoadingController&>(*page); }
  // Keys are compared as decimal strings, which can be kept in a set and are readable when an
  // expectation fails.
  static std::string Key(const TextLib::TextEntry& text) {
    return std::to_string(static_cast<unsigned long long>(text.GetKey().ToUInt64()));
  }
  static std::string KeyOf(const char* name) { return Key(TextLib::TextEntry::FromKey(name, 0)); }

  GameData::PlayerChoice choice;
  DefaultPlayerChoicesModule choices;
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  // Data views added here stay for the whole test. A test that needs a fresh one for each case
  // keeps a DataViews of its own inside the loop.
  pagetest::DataViews views;
  ViewParams params;
};

// The tips' label settings come from the database's globals unless a caller set its own.
TEST_F(LoadingPagesTest, TheTipSettingsFollowTheDatabaseUntilSetAndAfterAReset) {
  const DB::LoadingTipsConfig* config = DB::GetLoadingTipsConfig();
  ASSERT_NE(config, nullptr) << "the sample globals hold the tips' settings";
  // The settings live outside the fixture and outlast a test, so an earlier one may have left its
  // own behind. That is why this test both starts and ends with a reset.
  ResetLoadingTipSettings();
  EXPECT_EQ(GetLoadingTipSettings().tipCount, static_cast<KIV::uint32>(config->m_NumTips));
  EXPECT_EQ(GetLoadingTipSettings().scrolling, config->m_Scrolling);
  LoadingTipSettings own;
  own.scrolling = true;
  own.tipCount = 3;
  SetLoadingTipSettings(own);
  EXPECT_EQ(GetLoadingTipSettings().tipCount, 3u);
  ResetLoadingTipSettings();
  EXPECT_EQ(GetLoadingTipSettings().tipCount, static_cast<KIV::uint32>(config->m_NumTips));
}

TEST_F(LoadingPagesTest, TheTipsPageShowsDistinctEntriesOfItsContextUpToItsMaximum) {
  Widgets::DataView::IModel* view = views.Add("LoadingTipsDataView", kTipsView);
  Param("Context", "id", "LC_RACE");
  pagetest::PagePtr page = Enter("LoadingController", &macro);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Loading(page).GetMaxNumTips(), 2u) << "the default of 10 cut to the context's two entries";
  EXPECT_FALSE(Loading(page).IsTrackMode());
  ASSERT_EQ(pagetest::RowsOf(view, "Items"), 2u);
  // Which entry comes first depends on the draw, so the texts are gathered in a set. Two rows
  // giving a set of two keys also proves that neither entry was shown twice.
  std::set<std::string> infos;
  for (const char* row : {"Items/0/", "Items/1/"}) {
    EXPECT_EQ(Key(ValueAt<TextLib::TextEntry>(view, (std::string(row) + "Title").c_str())), KeyOf("LOADING_TIP_TITLE"));
    infos.insert(Key(ValueAt<TextLib::TextEntry>(view, (std::string(row) + "Info").c_str())));
    EXPECT_TRUE(ValueAt<KIV::TString<char>>(view, (std::string(row) + "ImageTrack").c_str()).IsEmpty())
        << "large pictures only in track mode";
  }
  EXPECT_EQ(infos, (std::set<std::string>{KeyOf("LOADING_TIP_BRAKES"), KeyOf("LOADING_TIP_RUTS")}));
  const std::string image = ValueAt<KIV::TString<char>>(view, "Items/0/Image").c_str();
  EXPECT_TRUE(image == "Loading/Brakes_s.dds" || image == "Loading/Ruts_s.dds") << image;
}

TEST_F(LoadingPagesTest, TheTracksContextTakesTheSelectedTracksEntriesInOrder) {
  Widgets::DataView::IModel* view = views.Add("LoadingTipsDataView", kTipsView);
  Param("Context", "id", "Tracks");
  // The track has two entries and only one row is wanted, so a random draw could pick either.
  // Entry 0 has to come, since the track's context is read in order.
  Param("MaxNumTips", "int", "1");
  choices.SetWeekendId(CObjectId("WE_KESTREL_RIDGE"));
  pagetest::PagePtr page = Enter("LoadingController", &macro);
  EXPECT_TRUE(Loading(page).IsTrackMode());
  ASSERT_EQ(pagetest::RowsOf(view, "Items"), 1u);
  EXPECT_EQ(Key(ValueAt<TextLib::TextEntry>(view, "Items/0/Info")), KeyOf("LOADING_TRACK_INFO")) << "entry 0, not a drawn one";
  EXPECT_EQ(ValueAt<KIV::TString<char>>(view, "Items/0/ImageTrack"), KIV::TString<char>("Loading/Track.dds"));
}

TEST_F(LoadingPagesTest, NothingIsFilledWithoutItsDataViewTrackOrRows) {
  struct Case {
    const char* what;
    const char* fields;  // null: no data view
    const char* context;
    const char* maxTips;
  } cases[] = {{"no data view", nullptr, "LC_RACE", nullptr},
               {"\"Items\" not an array", "Items:int", "LC_RACE", nullptr},
               {"no selected track in track mode", kTipsView, "Tracks", nullptr},
               {"a context the database lacks", kTipsView, "LC_NONE", nullptr},
               {"no tips wanted", kTipsView, "LC_RACE", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the page, so that the page is destroyed first and does not outlive the data
    // view it writes to.
    pagetest::DataViews own;
    // Each case starts without parameters, so a MaxNumTips set by one cannot carry over to
    // another.
    params = ViewParams();
    Widgets::DataView::IModel* view = c.fields != nullptr ? own.Add("LoadingTipsDataView", c.fields) : nullptr;
    Param("Context", "id", c.context);
    if (c.maxTips != nullptr) Param("MaxNumTips", "int", c.maxTips);
    pagetest::PagePtr page = Enter("LoadingController", &macro);
    ASSERT_NE(page, nullptr);
    if (view != nullptr) {
      EXPECT_EQ(pagetest::RowsOf(view, "Items"), 0u);
    }
  }
  // Parameters of other types keep the defaults.
  params = ViewParams();
  // LC_RACE is a context the database has and 3 would be a valid maximum, so only the wrong type
  // explains why the context stays empty and the maximum stays at its default.
  Param("Context", "string", "LC_RACE");
  Param("MaxNumTips", "string", "3");
  pagetest::PagePtr page = Enter("LoadingController", &macro);
  EXPECT_EQ(Loading(page).GetContext(), CObjectId(""));
  EXPECT_EQ(Loading(page).GetMaxNumTips(), LoadingController::kDefaultMaxNumTips);
}

TEST_F(LoadingPagesTest, TheTrackPageShowsTheTracksNameTerrainFlagAndLengthInThePlayersUnits) {
  GameData::Options options;
  DefaultOptionsModule optionsModule(&options);
  macro.AddModule(&optionsModule);
  choices.SetWeekendId(CObjectId("WE_KESTREL_RIDGE"));
  Param("Context", "id", "Tracks");
  struct Case {
    bool metric;
    // One track length in both units: 1609 metres are about 0.9998 miles, which one decimal prints
    // as 1.0.
    const char16_t* length;
    const char* unit;
  } cases[] = {{true, u"1609", "METERS_SHORT"}, {false, u"1.0", "MILES_SHORT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    // A new data view for each unit, so that a length written in the first pass cannot satisfy the
    // second.
    pagetest::DataViews own;
    Widgets::DataView::IModel* view = own.Add("LoadingTracksDataView", kTracksView);
    optionsModule.SetMeterUnit(c.metric);
    pagetest::PagePtr page = Enter("TrackLoadingController", &macro);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Loading(page).IsTrackMode());
    EXPECT_EQ(pagetest::RowsOf(view, "Items"), 2u);
    EXPECT_EQ(ValueAt<KIV::TString<char>>(view, "Items/1/ImageTrack"), KIV::TString<char>("Loading/Ruts.dds"));
    EXPECT_EQ(Key(ValueAt<TextLib::TextEntry>(view, "TrackName")), KeyOf("TRK_KESTREL_RIDGE_NAME"));
    EXPECT_EQ(Key(ValueAt<TextLib::TextEntry>(view, "Terrain")), KeyOf("TERRAIN_SAND"));
    EXPECT_EQ(ValueAt<KIV::TString<char>>(view, "Flag"), KIV::TString<char>("Nations/Brennland_Big.dds"));
    // The length is a single text, LENGTH_PARAM, with two parameters: the number as literal text
    // and the unit as a key of its own.
    const TextLib::TextEntry length = ValueAt<TextLib::TextEntry>(view, "TrackLength");
    EXPECT_EQ(Key(length), KeyOf("LENGTH_PARAM"));
    ASSERT_EQ(length.GetParams().Count(), 2);
    // The parameters are told apart by name, so their order does not matter.
    for (const TextLib::TextEntry::Param& param : length.GetParams()) {
      if (param.name.Equals(u"Length")) {
        EXPECT_TRUE(param.value.text.Equals(c.length)) << "the number as the page prints it";
      } else {
        EXPECT_EQ(param.value.GetKey(), CObjectId(c.unit));
      }
    }
  }
  // The module is a local of this test while macro is a fixture member that lives longer, so it
  // has to be taken out before it is destroyed.
  macro.RemoveModule(&optionsModule);
}

TEST_F(LoadingPagesTest, TheTrackPageWithoutOptionsOrAKnownContextWritesLess) {
  // The track is selected for both parts below. The second part thus shows that a selection counts
  // for nothing when the page has no macro controller to reach it through.
  choices.SetWeekendId(CObjectId("WE_KESTREL_RIDGE"));
  {
    // No options module: no length; the track's own context (the page's context is not "Tracks"
    // and names none the database has).
    Widgets::DataView::IModel* view = views.Add("LoadingTracksDataView", kTracksView);
    Param("Context", "id", "LC_NONE");
    pagetest::PagePtr page = Enter("TrackLoadingController", &macro);
    EXPECT_EQ(pagetest::RowsOf(view, "Items"), 0u);
    EXPECT_TRUE(ValueAt<TextLib::TextEntry>(view, "TrackName").GetKey().IsEmpty()) << "no root values without a context";
    EXPECT_TRUE(ValueAt<TextLib::TextEntry>(view, "TrackLength").GetKey().IsEmpty());
  }
  {
    // Without the player's choices there is no track: the rows of the page's context, no track data.
    pagetest::DataViews own;
    Widgets::DataView::IModel* view = own.Add("LoadingTracksDataView", kTracksView);
    params = ViewParams();
    Param("Context", "id", "LC_RACE");
    pagetest::PagePtr page = Enter("TrackLoadingController", nullptr);
    EXPECT_FALSE(Loading(page).IsTrackMode());
    EXPECT_EQ(pagetest::RowsOf(view, "Items"), 2u);
    EXPECT_TRUE(ValueAt<KIV::TString<char>>(view, "Items/0/ImageTrack").IsEmpty());
    EXPECT_TRUE(ValueAt<TextLib::TextEntry>(view, "TrackName").GetKey().IsEmpty());
  }
}

// ---- the views and the loading manager

// Keeps the manager's notifications.
class ManagerWatch : public IObject {
 public:
  // Registration lasts exactly as long as the object, so the manager, a singleton that outlives
  // the watches, is not left with a pointer to a destroyed one.
  ManagerWatch() { CZL_LoadingManager::GetInstance()->AddObserver(this); }
  ~ManagerWatch() override { CZL_LoadingManager::GetInstance()->RemoveObserver(this); }
  void OnNotify(IObject* source, int kind, int value) override {
    (void)value;
    // Three kinds turn up in these tests: 3 is the kCloseRequested that Complete sends, 4 says
    // that a view now waits for the player, and 5 that it has finished.
    if (source == CZL_LoadingManager::FindInstance()) kinds.push_back(kind);
  }
  std::vector<int> kinds;
};

class LoadingViewsTest : public ::testing::Test {
 protected:
  // Stands for the end of loading. The notification has to come from the manager itself, because
  // the views ignore other senders; watch hears it too, so each call leaves a 3 in its kinds.
  void Complete() { CZL_LoadingManager::GetInstance()->Notify(CZL_LoadingManager::kCloseRequested, 0); }
  ManagerWatch watch;
};

TEST_F(LoadingViewsTest, AnAutoProceedViewLeavesOnTheNextUpdateAndIgnoresItsConfirmButton) {
  LoadingGenericTipsView view(nullptr, "TrackLoadingPage", nullptr);
  EXPECT_TRUE(view.IsAutoProceed());
  EXPECT_FALSE(view.GetConfirm().IsVisible());
  EXPECT_TRUE(view.GetLoadingMovie().IsVisible());
  // Another sender's completion changes nothing.
  ManagerWatch other;
  view.OnNotify(&other, CZL_LoadingManager::kCloseRequested, 0);
  EXPECT_FALSE(view.IsLoadingDone());
  Complete();
  EXPECT_TRUE(view.IsLoadingDone());
  // Completion only marks the view, and the answer to the manager follows in Update. The mark is
  // cleared there, which is why the next update does not send a second 5.
  view.Update(1.0f / 60.0f);
  EXPECT_EQ(watch.kinds, (std::vector<int>{3, 5}));
  EXPECT_FALSE(view.IsLoadingDone());
  view.Update(1.0f / 60.0f);
  EXPECT_EQ(watch.kinds.size(), 2u) << "once";
  EXPECT_EQ(view.OnMovieEvent(view.GetConfirm().GetElementId()), 0) << "taken, not passed on";
  EXPECT_EQ(watch.kinds.size(), 2u) << "the page has already left";
}

TEST_F(LoadingViewsTest, AWaitingViewShowsItsConfirmButtonAndLeavesWhenItIsPressed) {
  LoadingTipsView view(nullptr, "LoadingTipsPage", nullptr);
  EXPECT_FALSE(view.IsAutoProceed());
  // Pressed before loading has completed: the 5 goes out at once, without waiting for Update.
  view.OnMovieEvent(view.GetConfirm().GetElementId());
  EXPECT_EQ(watch.kinds, (std::vector<int>{5})) << "the button finishes a waiting view whenever it is pressed";
  watch.kinds.clear();
  Complete();
  // An elapsed time of zero is enough, because the change hangs on the completion mark and not on
  // time passing.
  view.Update(0.0f);
  EXPECT_TRUE(view.GetConfirm().IsVisible());
  EXPECT_FALSE(view.GetLoadingMovie().IsVisible());
  EXPECT_EQ(watch.kinds, (std::vector<int>{3, 4})) << "waiting for the player";
  EXPECT_EQ(view.OnMovieEvent(view.GetConfirm().GetElementId()), 0);
  EXPECT_EQ(watch.kinds, (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(view.OnMovieEvent(KIV::CObjectId("BTN_other")), -1) << "other clips' events go on";
}

TEST_F(LoadingViewsTest, ADestroyedViewHearsTheManagerNoMore) {
  // Made with new so that it can be destroyed in the middle of the test. The destructor has to
  // leave both the manager's observers and its held view; otherwise Complete would call into freed
  // memory.
  auto* view = new LoadingTipsView(nullptr, "LoadingTipsPage", nullptr);
  CZL_LoadingManager::GetInstance()->HoldView(view);
  delete view;
  EXPECT_EQ(CZL_LoadingManager::GetInstance()->GetHeldView(), nullptr);
  Complete();
  EXPECT_EQ(watch.kinds, (std::vector<int>{3}));
}

TEST_F(LoadingViewsTest, TheTipsShowOrHideByTheDataTextAndChangeAtTheEndOfTheLabelsRun) {
  struct Case {
    const char* data;
    // The word must match exactly: "notips" in lower case hides nothing, and neither does an empty
    // text.
    bool shown;
  } cases[] = {{"", true}, {"NoTips", false}, {"notips", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    LoadingTipsView view(nullptr, "LoadingTipsPage", nullptr);
    view.SetDataText(c.data);
    view.OnDataOpen(view.GetDataText());
    LoadingTipsBehaviour& tips = view.GetTipsBehaviour();
    EXPECT_EQ(tips.GetTips().IsVisible(), c.shown);
    EXPECT_EQ(tips.GetTitle().IsVisible(), c.shown);
    EXPECT_EQ(tips.GetTable().IsVisible(), c.shown);
    EXPECT_EQ(tips.GetTitle().GetText().GetKey(), CObjectId("TIP"));
    EXPECT_EQ(tips.GetTipCount(), GetLoadingTipSettings().tipCount);
    // The tip is drawn at random, so its key is looked for among those of indices 0 to tipCount -
    // 1 instead of being compared with one fixed key.
    bool isTip = false;
    for (int i = 0; i < static_cast<int>(tips.GetTipCount()); ++i) {
      isTip = isTip || tips.GetTips().GetText().GetKey() == CObjectId(LoadingTipsBehaviour::TipKey(i).c_str());
    }
    EXPECT_TRUE(isTip) << "a tip key, also in the hidden label";
  }
  LoadingGenericTipsView view(nullptr, "TrackLoadingPage", nullptr);
  view.OnDataOpen("");
  Widgets::Label& label = view.GetTipsBehaviour().GetTips();
  struct Note {
    int kind, value;
    // Two pairs bring a new tip: kind 0 with value 1, and kind 1 with value -1. The same kinds
    // with the opposite value, and kind 2, leave the text alone.
    bool newTip;
  } notes[] = {{0, 1, true}, {1, -1, true}, {0, -1, false}, {1, 1, false}, {2, 1, false}};
  for (const Note& n : notes) {
    SCOPED_TRACE(testing::Message() << n.kind << "," << n.value);
    // This key belongs to no tip, so a new draw is noticed even when it picks the tip that was
    // shown before.
    label.SetTextKey("SOMETHING_ELSE", 0);
    static_cast<IObject&>(label).Notify(n.kind, n.value);
    EXPECT_EQ(label.GetText().GetKey() != CObjectId("SOMETHING_ELSE"), n.newTip);
  }
}

TEST_F(LoadingViewsTest, TheGenericLegalsAndChallengeViewsShowTheirFixedTexts) {
  LoadingGenericView generic(nullptr, "Generic", nullptr);
  generic.OnDataOpen("");
  EXPECT_EQ(generic.GetGenericBehaviour().GetTips().GetText().GetKey(), CObjectId("PLEASE_WAIT"));
  EXPECT_EQ(generic.GetGenericBehaviour().GetTitle().GetText().GetKey(), CObjectId("PLEASE_WAIT"));
  EXPECT_FALSE(generic.GetGenericBehaviour().GetTable().IsVisible());
  EXPECT_TRUE(generic.IsAutoProceed());
  EXPECT_EQ(generic.GetLoadingText().GetText().GetKey(), CObjectId("LOADING"));

  LoadingLegalsView legals(nullptr, "Legals", nullptr);
  EXPECT_TRUE(legals.IsAutoProceed());
  // OnDataOpen has not been called on this view, so the text must already be set by the
  // constructor. The same goes for the challenge's rows below.
  EXPECT_EQ(legals.GetLegal().GetText().GetKey(), CObjectId("LEGALS"));

  LoadingChallenge challenge(nullptr, "Challenge", nullptr);
  EXPECT_FALSE(challenge.IsAutoProceed());
  // The keys follow no common pattern (HANDBRAKE_TITLE goes with HANDBRAKING_DESCRIPTION), so they
  // are written out. Rows are matched by index, which fixes their order too. A row too many here
  // does not compile, while a missing one would leave null pointers.
  const char* rows[LoadingChallenge::kRowCount][3] = {
      {"MOV_spline_accelerate", "ACCELERATION_TITLE", "ACCELERATION_DESCRIPTION"},
      {"MOV_spline_decelerate", "DECELERATION_TITLE", "DECELERATION_DESCRIPTION"},
      {"MOV_spline_brake", "BRAKING_TITLE", "BRAKING_DESCRIPTION"},
      {"MOV_spline_jump", "JUMP_TITLE", "JUMP_DESCRIPTION"},
      {"MOV_spline_handbrake", "HANDBRAKE_TITLE", "HANDBRAKING_DESCRIPTION"}};
  for (int i = 0; i < LoadingChallenge::kRowCount; ++i) {
    SCOPED_TRACE(rows[i][0]);
    EXPECT_STREQ(challenge.GetRow(i).GetName(), rows[i][0]);
    EXPECT_EQ(challenge.GetRow(i).GetTitle().GetText().GetKey(), CObjectId(rows[i][1]));
    EXPECT_EQ(challenge.GetRow(i).GetDescription().GetText().GetKey(), CObjectId(rows[i][2]));
  }
  // Without a movie player there is no extra movie to open; the tips still show.
  challenge.OnDataOpen("");
  EXPECT_EQ(challenge.GetExtraMoviePreload(), 0);
  EXPECT_EQ(challenge.GetTipsBehaviour().GetTitle().GetText().GetKey(), CObjectId("TIP"));
}

}  // namespace

// ---- the shipped loading page, made by the page factory on its own movie

namespace loading_page_movie_tests {

using Widgets::Descriptors::CPageFactory;

// The path is taken relative to the folder above the sample data. A file that cannot be opened
// gives an empty string and no error here.
std::string ReadShipped(const std::string& path) {
  std::ifstream in(std::string(ZEPH_SAMPLE_DATA) + "/../" + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Hands out a single model, created from the first id asked for and returned for later requests
// whatever their id. It owns the model, so it has to outlive the pages that use it.
class LoadingPageDataViews : public Widgets::Descriptors::IPageLayerAccess {
 public:
  Widgets::DataView::IModel* AcquireSharedDataView(const CObjectId& id, const CObjectId&) override {
    if (m_model == nullptr) m_model.reset(CPageFactory::GetInstance()->CreateDataViewById(id));
    return m_model.get();
  }

 private:
  std::unique_ptr<Widgets::DataView::IModel> m_model;
};

class LoadingPageMovieTest : public movietest::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_TRUE(MakeMovie("Menu/Loading.kzf", ReadShipped("Menu/Loading.kzf.txt")));
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before LoadDescriptorList reads it by way of list.xml.
    std::ofstream("LoadingPages.xml") << ReadShipped("Data/UI/LoadingPages.xml");
    std::ofstream("list.xml") << "<List><Descriptor file=\"LoadingPages.xml\"/></List>";
    Widgets::RegisterWidgetClasses();
    m_factory = CPageFactory::GetInstance();
    ASSERT_NE(m_factory, nullptr);
    // The view classes are registered between the Begin and End calls and before the descriptors
    // are loaded, since the descriptors name them.
    m_factory->BeginPropertyClasses();
    RegisterFrontendViews(m_factory);
    m_factory->EndPropertyClasses();
    m_factory->SetPlayer(m_player);
    m_previousLayers = Widgets::Descriptors::GetPageLayerAccess();
    Widgets::Descriptors::SetPageLayerAccess(&m_layers);
    ASSERT_TRUE(m_factory->LoadDescriptorList("list.xml"));
  }
  void TearDown() override {
    // Only a page that is still open is closed here; a test that closed its own has set m_view to
    // null. The three updates afterwards give the player frames in which to finish the closing.
    if (m_view != nullptr && m_view->GetFlashFile() != nullptr) m_player->CloseFlashFile(m_view->GetFlashFile()->GetFileNumber());
    for (int frame = 0; frame < 3; ++frame) m_player->Update(1.0f / 30.0f);
    // The factory is a singleton and outlives the fixture, so it must let go of the player before
    // the base class takes its own parts down. The layer access is put back for the same reason,
    // as m_layers goes with the fixture.
    m_factory->SetPlayer(nullptr);
    Widgets::Descriptors::SetPageLayerAccess(m_previousLayers);
    PlayTest::TearDown();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) m_player->Update(1.0f / 30.0f);
  }

  CPageFactory* m_factory = nullptr;
  LoadingPageDataViews m_layers;
  Widgets::Descriptors::IPageLayerAccess* m_previousLayers = nullptr;
  Widgets::View* m_view = nullptr;
};

TEST_F(LoadingPageMovieTest, TheRacesLoadingPageBindsEveryPartToTheMoviesClipsAndShowsATip) {
  m_view = m_factory->CreateViewByName("TrackLoadingPage");
  ASSERT_NE(m_view, nullptr);
  auto* page = dynamic_cast<LoadingGenericTipsView*>(m_view);
  ASSERT_NE(page, nullptr) << "the descriptor's view class";
  Frames(2);
  const std::pair<const char*, Widgets::FastWidget*> parts[] = {
      {"IMG_sfondo", &page->GetBackgrounds().GetBackground()},
      {"MOV_loading", &page->GetLoadingMovie()},
      {"TXT_loading", &page->GetLoadingText()},
      {"BTN_confirm", &page->GetConfirm()},
      {"TXT_tips", &page->GetTipsBehaviour().GetTips()},
      {"TXT_title_tips", &page->GetTipsBehaviour().GetTitle()},
      {"MOV_table", &page->GetTipsBehaviour().GetTable()}};
  for (const auto& [clip, part] : parts) {
    // Checked for null first, because a part without a clip and a clip that is not found would
    // otherwise compare equal.
    ASSERT_NE(part->GetPlacedObject(), nullptr) << clip;
    EXPECT_EQ(part->GetPlacedObject(), Find(m_view->GetFlashFile(), clip)) << clip;
  }
  bool isTip = false;
  const CObjectId shown = page->GetTipsBehaviour().GetTips().GetText().GetKey();
  // The tip is random, so LOADING_TIP_01 to LOADING_TIP_08 are accepted.
  for (int i = 0; i < 8; ++i) isTip = isTip || shown == CObjectId(LoadingTipsBehaviour::TipKey(i).c_str());
  EXPECT_TRUE(isTip) << "the tip drawn when the page opened, not the movie's own text";
  EXPECT_EQ(page->GetTipsBehaviour().GetTitle().GetText().GetKey(), CObjectId("TIP"));
  EXPECT_FALSE(page->GetConfirm().IsVisible());
}

// The challenge's page loads its table's movie ahead while it shows and lets it go when it closes;
// a missing movie leaves the page without one, and it still closes cleanly.
TEST_F(LoadingPageMovieTest, TheChallengesLoadingPagePreloadsItsTablesMovieUntilItCloses) {
  // The shipped case has to come first: the second pass removes the movie file that the first one
  // wrote.
  for (const bool shipped : {true, false}) {
    SCOPED_TRACE(shipped ? "shipped movie" : "no movie");
    if (shipped) ASSERT_TRUE(MakeMovie("Menu/TGA_HVR_loading_ch.kzf", ReadShipped("Menu/TGA_HVR_loading_ch.kzf.txt")));
    else std::remove("Menu/TGA_HVR_loading_ch.kzf");
    m_view = m_factory->CreateViewByName("ChallengeLoadingPage");
    ASSERT_NE(m_view, nullptr);
    auto* page = dynamic_cast<LoadingChallenge*>(m_view);
    ASSERT_NE(page, nullptr) << "the descriptor's view class";
    Frames(2);
    EXPECT_EQ(m_player->GetPreloadedCount(), shipped ? 1 : 0);
    EXPECT_EQ(page->GetExtraMoviePreload() != 0, shipped);
    EXPECT_EQ(page->GetTipsBehaviour().GetTitle().GetText().GetKey(), CObjectId("TIP"));
    m_player->CloseFlashFile(m_view->GetFlashFile()->GetFileNumber());
    // The page is closed already, and clearing the pointer keeps TearDown from closing it again.
    m_view = nullptr;
    Frames(3);
    EXPECT_EQ(m_player->GetPreloadedCount(), 0) << "the preload ends with the page";
  }
}

}  // namespace loading_page_movie_tests
