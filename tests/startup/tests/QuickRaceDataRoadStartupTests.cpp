// The data road of the quick-race page: a page controller fills the model tree from the sample
// database (riders, bikes and tracks with key, name and number; the player's choice), widget
// properties bind to it through binding texts with decorators and show what the texts manager builds
// from the sample dictionaries, and the choices made on the widget side reach the player's choice.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "db/DBLookups.h"
#include "db/DataBaseMng.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/options/PlayerChoice.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "genericlib/text/ZL_ZTextDictionaryList.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "widgets/dataview/GenericDataView.h"
#include "widgets/dataview/GenericDataViewArray.h"
#include "widgets/dataview/PropertyFunctors.h"
#include "widgets/dataview/UIProperty.h"
#include "widgets/dataview/decorators/CreateDecorator.h"
#include "widgets/dataview/decorators/DataRequesterDecorator.h"

namespace quick_race_data_road {

using namespace Widgets::DataView;
using TStr = KIV::TString<char>;

IModel* ItemPrototype() {
  auto* item = new GenericDataView();
  item->AddChildByName("Key", new WrappedProperty<CObjectId>());
  item->AddChildByName("Name", new WrappedProperty<TextLib::TextEntry>());
  item->AddChildByName("Number", new WrappedProperty<int>());
  return item;
}

// What a label shows for an entry: its own text once the current texts manager built it, else the
// dictionaries' text of its key and row.
std::u16string ShownText(TextLib::TextEntry entry) {
  auto* texts = dynamic_cast<DefaultTextsManager*>(TextLib::GetTextsManager());
  if (texts == nullptr) return u"<no texts>";
  texts->BuildText(&entry);
  const char16_t* text = entry.GetText(texts->GetList());
  return text != nullptr ? text : u"<none>";
}

// The page controller: builds and fills "QuickRace", and hands the choices on to the player's choice.
class QuickRacePageController {
 public:
  QuickRacePageController(GenericDataView& page, GameData::PlayerChoice& choice)
      : m_page(page),
        m_choice(choice),
        m_rider(this, &QuickRacePageController::OnRiderChosen),
        m_track(this, &QuickRacePageController::OnTrackChosen) {
    auto* quickRace = new GenericDataView();
    quickRace->AddChildByName("Riders", new GenericDataViewArray(ItemPrototype()));
    quickRace->AddChildByName("Bikes", new GenericDataViewArray(ItemPrototype()));
    quickRace->AddChildByName("Tracks", new GenericDataViewArray(ItemPrototype()));
    auto* chosen = new GenericDataView();
    chosen->AddChildByName("Rider", new WrappedProperty<CObjectId>());
    chosen->AddChildByName("Bike", new WrappedProperty<CObjectId>());
    chosen->AddChildByName("Track", new WrappedProperty<CObjectId>());
    chosen->AddChildByName("RiderName", new WrappedProperty<TStr>());
    quickRace->AddChildByName("Choice", chosen);
    m_page.AddChildByName("QuickRace", quickRace);
    m_page.FindByPath("QuickRace/Choice/Rider")->AddBinder(&m_rider);
    m_page.FindByPath("QuickRace/Choice/Track")->AddBinder(&m_track);
  }
  // The functors are members: they leave the models before the controller goes.
  ~QuickRacePageController() {
    if (IModel* rider = m_page.FindByPath("QuickRace/Choice/Rider")) rider->RemoveBinder(&m_rider);
    if (IModel* track = m_page.FindByPath("QuickRace/Choice/Track")) track->RemoveBinder(&m_track);
  }

  void Fill() {
    const int riders = DB::GetPilotCount();
    static_cast<IArrayModel*>(m_page.FindByPath("QuickRace/Riders"))->Resize(static_cast<unsigned>(riders));
    std::vector<CObjectId> bikes;
    for (int i = 0; i < riders; ++i) {
      const DB::IPilot* rider = DB::GetPilotAt(static_cast<KIV::uint32>(i));
      const std::string at = "QuickRace/Riders/" + std::to_string(i) + "/";
      const int number = rider->GetNumber();
      m_page.SetValueAt<CObjectId>((at + "Key").c_str(), &rider->GetId());
      m_page.SetValueAt<TextLib::TextEntry>((at + "Name").c_str(), &rider->GetCompleteName());
      m_page.SetValueAt<int>((at + "Number").c_str(), &number);
      bool known = false;
      for (const CObjectId& key : bikes) known = known || key == rider->GetVehicleId();
      if (!known && DB::FindVehicle(rider->GetVehicleId()) != nullptr) bikes.push_back(rider->GetVehicleId());
    }
    static_cast<IArrayModel*>(m_page.FindByPath("QuickRace/Bikes"))->Resize(static_cast<unsigned>(bikes.size()));
    for (size_t i = 0; i < bikes.size(); ++i) {
      const DB::Vehicle* bike = DB::FindVehicle(bikes[i]);
      const std::string at = "QuickRace/Bikes/" + std::to_string(i) + "/";
      m_page.SetValueAt<CObjectId>((at + "Key").c_str(), &bike->m_Key);
      m_page.SetValueAt<TextLib::TextEntry>((at + "Name").c_str(), &bike->m_Name);
    }
    const int tracks = DB::GetTrackCount();
    static_cast<IArrayModel*>(m_page.FindByPath("QuickRace/Tracks"))->Resize(static_cast<unsigned>(tracks));
    for (int i = 0; i < tracks; ++i) {
      const DB::Track* track = DB::GetTrackAt(static_cast<KIV::uint32>(i));
      const std::string at = "QuickRace/Tracks/" + std::to_string(i) + "/";
      m_page.SetValueAt<CObjectId>((at + "Key").c_str(), &track->m_Key);
      m_page.SetValueAt<TextLib::TextEntry>((at + "Name").c_str(), &track->m_Name);
      const int number = i + 1;
      m_page.SetValueAt<int>((at + "Number").c_str(), &number);
    }
  }

  bool OnRiderChosen(IModel* model) {
    CObjectId key;
    ReadAs<CObjectId>(model, &key);
    m_choice.SetPilotId(0, key);
    // The chosen rider's name as plain text, for the page's "nobody chosen" test.
    const DB::IPilot* rider = key.IsEmpty() ? nullptr : DB::FindPilot(key);
    std::string name;
    if (rider != nullptr) {
      const std::u16string shown = ShownText(rider->GetShortName());
      for (char16_t c : shown) name += static_cast<char>(c & 0xFF);
    }
    m_page.SetStringAt("QuickRace/Choice/RiderName", TStr(name.c_str()));
    return true;
  }
  bool OnTrackChosen(IModel* model) {
    ReadAs<CObjectId>(model, &m_choice.TrackId);
    return true;
  }

 private:
  GenericDataView& m_page;
  GameData::PlayerChoice& m_choice;
  DataRequesterFunctor<QuickRacePageController> m_rider;
  DataRequesterFunctor<QuickRacePageController> m_track;
};

// A bound property made from its binding text as the page factory makes it: the path between the
// braces, the decorator from the whole text.
template <class Property>
void Bind(Property& property, IModel& page, const std::string& text) {
  const size_t open = text.find('{');
  const size_t close = text.find('}');
  ASSERT_NE(open, std::string::npos) << text;
  ASSERT_NE(close, std::string::npos) << text;
  property.SetDecorator(CreateDecorator(TStr(text.c_str()), static_cast<int>(open), static_cast<int>(close), true));
  ASSERT_NE(property.GetDecorator(), nullptr) << text;
  property.BindModel(page.FindByPath(text.substr(open + 1, close - open - 1).c_str()));
}

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The English ordinal of the sample dictionary.
std::string Ordinal(int n) {
  const int last = n % 10;
  const int lastTwo = n % 100;
  const char* suffix = lastTwo >= 11 && lastTwo <= 13 ? "th" : last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
  return std::to_string(n) + suffix;
}

class QuickRaceDataRoadTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    GameImagesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::LoadDataContents();
    DB::Load();
    RegisterDataViewConverters();
    m_dictionaries.LoadDictionaryList("Data\\DictionariesList.xml");
    m_savedTexts = TextLib::GetTextsManager();
    TextLib::SetTextsManager(&m_texts);
    m_loaded = true;
  }
  void TearDown() override {
    if (m_loaded) {
      TextLib::SetTextsManager(m_savedTexts);
      m_dictionaries.UnloadAll();
      DB::DestroyDataBase();
    }
    GameImagesTest::TearDown();
  }
  std::u16string Shown(const TextLib::TextEntry& entry) { return ShownText(entry); }

  CZL_ZTextDictionaryList m_dictionaries;
  DefaultTextsManager m_texts{&m_dictionaries};
  TextsManager* m_savedTexts = nullptr;
  bool m_loaded = false;
};

struct Receiver {
  void TakeArray(IModel* model) { array = model; }
  IModel* array = nullptr;
};

TEST_F(QuickRaceDataRoadTest, TheQuickRacePageShowsTheSampleRidersAndTracksAndHandsTheChoiceOn) {
  if (IsSkipped() || HasFatalFailure()) return;
  GameData::PlayerChoice choice;
  GenericDataView page;
  QuickRacePageController controller(page, choice);

  // The widget side, bound before the page is filled, as a page is built before its data arrives.
  Receiver names;
  UIModelProperty<IModel*> riderNames("Items");
  riderNames.BindSetter(&names, &Receiver::TakeArray);
  Bind(riderNames, page, "ExtractArray(Name){QuickRace/Riders}");
  EXPECT_EQ(names.array, nullptr) << "an empty roster passes nothing on";
  UIProperty<bool> nobodyChosen("Visible");
  Bind(nobodyChosen, page, "IsEmpty{QuickRace/Choice/RiderName}");
  EXPECT_TRUE(nobodyChosen.GetStored());
  UIProperty<TStr> trackShown("Text", TStr("unset"));
  Bind(trackShown, page,
       "{QuickRace/Choice/Track}[TRK_ALDORIA_HILLS]=Aldoria [TRK_BRENNLAND_QUARRY]=Brennland "
       "[__INVALID_HASH__]=none");
  EXPECT_STREQ(trackShown.GetStored().c_str(), "none") << "no track chosen yet";

  controller.Fill();
  // The list's rows exist once it is filled: each row binds its number then.
  const int riders = DB::GetPilotCount();
  ASSERT_GE(riders, 6) << "the sample riders";
  std::vector<std::unique_ptr<UIComplexProperty<TextLib::TextEntry>>> positions;
  std::vector<std::unique_ptr<UIProperty<TStr>>> numbers;
  for (int i = 0; i < riders; ++i) {
    const std::string number = "{QuickRace/Riders/" + std::to_string(i) + "/Number}";
    positions.push_back(std::make_unique<UIComplexProperty<TextLib::TextEntry>>("Text"));
    Bind(*positions.back(), page, "PositionText" + number);
    numbers.push_back(std::make_unique<UIProperty<TStr>>("Text"));
    Bind(*numbers.back(), page, "Printf(%02d)" + number);
  }
  page.Commit();

  // The riders' names: one item per rider, each showing the rider's name as the dictionaries build it.
  ASSERT_NE(names.array, nullptr);
  auto* extracted = static_cast<IArrayModel*>(names.array);
  ASSERT_EQ(extracted->GetCount(), static_cast<unsigned>(riders));
  for (int i = 0; i < riders; ++i) {
    SCOPED_TRACE(i);
    const DB::IPilot* rider = DB::GetPilotAt(static_cast<KIV::uint32>(i));
    TextLib::TextEntry name;
    ReadAs<TextLib::TextEntry>(extracted->GetItem(static_cast<unsigned>(i)), &name);
    const std::u16string shownName = Shown(name);
    EXPECT_EQ(shownName, Shown(rider->GetCompleteName()));
    EXPECT_NE(shownName, u"<none>");
    EXPECT_NE(shownName.find(u' '), std::u16string::npos) << "first and last name";
    // The position text of the number, and the number with two digits.
    EXPECT_EQ(Shown(positions[static_cast<size_t>(i)]->GetStored()), Wide(Ordinal(rider->GetNumber())));
    char twoDigits[16];
    std::snprintf(twoDigits, sizeof twoDigits, "%02d", rider->GetNumber());
    EXPECT_STREQ(numbers[static_cast<size_t>(i)]->GetStored().c_str(), twoDigits);
  }

  // The player picks the third rider and the second track on the widget side.
  const DB::IPilot* picked = DB::GetPilotAt(2);
  ASSERT_GE(DB::GetTrackCount(), 2);
  const DB::Track* track = DB::GetTrackAt(1);
  UIProperty<CObjectId> riderChoice("Selection");
  riderChoice.BindModel(page.FindByPath("QuickRace/Choice/Rider"));
  UIProperty<CObjectId> trackChoice("Selection");
  trackChoice.BindModel(page.FindByPath("QuickRace/Choice/Track"));
  riderChoice.Set(picked->GetId());
  trackChoice.Set(track->m_Key);
  EXPECT_NE(choice.GetPilotId(0), picked->GetId()) << "not before the commit";
  page.Commit();
  EXPECT_EQ(choice.GetPilotId(0), picked->GetId());
  EXPECT_EQ(choice.TrackId, track->m_Key);
  EXPECT_STREQ(trackShown.GetStored().c_str(), track->m_Key == CObjectId("TRK_BRENNLAND_QUARRY") ? "Brennland" : "Aldoria");
  // The name the controller wrote while the commit was delivering is shown at the next one.
  page.Commit();
  EXPECT_FALSE(nobodyChosen.GetStored());
}

}  // namespace quick_race_data_road
