// The race elements' settings records that the game mode fills, read by "ClassID" from the race
// settings, and race settings that borrow their entries.
#include <gtest/gtest.h>

#include <string>

#include "gamelib/elements/SessionRaceElements.h"
#include "gamelib/raceelements/SplineHelperRaceElement.h"
#include "gamelib/elements/StartingGridRaceElement.h"
#include "gamelib/elements/WeatherSettings.h"
#include "gamelib/race/RaceSettings.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "vehicle/VehicleCfg.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

// Checks the values a fresh record starts with, then what the XML reader depends on: the class id
// that selects a record, its parent class, its properties and a way to create it.
TEST(ElementSettingsRecordsTest, DefaultsNamesAndParents) {
  LapSessionRaceElement::Settings laps;
  TimedSessionRaceElement::Settings timed;
  StartingGridRaceElement::Settings grid;
  SplineHelperRaceElement::Settings markers;
  WeatherSettings weather;
  EXPECT_EQ(laps.Laps, 1);
  EXPECT_FLOAT_EQ(laps.LapRecord, -1.0f);
  EXPECT_FLOAT_EQ(timed.SessionTime, 3600.0f);
  EXPECT_EQ(grid.StartingOrder.Count(), 0);
  EXPECT_EQ(grid.Id, CObjectId());
  EXPECT_TRUE(grid.m_bEnabled);
  // Both entries start active and not for the whole track; the file test below reverses both
  // values to show that they were read.
  for (const auto& screen : markers.Active) {
    EXPECT_TRUE(screen.Active);
    EXPECT_FALSE(screen.AllTrack);
  }
  EXPECT_EQ(weather.SessionId, CObjectId());
  EXPECT_EQ(weather.LapsToEnd, 0);

  // One row for each record type. The name and the class id are kept apart because they can
  // differ: the spline helper's record is named SplineHelperRaceElementSettings but is chosen by
  // SplineHelperRaceElement.
  struct Case {
    const RaceElement::Settings* record;
    const KIV::Metadata::Class* cls;
    const char* name;
    const char* classId;
    const KIV::Metadata::Class* parent;
    const char* ownProperty;
  };
  const Case cases[] = {
      {&laps, LapSessionRaceElement::Settings::GetMetadata(), "LapSessionRaceElementSettings",
       "LapSessionRaceElementSettings", SessionRaceElement::Settings::GetMetadata(), "Laps"},
      {&timed, TimedSessionRaceElement::Settings::GetMetadata(), "TimedSessionRaceElementSettings",
       "TimedSessionRaceElementSettings", SessionRaceElement::Settings::GetMetadata(), "SessionTime"},
      {&grid, StartingGridRaceElement::Settings::GetMetadata(), "StartingGridRaceElementSettings",
       "StartingGridRaceElementSettings", RaceElement::Settings::GetMetadata(), "StartingOrder"},
      {&markers, SplineHelperRaceElement::Settings::GetMetadata(), "SplineHelperRaceElementSettings",
       "SplineHelperRaceElement", RaceElement::Settings::GetMetadata(), "Active"},
      {&weather, WeatherSettings::GetMetadata(), "WeatherSettings", "WeatherSettings",
       RaceElement::Settings::GetMetadata(), "SessionId"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.cls->GetName(), c.name);
    EXPECT_EQ(c.cls->GetParent(), c.parent);
    // Asked through the base pointer, so the answer has to come from the record's actual type.
    EXPECT_EQ(c.record->GetClassID(), CObjectId(c.classId));
    // The type key is the 64-bit form of the same id, so the metadata and the record must agree on
    // it.
    EXPECT_EQ(c.cls->GetTypeKey(), CObjectId(c.classId).ToUInt64());
    EXPECT_NE(c.cls->GetProperty(c.ownProperty), nullptr);
    // Without an instancer the reader would have no means of creating the record it found by id.
    EXPECT_NE(c.cls->GetInstancer(), nullptr);
  }
  // The property is declared with two elements, matching the fixed array, so repeated Active
  // elements in a file fill its slots in turn.
  EXPECT_EQ(SplineHelperRaceElement::Settings::GetMetadata()->GetProperty("Active")->GetCount(), 2);
  // Lap and timed records have the session record between them and the base, and inherit its
  // properties as well.
  EXPECT_EQ(SessionRaceElement::Settings::GetMetadata()->GetParent(), RaceElement::Settings::GetMetadata());
}

// Adds nothing to the folder fixture; it gives these tests a name of their own.
class ElementSettingsFileTest : public xmltest::XmlFolderTest {};

TEST_F(ElementSettingsFileTest, RaceSettingsChooseTheRecordByClassId) {
  // The image holds one element of each kind. The ClassID attribute selects the record type, while
  // Id names the element within the race.
  ASSERT_TRUE(MakeImage("Elements.xml", R"(<?xml version="1.0"?>
<RaceSettings>
  <RaceElement ClassID="LapSessionRaceElementSettings" Id="RaceSession" Laps="7" LapRecord="81.5"/>
  <RaceElement ClassID="StartingGridRaceElementSettings" Id="StartingGrid">
    <StartingOrder Participant="PIL_01" Position="2"/>
    <StartingOrder Participant="PIL_02" Position="1" RunningLapPosition="12.5"/>
  </RaceElement>
  <RaceElement ClassID="SplineHelperRaceElement" Id="SplineHelper">
    <Active Active="false" AllTrack="true"/><Active Active="true"/>
  </RaceElement>
  <RaceElement ClassID="WeatherSettings" Id="Weather" SessionId="Race1" LapsToEnd="2"/>
</RaceSettings>
)"));
  XmlMetadataReader reader;
  // The cast relies on the metadata passed in the same call: the root object is created as that
  // class.
  auto* settings = static_cast<CAbsRaceSettings*>(reader.ReadFile("Elements.xml", nullptr, CAbsRaceSettings::GetMetadata()));
  ASSERT_NE(settings, nullptr);
  ASSERT_EQ(settings->m_RaceElements.Count(), 4);
  // The list stores base pointers. The cast gives null if the ClassID led to another record type,
  // so the check after it tests the choice itself.
  const auto* laps = dynamic_cast<const LapSessionRaceElement::Settings*>(settings->m_RaceElements[0]);
  ASSERT_NE(laps, nullptr);
  EXPECT_EQ(laps->Laps, 7);
  EXPECT_FLOAT_EQ(laps->LapRecord, 81.5f);
  const auto* grid = dynamic_cast<const StartingGridRaceElement::Settings*>(settings->m_RaceElements[1]);
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->StartingOrder.Count(), 2);
  // Entries keep the order of the file and are not sorted by Position: PIL_02 has position 1 but
  // stays second.
  EXPECT_EQ(grid->StartingOrder[1].Participant, CObjectId("PIL_02"));
  EXPECT_FLOAT_EQ(grid->StartingOrder[1].RunningLapPosition, 12.5f);
  const auto* markers = dynamic_cast<const SplineHelperRaceElement::Settings*>(settings->m_RaceElements[2]);
  ASSERT_NE(markers, nullptr);
  EXPECT_FALSE(markers->Active[0].Active);
  EXPECT_TRUE(markers->Active[0].AllTrack);
  const auto* weather = dynamic_cast<const WeatherSettings*>(settings->m_RaceElements[3]);
  ASSERT_NE(weather, nullptr);
  EXPECT_EQ(weather->SessionId, CObjectId("Race1"));
  // The test owns what the reader returned and gives it back through the instancer of its class,
  // which takes the race elements with it.
  CAbsRaceSettings::GetMetadata()->GetInstancer()->Destroy(settings);
}

// The copy borrows the source's entries: each is deleted once, by its owner (the sanitizer build
// checks it).
TEST(RaceSettingsCopyTest, TheCopyBorrowsTheEntries) {
  // Declared before the copy, so it is destroyed after it and the borrowed pointers stay valid for
  // the copy's whole life.
  CAbsRaceSettings source;
  source.Track = CObjectId("TRK");
  source.RaceType = EChallenge;
  source.AirTemperature = 31.0f;
  source.Partecipant.PushBack(MemNew<CVehicleCfg>());
  LapSessionRaceElement::Settings* laps = MemNew<LapSessionRaceElement::Settings>();
  // The id is the element's key and has to be set before adding; a record without one is refused.
  laps->Id = CObjectId("RaceSession");
  ASSERT_TRUE(source.AddRaceElement(laps));
  // Listing the same record twice would have the source delete it twice.
  EXPECT_FALSE(source.AddRaceElement(laps)) << "listed once";
  // This record lives on the stack. Being refused also means that the source does not own it and
  // will not delete it.
  LapSessionRaceElement::Settings unnamed;
  EXPECT_FALSE(source.AddRaceElement(&unnamed)) << "no key: not added";

  CAbsRaceSettings copy;
  copy.Partecipant.PushBack(MemNew<CVehicleCfg>());  // owned until the copy: deleted then
  copy.CopyFrom(source);
  // Ownership is a state of the whole settings object. CopyFrom turns it off in the target and
  // leaves the source's as it was.
  EXPECT_FALSE(copy.OwnsEntries());
  EXPECT_TRUE(source.OwnsEntries());
  EXPECT_EQ(copy.Track, CObjectId("TRK"));
  EXPECT_EQ(copy.RaceType, EChallenge);
  EXPECT_FLOAT_EQ(copy.AirTemperature, 31.0f);
  ASSERT_EQ(copy.Partecipant.Count(), 1);
  // The pointers themselves are equal: the lists are copied, the entries are not.
  EXPECT_EQ(copy.Partecipant[0], source.Partecipant[0]);
  ASSERT_EQ(copy.m_RaceElements.Count(), 1);
  EXPECT_EQ(copy.m_RaceElements[0], laps);
  // Source and target are one object here, so emptying the target's lists first would lose the
  // entries about to be copied.
  copy.CopyFrom(copy);
  EXPECT_EQ(copy.Partecipant.Count(), 1) << "a copy onto itself changes nothing";
}

}  // namespace
