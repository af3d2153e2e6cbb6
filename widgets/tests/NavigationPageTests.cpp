// The navigation sample page built by the page factory as the program registers it, over a movie of
// ten list items: pad requests move the list's focus and window and the answers reach the list's
// behaviours as events; a model commit rewrites the resolver's label once; a transformation rule
// fans one pad action out to two named elements.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"
#include "movieplayer/tests/PlayTestSupport.h"
#include "widgets/behaviours/NavigationBehaviour.h"
#include "widgets/behaviours/TextEntryResolver.h"
#include "widgets/controls/Button.h"
#include "widgets/controls/Label.h"
#include "widgets/controls/List.h"
#include "widgets/dataview/WrappedProperty.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/PageLayerAccess.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "widgets/views/View.h"
#include "xmllib/ZL_XmlDoc.h"

namespace navigation_page_tests {

using Widgets::List;
using Widgets::View;
using Widgets::Descriptors::CPageFactory;
using Strings = std::vector<std::string>;

std::string ReadData(const char* name) {
  std::ifstream in(std::string(ZEPH_WIDGETS_TEST_DATA) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What reaches an element's behaviours from other senders, by name among the ones the page answers.
class Probe : public Widgets::TBehaviour<Widgets::UIElementCommon> {
 public:
  Probe(const char* name, Strings* log, std::vector<const char*> names)
      : TBehaviour(name, nullptr), m_log(log), m_names(std::move(names)) {}
  bool HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) override {
    for (const char* name : m_names) {
      if (action == CObjectId(name)) m_log->push_back(name);
    }
    return false;
  }

 private:
  Strings* m_log;
  std::vector<const char*> m_names;
};

// The layers' side of the pages: one data view per page, made on first use, gone with the test.
class PageDataViews : public Widgets::Descriptors::IPageLayerAccess {
 public:
  Widgets::DataView::IModel* AcquireSharedDataView(const CObjectId& id, const CObjectId&) override {
    if (m_model == nullptr) m_model.reset(CPageFactory::GetInstance()->CreateDataViewById(id));
    return m_model.get();
  }

 private:
  std::unique_ptr<Widgets::DataView::IModel> m_model;
};

class NavigationPageTest : public movietest::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_TRUE(MakeMovie("Menu/NavigationSample.kzf", ReadData("NavigationSample.kzf.txt")));
    std::ofstream("NavigationSample.xml") << ReadData("NavigationSample.xml");
    std::ofstream("list.xml") << "<List><Descriptor file=\"NavigationSample.xml\"/></List>";
    // The director's registrations.
    Widgets::RegisterWidgetClasses();
    m_factory = CPageFactory::GetInstance();
    ASSERT_NE(m_factory, nullptr);
    m_factory->SetPlayer(m_player);
    m_previousLayers = Widgets::Descriptors::GetPageLayerAccess();
    Widgets::Descriptors::SetPageLayerAccess(&m_layers);
    ASSERT_TRUE(m_factory->LoadDescriptorList("list.xml"));
  }
  void TearDown() override {
    if (m_view != nullptr && m_view->GetFlashFile() != nullptr) m_player->CloseFlashFile(m_view->GetFlashFile()->GetFileNumber());
    for (int frame = 0; frame < 3; ++frame) m_player->Update(1.0f / 30.0f);
    m_factory->SetPlayer(nullptr);
    Widgets::Descriptors::SetPageLayerAccess(m_previousLayers);
    PlayTest::TearDown();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) m_player->Update(1.0f / 30.0f);
  }
  void Pad(Widgets::UIElementCommon* element, const char* action) {
    m_log.clear();
    element->PostAction(CObjectId(action), Widgets::Behaviour::NoValue(), CObjectId("Pad"));
  }

  CPageFactory* m_factory = nullptr;
  PageDataViews m_layers;
  Widgets::Descriptors::IPageLayerAccess* m_previousLayers = nullptr;
  View* m_view = nullptr;
  Strings m_log;
};

TEST_F(NavigationPageTest, PadRequestsMoveTheListAndTheAnswersReachItsBehaviours) {
  m_view = m_factory->CreateViewByName("NavigationSamplePage");
  ASSERT_NE(m_view, nullptr);
  ASSERT_NE(m_view->GetFlashFile(), nullptr);
  auto* list = dynamic_cast<List*>(m_view->FindChild("LIST", false));
  ASSERT_NE(list, nullptr);
  Frames(2);
  ASSERT_NE(list->GetPlacedObject(), nullptr) << "the list holds its clip";
  ASSERT_EQ(list->GetItemCount(), 10);
  auto* item = dynamic_cast<Widgets::Button*>(list->GetItem(6));
  ASSERT_NE(item, nullptr);
  EXPECT_NE(item->GetPlacedObject(), nullptr) << "each item holds its clip in the list's";
  EXPECT_EQ(list->GetDataNumber(), 10);
  ASSERT_TRUE(list->AddChild(new Probe("probe", &m_log,
                                       {"NextDataNavigationDone", "NextDataNavigationFail", "NextNavigationFailAtLastine",
                                        "GridNavNextStepDone", "GridNavNextLineDone", "NextIndexFocusDone",
                                        "NextIndexFocusFail", "ReSetFocusFinished"})));

  // The grid steps the focus along the first line, the focus behaviour applies it.
  Pad(list, "GridNavNextStepRequest");
  EXPECT_EQ(m_log, Strings{"GridNavNextStepDone"});
  EXPECT_EQ(list->GetFocusIndex(), 1);
  Pad(list, "NextIndexFocusRequest");
  EXPECT_EQ(m_log, Strings{"NextIndexFocusDone"});
  EXPECT_EQ(list->GetFocusIndex(), 2);
  EXPECT_EQ(list->GetItem(2)->GetLayer(), 1) << "\"ChangeLayerOnFocus\" raises the focused item";
  EXPECT_TRUE(static_cast<Widgets::Button*>(list->GetItem(2))->HasFocusRequest());
  // The window scrolls, then waits for the scroll to be shown.
  Pad(list, "NextDataNavigationRequest");
  EXPECT_EQ(m_log, Strings{"NextDataNavigationDone"});
  EXPECT_EQ(list->GetCurrentIndex(), 1);
  Pad(list, "NextDataNavigationRequest");
  EXPECT_TRUE(m_log.empty());
  Pad(list, "StopWaitNavigation");
  list->SetCurrentIndex(9, false);
  list->SetFocusIndex(0);
  Pad(list, "NextDataNavigationRequest");
  EXPECT_EQ(m_log, (Strings{"NextDataNavigationFail", "NextNavigationFailAtLastine"}));
  Frames(1);
}

TEST_F(NavigationPageTest, AModelCommitRewritesTheResolversLabelOnce) {
  m_view = m_factory->CreateViewByName("NavigationSamplePage");
  ASSERT_NE(m_view, nullptr);
  auto* label = dynamic_cast<Widgets::Label*>(m_view->FindChild("TXT_count", false));
  ASSERT_NE(label, nullptr);
  auto* resolver = dynamic_cast<Widgets::TextEntryResolver*>(label->FindChild("CountText", false));
  ASSERT_NE(resolver, nullptr);
  EXPECT_EQ(label->GetText().GetKey(), CObjectId("NAV_SAMPLE_COUNT"));
  const auto param = [label](const char16_t* name) {
    for (const TextLib::TextEntry::Param& p : label->GetText().GetParams()) {
      if (std::u16string(p.name.c_str()) == name) return std::u16string(p.value.text.c_str());
    }
    return std::u16string(u"<none>");
  };
  EXPECT_EQ(param(u"Unit"), u"laps");
  EXPECT_EQ(param(u"Count"), u"5") << "the bound value of the page's data";
  // Seen before the resolver (priority 1, once the label sorts its behaviours), which takes every action.
  ASSERT_TRUE(label->AddChild(new Probe("probe", &m_log, {"TextChanged"})));
  Pad(label, "SORT_BEHAVIOURS_PRIORITY");
  ASSERT_EQ(std::string(label->GetBehaviourEntry(0).behaviour->GetName()), "probe");
  ASSERT_NE(m_view->GetModel(), nullptr);
  const int six = 6;
  m_view->GetModel()->SetValueAt("Count", &six);
  EXPECT_EQ(param(u"Count"), u"5") << "nothing before the commit";
  m_view->GetModel()->Commit();
  EXPECT_EQ(param(u"Count"), u"6");
  EXPECT_EQ(m_log, Strings{"TextChanged"}) << "the label is rewritten once";

  // Once the label holds its clip, the resolver is published under the page and the label.
  Frames(2);
  ASSERT_NE(label->GetPlacedObject(), nullptr);
  const KIV::MetadataRegistryContext::Entry* entry =
      KIV::MetadataRegistry::GetEntry("ZiduDI.NavigationSamplePage.TXT_count.CountText");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->m_pObject, static_cast<void*>(resolver));
  const KIV::Metadata::Property* text = entry->m_pClass->GetProperty("Text");
  ASSERT_NE(text, nullptr);
  const auto* shown = static_cast<const TextLib::TextEntry*>(text->GetDataPtr(entry->m_pObject, 0));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetKey(), CObjectId("NAV_SAMPLE_COUNT"));
}

TEST_F(NavigationPageTest, APadActionFansOutToTwoNamedElements) {
  m_view = m_factory->CreateViewByName("NavigationSamplePage");
  ASSERT_NE(m_view, nullptr);
  auto* list = dynamic_cast<List*>(m_view->FindChild("LIST", false));
  ASSERT_NE(list, nullptr);
  Frames(2);
  ASSERT_TRUE(list->AddChild(new Probe("probe", &m_log, {"GridNavNextLineDone"})));
  ASSERT_TRUE(m_view->AddChild(new Probe("viewProbe", &m_log, {"SetPropertyFinish"})));
  EXPECT_FALSE(list->IsCircularData());
  Pad(m_view, "PAD_DOWN");
  // The list, a widget, takes the line request through its queue; "marks", a behaviour of the page,
  // sets the list's property at once.
  EXPECT_EQ(list->GetFocusIndex(), 5);
  EXPECT_TRUE(list->IsCircularData());
  EXPECT_EQ(m_log, (Strings{"GridNavNextLineDone", "SetPropertyFinish"}));
  m_view->PostAction(CObjectId("PAD_DOWN"), Widgets::Behaviour::NoValue(), CObjectId("Mouse"));
  EXPECT_EQ(list->GetFocusIndex(), 5) << "the rule is the pad's only";
}

}  // namespace navigation_page_tests
