// The screens' model tree filled from the sample database as a roster page fills it: one generic
// view per rider (key, name entry, number), per bike and per track, under arrays, written by path and
// committed; a consumer bound to the riders' array hears once per commit and reads the riders'
// numbers as text entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/DBLookups.h"
#include "db/DataBaseMng.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "widgets/dataview/DataViewConverterMap.h"
#include "widgets/dataview/GenericDataView.h"
#include "widgets/dataview/GenericDataViewArray.h"
#include "widgets/dataview/MenuDataObjects.h"
#include "widgets/dataview/UIProperty.h"
#include "widgets/dataview/WrappedProperty.h"

namespace model_tree_startup {

using namespace Widgets::DataView;

// Fills view trees by path from the sample database and checks when bound consumers hear of it:
// not on a write, once on a commit that has writes behind it, and not on a commit without new
// ones. The fixture loads the database and registers the converters before a test body runs, and
// the bodies then compare the tree with the same DB lookups that filled it. One test listens to an
// array with a bare counter. The other puts a controller and widget properties on the same menu
// bar view, so a focus set on the widget side reaches the controller through the model.
class Listener : public IDataRequester {
 public:
  bool OnModelChanged(IModel*) override {
    ++deliveries;
    return false;
  }
  int deliveries = 0;
};

// An item of a list page: its key, name and number.
IModel* ItemPrototype() {
  // The child names are the last parts of the paths the test writes and reads, as in
  // "Riders/0/Key", so renaming one here breaks those paths.
  auto* item = new GenericDataView();
  item->AddChildByName("Key", new WrappedProperty<CObjectId>());
  item->AddChildByName("Name", new WrappedProperty<TextLib::TextEntry>());
  item->AddChildByName("Number", new WrappedProperty<int>());
  return item;
}

class ModelTreeStartupTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    GameImagesTest::SetUp();
    // A skip or a fatal failure in the base SetUp returns only from that function, so it has to be
    // asked for here before the database is touched.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::LoadDataContents();
    DB::Load();
    // Number is held as an int but read back as a text entry, which relies on these converters.
    RegisterDataViewConverters();
  }
  // GoogleTest calls this after a skipped or failed SetUp too, so it can run when no database was
  // created here.
  void TearDown() override {
    DB::DestroyDataBase();
    GameImagesTest::TearDown();
  }
};

TEST_F(ModelTreeStartupTest, TheSampleRidersBikesAndTracksFillTheTreeAndReachTheBoundConsumerOncePerCommit) {
  if (IsSkipped() || HasFatalFailure()) return;
  GenericDataView page;
  auto* riders = new GenericDataViewArray(ItemPrototype());
  auto* bikes = new GenericDataViewArray(ItemPrototype());
  auto* tracks = new GenericDataViewArray(ItemPrototype());
  page.AddChildByName("Riders", riders);
  page.AddChildByName("Bikes", bikes);
  page.AddChildByName("Tracks", tracks);
  Listener listener;
  riders->AddBinder(&listener);
  // Binding may already deliver once, as the menu controller's focus binder shows, so counting
  // starts after it. Otherwise the checks for 0, 1 and 2 deliveries could be one too high.
  listener.deliveries = 0;

  const int riderCount = DB::GetPilotCount();
  ASSERT_GE(riderCount, 6) << "the sample riders";
  // The items must exist before a path can name them: with 6 riders, "Riders/0/" to "Riders/5/"
  // become valid.
  riders->Resize(static_cast<unsigned>(riderCount));
  std::vector<CObjectId> bikeKeys;
  for (int i = 0; i < riderCount; ++i) {
    const DB::IPilot* rider = DB::GetPilotAt(static_cast<KIV::uint32>(i));
    ASSERT_NE(rider, nullptr);
    const std::string at = "Riders/" + std::to_string(i) + "/";
    // SetValueAt takes the value's address, so the number needs a variable of its own.
    const int number = rider->GetNumber();
    page.SetValueAt<CObjectId>((at + "Key").c_str(), &rider->GetId());
    page.SetValueAt<TextLib::TextEntry>((at + "Name").c_str(), &rider->GetCompleteName());
    page.SetValueAt<int>((at + "Number").c_str(), &number);
    bool known = false;
    // Riders may share a bike, so a key is taken once, in the order first met, and only if the
    // database finds its vehicle. Riders on A, B, A with B unknown leave just A. The bike loop
    // below depends on that lookup when it uses FindVehicle's result unchecked.
    for (const CObjectId& key : bikeKeys) known = known || key == rider->GetVehicleId();
    if (!known && DB::FindVehicle(rider->GetVehicleId()) != nullptr) bikeKeys.push_back(rider->GetVehicleId());
  }
  ASSERT_FALSE(bikeKeys.empty());
  bikes->Resize(static_cast<unsigned>(bikeKeys.size()));
  for (size_t i = 0; i < bikeKeys.size(); ++i) {
    const DB::Vehicle* bike = DB::FindVehicle(bikeKeys[i]);
    const std::string at = "Bikes/" + std::to_string(i) + "/";
    // Bikes get no Number and tracks only a Key; the prototype's other children stay unwritten.
    page.SetValueAt<CObjectId>((at + "Key").c_str(), &bike->m_Key);
    page.SetValueAt<TextLib::TextEntry>((at + "Name").c_str(), &bike->m_Name);
  }
  const int trackCount = DB::GetTrackCount();
  tracks->Resize(static_cast<unsigned>(trackCount));
  for (int i = 0; i < trackCount; ++i) {
    const DB::Track* track = DB::GetTrackAt(static_cast<KIV::uint32>(i));
    page.SetValueAt<CObjectId>(("Tracks/" + std::to_string(i) + "/Key").c_str(), &track->m_Key);
  }
  EXPECT_EQ(listener.deliveries, 0) << "nothing before the commit";
  // Committing the root reaches the array below it. With 6 riders, the resize and 18 writes under
  // "Riders" arrive as one delivery.
  page.Commit();
  EXPECT_EQ(listener.deliveries, 1);

  for (int i = 0; i < riderCount; ++i) {
    SCOPED_TRACE(i);
    const DB::IPilot* rider = DB::GetPilotAt(static_cast<KIV::uint32>(i));
    const std::string at = "Riders/" + std::to_string(i) + "/";
    CObjectId key;
    ReadAs<CObjectId>(page.FindByPath((at + "Key").c_str()), &key);
    EXPECT_EQ(key, rider->GetId());
    // The number shown in a text entry, as a label bound to it reads it.
    const TextLib::TextEntry* shown = nullptr;
    ASSERT_TRUE(PeekAs<TextLib::TextEntry>(page.FindByPath((at + "Number").c_str()), &shown));
    ASSERT_NE(shown->GetOwnText(), nullptr);
    // Decimal digits are ASCII, so widening each char to char16_t keeps the text: 21 becomes
    // u"21".
    const std::string expected = std::to_string(rider->GetNumber());
    EXPECT_TRUE(*shown->GetOwnText() == std::u16string(expected.begin(), expected.end()).c_str());
    const TextLib::TextEntry* name = nullptr;
    ASSERT_TRUE(PeekAs<TextLib::TextEntry>(page.FindByPath((at + "Name").c_str()), &name));
    // Comparing keys rather than shown texts needs no dictionary to be loaded.
    EXPECT_EQ(name->GetKey(), rider->GetCompleteName().GetKey());
  }
  CObjectId lastTrack;
  ReadAs<CObjectId>(page.FindByPath(("Tracks/" + std::to_string(trackCount - 1) + "/Key").c_str()), &lastTrack);
  EXPECT_EQ(lastTrack, DB::GetTrackAt(static_cast<KIV::uint32>(trackCount - 1))->m_Key);

  // A second round of writes, one delivery more.
  const int renumbered = 99;
  page.SetValueAt<int>("Riders/0/Number", &renumbered);
  page.SetValueAt<int>("Riders/1/Number", &renumbered);
  page.Commit();
  EXPECT_EQ(listener.deliveries, 2);
  // Nothing was written since the last commit, so the count has to stay at 2.
  page.Commit();
  EXPECT_EQ(listener.deliveries, 2);
  // Locals are destroyed in reverse order, so the listener goes before the page. Unbinding first
  // keeps the array from holding a pointer to a dead listener.
  riders->RemoveBinder(&listener);
}

// A menu page controller: one button per rider, and the focus the menu bar reports back.
class RiderMenuController {
 public:
  // The member focus is already -1 when the body binds, so the delivery made at subscription can
  // overwrite it. The test's check for 0 shows that it came.
  explicit RiderMenuController(DynamicMenuBarDataView& view) : m_view(view), m_focus(this, &RiderMenuController::OnFocus) {
    m_view.FindByPath("CurrentFocus")->AddBinder(&m_focus);
  }
  // The view must outlive the controller, and the binder must be taken out before m_focus, whose
  // address it is, is destroyed.
  ~RiderMenuController() {
    if (IModel* focus = m_view.FindByPath("CurrentFocus")) focus->RemoveBinder(&m_focus);
  }
  // Writes only; the labels and the focus binder hear nothing until the caller commits the view.
  void Fill() {
    const int count = DB::GetPilotCount();
    static_cast<IArrayModel*>(m_view.FindByPath("Buttons"))->Resize(static_cast<unsigned>(count));
    for (int i = 0; i < count; ++i) {
      const DB::IPilot* rider = DB::GetPilotAt(static_cast<KIV::uint32>(i));
      const std::string at = "Buttons/" + std::to_string(i) + "/";
      m_view.SetValueAt<TextLib::TextEntry>((at + "Text").c_str(), &rider->GetCompleteName());
      m_view.SetBoolAt((at + "Visible").c_str(), true);
      m_view.SetBoolAt((at + "Enabled").c_str(), true);
    }
  }
  bool OnFocus(IModel* model) {
    return ReadAs<int>(model, &focus);
  }
  int focus = -1;

 private:
  DynamicMenuBarDataView& m_view;
  DataRequesterFunctor<RiderMenuController> m_focus;
};

// The widget side: a label per button and the bar's focus.
struct MenuLabel {
  void SetText(const TextLib::TextEntry& entry) { shown.Assign(entry); ++told; }
  void SetFocus(int index) { focus = index; }
  TextLib::TextEntry shown;
  int told = 0;
  int focus = 0;
};

TEST_F(ModelTreeStartupTest, AMenuBarFilledFromTheSampleRidersShowsEachRiderAndReportsTheFocusBack) {
  if (IsSkipped() || HasFatalFailure()) return;
  DynamicMenuBarDataView view;
  RiderMenuController controller(view);
  EXPECT_EQ(controller.focus, 0) << "told at subscription";
  controller.Fill();
  const int count = DB::GetPilotCount();
  ASSERT_GE(count, 6);

  // Sized once and never grown: each property keeps the address of its label, which a reallocation
  // would leave dangling.
  std::vector<MenuLabel> labels(static_cast<size_t>(count));
  std::vector<UIComplexProperty<TextLib::TextEntry>*> texts;
  for (int i = 0; i < count; ++i) {
    auto* text = new UIComplexProperty<TextLib::TextEntry>("Text");
    text->BindSetter(&labels[static_cast<size_t>(i)], &MenuLabel::SetText);
    // The button paths resolve only after Fill has resized the array, so binding comes after it.
    text->BindModel(view.FindByPath(("Buttons/" + std::to_string(i) + "/Text").c_str()));
    texts.push_back(text);
  }
  view.Commit();
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    const DB::IPilot* rider = DB::GetPilotAt(static_cast<KIV::uint32>(i));
    EXPECT_EQ(labels[static_cast<size_t>(i)].shown.GetKey(), rider->GetCompleteName().GetKey());
    // The typed record must show what Fill wrote by the paths "Visible" and "Enabled".
    EXPECT_TRUE(view.buttons.Item(static_cast<unsigned>(i))->Record().visible.value);
    EXPECT_TRUE(view.buttons.Item(static_cast<unsigned>(i))->Record().enabled.value);
  }

  // The bar moves the focus: written back, and the controller learns it at the next commit.
  MenuLabel bar;
  UIProperty<int> focus("CurrentFocus");
  focus.BindSetter(&bar, &MenuLabel::SetFocus);
  focus.BindModel(view.FindByPath("CurrentFocus"));
  // Index 3 is a real button, since at least 6 riders were asserted. Set changes the model's value
  // at once, while binders wait for the commit.
  focus.Set(3);
  EXPECT_EQ(view.currentFocus.value, 3);
  EXPECT_EQ(controller.focus, 0) << "not before the commit";
  view.Commit();
  EXPECT_EQ(controller.focus, 3);
  // Deleted while the labels and the view they are bound to are still alive.
  for (auto* text : texts) delete text;
}

}  // namespace model_tree_startup
