// The menus' navigation bar controller over the sample database (with button lists of its own) and
// the shipped bar data view: the rows it copies from a list, the new buttons it marks as the bar
// grows, the flags its messages set for the view to read, and the responses it hands on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/macro/MacroController.h"
#include "gamedata/tests/SampleDbTest.h"
#include "genericlib/events/Subscriber.h"
#include "genericlib/queries/QueryResultHolder.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"
#include "screens/frontend/DynamicNavBarController.h"
#include "screens/tests/PageTestSupport.h"
#include "screens/tests/ShippedPageViews.h"

namespace dynamic_nav_bar_controller_tests {

using pagetest::ValueAt;

// The bar's view: counts its data requests and reads the controller's flags from the registry
// context it is handed, as the view does.
class BarView : public IDataRequester {
 public:
  // The argument is the registry context that the page was made with. Two lines are appended to
  // read for each request, and nothing clears them, so a test sees the whole history of the flags
  // in order.
  void RequestData(void* argument) override {
    ++requests;
    const MetadataRegistryHandle source{static_cast<KIV::MetadataRegistryContext*>(argument)};
    for (const char* path : {"Controller/Visible", "Controller/Enabled"}) {
      QueryResultHolder holder;
      // The text stays "?" when the path can't be resolved, so a missing flag shows up as a
      // readable mismatch and not as a stale value.
      char text[16] = "?";
      if (ExecuteMetadataQuery(&source, path, holder) && holder.GetResult().GetProperty() != nullptr) {
        holder.GetResult().GetProperty()->PrintValue(holder.GetResult().GetResult(0), text, sizeof(text));
      }
      read.push_back(std::string(path) + "=" + text);
    }
  }
  bool OnModelChanged(Widgets::DataView::IModel*) override { return false; }
  int requests = 0;
  std::vector<std::string> read;
};

class Listener : public LayerMessageObserver {
 public:
  // The subscription is declared after the items, so it is built last and destroyed first, and the
  // vector still exists for as long as the listener is subscribed.
  Listener() : subscription(this) {}
  void OnLayerMessage(const LayerMessage& message) override { items.push_back(message); }
  std::vector<LayerMessage> items;
  SubscriberHelper<LayerMessageObserver> subscription;
};

class DynamicNavBarControllerTest : public gdtest::SampleDbTest {
 protected:
  // Adds two lists to the sample's button lists. NAV_FOUR begins with the same two buttons as
  // NAV_TWO, so switching from one to the other is pure growth of the bar.
  void EditDatabase() override {
    const auto button = [](const char* name, bool visible) {
      // A hidden button has no Visible element at all, so these lists also cover the default for a
      // missing one. The response is the name with "R_" in front, which lets a test tell the two
      // apart.
      return std::string("<Button><Name>") + name + "</Name><Text entry=\"NAVBAR_SELECT\" row=\"0\"/><Response>R_" + name +
             "</Response>" + (visible ? "<Visible>yes</Visible>" : "") + "<State>LOCKED</State></Button>";
    };
    InsertBeforeClose("DB_ButtonLists.xml", "</ButtonLists>",
                      "<ButtonList Key=\"NAV_TWO\">" + button("PCBTN_confirm", true) + button("PCBTN_back", true) +
                          "</ButtonList><ButtonList Key=\"NAV_FOUR\">" + button("PCBTN_confirm", true) +
                          button("PCBTN_back", true) + button("PCBTN_extra1", false) + button("PCBTN_extra2", true) +
                          "</ButtonList>");
  }
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    ASSERT_TRUE(views.Load());
    bar = views.Add("DynamicNavBarDataView");
    ASSERT_NE(bar, nullptr);
  }
  // The page goes first, while the state machine factory and the database it was made over still
  // exist.
  void TearDown() override {
    page.reset();
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    gdtest::SampleDbTest::TearDown();
  }
  // Builds a fresh page over fresh parameters. A null list leaves the parameter out entirely,
  // which is a different case from naming a list that the database lacks. The reference is to the
  // object owned by the fixture's page, so it dies with the next call or with a reset of the page.
  DynamicNavBarController& Make(const char* list) {
    params = ViewParams();
    if (list != nullptr) {
      KIV::GVariant id;
      id.SetId(CObjectId(list));
      SetViewParam(params, "NavBarButtonList", id);
    }
    page = pagetest::MakePage("DynamicNavBarController", &macro, &sink, &context, &view);
    EXPECT_NE(page, nullptr);
    page->SetParams(&params);
    return static_cast<DynamicNavBarController&>(*page);
  }
  // The state's parameters now name another list.
  void UseList(const char* list) {
    KIV::GVariant id;
    id.SetId(CObjectId(list));
    // The same parameter object is changed and handed over again. The bar's rows don't follow by
    // themselves: the test calls OnReenter afterwards to have them filled from the new list.
    SetViewParam(params, "NavBarButtonList", id);
    page->SetParams(&params);
  }
  unsigned Rows() { return pagetest::RowsOf(bar->FindByPath("DynamicButtonList"), "Buttons"); }
  template <class T>
  T Row(unsigned i, const char* field) {
    return ValueAt<T>(bar, ("DynamicButtonList/Buttons/" + std::to_string(i) + "/" + field).c_str());
  }
  std::vector<bool> NewFlags() {
    // One flag per row, in the order of the bar, so a whole fill is compared at once, including
    // the number of rows.
    std::vector<bool> out;
    for (unsigned i = 0; i < Rows(); ++i) out.push_back(Row<bool>(i, "New"));
    return out;
  }

  pagetest::ShippedDataViews views;
  Widgets::DataView::IModel* bar = nullptr;
  KIV::MetadataRegistryContext context{&KIV::MetadataRegistry::s_oSingleton};
  BarView view;
  // The page gets the address of these parameters, so they are declared before it and outlive it.
  ViewParams params;
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  pagetest::PagePtr page;
};

TEST_F(DynamicNavBarControllerTest, TheRowsAreTheListsButtonsAndOnlyTheBarsNewVisibleOnesAreNew) {
  DynamicNavBarController& controller = Make("NAV_TWO");
  controller.OnEnter();
  ASSERT_EQ(Rows(), 2u);
  const char* name = nullptr;
  ASSERT_TRUE(Widgets::DataView::ReadAs<const char*>(bar->FindByPath("DynamicButtonList/Buttons/1/Name"), &name));
  EXPECT_STREQ(name, "PCBTN_back");
  const char* response = nullptr;
  ASSERT_TRUE(Widgets::DataView::ReadAs<const char*>(bar->FindByPath("DynamicButtonList/Buttons/1/Response"), &response));
  EXPECT_STREQ(response, "R_PCBTN_back");
  EXPECT_EQ(Row<TextLib::TextEntry>(0, "Text").GetKey(), CObjectId("NAVBAR_SELECT"));
  EXPECT_TRUE(Row<bool>(0, "Visible"));
  // Whether a button is new depends on the rows the bar had before the fill: it had none here, so
  // both count as new. Filling two rows over two then gives no new one, and filling four over two
  // leaves only rows 2 and 3 as candidates.
  EXPECT_EQ(NewFlags(), (std::vector<bool>{true, true})) << "an empty bar's buttons all appear";

  controller.OnReenter();
  EXPECT_EQ(NewFlags(), (std::vector<bool>{false, false})) << "the same list again: nothing new";

  // Two buttons more: the third is hidden, so only the fourth is new.
  UseList("NAV_FOUR");
  controller.OnReenter();
  ASSERT_EQ(Rows(), 4u);
  EXPECT_EQ(NewFlags(), (std::vector<bool>{false, false, false, true}));
  EXPECT_FALSE(Row<bool>(2, "Visible"));
  // The hidden third button still takes up a row, so the indices of the bar match those of the
  // list. It is only kept from being marked as new or for update.
  EXPECT_FALSE(Row<bool>(2, "Update"));
}

TEST_F(DynamicNavBarControllerTest, WithoutItsListOrParameterTheBarIsLeftAlone) {
  // Both ways of having no list must end alike: Fill reports false and the bar keeps its zero
  // rows.
  for (const char* list : {static_cast<const char*>(nullptr), "NO_SUCH_LIST"}) {
    SCOPED_TRACE(list != nullptr ? list : "no parameter");
    DynamicNavBarController& controller = Make(list);
    EXPECT_FALSE(controller.Fill());
    EXPECT_EQ(Rows(), 0u);
  }
}

TEST_F(DynamicNavBarControllerTest, ItsMessagesSetTheFlagsTheViewReadsAndRefreshIt) {
  DynamicNavBarController& controller = Make("NAV_TWO");
  const auto message = [&controller](const char* name) {
    LayerMessage m;
    m.item = CObjectId(name);
    controller.OnLayerMessage(m);
  };
  message("NAVBAR_HIDE");
  // The message is repeated on purpose: the second one changes no flag and must refresh the view
  // all the same.
  message("NAVBAR_HIDE");
  EXPECT_FALSE(controller.IsBarVisible());
  EXPECT_EQ(view.requests, 2) << "each message refreshes the view";
  message("NAVBAR_DISABLE");
  message("NAVBAR_SHOW");
  message("SOMETHING_ELSE");
  EXPECT_EQ(view.requests, 4) << "other messages are ignored";
  // Four requests of two lines each. The flags are independent: disabling leaves the bar hidden,
  // and showing it again leaves it disabled. Each pair already holds the new value, so the flag is
  // set before the view is asked to read.
  EXPECT_EQ(view.read, (std::vector<std::string>{"Controller/Visible=false", "Controller/Enabled=true",
                                                 "Controller/Visible=false", "Controller/Enabled=true",
                                                 "Controller/Visible=false", "Controller/Enabled=false",
                                                 "Controller/Visible=true", "Controller/Enabled=false"}));
  message("NAVBAR_ENABLE");
  EXPECT_TRUE(controller.IsBarEnabled());
  // Destroying the page must take its "Controller" entry out of the registry context, which lives
  // on in the fixture. Otherwise the path would still resolve to an object that is gone.
  page.reset();
  QueryResultHolder holder;
  const MetadataRegistryHandle source{&context};
  EXPECT_FALSE(ExecuteMetadataQuery(&source, "Controller/Visible", holder)) << "its registry entry goes with it";
}

TEST_F(DynamicNavBarControllerTest, ButtonResponsesGoToTheListenersAndStretchingWaitsForItsParameter) {
  DynamicNavBarController& controller = Make("NAV_TWO");
  controller.OnEnter();
  Listener listener;
  // The listener is a local and the page belongs to the fixture, so the listener goes first. Its
  // subscription member is what ties it to the controller's list.
  listener.subscription.Subscribe(&controller.GetListeners());
  pagetest::Act(controller, "R_PCBTN_back");
  pagetest::Act(controller, "VIEW_DISPLAYED");
  ASSERT_EQ(listener.items.size(), 1u) << "the page being shown is not a response";
  EXPECT_EQ(listener.items[0].item, CObjectId("R_PCBTN_back"));
  EXPECT_EQ(listener.items[0].target, LayerMessageAllTarget());

  // "FRM_NAV_EN" stretches the buttons only when the page says how.
  bool before = Row<bool>(0, "AutoScaleIfTooBig");
  pagetest::Act(controller, "FRM_NAV_EN");
  EXPECT_EQ(Row<bool>(0, "AutoScaleIfTooBig"), before);
  KIV::GVariant stretch;
  stretch.SetBool(!before);
  SetViewParam(params, "StretchNavBarButtons", stretch);
  controller.SetParams(&params);
  pagetest::Act(controller, "FRM_NAV_EN");
  EXPECT_EQ(Row<bool>(0, "AutoScaleIfTooBig"), !before);
  EXPECT_EQ(Row<bool>(1, "AutoScaleIfTooBig"), !before);
  // The stretch message is used up by the controller: the count is still the one response from
  // before.
  EXPECT_EQ(listener.items.size(), 1u);
}

}  // namespace dynamic_nav_bar_controller_tests
