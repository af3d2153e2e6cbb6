// The match creation and match search pages over the shipped database: the option fillers' values,
// the switches each lobby mode shows, and the match description the chosen options write, handed to
// the online manager (creation) or to the session search manager (search).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db/DBLookups.h"
#include "db/OnlineConfig.h"
#include "db/OnlineLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "gamedata/online/OLMatchOptions.h"
#include "gamedata/tests/SampleDbTest.h"
#include "gamelibs/data/NamedXmlDataRegistry.h"
#include "modules/ModuleInterfaces.h"
#include "modules/OnlineMatchParamsModule.h"
#include "modules/online/OnlineModule.h"
#include "online/MatchData.h"
#include "online/OnlineManagerBase.h"
#include "online/SearchManagerBase.h"
#include "online/tests/FakeMatchMaker.h"
#include "screens/online/MatchParamsDataView.h"
#include "screens/online/OL_BaseMatchParamsController.h"
#include "screens/online/OL_CreateMatchMainController.h"
#include "screens/online/OL_MatchParamsDataViewOptionFiller.h"
#include "screens/online/OnlinePagesAccess.h"
#include "screens/tests/PageTestSupport.h"

namespace online_match_pages_tests {

using Widgets::DataView::MatchParamsDataView;
using Widgets::DataView::OptionInfo;
using Widgets::DataView::OptionValue;

// The description returns signed numbers; -1, its "any value", becomes this once cast to unsigned.
constexpr KIV::uint32 kAny = 0xFFFFFFFFu;

// Named choices such as categories and lobby modes are stored in a match description as the hash
// of their name, so expected values are built the same way.
KIV::uint32 Hash(const char* name) { return CObjectId(name).GetHash(); }
// The hash of an empty id, which is the number the "no AI" choice stores.
KIV::uint32 NullHash() { return CObjectId().GetHash(); }

// The match-maker as the creation page reaches it: the password it was given.
class PasswordMatchMaker : public onlinetest::FakeMatchMaker {
 public:
  PasswordMatchMaker() : FakeMatchMaker(onlinetest::kHostId) {}
  // Recorded and not passed on to the base class, so a test can tell "never set" (empty list) from
  // "set to something".
  void SetSessionPassword(const std::u16string& text) override { passwords.push_back(text); }
  std::vector<std::u16string> passwords;
};

class TestSearch : public ONLINE::SearchManagerBase {
 public:
  explicit TestSearch(ONLINE::IOnlineMatchMakerAccess* matchMaker) : SearchManagerBase(matchMaker) {}
  void BuildQuery(const ONLINE::MatchData& request) override {
    // Each request gets an element of its own, so a test that searches twice can compare the first
    // request with the second.
    requests.emplace_back();
    requests.back().Assign(request);
  }
  bool ReadFoundSession(const ONLINE::FoundSession&, ONLINE::MatchData&) override { return false; }
  std::vector<ONLINE::MatchData> requests;
};

class TestManager : public ONLINE::OnlineManagerBase {
 public:
  // The match-maker handed over here belongs to the manager from now on. TestSearch is given the
  // same pointer without owning it, so it must be destroyed before the manager.
  explicit TestManager(PasswordMatchMaker* matchMaker) : OnlineManagerBase(matchMaker, 1, 2) {}
  void PostUpdate(float) override {}
  ONLINE::OnlineSessionBase* BuildSession() override { return nullptr; }
  void PrepareCreateFormat() override {}
  void SetMatchData(const ONLINE::MatchData& match) override {
    given.emplace_back();
    given.back().Assign(match);
  }
  // Counts the call and reports success in one expression: the first call makes the counter 1, and
  // 1 > 0 is true.
  bool CreateSession() override { return ++creates > 0; }
  std::vector<ONLINE::MatchData> given;
  int creates = 0;
};

// Both pointers are borrowed from the fixture and stay null until SetUp fills them in. The session
// is null throughout, so the pages run here as if no session existed yet.
class FakeAccess : public Screens::IOnlinePagesAccess {
 public:
  ONLINE::OnlineSessionBase* GetSession() override { return nullptr; }
  ONLINE::SearchManagerBase* GetSearchManager() override { return search; }
  ONLINE::OnlineManagerBase* GetOnlineManager() override { return manager; }
  ONLINE::SearchManagerBase* search = nullptr;
  ONLINE::OnlineManagerBase* manager = nullptr;
};

class FakeOnlineModule : public OnlineModule {
 public:
  // Chained to the interface's class id, which lets this module be recognised as an IOnlineModule
  // while keeping a name of its own.
  static inline const ClassID s_ClassID{"MatchPagesTestOnlineModule", &IOnlineModule::s_ClassID};
  const ClassID& GetClassID() const override { return s_ClassID; }
};

// The pages' data view as the game makes it: by its class name.
class MatchParamsSource : public Layers::IDataViewSource {
 public:
  Widgets::DataView::IModel* CreateDataView(const CObjectId& descriptor) override {
    // Any other class name yields null, so a request for a different view fails visibly and does
    // not receive the wrong type.
    return descriptor == CObjectId(MatchParamsDataView::kClassName) ? MatchParamsDataView::Create() : nullptr;
  }
};

// ---------------------------------------------------------------------------------------------------
// Fillers over the shipped tables

class MatchFillersTest : public gdtest::SampleDbTest {};

// The numbers of every value, checking that the index past the end is refused.
std::vector<KIV::uint32> Fill(const OL_MatchParamsDataViewOptionFiller& filler) {
  // Indexes run from 0 to GetCount() - 1. A failed fill still adds a number, which keeps the list
  // aligned with the indexes when a mismatch is printed. EXPECT is needed here, as the ASSERT
  // macros cannot be used in a function that returns a value.
  std::vector<KIV::uint32> out;
  for (KIV::uint32 i = 0; i < filler.GetCount(); ++i) {
    OptionValue value;
    EXPECT_TRUE(filler.FillValue(value, i)) << "index " << i;
    out.push_back(value.GetNumber());
  }
  OptionValue past;
  EXPECT_FALSE(filler.FillValue(past, filler.GetCount())) << "past the end";
  return out;
}

TEST_F(MatchFillersTest, EachFillerListsTheNumbersAMatchDescriptionStores) {
  struct Case {
    const char* name;
    std::unique_ptr<OL_MatchParamsDataViewOptionFiller> filler;
    std::vector<KIV::uint32> numbers;
  };
  // The lobby filler takes its list from the rule attached to it, here the one for the
  // "MatchCreation" configuration, so the rule is attached before the filler goes into the table.
  auto lobby = std::make_unique<OL_MatchParamsLobbyModeFiller>();
  lobby->AttachRule(new OL_MatchParamsLobbyModeBasedOnConfigFillerRule(CObjectId("MatchCreation")));
  // Filled by push_back because an initializer list would have to copy its elements, and a
  // unique_ptr cannot be copied.
  std::vector<Case> cases;
  cases.push_back({"lobby modes of the creation configuration", std::move(lobby),
                   {Hash("OnlineQuickRace"), Hash("OnlineChampionship")}});
  cases.push_back({"categories", std::make_unique<OL_MatchParamsCategoryFiller>(), {Hash("MX1"), Hash("MX2")}});
  cases.push_back({"simulation levels and the free one", std::make_unique<OL_MatchParamsSimulationLevelFiller>(),
                   {Hash("SIM_STANDARD"), Hash("SIM_PRO"), Hash("LowSimMenu"), Hash("OL_SIMULATION_FREE")}});
  cases.push_back({"track policies", std::make_unique<OL_MatchParamsTrackSelectionPolicyFiller>(),
                   {Hash("Voting"), Hash("Random")}});
  // Three records come from the table; the fourth entry, "no AI", follows them at index 3 and
  // stores the hash of an empty id.
  cases.push_back({"AI levels and no AI", std::make_unique<OL_MatchParamsAILevelFiller>(),
                   {Hash("AI_EASY"), Hash("AI_MEDIUM"), Hash("AI_HARD"), NullHash()}});
  // Here index and number agree, open being 0 and private 1. The yes/no filler below runs the
  // other way: index 0 is "yes" and stores 1, index 1 is "no" and stores 0. Never take one for the
  // other.
  cases.push_back({"privacy", std::make_unique<OL_MatchParamsPrivacyFiller>(), {0, 1}});
  cases.push_back({"yes and no", std::make_unique<OL_MatchParamsYesNoFiller>(), {1, 0}});
  cases.push_back({"race lengths", std::make_unique<OL_MatchParamsRaceLengthFiller>(), {3, 5, 10, 20}});
  // The end is included: 100 / 10 + 1 gives eleven values.
  cases.push_back({"range 0 to 100 by 10", std::make_unique<OL_MatchParamsRangeFiller>(0, 100, 10),
                   {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}});
  // A step of zero, like the reversed range after it, comes down to the single starting value: 5
  // for 5 to 50, and 9 for 9 to 3.
  cases.push_back({"range with no step", std::make_unique<OL_MatchParamsRangeFiller>(5, 50, 0), {5}});
  cases.push_back({"reversed range", std::make_unique<OL_MatchParamsRangeFiller>(9, 3, 1), {9}});
  // The decorator puts "not important" at index 0, which moves a wrapped value from index i to i +
  // 1: "yes" is now at 1 and "no" at 2.
  cases.push_back({"decorated yes and no",
                   std::make_unique<OL_MatchParamsSearchFilterFillerDecorator>(new OL_MatchParamsYesNoFiller()),
                   {Hash("ParamNotImportant"), 1, 0}});
  cases.push_back({"decorated lobby modes keep the rule's list",
                   [] {
                     // The rule goes on the inner filler before it is wrapped, since the decorator
                     // shows whatever list the inner filler has.
                     auto* modes = new OL_MatchParamsLobbyModeFiller();
                     modes->AttachRule(new OL_MatchParamsLobbyModeBasedOnConfigFillerRule(CObjectId("MatchSearch")));
                     return std::make_unique<OL_MatchParamsSearchFilterFillerDecorator>(modes);
                   }(),
                   {Hash("ParamNotImportant"), Hash("OnlineQuickRace"), Hash("OnlineChampionship")}});
  for (const Case& c : cases) {
    EXPECT_EQ(Fill(*c.filler), c.numbers) << c.name;
  }
  OL_MatchParamsRangeFiller races(4, 18, 1);
  // 18 - 4 + 1 = 15, the same count the creation page is expected to show for its number of races.
  EXPECT_EQ(races.GetCount(), 15u);
}

TEST_F(MatchFillersTest, TextsShowTheValueTheyStandFor) {
  OptionValue value;
  OL_MatchParamsRaceLengthFiller lengths;
  // Index 2 of 3, 5, 10 and 20 is ten laps, which is why the expected text below carries 10.
  ASSERT_TRUE(lengths.FillValue(value, 2));
  EXPECT_EQ(value.GetName().GetKey(), CObjectId("OL_RACE_LENGTH"));
  EXPECT_EQ(value.GetName(), [] {
    TextLib::TextEntry text = TextLib::TextEntry::FromKey("OL_RACE_LENGTH", 0);
    text.SetParamUInt(TextLib::TextEntry::ParamName(u"value"), 10);
    return text;
  }()) << "the \"value\" parameter carries the laps";

  OL_MatchParamsSearchFilterFillerDecorator decorated(new OL_MatchParamsPrivacyFiller());
  ASSERT_TRUE(decorated.FillValue(value, 0));
  EXPECT_EQ(value.GetName().GetKey(), CObjectId("OL_NOT_IMPORTANT"));
  // Index 2 of the decorated list is index 1 of the wrapped one, "private".
  ASSERT_TRUE(decorated.FillValue(value, 2));
  EXPECT_EQ(value.GetName().GetKey(), CObjectId("OL_PRIVACY_SETTINGS_PRIVATE")) << "wrapped values move one down";

  OL_MatchParamsAILevelFiller ai;
  // Index 3 is one past the three difficulty records, so its text is a fixed key and not a
  // record's text.
  ASSERT_TRUE(ai.FillValue(value, 3));
  EXPECT_EQ(value.GetName().GetKey(), CObjectId("NO_AI"));
  ASSERT_TRUE(ai.FillValue(value, 0));
  EXPECT_EQ(value.GetName(), DB::GetAiDifficultyAt(0)->m_Text) << "a record's value shows the record's text";

  OL_MatchParamsRangeFiller range(4, 18, 1);
  // The last of the fifteen values: 4 + 14 = 18.
  ASSERT_TRUE(range.FillValue(value, 14));
  EXPECT_EQ(value.GetNumber(), 18u);
  EXPECT_EQ(std::u16string(value.GetName().GetText(nullptr)), u"18");
}

TEST_F(MatchFillersTest, AFailedFillLeavesTheValueAsItWas) {
  OptionValue value;
  // Neither filler below can produce 77 or this key, so finding them afterwards proves that
  // nothing was written.
  value.Set(77, TextLib::TextEntry::FromKey("KEEP", 0));
  OL_MatchParamsYesNoFiller yesNo;
  // The first index past the end in both cases: yes/no has the indexes 0 and 1, and the range 0,
  // 5, 10 has 0 to 2.
  EXPECT_FALSE(yesNo.FillValue(value, 2));
  OL_MatchParamsRangeFiller range(0, 10, 5);
  EXPECT_FALSE(range.FillValue(value, 3));
  EXPECT_EQ(value.GetNumber(), 77u);
  EXPECT_EQ(value.GetName().GetKey(), CObjectId("KEEP"));
}

// ---------------------------------------------------------------------------------------------------
// The pages

class MatchPagesTest : public gdtest::SampleDbTest {
 protected:
  void EditDatabase() override {
    // With no options given, copy_file throws when the target exists, so this counts on a database
    // folder that has no "Online.xml" yet.
    std::filesystem::copy_file(std::filesystem::path(ZEPH_SAMPLE_DATA) / "Online.xml", "Data/Online.xml");
  }
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    Widgets::DataView::RegisterDataViewConverters();
    // The layer manager gets the view by asking this source for it, so the source has to be set
    // before the view is acquired. Find() must then return that same instance, because the tests
    // inspect through "view" what the pages write.
    Layers::LayerManager::GetInstance()->SetDataViewSource(&source);
    view = static_cast<MatchParamsDataView*>(
        Layers::LayerManager::GetInstance()->AcquireSharedDataView(CObjectId(MatchParamsDataView::kClassName), CObjectId("MatchTest")));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(MatchParamsDataView::Find(), view);
    // A raw pointer kept for inspection; the manager made on the next line owns the object.
    matchMaker = new PasswordMatchMaker();
    manager = std::make_unique<TestManager>(matchMaker);
    search = std::make_unique<TestSearch>(matchMaker);
    access.manager = manager.get();
    access.search = search.get();
    Screens::SetOnlinePagesAccess(&access);
    macro.AddModule(&params);
    macro.AddModule(&online);
  }
  // Taken down from the users to what they use: the pages first, then the modules, then the search
  // before the manager that owns their common match-maker. The view is released while its source
  // is still set, and the database goes last.
  void TearDown() override {
    parameters.reset();
    main.reset();
    macro.RemoveModule(&params);
    macro.RemoveModule(&online);
    params.Reset();
    Screens::SetOnlinePagesAccess(nullptr);
    search.reset();
    manager.reset();
    Layers::LayerManager::GetInstance()->ReleaseSharedDataView(CObjectId(MatchParamsDataView::kClassName), CObjectId("MatchTest"));
    Layers::LayerManager::GetInstance()->SetDataViewSource(nullptr);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    NamedXmlDataRegistry::GetInstance().Clear();
    gdtest::SampleDbTest::TearDown();
  }

  // Both pages are made before the first is entered. Entering the parameter page builds the
  // options and switches; the main page is not entered and just receives the actions. A second
  // call in one test replaces the pages but keeps the fixture's modules and view. A failed ASSERT
  // leaves this helper alone, not the test that called it.
  void Open(const char* parameterClass, const char* mainClass) {
    parameters = pagetest::MakePage(parameterClass, &macro, &sink);
    main = pagetest::MakePage(mainClass, &macro, &sink);
    ASSERT_NE(parameters, nullptr);
    ASSERT_NE(main, nullptr);
    parameters->OnEnter();
  }

  // The switch showing the option type, or null.
  Widgets::DataView::SwitchInfo* SwitchOf(const char* option) const {
    // A switch is recognised by the path of its value list, which holds the index of the option
    // type. The number of races has index 3, so its path is "Options/3/ValuesList". An option the
    // current lobby mode does not show matches no switch.
    const std::string path = "Options/" + std::to_string(DB::GetOLMatchParamsConfigOptionTypeIndex(CObjectId(option))) + "/ValuesList";
    for (unsigned i = 0; i < view->switches.GetCount(); ++i) {
      if (view->GetSwitch(i)->optionDataViewPath.value.c_str() == path) return view->GetSwitch(i);
    }
    return nullptr;
  }
  std::vector<std::string> SwitchOptions() const {
    std::vector<std::string> out;
    for (unsigned i = 0; i < view->switches.GetCount(); ++i) {
      // The reverse of SwitchOf: the index is read back out of the path. A path that does not
      // parse leaves -1, which becomes the largest unsigned value in the cast and should name no
      // type, giving "?".
      int index = -1;
      std::sscanf(view->GetSwitch(i)->optionDataViewPath.value.c_str(), "Options/%d/ValuesList", &index);
      const DB::OLMatchParamsConfigOptionType* type = DB::GetOLMatchParamsConfigOptionTypeAt(static_cast<KIV::uint32>(index));
      // The lobby mode has no element name in its record, so it is listed here under a name of its
      // own.
      out.push_back(type != nullptr ? std::string(type->m_MatchParamName.IsEmpty() ? "LobbyMode" : type->m_MatchParamName.c_str()) : "?");
    }
    return out;
  }
  // The movie's choice on a switch.
  void Choose(const char* option, int index) {
    Widgets::DataView::SwitchInfo* info = SwitchOf(option);
    ASSERT_NE(info, nullptr) << option;
    // This writes the bound index directly and raises no list-change event. The module picks the
    // number up later, when the switches are written to the description. pagetest::Change is what
    // the tests use when the page itself must react.
    info->currentIndex.SetValue(index);
  }

  MatchParamsSource source;
  MatchParamsDataView* view = nullptr;
  PasswordMatchMaker* matchMaker = nullptr;  // owned by the manager
  std::unique_ptr<TestManager> manager;
  std::unique_ptr<TestSearch> search;
  FakeAccess access;
  OnlineMatchParamsModule params;
  FakeOnlineModule online;
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  pagetest::PagePtr parameters;
  pagetest::PagePtr main;
};

TEST_F(MatchPagesTest, EnteringBuildsEveryOptionAndTheSwitchesOfTheDefaultLobbyMode) {
  Open("OL_CreateMatchController", "OL_CreateMatchMainController");
  // Every option type in the database gets an option, shown by a switch or not, so an option's
  // position can serve as its type index.
  ASSERT_EQ(view->options.GetCount(), static_cast<unsigned>(DB::GetOLMatchParamsConfigOptionTypeCount()));
  const OptionInfo* races = view->GetOption(static_cast<unsigned>(DB::GetOLMatchParamsConfigOptionTypeIndex(CObjectId("NumberOfRaces"))));
  ASSERT_NE(races, nullptr);
  EXPECT_EQ(races->GetValue(0)->GetNumber(), 4u);
  EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "Options/3/ValuesList/Count"), 15u) << "bound count of the value list";
  const OptionInfo* retire = view->GetOption(static_cast<unsigned>(DB::GetOLMatchParamsConfigOptionTypeIndex(CObjectId("MaxRetirementRate"))));
  // An option without a filler keeps its place with an empty list; leaving it out would shift the
  // indexes in the paths of those after it.
  EXPECT_EQ(retire->GetValues().GetCount(), 0u) << "creation registers no retirement filler";
  EXPECT_TRUE(static_cast<OL_BaseMatchParamsController*>(parameters.get())->IsInitialised());
  // Nine switches: a quick race shows no number of races, and creation no retirement rate.
  EXPECT_EQ(SwitchOptions(), (std::vector<std::string>{"LobbyMode", "category", "simlevel", "racelength", "qualifying",
                                                       "track_policy", "ai", "collisions", "privacy"}));
  // The creation defaults select their values: collisions 1 is "YES", privacy 0 "open".
  EXPECT_EQ(SwitchOf("Collisions")->currentIndex.value, 0);
  // The indexes above and here are positions in the value lists, not stored numbers: collisions
  // shows 0 because "yes", number 1, comes first in its list.
  EXPECT_EQ(SwitchOf("Privacy")->currentIndex.value, 0);
  EXPECT_EQ(SwitchOf("Collisions")->optionName.value.GetKey(), CObjectId("OL_OPT_COLLISIONS"));
}

TEST_F(MatchPagesTest, AnotherLobbyModeRebuildsTheSwitchesKeepingEachOptionsChoice) {
  Open("OL_CreateMatchController", "OL_CreateMatchMainController");
  // Both choices differ from index 0, so a rebuild that simply cleared the switches would be
  // noticed.
  Choose("Category", 1);
  Choose("RaceLength", 3);
  pagetest::Change("MainSwitch", 1);
  EXPECT_EQ(SwitchOptions(), (std::vector<std::string>{"LobbyMode", "category", "simlevel", "numraces", "racelength",
                                                       "qualifying", "track_policy", "ai", "collisions", "privacy"}));
  EXPECT_EQ(view->gameModeId.value, CObjectId("OnlineChampionship"));
  EXPECT_EQ(view->GetSwitch(0)->currentIndex.value, 1);
  EXPECT_EQ(SwitchOf("Category")->currentIndex.value, 1);
  // The new "numraces" switch has pushed the race length from position 3 to position 4, so the
  // choice has to be carried over by option and not by position.
  EXPECT_EQ(SwitchOf("RaceLength")->currentIndex.value, 3);
  pagetest::Change("OtherList", 0);
  EXPECT_EQ(view->GetSwitch(0)->currentIndex.value, 1) << "only the main switch changes the lobby mode";
  pagetest::Change("MainSwitch", 0);
  EXPECT_EQ(SwitchOptions().size(), 9u);
  EXPECT_EQ(SwitchOf("RaceLength")->currentIndex.value, 3);
}

TEST_F(MatchPagesTest, CreatingAMatchWritesTheChosenOptionsAndEntersItsLobby) {
  Open("OL_CreateMatchController", "OL_CreateMatchMainController");
  struct Choice {
    const char* option;
    int index;
    const char* element;
    KIV::uint32 number;
  };
  // Each row pairs the index picked on the switch with the number the description must hold. Index
  // and number often differ: race length 2 means 10 laps, qualifying 0 is "yes" and stores 1,
  // collisions 1 is "no" and stores 0.
  const Choice choices[] = {
      {"Category", 1, "category", Hash("MX2")},
      {"SimulationLevel", 3, "simlevel", Hash("OL_SIMULATION_FREE")},
      {"RaceLength", 2, "racelength", 10},
      {"Qualifying", 0, "qualifying", 1},
      {"TrackSelectionPolicy", 1, "track_policy", Hash("Random")},
      {"AILevel", 3, "ai", NullHash()},
      {"Collisions", 1, "collisions", 0},
      {"Privacy", 0, "privacy", 0},
  };
  for (const Choice& c : choices) Choose(c.option, c.index);
  pagetest::Act(*main, "PROCEED");
  ASSERT_EQ(manager->given.size(), 1u);
  const ONLINE::MatchData& sent = manager->given[0];
  // Compared as unsigned, because a name's hash may not fit the positive range of a signed
  // integer.
  for (const Choice& c : choices) EXPECT_EQ(static_cast<KIV::uint32>(sent.GetIntValue(c.element)), c.number) << c.element;
  EXPECT_EQ(sent.GetIntValue("maxplayers"), 12);
  EXPECT_EQ(static_cast<KIV::uint32>(sent.GetIntValue("current_session")), Hash("Online_Qualifying"));
  EXPECT_EQ(static_cast<KIV::uint32>(sent.GetIntValue("track")), Hash("RANDOM_TRACK"));
  EXPECT_EQ(sent.GetIntValue("game_version"), 0x01000001);
  // The lobby mode as a number: 101 here for the quick race, 102 in the championship test.
  EXPECT_EQ(sent.m_ValueB, 101);
  EXPECT_EQ(sent.m_ValueA, 1);
  EXPECT_EQ(manager->creates, 1);
  EXPECT_EQ(manager->GetEntryKind(), ONLINE::OnlineManagerBase::kEntryCreated);
  EXPECT_EQ(sink.labels, pagetest::Labels{"GOTO_LOBBY_QR"});
  EXPECT_TRUE(matchMaker->passwords.empty()) << "an open match has no password";
}

// A switch names its option by the middle of a three-part path; any other path writes nothing.
TEST_F(MatchPagesTest, OnlyASwitchPathOfThreePartsNamingAKnownOptionIsWritten) {
  Open("OL_CreateMatchController", "OL_CreateMatchMainController");
  ONLINE::MatchData* create = params.GetMatchData();
  ASSERT_NE(create, nullptr);
  Widgets::DataView::SwitchInfo* info = SwitchOf("RaceLength");
  ASSERT_NE(info, nullptr);
  // Kept to put the switch back at the end. The loop overwrites the path, after which SwitchOf
  // could no longer find this switch; that is also why the pointer is fetched once, up front.
  const std::string path = info->optionDataViewPath.value.c_str();
  const std::string index = std::to_string(DB::GetOLMatchParamsConfigOptionTypeIndex(CObjectId("RaceLength")));
  // The count is the first index that names no option type.
  const std::string past = std::to_string(DB::GetOLMatchParamsConfigOptionTypeCount());
  struct Case {
    std::string path;
    bool written;
  };
  // The words around the index do not matter, as the second row shows. What counts is exactly
  // three parts with a plain, known index in the middle: two or four parts, an index past the end,
  // a minus sign, an empty part or a trailing letter all leave the element alone.
  const Case cases[] = {
      {path, true},
      {"List/" + index + "/Values", true},
      {"Options/" + index, false},
      {"Options/" + index + "/ValuesList/Count", false},
      {"Options/" + past + "/ValuesList", false},
      {"Options/-" + index + "/ValuesList", false},
      {"Options//ValuesList", false},
      {"Options/" + index + "x/ValuesList", false},
  };
  Choose("RaceLength", 2);
  for (const Case& c : cases) {
    info->optionDataViewPath.SetValue(KIV::TString<char>(c.path.c_str()));
    // Put back to 77 on every pass, so a skipped write shows as 77 and a real one as the 10 laps
    // of index 2. Without this, the 10 from an earlier row would hide a skipped write.
    create->FindElement("racelength")->value.SetUInt(77);
    params.WriteSwitches();
    EXPECT_EQ(create->GetIntValue("racelength"), c.written ? 10 : 77) << c.path;
  }
  info->optionDataViewPath.SetValue(KIV::TString<char>(path.c_str()));
}

// Without a description the indexes are left as the movie has them and nobody is told.
TEST_F(MatchPagesTest, SelectingIndexesBeforeThereIsADescriptionChangesAndTellsNothing) {
  Open("OL_CreateMatchController", "OL_CreateMatchMainController");
  struct Observer : IObject {
    void OnNotify(IObject*, int code, int) override { codes.push_back(code); }
    std::vector<int> codes;
  } observer;
  // Registered before the choice is made, so the empty list at the end covers the choice, the
  // removal of the description and the selection together.
  params.AddObserver(&observer);
  Choose("RaceLength", 2);
  // The choice of index 2 comes first, so there is a value on the switch that a wrongly run
  // selection could disturb.
  params.SetMatchData(nullptr);
  params.SelectCurrentIndexes(true);
  EXPECT_EQ(SwitchOf("RaceLength")->currentIndex.value, 2);
  EXPECT_TRUE(observer.codes.empty());
  params.RemoveObserver(&observer);
}

TEST_F(MatchPagesTest, AChampionshipEntersTheChampionshipLobby) {
  Open("OL_CreateMatchController", "OL_CreateMatchMainController");
  // The championship has to be selected first: the quick race shows no switch for the number of
  // races, and Choose would fail.
  pagetest::Change("MainSwitch", 1);
  Choose("NumberOfRaces", 2);
  pagetest::Act(*main, "PROCEED");
  ASSERT_EQ(manager->given.size(), 1u);
  EXPECT_EQ(manager->given[0].m_ValueB, 102);
  // The races start at 4, so index 2 stands for 4 + 2 = 6.
  EXPECT_EQ(manager->given[0].GetIntValue("numraces"), 6);
  EXPECT_EQ(sink.labels, pagetest::Labels{"GOTO_LOBBY_CH"});
}

TEST_F(MatchPagesTest, APrivateMatchAsksForAPasswordOnceAndRefusesABadOne) {
  Open("OL_CreateMatchController", "OL_CreateMatchMainController");
  auto* page = static_cast<OL_CreateMatchMainController*>(main.get());
  Choose("Privacy", 1);
  pagetest::Act(*main, "PROCEED");
  // While the first request is still open, another PROCEED is ignored.
  pagetest::Act(*main, "PROCEED");
  EXPECT_EQ(sink.labels, pagetest::Labels{"CREATE_PWD"}) << "asked once";
  pagetest::Act(*main, "OL_PASS_GOT_TEXT");
  // A refused password closes the request, so PROCEED has to ask anew before the next attempt.
  pagetest::Act(*main, "PROCEED");
  // A password that fills the action's whole room may have been cut: refused, never used.
  pagetest::Act(*main, "OL_PASS_GOT_TEXT,abcdefghijklmn");
  pagetest::Act(*main, "PROCEED");
  // The hexadecimal escape ends at "t", which is no hexadecimal digit, so the text holds one
  // control character between "bad" and "text".
  pagetest::Act(*main, "OL_PASS_GOT_TEXT,bad\x01text");
  // Three rounds of asking and refusing: no text at all, a text of 14 characters that brings the
  // action to 31 (16 for its name, 1 for the comma), and one with a control character.
  EXPECT_EQ(sink.labels, (pagetest::Labels{"CREATE_PWD", "EMPTY_PWD", "CREATE_PWD", "EMPTY_PWD", "CREATE_PWD", "EMPTY_PWD"}));
  EXPECT_TRUE(manager->given.empty());
  EXPECT_TRUE(matchMaker->passwords.empty());
  pagetest::Act(*main, "PROCEED");
  // An accepted password carries on with the creation by itself; no further PROCEED is needed
  // before the match is handed over and the lobby entered.
  pagetest::Act(*main, "OL_PASS_GOT_TEXT,s3cret");
  EXPECT_EQ(matchMaker->passwords, std::vector<std::u16string>{u"s3cret"});
  EXPECT_EQ(page->GetPassword(), u"s3cret");
  ASSERT_EQ(manager->given.size(), 1u);
  EXPECT_EQ(manager->given[0].GetIntValue("privacy"), 1);
  EXPECT_EQ(sink.labels.back(), "GOTO_LOBBY_QR");
  EXPECT_FALSE(page->IsPasswordRequested());
  // Cancelling clears the stored password even after it has been used.
  pagetest::Act(*main, "OL_PASS_CANCEL");
  EXPECT_TRUE(page->GetPassword().empty());
}

TEST_F(MatchPagesTest, ARestrictedAccountOrAMissingOnlineModuleCreatesNothing) {
  Open("OL_CreateMatchController", "OL_CreateMatchMainController");
  manager->SetLoginUser(ONLINE::OnlineManagerBase::kLoggedInSilver);
  pagetest::Act(*main, "PROCEED");
  EXPECT_TRUE(manager->given.empty()) << "a silver account may not create";
  EXPECT_TRUE(sink.labels.empty());
  // The full account is restored so that the missing module is the one remaining reason for the
  // second refusal.
  manager->SetLoginUser(ONLINE::OnlineManagerBase::kLoggedIn);
  macro.RemoveModule(&online);
  pagetest::Act(*main, "PROCEED");
  EXPECT_TRUE(manager->given.empty()) << "no online module: nothing is handed on";
  EXPECT_TRUE(sink.labels.empty()) << "and no lobby is entered";
}

TEST_F(MatchPagesTest, SearchingWithEveryOptionOpenAsksForAnyValue) {
  // Set before the pages open, because entering takes the search description from the
  // configuration's current options. The 100 set here has to arrive in the module as -1.
  DB::GetOnlineConfig()->GetMatchOptions()->Current.m_ValueB = 100;
  Open("OL_SearchMatchController", "OL_SearchMatchMainController");
  EXPECT_EQ(params.GetMatchData()->m_ValueB, -1) << "the generic default searches any mode";
  EXPECT_EQ(SwitchOptions(), (std::vector<std::string>{"LobbyMode", "category", "simlevel", "maxretire", "racelength",
                                                       "qualifying", "track_policy", "ai", "collisions", "privacy"}));
  // Starts at 1 to leave out the lobby mode. For the other switches index 0 is the "not important"
  // entry that the search decorator puts in front.
  for (unsigned i = 1; i < view->switches.GetCount(); ++i) EXPECT_EQ(view->GetSwitch(i)->currentIndex.value, 0) << i;
  pagetest::Change("MainSwitch", 1);
  pagetest::Act(*main, "PROCEED");
  ASSERT_EQ(search->requests.size(), 1u);
  const ONLINE::MatchData& request = search->requests[0];
  // The number of races is left out of this list, since no switch for it is expected on the search
  // page.
  for (const char* element : {"category", "simlevel", "maxretire", "racelength", "qualifying", "track_policy", "ai",
                              "collisions", "privacy"}) {
    EXPECT_EQ(static_cast<KIV::uint32>(request.GetIntValue(element)), kAny) << element;
  }
  // The lobby mode is the one thing narrowed down: entry 1 of the main switch is the championship,
  // 102.
  EXPECT_EQ(request.m_ValueB, 102);
  EXPECT_EQ(search->GetSearchParameter(), 30);
  EXPECT_EQ(sink.labels, pagetest::Labels{"GOTO_MATCH_LIST"});

  // Entered again, the description's -1 selects the open entries, and the chosen mode stays.
  Open("OL_SearchMatchController", "OL_SearchMatchMainController");
  // The module is a fixture member and keeps its description between the two openings, which is
  // how the championship is still selected.
  EXPECT_EQ(view->GetSwitch(0)->currentIndex.value, 1);
  Choose("Privacy", 1);
  Choose("MaxRetirementRate", 3);
  pagetest::Act(*main, "PROCEED");
  ASSERT_EQ(search->requests.size(), 2u);
  EXPECT_EQ(search->requests[1].GetIntValue("privacy"), 0) << "index 1 is the first wrapped value, open";
  // Index 3 is wrapped index 2, and a range that starts at 0 and goes up by 10 has 20 there.
  EXPECT_EQ(search->requests[1].GetIntValue("maxretire"), 20);
}

TEST_F(MatchPagesTest, ScrollingWaitsForTheMovieAndTellsTheViewItsPage) {
  Open("OL_SearchMatchController", "OL_SearchMatchMainController");
  auto* page = static_cast<OL_MatchParamsMainController*>(main.get());
  pagetest::Act(*main, "GOTO_NEXT");
  EXPECT_FALSE(page->IsScrolling()) << "without the movie's label player nothing scrolls";
  // The movie's end label sets the page by itself, though no scroll was under way: the page
  // follows the label and not the request.
  pagetest::Act(*main, "FRM_NextEnd");
  EXPECT_TRUE(page->IsOnSecondPage());
  EXPECT_TRUE(view->isDLCPage.value);
  // Being on the second page and having one are separate flags; scrolling changes the first and
  // leaves the second as it was.
  EXPECT_FALSE(view->hasDLCPage.value);
  pagetest::Act(*main, "FRM_PrevEnd");
  EXPECT_FALSE(view->isDLCPage.value);
}

TEST_F(MatchPagesTest, WithoutTheModuleThePagesBuildAndSendNothing) {
  // Taken out before Open, since the options are built when the parameter page is entered. Both
  // pages must still be constructed without the module, or the assertions in Open fail.
  macro.RemoveModule(&params);
  Open("OL_CreateMatchController", "OL_CreateMatchMainController");
  EXPECT_EQ(view->options.GetCount(), 0u);
  pagetest::Act(*main, "PROCEED");
  EXPECT_TRUE(sink.labels.empty());
  EXPECT_TRUE(manager->given.empty());
}

}  // namespace online_match_pages_tests
