// The view configurator: configurations written inline or kept in the database reach the page of a
// screen layer as an action with its typed arguments; converted UI events and bound event paths
// apply the configuration mapped to them; an empty database configuration tells the listeners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/conditions/ConditionActions.h"
#include "flow/layers/LayerGroup.h"
#include "flow/layers/LayerManager.h"
#include "flow/layers/ViewLayer.h"
#include "flow/states/StateServices.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/meta/GVariant.h"
#include "modules/services/ViewConfiguratorModule.h"
#include "widgets/views/View.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace view_configurator_tests {

// What one page was asked to do: each "Configure" with its arguments as text ("type:value").
struct Received {
  std::string page;
  std::vector<std::string> arguments;
};
// SetUp points this at the fixture's list and TearDown clears it. The page source is given only a
// page name, so a page has no other way to the running test. Pages append and never clear, so a
// test that counts must empty the list between steps.
std::vector<Received>* g_received = nullptr;

class ProbePage : public Widgets::View {
 public:
  explicit ProbePage(const char* name) : View(nullptr, name, nullptr), m_name(name) {
    // The handler captures this page's address, so the page must neither be copied nor moved once
    // built.
    m_configure.handler = [this](const Parameters& parameters) {
      Received received{m_name, {}};
      for (const KIV::GVariant& argument : parameters) {
        KIV::TString<char> text;
        argument.ToString(text);
        // The type number goes before the colon so that an int 7 and a string "7" give different
        // texts.
        received.arguments.push_back(std::to_string(argument.GetType()) + ":" + text.c_str());
      }
      if (g_received != nullptr) g_received->push_back(received);
    };
  }
  // The result is a reference to a member, so it holds only as long as the page lives. Other ids
  // fall through to the base view, which is how an unknown action such as "NoSuchAction" ends
  // without a record.
  const ActionEntry& FindAction(const CObjectId& id) const override {
    return id == CObjectId("Configure") ? m_configure : View::FindAction(id);
  }

 private:
  std::string m_name;
  ActionEntry m_configure;
};

class ProbePages : public Layers::IPageSource {
 public:
  // Each page is a single view, so only the first observer is subscribed and the count is one. The
  // source keeps every pointer in `pages`, because the fixture has to send them frame labels and
  // delete them itself.
  Widgets::View* CreatePage(const char* pageName, SubscriberHelper<Widgets::View::LifeTimeObserver>* observers,
                            int* views) override {
    auto* view = new ProbePage(pageName);
    observers[0].Subscribe(&view->GetLifeTimePublisher());
    if (views != nullptr) *views = 1;
    pages.push_back(view);
    return view;
  }
  std::vector<Widgets::View*> pages;
};

// Puts a real table, parsed from XML by the test, behind the query interface, so the entries pass
// through the real loader before the module sees them.
class QueryFromTable : public IQueryModule {
 public:
  const DB::OverprintConfigurationList* FindOverprintConfiguration(const CObjectId& id) const override {
    return table.Find(id);
  }
  DB::OverprintConfigurationListGroup table;
};

class OneModuleHandler : public IModuleHandler {
 public:
  // Answers only for the query interface. With `query` null even that finds nothing, which is how
  // a test takes the query module away from a configurator that is already running.
  IModule* FindModule(const ClassID& id) override { return id.IsA(IQueryModule::s_ClassID) ? query : nullptr; }
  bool RemoveModule(IModule*) override { return true; }
  bool RemoveModuleInterfaces(const ClassID&) override { return true; }
  IModule* query = nullptr;
};

class Listener : public IViewConfigurationListener {
 public:
  // Keeps repeats and order, so the size of `heard` is the number of notifications.
  void OnViewConfigurationChanged(const CObjectId& configuration) override { heard.push_back(configuration); }
  std::vector<CObjectId> heard;
};

class ViewConfiguratorTest : public xmltest::XmlFolderTest {
 protected:
  // Builds the "Screen" group with two pages and drives it until its layers are entered, so that a
  // configuration has a page to reach. A fatal failure here skips the test body but not TearDown,
  // which therefore has to cope with a half-built fixture.
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    g_received = &m_received;
    // The source has to be in place before any layer is acquired or stepped, as the pages come
    // from it.
    Layers::SetPageSource(&m_pages);
    Manager()->Reset();
    Layers::LayerGroup* group = Manager()->GetGroup(CObjectId("Screen"));
    ASSERT_NE(group, nullptr);
    Layers::LayerTable& incoming = group->GetIncomingTable();
    incoming.Clear();
    const char* pages[] = {"Bar", "Body"};
    // The array index is the slot: "Bar" goes to slot 0 and "Body" to slot 1.
    for (int slot = 0; slot < 2; ++slot) {
      Layers::LayerRecord record;
      record.slotIndex = slot;
      record.pageName.Assign(pages[slot]);
      incoming.Set(slot, group->AcquireLayer(record, group->GetId()));
    }
    bool entered = false;
    // The limit of 20 frames, about 0.67 seconds of layer time, turns a group that never settles
    // into a failed assertion instead of an endless loop.
    for (int frame = 0; frame < 20 && !entered; ++frame) {
      entered = group->Step(m_data) && group->AreLayersEntered();
      // The test reports the label itself, to the pages that exist by this frame. It comes after
      // Step, so pages created during the step get it in the same frame.
      for (Widgets::View* view : m_pages.pages) view->OnMovieFrameLabel("FRM_NAV_EN");
      Manager()->Update(1.0f / 30.0f);
    }
    ASSERT_TRUE(entered);
    m_handler.query = &m_query;
    m_module.handler = &m_handler;
  }
  // The order matters: the manager is reset while the pages still exist, then the pages are
  // deleted, and only then do the source and the record list go.
  void TearDown() override {
    m_module.handler = nullptr;
    Manager()->Reset();
    for (Widgets::View* view : m_pages.pages) delete view;
    Layers::SetPageSource(nullptr);
    g_received = nullptr;
    xmltest::XmlFolderTest::TearDown();
  }
  static Layers::LayerManager* Manager() { return Layers::LayerManager::GetInstance(); }
  // The event data is the address of the name pointer, not the text itself. That address is a
  // parameter of this function, so a handler may use it only during the call. Without a name the
  // data is null.
  static void Raise(const char* path, const char* name = nullptr) {
    EventRegistry::GetInstance()->RaiseEvent(path, nullptr, name != nullptr ? static_cast<void*>(&name) : nullptr);
  }
  void LoadTable(const std::string& text) {
    Write("DB_OverprintConfigurationList.xml", text);
    // A fatal assertion in a helper leaves only the helper. The test would run on with whatever
    // the table holds, and its later checks would fail too.
    ASSERT_TRUE(m_query.table.LoadPackage("DB_OverprintConfigurationList.xml", CObjectId("Base"), nullptr));
  }

  std::vector<Received> m_received;
  ProbePages m_pages;
  Layers::LayerStateData m_data;
  QueryFromTable m_query;
  OneModuleHandler m_handler;
  // Declared last, so it is destroyed first, while the handler and the query it was joined to
  // still exist.
  ViewConfiguratorModule m_module{Layers::LayerManager::GetInstance()};
};

// The prefixes are built from the enumerators, so the expected texts follow the type numbers
// whatever they are.
const std::string kBool = std::to_string(KIV::kVariantBool);
const std::string kInt = std::to_string(KIV::kVariantInt);
const std::string kString = std::to_string(KIV::kVariantString);

TEST_F(ViewConfiguratorTest, AnInlineTextSendsTheActionWithItsTypedArgumentsToThePageOfTheGroup) {
  struct Case {
    const char* text;
    std::vector<std::string> arguments;  // empty with sent false: nothing arrives
    bool sent;
  };
  // The parts between '#' are page, action, arguments and group; '!' parts the arguments and ':'
  // parts type from value. The first row thus gives "Body" an int 7 and a string "red" within
  // "Screen". A fifth part is ignored, while fewer than four send nothing.
  const Case cases[] = {
      {"Body#Configure#int:7!string:red#Screen", {kInt + ":7", kString + ":red"}, true},
      {"Body#Configure#bool:true#Screen#extra", {kBool + ":true"}, true},
      {"Body#Configure#int#Screen", {}, true},           // no ':': no argument
      {"Body#Configure##Screen", {}, true},
      {"Body#Configure#int:1", {}, false},               // three parts
      {"Body#Configure#int:1#OtherGroup", {}, false},    // no such group
      {"Missing#Configure#int:1#Screen", {}, false},     // no such page
      {"Body#NoSuchAction#int:1#Screen", {}, false},
      {"", {}, false},
  };
  for (const Case& c : cases) {
    m_received.clear();
    m_module.ApplyInline(c.text);
    if (!c.sent) {
      EXPECT_TRUE(m_received.empty()) << c.text;
      continue;
    }
    // Exactly one record also proves that "Bar", in the same group, was left alone.
    ASSERT_EQ(m_received.size(), 1u) << c.text;
    EXPECT_EQ(m_received[0].page, "Body") << c.text;
    EXPECT_EQ(m_received[0].arguments, c.arguments) << c.text;
  }
  // With no layer manager there is no group to look in, so the text that worked above reaches
  // nobody.
  ViewConfiguratorModule without(nullptr);
  m_received.clear();
  without.ApplyInline("Body#Configure#int:7#Screen");
  EXPECT_TRUE(m_received.empty());
}

TEST_F(ViewConfiguratorTest, ADatabaseConfigurationAppliesEachEntryOrTellsTheListenersWhenEmpty) {
  // The second entry writes its tags in lower case and puts one Type before its Value; the checks
  // below expect both spellings and both orders to be read alike.
  LoadTable(R"(<OverprintConfigurationLists>
      <OverprintConfigurationList Key="ShowBoth">
        <OverprintConfiguration>
          <ViewName>Bar</ViewName><Action>Configure</Action><LayerGroup>Screen</LayerGroup>
          <ValueList><Value><Value>3</Value><Type>int</Type></Value></ValueList>
        </OverprintConfiguration>
        <OverprintConfiguration>
          <viewname>Body</viewname><action>Configure</action><layergroup>Screen</layergroup>
          <ValueList><Value><Type>bool</Type><Value>false</Value></Value><Value><Value>go</Value><Type>string</Type></Value></ValueList>
        </OverprintConfiguration>
      </OverprintConfigurationList>
      <OverprintConfigurationList Key="Nothing"/>
    </OverprintConfigurationLists>)");
  Listener first;
  Listener second;
  m_module.AddListener(&first);
  m_module.AddListener(nullptr);
  m_module.AddListener(&second);
  // Two, not three: the null listener is not taken.
  EXPECT_EQ(m_module.GetListenerCount(), 2);

  m_module.ApplyFromDB(CObjectId("ShowBoth"));
  // Entries are applied in table order, "Bar" before "Body", each with its own arguments.
  ASSERT_EQ(m_received.size(), 2u);
  EXPECT_EQ(m_received[0].page, "Bar");
  EXPECT_EQ(m_received[0].arguments, (std::vector<std::string>{kInt + ":3"}));
  EXPECT_EQ(m_received[1].page, "Body");
  EXPECT_EQ(m_received[1].arguments, (std::vector<std::string>{kBool + ":false", kString + ":go"}));
  EXPECT_TRUE(first.heard.empty());

  m_received.clear();
  // "Nothing" exists in the table but has no entries, and this is the one case that notifies.
  m_module.ApplyFromDB(CObjectId("Nothing"));
  EXPECT_TRUE(m_received.empty());
  EXPECT_EQ(first.heard, (std::vector<CObjectId>{CObjectId("Nothing")}));
  EXPECT_EQ(second.heard.size(), 1u);

  // An unknown configuration is no empty one; without the query module nothing happens.
  m_module.ApplyFromDB(CObjectId("Unknown"));
  m_module.RemoveListener(&first);
  m_module.ApplyFromDB(CObjectId("Nothing"));
  EXPECT_EQ(first.heard.size(), 1u);
  // One call before and one after the removal make two. Had "Unknown" counted as empty, there
  // would be three here and two for the first listener.
  EXPECT_EQ(second.heard.size(), 2u);
  m_handler.query = nullptr;
  m_module.ApplyFromDB(CObjectId("ShowBoth"));
  EXPECT_TRUE(m_received.empty());
}

TEST_F(ViewConfiguratorTest, MappedEventsAndBoundPathsApplyTheirConfigurationUntilUnmapped) {
  // The root tag differs from the one in the test above, and the loader takes both. "Crash" has no
  // ValueList, so its action arrives without arguments.
  LoadTable(R"(<L>
      <OverprintConfigurationList Key="Win"><OverprintConfiguration><ViewName>Body</ViewName><Action>Configure</Action>
        <LayerGroup>Screen</LayerGroup><ValueList><Value><Value>1</Value><Type>int</Type></Value></ValueList></OverprintConfiguration></OverprintConfigurationList>
      <OverprintConfigurationList Key="Crash"><OverprintConfiguration><ViewName>Bar</ViewName><Action>Configure</Action>
        <LayerGroup>Screen</LayerGroup></OverprintConfiguration></OverprintConfigurationList>
    </L>)");
  EXPECT_TRUE(m_module.MapEvent(CObjectId("RaceWon"), CObjectId("Win")));
  EXPECT_FALSE(m_module.MapEvent(CObjectId("RaceWon"), CObjectId("Crash")));  // the first mapping stays
  EXPECT_TRUE(m_module.BindEventPath("Race/Player/Crash", CObjectId("Crash")));
  EXPECT_FALSE(m_module.BindEventPath("Race/Player/Crash", CObjectId("Win")));
  EXPECT_EQ(m_module.GetBoundPathCount(), 1);

  // Converted events share one path and are told apart by the name in their data. A bound path
  // carries no data here, so the path itself is the key. Of the three events raised, only the
  // unmapped name applies nothing.
  Raise("UI/EventConverted", "RaceWon");
  Raise("UI/EventConverted", "SomethingElse");
  Raise("Race/Player/Crash");
  ASSERT_EQ(m_received.size(), 2u);
  EXPECT_EQ(m_received[0].page, "Body");
  EXPECT_EQ(m_received[0].arguments, (std::vector<std::string>{kInt + ":1"}));
  EXPECT_EQ(m_received[1].page, "Bar");

  // Unmapped, the path keeps its subscription but finds nothing; mapped again it applies again.
  KIV::CGrowableArray<CObjectId> events;
  events.PushBack(CObjectId("RaceWon"));
  events.PushBack(CObjectId("Race/Player/Crash"));
  events.PushBack(CObjectId("NeverMapped"));
  // One list removes both kinds, since a bound path is mapped under its own text as id. An id that
  // was never mapped does no harm to the others.
  m_module.UnmapEvents(events);
  EXPECT_EQ(m_module.GetMappedEventCount(), 0);
  m_received.clear();
  Raise("UI/EventConverted", "RaceWon");
  Raise("Race/Player/Crash");
  EXPECT_TRUE(m_received.empty());
  // The binding succeeds because the mapping is gone, yet the path count stays at one. A second
  // subscription would make the single event below send two actions.
  EXPECT_TRUE(m_module.BindEventPath("Race/Player/Crash", CObjectId("Win")));
  EXPECT_EQ(m_module.GetBoundPathCount(), 1);
  Raise("Race/Player/Crash");
  ASSERT_EQ(m_received.size(), 1u);
  // "Body" shows that the new configuration, "Win", is applied and not the earlier "Crash".
  EXPECT_EQ(m_received[0].page, "Body");
}

TEST_F(ViewConfiguratorTest, TheMenuStatesReachTheModuleThroughItsAccess) {
  MenuStates::IViewConfiguratorAccess* access = GetViewConfiguratorModuleAccess();
  ASSERT_NE(access, nullptr);
  access->ApplyInlineConfiguration(&m_module, "Bar#Configure#int:2#Screen");
  access->RegisterEvent(&m_module, CObjectId("E"), CObjectId("C"));
  access->RegisterEventPath(&m_module, "UI/Some/Path", CObjectId("C"));
  // A plain event and a bound path share the same count, so one of each gives two. Removing "E"
  // below leaves the path.
  EXPECT_EQ(m_module.GetMappedEventCount(), 2);
  KIV::CGrowableArray<CObjectId> events;
  events.PushBack(CObjectId("E"));
  access->UnregisterEvents(&m_module, events);
  EXPECT_EQ(m_module.GetMappedEventCount(), 1);
  // Another module is not taken for the configurator.
  QueryFromTable other;
  // The access is handed a module of another kind and must do nothing. The one record left, with
  // the value 2, comes from the earlier call; a value of 3 would mean that the wrong module was
  // used.
  access->ApplyInlineConfiguration(&other, "Bar#Configure#int:3#Screen");
  ASSERT_EQ(m_received.size(), 1u);
  EXPECT_EQ(m_received[0].arguments, (std::vector<std::string>{kInt + ":2"}));
}

}  // namespace view_configurator_tests
