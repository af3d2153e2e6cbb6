// The profile data: a new profile, its unlockable items mirrored from the database, their titles and
// condition values, the rider-creation events, the uploaded-record lists and the online rider choices.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/DataBaseMng.h"
#include "db/ProfileLookups.h"
#include "db/RaceLookups.h"
#include "db/conditions/Condition.h"
#include "db/conditions/UnlockableItems.h"
#include "db/records/DateRecords.h"
#include "db/records/ProfileRecords.h"
#include "db/records/RaceRecords.h"
#include "db/tests/DbTestSupport.h"
#include "gamedata/online/OLCustomData.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "gamedata/profile/PlayerCustomData.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"

namespace {

using namespace GameData;

// Gives each test its own copy of the sample database. The tests open the copy under the relative
// path Data/DB and not the files in ZEPH_SAMPLE_DATA, so nothing a test does to its database
// reaches the source data.
class SampleProfileTest : public dbtest::DbFolderTest {
 public:
  // The order matters: the tables are copied first, then the database is created on them, then its
  // contents are loaded. A fatal failure here keeps the test body from running, so the tests can
  // look up records without first asking whether there is a database.
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    namespace fs = std::filesystem;
    fs::create_directories("Data/DB");
    fs::copy(fs::path(ZEPH_SAMPLE_DATA) / "DB", "Data/DB", fs::copy_options::recursive);
    // Set before the database is created and loaded, so that the option already holds when the
    // tables are read.
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::LoadDataContents();
    DB::Load();
  }
};

// The profile takes its items over while it is constructed, which is why the database has to be
// loaded before this declaration. The items keep the database's index order.
TEST_F(SampleProfileTest, NewProfileMirrorsTheDatabaseItems) {
  MyZEProfileData profile;
  EXPECT_EQ(profile.Level, 1);
  EXPECT_EQ(profile.Credits, 0);
  EXPECT_EQ(profile.ExperiencePoints, 0);
  EXPECT_FALSE(profile.NeedCareerReset);
  // The list has a fixed length whatever the database holds. The loop below indexes up to that
  // length, so a mismatch has to stop the test here.
  ASSERT_EQ(profile.Unlockables.Count(), MyZEProfileData::kUnlockableCount);
  const int n = DB::GetUnlockableItemCount();
  ASSERT_GE(n, 6) << "the sample database has an item of every type";
  for (int i = 0; i < MyZEProfileData::kUnlockableCount; ++i) {
    const UnlockableItem& item = profile.Unlockables[i];
    // Slots past the database's last item stay blank. With n at 6, slots 0 to 5 carry ids and slot
    // 6 is the first with an empty one.
    if (i < n) {
      EXPECT_EQ(item.Id, DB::GetUnlockableItemAt(i)->m_Key) << i;
      EXPECT_EQ(item.Type, DB::GetUnlockableItemAt(i)->m_Type) << i;
    } else {
      EXPECT_TRUE(item.Id.IsEmpty()) << i;
    }
    EXPECT_FALSE(item.IsUnlocked);
  }
  ASSERT_EQ(profile.GetCustomPilotList().Count(), 1);
  // Addresses are compared: the list refers to the profile's own rider and not to a copy, so a
  // change to CustomPilot shows through the list.
  EXPECT_EQ(profile.GetCustomPilotList()[0], &profile.CustomPilot);

  profile.SetItemUnlockNotified(CObjectId("PIC_PODIUM"));
  // Fatal on null, because the next line dereferences the result.
  ASSERT_NE(profile.FindUnlockableItem(CObjectId("PIC_PODIUM")), nullptr);
  EXPECT_TRUE(profile.FindUnlockableItem(CObjectId("PIC_PODIUM"))->IsUnlockNotified);
  // An id that no item has is ignored. The lookup after it shows that the call did not add an item
  // either.
  profile.SetItemUnlockNotified(CObjectId("NOT_AN_ITEM"));
  EXPECT_EQ(profile.FindUnlockableItem(CObjectId("NOT_AN_ITEM")), nullptr);
}

// The type picks the table and the id picks the record in it, so an id that exists under another
// type finds nothing: VID_INTRO is a video, and asking for it as a Picture gives the empty text.
TEST_F(SampleProfileTest, TitlesComeFromTheRecordOfTheType) {
  MyZEProfileData profile;
  // The CUSTOM_PILOT row needs this: that rider lives in the profile and not in the database, so
  // the lookup has to be told of the profile's array.
  RegisterDynamicPilotArray(&profile.GetCustomPilotList());
  struct Case {
    const char* type;
    const char* id;
    // Held as an address, so a row passes only when the very same text entry comes back. A
    // different entry with equal text would fail.
    const TextLib::TextEntry* expected;
  };
  // The records are dereferenced while the table is being built, so each id in the expected column
  // has to exist in the sample database.
  const Case cases[] = {
      {"Track", "TRK_ALDORIA_HILLS", &DB::FindTrack(CObjectId("TRK_ALDORIA_HILLS"))->m_Name},
      {"Team", "TEAM_KESTREL", &DB::FindTeam(CObjectId("TEAM_KESTREL"))->m_ShortName},
      {"Picture", "PIC_PODIUM", &DB::FindPicture(CObjectId("PIC_PODIUM"))->m_Name},
      {"Video", "VID_INTRO", &DB::FindVideo(CObjectId("VID_INTRO"))->m_Name},
      {"Helmet", "UNL_HELMET_GOLD", &DB::FindHelmet(CObjectId("UNL_HELMET_GOLD"))->m_Name},
      {"Pilot", "PIL_06", &FindPilot(CObjectId("PIL_06"))->GetCompleteName()},
      {"Pilot", "CUSTOM_PILOT", &profile.CustomPilot.GetCompleteName()},
      // Another type, a wrong case, or an id without record: the shared empty text.
      {"Weapon", "PIC_PODIUM", &TextLib::EmptyStringEntry},
      {"HELMET", "UNL_HELMET_GOLD", &TextLib::EmptyStringEntry},
      {"Track", "TRK_NOWHERE", &TextLib::EmptyStringEntry},
      {"Picture", "VID_INTRO", &TextLib::EmptyStringEntry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.id);
    EXPECT_EQ(&GetUnlockableItemTitle(CObjectId(c.type), CObjectId(c.id)), c.expected);
  }
  EXPECT_EQ(TextLib::EmptyStringEntry.GetKey(), CObjectId("EMPTY_STRING"));
  // Withdrawn while the profile still exists, because the array registered above is the profile's.
  // The checks before it are non-fatal, so this line is reached even when a row fails.
  UnregisterDynamicPilotArray(&profile.GetCustomPilotList());
}

// The value shown for an item is the number its condition compares with, not the profile's present
// value.
TEST_F(SampleProfileTest, ConditionValueIsTheQueryOperand) {
  MyZEProfileData profile;
  // Before the profile is published the level query has no result.
  EXPECT_EQ(GetUnlockableItemConditionValue(CObjectId("PIC_PODIUM")), 0);
  // The registry is given the address of a local object, so the entry has to be removed before the
  // test ends. If adding fails, the test stops with nothing to remove.
  ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("MyZE", &profile, MyZEProfileData::GetMetadata()));
  // The PIC_PODIUM query was already asked once with no profile published, so it is reset before
  // being read again.
  DB::FindUnlockableItem(CObjectId("PIC_PODIUM"))->m_pCondition->ResetQuery();
  DB::FindUnlockableItem(CObjectId("PIL_06"))->m_pCondition->ResetQuery();
  // A new profile has Level 1, so the 2 here and the 4 below can't come from the profile's level:
  // they are the operands of the two conditions.
  EXPECT_EQ(GetUnlockableItemConditionValue(CObjectId("PIC_PODIUM")), 2);
  EXPECT_EQ(GetUnlockableItemConditionValue(CObjectId("PIL_06")), 4);
  // Two defaults to keep apart: an item that exists but has no condition gives 1, an id without
  // item gives 0.
  EXPECT_EQ(GetUnlockableItemConditionValue(CObjectId("UNL_HELMET_STRIPES")), 1) << "no condition";
  EXPECT_EQ(GetUnlockableItemConditionValue(CObjectId("NOT_AN_ITEM")), 0);
  KIV::MetadataRegistry::RemoveEntry("MyZE");
}

// No handler is registered here: the profile does that itself when constructed and undoes it when
// destroyed.
TEST_F(SampleProfileTest, RiderCreationEventsSetAndClearTheFlag) {
  MyZEProfileData profile;
  EventRegistry& events = *EventRegistry::GetInstance();
  events.RaiseEvent("MyZE/EnterRiderCreation", nullptr, nullptr);
  EXPECT_TRUE(profile.IsRiderCreation);
  // Raised a second time to show that the event sets the flag and does not toggle it.
  events.RaiseEvent("MyZE/EnterRiderCreation", nullptr, nullptr);
  EXPECT_TRUE(profile.IsRiderCreation);
  events.RaiseEvent("MyZE/ExitRiderCreation", nullptr, nullptr);
  EXPECT_FALSE(profile.IsRiderCreation);
  {
    // Lives only for this block. Its destruction has to withdraw its own handlers and leave those
    // of the outer profile, which listens to the same events.
    MyZEProfileData gone;
  }
  events.RaiseEvent("MyZE/EnterRiderCreation", nullptr, nullptr);
  EXPECT_TRUE(profile.IsRiderCreation) << "a destroyed profile left the registry";
}

// Starts without the sample tables, so that a test can write a table of exactly the size it needs.
class ManyItemsTest : public dbtest::DbFolderTest {};

TEST_F(ManyItemsTest, OnlyTheFirstHundredItemsAreMirrored) {
  std::string body;
  // The keys run from H0 to H104, so a key's number is also its index in the database.
  for (int i = 0; i < 105; ++i) body += "<Item Key=\"H" + std::to_string(i) + "\"><Type>Helmet</Type></Item>";
  WriteTable("Data/DB/MyZE/DB_UnlockableHelmets.xml", body);
  ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
  DB::Load();
  // The database itself keeps all 105 items, which shows that the cut to 100 is made by the
  // profile.
  ASSERT_EQ(DB::GetUnlockableItemCount(), 105);
  MyZEProfileData profile;
  ASSERT_EQ(profile.Unlockables.Count(), 100);
  EXPECT_EQ(profile.Unlockables[0].Id, CObjectId("H0"));
  EXPECT_EQ(profile.Unlockables[99].Id, CObjectId("H99"));
  EXPECT_EQ(profile.Unlockables[99].Type, CObjectId("Helmet"));
  // H100 is the 101st item and the first one cut off. It is not found, though the database has it.
  EXPECT_EQ(profile.FindUnlockableItem(CObjectId("H100")), nullptr);
}

// Uses no fixture and creates no database, so it relies on earlier tests in the same process
// having left none behind. The list keeps its full length and the lookups answer with their
// defaults.
TEST(ProfileNoDatabaseTest, ProfileWithoutDatabaseHasEmptyItems) {
  MyZEProfileData profile;
  ASSERT_EQ(profile.Unlockables.Count(), 100);
  EXPECT_TRUE(profile.Unlockables[0].Id.IsEmpty());
  EXPECT_EQ(GetUnlockableItemConditionValue(CObjectId("X")), 0);
  EXPECT_EQ(&GetUnlockableItemTitle(CObjectId("Track"), CObjectId("X")), &TextLib::EmptyStringEntry);
}

// A free record has both ids at 0 and a time of 3600, so the time alone does not tell whether a
// record is in use.
TEST(UploadedRecordsTest, NewListsHoldThirtyTwoFreeRecords) {
  PlayerCustomData data;
  for (const PlayerUploadedRecords* list : {&data.UploadedRecords, &data.TrackRecords}) {
    ASSERT_EQ(list->Records.Count(), 32);
    for (const LastUploadRecord& r : list->Records) {
      EXPECT_EQ(r.TrackID, 0u);
      EXPECT_EQ(r.CategoryID, 0u);
      EXPECT_EQ(r.Time, 3600.0f);
    }
  }
}

// A record is identified by track and category together: t1 and t2 share a category and still get
// a record each.
TEST(UploadedRecordsTest, SetAndFindRecordTimes) {
  PlayerUploadedRecords list;
  const CObjectId t1("T1"), t2("T2"), mx1("MX1");
  // A pair that is not stored still gives a usable record: the ids asked for, with the default
  // time. The caller can't tell from the ids that nothing was found.
  LastUploadRecord absent = list.FindRecord(t1, mx1);
  EXPECT_EQ(absent.TrackID, t1.ToUInt64());
  EXPECT_EQ(absent.CategoryID, mx1.ToUInt64());
  EXPECT_EQ(absent.Time, 3600.0f);

  list.SetRecordTime(t1, mx1, 95.5f);
  list.SetRecordTime(t2, mx1, 101.0f);
  // The pair is known by now, so its time changes in place from 95.5 to 93.25. A second entry
  // would have used up Records[2], which is checked to be free below.
  list.SetRecordTime(t1, mx1, 93.25f);
  EXPECT_EQ(list.FindRecord(t1, mx1).Time, 93.25f);
  EXPECT_EQ(list.FindRecord(t2, mx1).Time, 101.0f);
  EXPECT_EQ(list.Records[0].TrackID, t1.ToUInt64()) << "the first free record took the pair";
  EXPECT_EQ(list.Records[1].TrackID, t2.ToUInt64());
  EXPECT_TRUE(list.Records[2].IsFree());

  // A full list without the pair changes nothing.
  for (int i = 0; i < PlayerUploadedRecords::kRecordCount; ++i) {
    // Track ids start at 1 because 0 is what a free record carries. With 1 to 32 stored, no slot
    // is free.
    list.Records[i] = LastUploadRecord{static_cast<KIV::uint64>(i + 1), 7, 50.0f};
  }
  // The new time of 10 beats each stored 50, yet no record is pushed out: a full list takes no new
  // pair.
  list.SetRecordTime(CObjectId("T9"), mx1, 10.0f);
  for (int i = 0; i < PlayerUploadedRecords::kRecordCount; ++i) {
    EXPECT_EQ(list.Records[i].TrackID, static_cast<KIV::uint64>(i + 1));
    EXPECT_EQ(list.Records[i].Time, 50.0f);
  }
}

// The category's own tuple is used first, then a tuple with an empty category. The array is never
// enlarged by the call, so whoever owns it has to size it beforehand.
TEST(OLCustomDataTest, SelectedPilotTakesTheCategoryOrAFreeTuple) {
  OLCustomData data;
  data.SetSelectedPilot(CObjectId("MX1"), CObjectId("PIL_01"));
  EXPECT_EQ(data.m_OlSelectedPilots.PilotsArray.Count(), 0) << "no tuple: nothing";
  data.m_OlSelectedPilots.PilotsArray.Resize(3);
  data.m_OlSelectedPilots.PilotsArray[0] = PilotTuple{CObjectId("MX2"), CObjectId("PIL_02")};
  // MX1 has no tuple yet and takes slot 1, the first empty one. MX2 then finds itself in slot 0
  // and changes PIL_02 to PIL_03. The second MX1 call finds slot 1 again and leaves PIL_04 there,
  // so slot 2 stays empty.
  data.SetSelectedPilot(CObjectId("MX1"), CObjectId("PIL_01"));
  data.SetSelectedPilot(CObjectId("MX2"), CObjectId("PIL_03"));
  data.SetSelectedPilot(CObjectId("MX1"), CObjectId("PIL_04"));
  const auto& tuples = data.m_OlSelectedPilots.PilotsArray;
  EXPECT_EQ(tuples[0].Pilot, CObjectId("PIL_03"));
  EXPECT_EQ(tuples[1].Category, CObjectId("MX1"));
  EXPECT_EQ(tuples[1].Pilot, CObjectId("PIL_04"));
  EXPECT_TRUE(tuples[2].Category.IsEmpty());
}

// Pins the reflected names and their order, since properties are also reached by index. Renaming,
// adding or moving a property has to be matched in this table.
TEST(ProfileMetadataTest, ReflectedNamesAndOrder) {
  struct Case {
    const KIV::Metadata::Class* cls;
    const char* name;
    std::vector<const char*> properties;
  };
  const Case cases[] = {
      {MyZEProfileData::GetMetadata(), "MyZEProfileData",
       {"NeedCareerReset", "Credits", "ExperiencePoints", "Level", "CustomPilot", "Unlockables", "XPStats", "XPEarned",
        "IsRiderCreation"}},
      {UnlockableItem::GetMetadata(), "GameData::UnlockableItem", {"Id", "Type", "IsNew", "IsUnlocked", "IsUnlockNotified"}},
      {XPEarned::GetMetadata(), "XPEarned", {"EarnedXP", "PreviousXP"}},
      {PlayerCustomData::GetMetadata(), "GameData::PlayerCustomData", {"UploadedRecords", "TrackRecords"}},
      {PlayerUploadedRecords::GetMetadata(), "GameData::PlayerUploadedRecords", {"Records"}},
      {LastUploadRecord::GetMetadata(), "GameData::LastUploadRecord", {"TrackID", "CategoryID", "Time"}},
      {PilotTuple::GetMetadata(), "GameData::PilotTuple", {"Category", "Pilot"}},
      {DynamicDate::GetMetadata(), "DynamicDate", {"Day", "Month", "Year"}},
      {CDB_Date::GetMetadata(), "CDB_Date", {"Day", "Month", "Year"}},
      {CDB_Weekday::GetMetadata(), "CDB_Weekday", {"Weekday"}},
      {OLCustomData::GetMetadata(), "GameData::OLCustomData", {"OlSelectedPilots", "OlSelectedNation"}},
      {OlSelectedPilots::GetMetadata(), "GameData::OlSelectedPilots", {"PilotsArray"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.cls->GetName(), c.name);
    // Fatal, because the loop below uses the class's count to index the expected names.
    ASSERT_EQ(c.cls->GetPropertyCount(), static_cast<int>(c.properties.size()));
    for (int i = 0; i < c.cls->GetPropertyCount(); ++i) EXPECT_STREQ(c.cls->GetPropertyAt(i)->GetName(), c.properties[i]);
  }
  // Only the count and the last name are pinned for this long class; index 18 is the last of 19.
  EXPECT_EQ(XPStats::GetMetadata()->GetPropertyCount(), 19);
  EXPECT_STREQ(XPStats::GetMetadata()->GetPropertyAt(18)->GetName(), "IsQualOLPositionValid");
  EXPECT_EQ(LastUploadRecord::GetMetadata()->GetPropertyAt(0)->GetXmlType(), KIV::Metadata::kXmlUInt64);
  const KIV::Metadata::Enum* weekday = CDB_Weekday::GetMetadata()->GetPropertyAt(0)->GetEnum();
  ASSERT_NE(weekday, nullptr);
  // MAX_WEEKDAY is itself an item, which makes 8 entries: with Sunday at 6, its value 7 is the
  // number of days.
  EXPECT_EQ(weekday->GetItemCount(), 8);
  EXPECT_EQ(weekday->FindByName("WEEKDAY_SUNDAY")->value, 6);
  EXPECT_EQ(weekday->FindByName("MAX_WEEKDAY")->value, 7);
}

}  // namespace
