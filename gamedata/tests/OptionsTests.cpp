// Race options with their per-context settings, and the participants list with its add-ons.
#include <gtest/gtest.h>

#include "db/records/OptionRecords.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/options/RaceOptions.h"
#include "genericlib/MemoryHelpers.h"
#include "ResultsTestSupport.h"

namespace {

using namespace GameData;
using gamedatatest::Rider;

TEST(RaceOptionsTest, DefaultsAndTheChangedFlag) {
  RaceOptions options;
  EXPECT_TRUE(options.TractionHelp);
  EXPECT_TRUE(options.ESC);
  EXPECT_FLOAT_EQ(options.RaceLengthPercentage, 0.15f);
  EXPECT_EQ(options.WeekendSession, CObjectId("SESSION_SET_RACE"));
  EXPECT_EQ(options.WeatherCondition, CObjectId("RANDOM"));
  EXPECT_EQ(options.BikeDamage, CObjectId("OFF"));
  EXPECT_EQ(options.TechProblem, CObjectId());
  EXPECT_EQ(options.RewindsCount, 6);
  EXPECT_TRUE(options.CollisionsEnabled);
  EXPECT_FALSE(options.IsChanged());

  // None of these six calls may raise the flag. Rewinds go from 6 to 2 and bike damage from OFF to
  // HEAVY, so those two setters leave it down even on a real change, while ESC and traction help
  // are set to the true they already had.
  options.SetAiDifficulty(0);
  options.SetTractionHelp(true);
  options.SetESC(true);
  options.SetTyreWear(true);
  options.SetRewindsCount(2);
  options.SetBikeDamage(CObjectId("HEAVY"));
  EXPECT_FALSE(options.IsChanged()) << "same values, and the setters that never raise it";
  // ESC was true until here, so this is a real change through a setter that does compare and raise
  // the flag.
  options.SetESC(false);
  EXPECT_TRUE(options.IsChanged());
  // The flag stays up until it is cleared; without this call the next check would pass whatever
  // SetAiDifficulty did.
  options.ClearChanged();
  options.SetAiDifficulty(3);
  EXPECT_TRUE(options.IsChanged());

  // Lap count and race length are two ways to set the distance, and the last setter called decides
  // which one counts. Setting a percentage only drops the forcing flag; the 4 laps stay stored.
  options.SetLapsCount(4);
  EXPECT_TRUE(options.IsForcingLaps());
  options.SetRaceLengthPercentage(0.5f);
  EXPECT_FALSE(options.IsForcingLaps());
  EXPECT_EQ(options.GetLapsCount(), 4);
}

TEST(RaceOptionsTest, ApplyingDefaultContextsAndRememberedEntries) {
  DB::DefaultRaceOptionsContext record;
  record.m_RaceLengthPercentage = 0.75f;
  record.m_LapsCount = 9;
  record.m_RaceSessions = CObjectId("OWSS_FULL_WEEKEND");
  record.m_AiDifficulty = 2;
  record.m_WeatherCondition = CObjectId("WC_RAIN");
  record.m_BikeDamagePreset = CObjectId("DAMAGE_REAL");
  record.m_TyreWearEnabled = true;
  record.m_DisciplinaryFlags = true;
  for (bool forced : {false, true}) {
    SCOPED_TRACE(forced);
    record.m_ForceIntLaps = forced;
    RaceOptions options;
    // Set before the record is applied, so the check below can tell a field that is left alone
    // from one that is overwritten.
    options.SetTechProblem(CObjectId("TP"));
    options.ApplyDefaultContext(&record);
    // A null record must change nothing, as the expectations below still look for the values of
    // the first call.
    options.ApplyDefaultContext(nullptr);
    EXPECT_FLOAT_EQ(options.RaceLengthPercentage, 0.75f);
    EXPECT_EQ(options.IsForcingLaps(), forced);
    // The record's 9 laps are taken over only when it forces laps. Otherwise the count keeps the 0
    // of fresh options, even though the record holds a 9.
    EXPECT_EQ(options.GetLapsCount(), forced ? 9 : 0);
    EXPECT_EQ(options.WeekendSession, CObjectId("OWSS_FULL_WEEKEND"));
    EXPECT_EQ(options.AiDifficulty, 2);
    EXPECT_EQ(options.WeatherCondition, CObjectId("WC_RAIN"));
    EXPECT_EQ(options.BikeDamage, CObjectId("DAMAGE_REAL"));
    EXPECT_TRUE(options.TyreWear);
    EXPECT_TRUE(options.DisciplinaryFlags);
    EXPECT_EQ(options.TechProblem, CObjectId("TP")) << "not applied";
    EXPECT_EQ(options.RewindsCount, 6) << "not applied";
  }

  RaceOptionsSettings entry;
  entry.LapsCount = 12;
  entry.RewindsCount = 1;
  entry.TechProblem = CObjectId("TP2");
  RaceOptions options;
  // Turns lap forcing on first, so that the entry has a flag to clear.
  options.SetLapsCount(3);
  options.ApplyContextSettings(&entry);
  EXPECT_FALSE(options.IsForcingLaps()) << "an entry that does not force laps clears the flag";
  // The entry's 12 laps are ignored while it does not force them, so the 3 set above survives.
  EXPECT_EQ(options.GetLapsCount(), 3);
  EXPECT_EQ(options.TechProblem, CObjectId("TP2"));
  // The entry asks for 1 rewind, but rewinds are not part of what a context applies. The technical
  // problem is, unlike with a default context record.
  EXPECT_EQ(options.RewindsCount, 6);
  entry.ForceLaps = true;
  options.ApplyContextSettings(&entry);
  EXPECT_TRUE(options.IsForcingLaps());
  EXPECT_EQ(options.GetLapsCount(), 12);
}

TEST(RaceOptionsTest, ContextSetHasTenEntries) {
  RaceOptionsContextSettingsSet set;
  ASSERT_EQ(set.RaceOptionsContextSettingsArray.Count(), 10);
  // The last of the ten entries stands for the untouched ones. Its bike damage starts empty,
  // whereas a fresh RaceOptions starts at OFF.
  const RaceOptionsSettings& fresh = set.RaceOptionsContextSettingsArray[9].RaceOptionsSettings;
  EXPECT_EQ(fresh.WeekendSession, CObjectId("SESSION_SET_RACE"));
  EXPECT_EQ(fresh.WeatherCondition, CObjectId("RANDOM"));
  EXPECT_EQ(fresh.BikeDamage, CObjectId());

  // No database: the entry is claimed and keeps its values.
  EXPECT_TRUE(set.AddContextFromDefaults(CObjectId("Context0")));
  // A context can be claimed once; a second claim is refused and takes no further entry, which is
  // why nine more fit below.
  EXPECT_FALSE(set.AddContextFromDefaults(CObjectId("Context0")));
  ASSERT_NE(set.FindSettings(CObjectId("Context0")), nullptr);
  EXPECT_FLOAT_EQ(set.FindSettings(CObjectId("Context0"))->RaceLengthPercentage, 0.15f);
  for (int i = 1; i < 10; ++i) EXPECT_TRUE(set.AddContextFromDefaults(CObjectId(("Context" + std::to_string(i)).c_str())));
  EXPECT_FALSE(set.AddContextFromDefaults(CObjectId("Context10"))) << "full";
  EXPECT_EQ(set.FindSettings(CObjectId("Context10")), nullptr);

  set.SetLapsCount(7, CObjectId("Context3"));
  // No entry belongs to this context, so the call must do nothing. The loop at the end checks that
  // the 4 landed in none of the ten entries.
  set.SetAiDifficulty(4, CObjectId("Unknown"));
  // Points into the set itself, so the later setter calls show through it without another lookup.
  const RaceOptionsSettings* third = set.FindSettings(CObjectId("Context3"));
  EXPECT_TRUE(third->ForceLaps);
  EXPECT_EQ(third->LapsCount, 7);
  set.SetRaceLengthPercentage(0.3f, CObjectId("Context3"));
  EXPECT_FALSE(third->ForceLaps);
  for (const auto& entry : set.RaceOptionsContextSettingsArray) EXPECT_EQ(entry.RaceOptionsSettings.AiDifficulty, 0);
}

// --- participants

class CountingAddOn : public VehicleInfoAddOn {
 public:
  // The base reset has to run as well, since the test also checks that the vehicle data is
  // emptied.
  void Reset() override {
    VehicleInfoAddOn::Reset();
    ++resets;
  }
  int resets = 0;
};

// A second kind beside the vehicle add-on. Its class id has the base id as parent, so a search for
// the base matches it and a search for VehicleInfoAddOn does not.
class OtherAddOn : public ParticipantAddOn {
 public:
  const ClassID& GetClassID() const override { return s_OtherClass; }
  void Reset() override {}
  static const ClassID s_OtherClass;
};
const ClassID OtherAddOn::s_OtherClass("TestOtherAddOn", &ParticipantAddOn::s_ClassID);

// The list is given factories instead of objects because each participant needs add-ons of its
// own.
ParticipantAddOn* MakeCounting() { return MemNew<CountingAddOn>(); }
ParticipantAddOn* MakeOther() { return MemNew<OtherAddOn>(); }

TEST(ParticipantsListTest, HandsOutSlotsAndTakesThemBack) {
  ParticipantsList list(2);
  EXPECT_EQ(list.GetMax(), 2);
  Participant* first = list.AddParticipant(Rider(1));
  list.AddParticipant(Rider(2));
  Participant* third = list.AddParticipant(Rider(3));
  EXPECT_EQ(list.GetMax(), 3) << "a full list grows";
  EXPECT_EQ(list.GetParticipant(2), third);
  EXPECT_EQ(list.GetParticipant(3), nullptr);
  // The duplicate gets a slot of its own: the used count goes from 3 to 4, and the rider must be
  // removed twice to be gone.
  EXPECT_EQ(list.AddParticipant(Rider(3))->GetId(), Rider(3)) << "a duplicate is handed out again";
  EXPECT_EQ(list.GetUsed(), 4);
  EXPECT_TRUE(list.RemoveParticipant(Rider(3)));
  EXPECT_TRUE(list.RemoveParticipant(Rider(3)));

  first->AddFlagBits(0x05);
  ASSERT_TRUE(list.RemoveParticipant(Rider(1)));
  EXPECT_EQ(list.GetUsed(), 1);
  // The used slots close up after a removal, so Rider(2) moves from index 1 to index 0. Indexes
  // held across a removal are therefore no longer valid.
  EXPECT_EQ(list.GetParticipant(0)->GetId(), Rider(2));
  EXPECT_EQ(list.GetParticipant(1), nullptr);
  EXPECT_EQ(list.Participants.Back().m_pParticipant, first) << "reset and moved to the end";
  EXPECT_EQ(first->flags, 0);
  EXPECT_EQ(first->GetId(), GetEmptyParticipant());
  // Removal frees slots but does not shrink the list: it grew from 2 to 3 and then to 4, and stays
  // there.
  EXPECT_EQ(list.GetMax(), 4);

  // Free slots carry the empty identifier: found, but never taken back.
  EXPECT_NE(list.FindParticipant(GetEmptyParticipant()), nullptr);
  EXPECT_FALSE(list.RemoveParticipant(GetEmptyParticipant()));
  EXPECT_FALSE(list.RemoveParticipant(Rider(9)));
  EXPECT_TRUE(list.RemoveParticipant(Rider(2)));
  EXPECT_FALSE(list.RemoveParticipant(Rider(2)));
  EXPECT_EQ(list.GetUsed(), 0);
  EXPECT_EQ(list.Participants.Count(), 4);
}

TEST(ParticipantsListTest, AddOnsFoundByKindAndResetWithTheirParticipant) {
  ParticipantsList list(1);
  // The order of attachment matters: the search by base class below returns the kind attached
  // first.
  ASSERT_TRUE(list.AttachAddOnKind(&MakeOther));
  ASSERT_TRUE(list.AttachAddOnKind(&MakeCounting));
  Participant* p = list.AddParticipant(Rider(1));
  Participant* grown = list.AddParticipant(Rider(2));
  EXPECT_EQ(grown->GetAddOnCount(), 2) << "a participant made later gets every kind";

  EXPECT_TRUE(p->FindAddOn(ParticipantAddOn::s_ClassID)->GetClassID().IsA(OtherAddOn::s_OtherClass))
      << "the base finds the first add-on of any kind";
  // CountingAddOn has no class id of its own and is found under its parent's. The cast further
  // down holds because MakeCounting supplies this kind here.
  auto* vehicle = p->FindAddOn<VehicleInfoAddOn>();
  ASSERT_NE(vehicle, nullptr);
  EXPECT_EQ(vehicle->GetOwner(), p);
  vehicle->gameobj = CObjectId("PIL_01");
  list.RemoveParticipant(Rider(1));
  EXPECT_EQ(static_cast<CountingAddOn*>(vehicle)->resets, 1);
  EXPECT_EQ(vehicle->GetRiderId(), CObjectId());
  EXPECT_EQ(p->FindAddOn(ClassID("Unattached", nullptr)), nullptr);
}

TEST(ParticipantsListTest, StatusFlags) {
  struct Case {
    KIV::uint8 flags;
    KIV::uint8 status;
  };
  // Flag bits are moved, not copied: 0x02 becomes 0x20, 0x04 becomes 0x40 and 0x08 becomes 0x02.
  // In these rows 0x80 appears only when 0x02 and 0x10 are set together: 0x16 gives 0xE0, but 0x14
  // gives just 0x40.
  const Case cases[] = {{0x00, 0x00}, {0x01, 0x01}, {0x02, 0x20}, {0x08, 0x02}, {0x04, 0x40},
                        {0x16, 0xE0}, {0x14, 0x40}, {0x1F, 0xE3}};
  Participant participant;
  VehicleInfoAddOn* addOn = MemNew<VehicleInfoAddOn>();
  // Attaching gives the add-on its owner, whose flags GetStatusFlags translates.
  ASSERT_TRUE(participant.AddAddOn(addOn));
  for (const Case& c : cases) {
    // Bits are added to those already set, so without clearing, each row would also carry the bits
    // of the rows before it.
    participant.ClearFlags();
    participant.AddFlagBits(c.flags);
    EXPECT_EQ(addOn->GetStatusFlags(), c.status) << int(c.flags);
  }
  EXPECT_EQ(VehicleInfoAddOn().GetStatusFlags(), 0) << "no owner";
}

}  // namespace
