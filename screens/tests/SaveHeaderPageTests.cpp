// The save header panel over the sample database: what a saved championship holds, shown before it
// is loaded.
#include <gtest/gtest.h>

#include <string>

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "flow/macro/MacroController.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/tests/SampleDbTest.h"
#include "modules/saves/SaveHeaderModule.h"
#include "modules/saves/SaveHeaders.h"
#include "screens/frontend/SaveHeaderController.h"
#include "screens/tests/PageTestSupport.h"

namespace {

using pagetest::ValueAt;

constexpr const char* kHeaderView = "Date:text,Title:text,Rider:text,Team:text,Track:text,Session:text";

// A header of a kind the panel shows nothing for.
class OtherHeader : public SaveGame::BaseSaveHeader {
 public:
  const CObjectId& GetHeaderClassID() const override { return m_kind; }
  CObjectId m_kind{"OtherSaveHeader"};
};

class SaveHeaderPageTest : public gdtest::SampleDbTest {
 protected:
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    macro.AddModule(&headers);
    header.Year = 2026;
    header.Month = 12;
    header.Day = 21;
    header.Hour = 8;
    header.Minute = 5;
    header.Second = 9;
    header.PilotHash = CObjectId("PIL_01");
    header.TeamId = CObjectId("TEAM_VORTA");
    header.TrackId = CObjectId("TRK_ALDORIA_HILLS");
    header.SessionId = CObjectId("Qualifying");
    header.WeekendSetId = CObjectId("SESSION_SET_RACE");
  }
  void TearDown() override {
    macro.RemoveModule(&headers);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    gdtest::SampleDbTest::TearDown();
  }
  // The mode registers its header and finds a started save for it.
  void Offer(SaveGame::BaseSaveHeader* shown) {
    headers.SetHeader(shown);
    headers.SetLoadable(true);
  }
  void Enter() {
    pagetest::PagePtr page = pagetest::MakePage("SaveHeaderController", &macro, &sink);
    ASSERT_NE(page, nullptr) << "the page is registered";
    page->OnEnter();
  }
  static CObjectId Key(Widgets::DataView::IModel* view, const char* path) {
    return ValueAt<TextLib::TextEntry>(view, path).GetKey();
  }
  static CObjectId KeyOf(const char* name) { return TextLib::TextEntry::FromKey(name, 0).GetKey(); }
  // The value of the date's parameter of that name ("" when absent).
  static std::u16string DateParam(Widgets::DataView::IModel* view, const char16_t* name) {
    const TextLib::TextEntry date = ValueAt<TextLib::TextEntry>(view, "Date");
    for (const auto& param : date.GetParams()) {
      if (param.name == TextLib::TextEntry::ParamName(name)) return std::u16string(param.value.text.c_str());
    }
    return u"";
  }

  SaveHeaderModule headers;
  SaveGame::ChampSaveHeader header;
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  pagetest::DataViews views;
};

TEST_F(SaveHeaderPageTest, AChampionshipHeaderShowsItsDateTitleRiderTeamTrackAndSession) {
  Widgets::DataView::IModel* view = views.Add(SaveHeaderController::kDataView, kHeaderView);
  Offer(&header);
  Enter();
  EXPECT_EQ(Key(view, "Date"), KeyOf("DATE_TIME_FORMAT"));
  // The minute is "min": "mm" is the month.
  const struct {
    const char16_t* name;
    const char16_t* value;
  } params[] = {{u"yyyy", u"2026"}, {u"mm", u"12"}, {u"dd", u"21"}, {u"hh", u"8"}, {u"min", u"5"}, {u"ss", u"9"}};
  for (const auto& p : params) EXPECT_EQ(DateParam(view, p.name), p.value);
  EXPECT_EQ(Key(view, "Title"), KeyOf("CHAMPIONSHIP_MODE"));
  ASSERT_NE(GameData::FindPilot(header.PilotHash), nullptr);
  EXPECT_EQ(Key(view, "Rider"), GameData::FindPilot(header.PilotHash)->GetCompleteName().GetKey());
  EXPECT_EQ(Key(view, "Team"), KeyOf("TEAM_VORTA_NAME"));
  ASSERT_NE(DB::FindTrack(header.TrackId), nullptr);
  EXPECT_EQ(Key(view, "Track"), DB::FindTrack(header.TrackId)->m_Name.GetKey());
  EXPECT_EQ(Key(view, "Session"), DB::GetWeekendSessionName(header.SessionId, header.WeekendSetId).GetKey());
  EXPECT_NE(Key(view, "Session"), KeyOf("EMPTY_STRING"));

  // A Grand Prix's header is titled so.
  header.SetHeaderType(SaveGame::BaseSaveHeader::kTypeGrandPrix);
  Enter();
  EXPECT_EQ(Key(view, "Title"), KeyOf("GRAND_PRIX_MODE"));
}

TEST_F(SaveHeaderPageTest, MissingRecordsKeepTheirFieldsAndTheRestIsShown) {
  Widgets::DataView::IModel* view = views.Add(SaveHeaderController::kDataView, kHeaderView);
  header.PilotHash = CObjectId("PIL_DELETED");
  header.SessionId = CObjectId("NoSuchSession");
  Offer(&header);
  Enter();
  EXPECT_EQ(Key(view, "Rider"), CObjectId()) << "left as it was";
  EXPECT_EQ(Key(view, "Title"), KeyOf("CHAMPIONSHIP_MODE"));
  EXPECT_EQ(Key(view, "Team"), KeyOf("TEAM_VORTA_NAME"));
  EXPECT_EQ(Key(view, "Session"), KeyOf("EMPTY_STRING")) << "the default text of an unknown session";
  // Unset date fields show as -1, not as 255.
  header.Minute = -1;
  Enter();
  EXPECT_EQ(DateParam(view, u"min"), u"-1");
}

TEST_F(SaveHeaderPageTest, WithoutItsDataViewThePanelIsNotFilled) {
  Offer(&header);
  Enter();
  EXPECT_FALSE(SaveHeaderController::Fill(header, "CHAMPIONSHIP_MODE"));
}

TEST_F(SaveHeaderPageTest, OtherHeadersOrNoModuleOrHeaderLeaveThePanelUntouched) {
  Widgets::DataView::IModel* view = views.Add(SaveHeaderController::kDataView, kHeaderView);
  // Without a header.
  Enter();
  EXPECT_EQ(Key(view, "Title"), CObjectId());
  // A quick race's and another kind's header.
  SaveGame::QuickRaceSaveHeader quick;
  quick.PilotHash = header.PilotHash;
  OtherHeader other;
  for (SaveGame::BaseSaveHeader* shown : {static_cast<SaveGame::BaseSaveHeader*>(&quick),
                                          static_cast<SaveGame::BaseSaveHeader*>(&other)}) {
    Offer(shown);
    Enter();
    EXPECT_EQ(Key(view, "Title"), CObjectId());
    EXPECT_EQ(Key(view, "Rider"), CObjectId());
  }
  // Without the module the page does nothing either.
  macro.RemoveModule(&headers);
  Offer(&header);
  Enter();
  EXPECT_EQ(Key(view, "Title"), CObjectId());
  macro.AddModule(&headers);
}

// Three saves offered one after another: each championship or Grand Prix shows its own date and
// kind, a quick race's save leaves the last panel as it was, and a header with no save behind it
// (registered, not loadable) shows nothing.
TEST_F(SaveHeaderPageTest, ThreeSavesOfferedInTurnShowTheirDatesAndKinds) {
  Widgets::DataView::IModel* view = views.Add(SaveHeaderController::kDataView, kHeaderView);
  SaveGame::ChampSaveHeader grandPrix = header;
  grandPrix.SetHeaderType(SaveGame::BaseSaveHeader::kTypeGrandPrix);
  grandPrix.Year = 2027;
  grandPrix.Month = 3;
  grandPrix.Day = 2;
  SaveGame::QuickRaceSaveHeader quick;
  quick.Year = 2028;
  quick.PilotHash = header.PilotHash;
  const struct {
    SaveGame::BaseSaveHeader* save;
    const char* title;
    const char16_t* year;
    const char16_t* month;
    const char16_t* day;
  } saves[] = {{&header, "CHAMPIONSHIP_MODE", u"2026", u"12", u"21"},
               {&grandPrix, "GRAND_PRIX_MODE", u"2027", u"3", u"2"},
               {&quick, "GRAND_PRIX_MODE", u"2027", u"3", u"2"}};
  for (const auto& s : saves) {
    SCOPED_TRACE(s.title);
    Offer(s.save);
    Enter();
    EXPECT_EQ(Key(view, "Title"), KeyOf(s.title));
    EXPECT_EQ(DateParam(view, u"yyyy"), s.year);
    EXPECT_EQ(DateParam(view, u"mm"), s.month);
    EXPECT_EQ(DateParam(view, u"dd"), s.day);
  }

  // The championship registered again with no save to load: the Grand Prix's panel stays.
  headers.SetHeader(&header);
  Enter();
  EXPECT_EQ(Key(view, "Title"), KeyOf("GRAND_PRIX_MODE"));
  EXPECT_EQ(DateParam(view, u"yyyy"), u"2027");
}

}  // namespace
