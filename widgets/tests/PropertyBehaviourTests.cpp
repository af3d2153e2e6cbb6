// The property behaviours: values written below the target on "SetPropertyStart" (constants,
// references converted between types, text functions), runtime links that follow their source,
// and the tooltip values with their defaults.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "genericlib/properties/PropertiesRegister.h"
#include "widgets/behaviours/SetPropertyBehaviour.h"
#include "widgets/behaviours/TooltipValuesBehaviour.h"
#include "widgets/controls/List.h"
#include "widgets/core/UIElementCommon.h"
#include "widgets/dataview/DataViewConverterMap.h"

namespace property_behaviour_tests {

using Text = KIV::TString<char>;
using Widgets::SetPropertyBehaviour;

// A plug-in holding one bound property of each handled kind.
class Holder : public Widgets::Plugin {
 public:
  // Each property goes in by address, which lets a path such as "a.Count" be resolved through the
  // holder's name and then the property's own.
  explicit Holder(const char* name) : Plugin(name, nullptr) {
    for (Widgets::DataView::IModelBinder* p :
         std::initializer_list<Widgets::DataView::IModelBinder*>{&count, &real, &text, &flag, &id}) {
      RegisterElement(p);
    }
  }
  // Members are destroyed before the base class, so the registered addresses are dropped here,
  // while the properties they point to still exist.
  ~Holder() override { ClearElements(); }
  Widgets::DataView::UIProperty<int> count{"Count", 0};
  Widgets::DataView::UIProperty<float> real{"Real", 0.0f};
  Widgets::DataView::UIProperty<Text> text{"Text"};
  Widgets::DataView::UIProperty<bool> flag{"Flag", false};
  Widgets::DataView::UIProperty<CObjectId> id{"Id"};
};

// Notes the finish actions that reach the page it is a child of. The log belongs to the test, and
// only a pointer to it is kept.
class FinishLog : public Widgets::TBehaviour<Widgets::UIElementCommon> {
 public:
  explicit FinishLog(std::vector<std::string>* log) : TBehaviour("log", nullptr), m_log(log) {}
  // Returns false for each action, the two it logs included, so it never reports one as handled.
  bool HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) override {
    for (const char* name : {"SetPropertyFinish", "RuntimeLinkFinish"}) {
      if (action == CObjectId(name)) m_log->push_back(name);
    }
    return false;
  }

 private:
  std::vector<std::string>* m_log;
};

// A target page with two holders, the behaviour under test and the log. The members are built in
// declaration order before the constructor body runs, so the children already exist when they are
// added. They are made with new and handed to the page; the tests never delete them.
struct Page {
  Page() {
    EXPECT_TRUE(page.AddChild(a));
    EXPECT_TRUE(page.AddChild(b));
    EXPECT_TRUE(page.AddChild(set));
    EXPECT_TRUE(page.AddChild(new FinishLog(&log)));
    SetPropertyBehaviour::RegisterProperties(r);
    // The game registers the data-binding conversions at start-up.
    Widgets::DataView::RegisterDataViewConverters();
  }
  // Sets a key by name through the register instead of calling the behaviour directly. A true
  // result means that the key was accepted, not that its value was usable: "a.Real" gives true and
  // still adds no assignment.
  bool Key(const char* key, const char* value) {
    Widgets::Plugin* root = set;
    return r.SetProperty(Widgets::SetPropertyBehaviourClassId().GetId(), root, CObjectId(key), value);
  }
  // Posts to the page, the behaviour's target. The tests read the log and the properties directly
  // afterwards, with no update in between.
  void Post(const char* action) { page.PostAction(CObjectId(action), Widgets::Behaviour::NoValue(), CObjectId("Pad")); }

  Widgets::UIElementCommon page{"page", nullptr};
  Holder* a = new Holder("a");
  Holder* b = new Holder("b");
  SetPropertyBehaviour* set = new SetPropertyBehaviour("set", nullptr);
  std::vector<std::string> log;
  CPropertiesRegister r;
};

TEST(SetPropertyBehaviourTest, ValuesReferencesAndFunctionsAreWrittenInOrder) {
  Page p;
  // A starting text that differs from the result makes the write visible. "007" must also keep its
  // zeros, which a detour through an integer would turn into "7".
  p.a->text.Set("before");
  EXPECT_TRUE(p.Key("AddPropertyToSet", "a.Count,42"));
  EXPECT_TRUE(p.Key("AddPropertyToSet", "a.Text,007"));       // handed on as text: a text keeps it
  EXPECT_TRUE(p.Key("AddPropertyToSet", "missing.Count,1"));  // resolves nothing: the others still run
  EXPECT_TRUE(p.Key("AddPropertyToSet", "a.Real"));           // one item: ignored
  // Reads a.Count, which the first assignment has just set to 42. The expected 42 in b.Count
  // therefore depends on the assignments running in the order they were added; read earlier, the
  // source would still give 0.
  EXPECT_TRUE(p.Key("AddPropertyToSetByReference", "b.Count,a.Count,int"));
  // The fourth item names the type to convert to, here from int 42 to 42.0f. With three items, as
  // in the line above, the one type serves both ends.
  EXPECT_TRUE(p.Key("AddPropertyToSetByReference", "b.Real,a.Count,int,real"));
  EXPECT_TRUE(p.Key("AddPropertyToSetByReference", "b.Text,a.Count,int,string"));
  EXPECT_TRUE(p.Key("AddPropertyToSetByReference", "b.Flag,a.Count,int,matrix"));  // no such type: nothing
  EXPECT_TRUE(p.Key("AddPropertyToSetByFunction", "a.Real,FirstListChild"));        // no list child
  // Nine keys were set and only the one-item "a.Real" is dropped. The missing holder and the
  // unknown type "matrix" still count, because they come to nothing only when the assignments run.
  EXPECT_EQ(p.set->GetAssignments().Count(), 8);
  p.Post("SetPropertyStart");
  // One finish is posted for the whole batch, even though some of its entries could not be carried
  // out.
  EXPECT_EQ(p.log, std::vector<std::string>{"SetPropertyFinish"});
  EXPECT_EQ(p.a->count.GetStored(), 42);
  EXPECT_EQ(std::string(p.a->text.GetStored().c_str()), "007");
  EXPECT_EQ(p.b->count.GetStored(), 42);
  EXPECT_FLOAT_EQ(p.b->real.GetStored(), 42.0f);
  EXPECT_EQ(std::string(p.b->text.GetStored().c_str()), "42");
  EXPECT_FALSE(p.b->flag.GetStored());
  EXPECT_FLOAT_EQ(p.a->real.GetStored(), 0.0f) << "an empty text parses as 0";
}

// The same assignments run twice, which shows that they are kept after a start and that the
// function is evaluated anew each time.
TEST(SetPropertyBehaviourTest, FirstListChildNamesTheListOrNothing) {
  Page p;
  // Tells an empty text that was written from no write at all: had the function written nothing,
  // "stale" would remain.
  p.a->text.Set("stale");
  p.Key("AddPropertyToSetByFunction", "a.Text,FirstListChild");
  p.Key("AddPropertyToSetByFunction", "b.Text,NoSuchFunction");
  p.b->text.Set("kept");
  p.Post("SetPropertyStart");
  EXPECT_EQ(std::string(p.a->text.GetStored().c_str()), "") << "no list below the target";
  EXPECT_EQ(std::string(p.b->text.GetStored().c_str()), "kept");
  // The list arrives after the key was set and after one start. The second start finds it, as the
  // search is made when the function runs.
  ASSERT_TRUE(p.page.AddChild(new Widgets::List("LIST_tracks", nullptr)));
  p.Post("SetPropertyStart");
  EXPECT_EQ(std::string(p.a->text.GetStored().c_str()), "LIST_tracks");
}

TEST(SetPropertyBehaviourTest, AWidgetsPropertyIsMadeWhenFirstNamed) {
  Page p;
  auto* list = new Widgets::List("LIST", nullptr);
  ASSERT_TRUE(p.page.AddChild(list));
  p.Key("AddPropertyToSet", "LIST.DataNumber,7");
  // A name the list does not know must neither disturb the 7 written before it nor hold back the
  // finish action.
  p.Key("AddPropertyToSet", "LIST.NoSuchProperty,7");
  p.Post("SetPropertyStart");
  EXPECT_EQ(list->GetDataNumber(), 7);
  EXPECT_EQ(p.log, std::vector<std::string>{"SetPropertyFinish"});
}

TEST(SetPropertyBehaviourTest, PathResolutionWritesTheTextReadAtTheSource) {
  Page p;
  p.a->text.Set("12");
  // "PathResolution" stands where a type would. The text "12" is read from a.Text and handed to
  // b.Count, which parses it to the number 12.
  p.Key("AddPropertyToSetByReference", "b.Count,a.Text,PathResolution");
  p.Post("SetPropertyStart");
  EXPECT_EQ(p.b->count.GetStored(), 12);
}

TEST(SetPropertyBehaviourTest, RuntimeLinksFollowTheirSourceFromTheStartOn) {
  Page p;
  p.Key("AddRuntimeLink", "b.Count,a.Count,int");
  p.Key("AddRuntimeLink", "b.Text,c.Text,string");  // "c" is not there yet
  p.Key("AddRuntimeLink", "b.Real,a.Count");          // two items: ignored
  // Two of the three keys make a link. The one from "c" is kept although its source does not exist
  // yet, so that a later start can connect it.
  EXPECT_EQ(p.set->GetRuntimeLinks().Count(), 2);
  p.a->count.Set(5);
  EXPECT_EQ(p.b->count.GetStored(), 0) << "no copy before RuntimeLinkStart";
  p.Post("RuntimeLinkStart");
  EXPECT_EQ(p.log, std::vector<std::string>{"RuntimeLinkFinish"});
  EXPECT_EQ(p.b->count.GetStored(), 5) << "copied once at the start";
  p.a->count.Set(9);
  EXPECT_EQ(p.b->count.GetStored(), 9);
  // Links keep the order they were added in, so index 1 is the one from "c". A null source marks
  // it as not connected.
  EXPECT_EQ(p.set->GetRuntimeLinks()[1].linkedSource, nullptr);
  auto* c = new Holder("c");
  // Set before the holder joins the page, so "late" can reach b.Text only through the copy made at
  // the next start, not through a change notice.
  c->text.Set("late");
  ASSERT_TRUE(p.page.AddChild(c));
  p.Post("RuntimeLinkStart");
  EXPECT_EQ(std::string(p.b->text.GetStored().c_str()), "late");
  // Two starts have run by now. Connecting the first link again would have raised this count to 2.
  EXPECT_EQ(p.a->count.GetListenerCount(), 1) << "a link already connected is left alone";
  c->text.Set("later");
  EXPECT_EQ(std::string(p.b->text.GetStored().c_str()), "later");
}

TEST(SetPropertyBehaviourTest, ALinkedSourceOutlivesItsBehaviour) {
  // Declared outside the inner block, so it is still there when the page and the behaviour are
  // destroyed.
  Holder source("source");
  {
    Widgets::UIElementCommon page("page", nullptr);
    ASSERT_TRUE(page.AddChild(new Holder("b")));
    auto* set = new SetPropertyBehaviour("set", nullptr);
    ASSERT_TRUE(page.AddChild(set));
    Widgets::SetPropertyBehaviour::Parameters items;
    // The source path "Count" names no holder, so nothing below the page matches it and the link
    // stays without a source.
    for (const char* item : {"b.Count", "Count", "int"}) items.PushBack(item);
    set->AddRuntimeLink(items);
    // The link's source is found below the target only: this one is not.
    page.PostAction(CObjectId("RuntimeLinkStart"), Widgets::Behaviour::NoValue(), CObjectId());
    // Subscribed by hand, since the link made no connection. The count of 0 after the block must
    // therefore come from the behaviour leaving the listeners it was added to.
    source.count.AddListener(set);
    EXPECT_EQ(source.count.GetListenerCount(), 1);
  }
  EXPECT_EQ(source.count.GetListenerCount(), 0) << "the behaviour left the property's listeners as it went";
  // Notifies whoever is still listening; an entry left behind would be a call into a destroyed
  // behaviour.
  source.count.Set(3);
}

TEST(TooltipValuesBehaviourTest, CoefficientsDefaultToOneAndTakeTheirKeys) {
  Widgets::TooltipValuesBehaviour tooltip("tooltip", nullptr);
  float x = 0.0f, y = 0.0f;
  EXPECT_TRUE(Widgets::GetPropertyValue<float>(&tooltip, "CoefX", &x));
  EXPECT_TRUE(Widgets::GetPropertyValue<float>(&tooltip, "CoefY", &y));
  EXPECT_FLOAT_EQ(x, 1.0f);
  EXPECT_FLOAT_EQ(y, 1.0f);
  EXPECT_TRUE(Widgets::SetPropertyFromText(&tooltip, "CoefY", "0.25"));
  EXPECT_TRUE(Widgets::SetPropertyFromText(&tooltip, "TargetObject", "BTN_play"));
  EXPECT_FLOAT_EQ(tooltip.coefY.GetStored(), 0.25f);
  EXPECT_EQ(std::string(tooltip.targetObject.GetStored().c_str()), "BTN_play");
  // The behaviour has no target here, and the action must still return false without needing one.
  EXPECT_FALSE(tooltip.HandleAction(CObjectId("UPDATE_NEEDED"), Widgets::Behaviour::NoValue(), CObjectId()));
  CPropertiesRegister r;
  Widgets::TooltipValuesBehaviour::RegisterProperties(r);
  Widgets::Plugin* root = &tooltip;
  const CObjectId c = Widgets::TooltipValuesBehaviourClassId().GetId();
  // "USE_DEFAULT" is not parsed as a number. It puts the default back, so coefY goes from the 0.25
  // set above to 1.0.
  EXPECT_TRUE(r.SetProperty(c, root, CObjectId("CoefY"), "USE_DEFAULT"));
  EXPECT_TRUE(r.SetProperty(c, root, CObjectId("RootHierarchy"), "Root.Panel"));
  EXPECT_FLOAT_EQ(tooltip.coefY.GetStored(), 1.0f);
  EXPECT_EQ(std::string(tooltip.rootHierarchy.GetStored().c_str()), "Root.Panel");
}

}  // namespace property_behaviour_tests
