// Participant identifiers, the per-vehicle results record and the rounding of times.
#include <gtest/gtest.h>

#include <string>

#include "gamelib/race/ParticipantId.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/Property.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace {

// An id built from an object id takes its GUID from it, so fromId and fromGuid are the same
// participant. Changing m_Id afterwards does not touch the GUID, which is how the test makes ids
// whose two parts disagree.
TEST(ParticipantIdTest, EqualityAndOrderFollowTheGuid) {
  const ParticipantId none;
  const ParticipantId fromId(CObjectId::FromUInt64(0x1234));
  const ParticipantId fromGuid(KIV::uint64{0x1234});
  ParticipantId sameGuidOtherId(KIV::uint64{0x1234});
  sameGuidOtherId.m_Id = CObjectId("other");
  ParticipantId noGuid;
  noGuid.m_Id = CObjectId::FromUInt64(0x1234);
  // A signed comparison would read this key as negative and sort it before 0x1234.
  ParticipantId topBit(KIV::uint64{0x8000000000000000ull});

  EXPECT_EQ(none, ParticipantId());
  EXPECT_EQ(fromId, fromGuid);
  EXPECT_EQ(fromId.GetKey(), fromGuid.GetKey());
  EXPECT_EQ(fromGuid, sameGuidOtherId);  // GUIDs decide, the object ids are not looked at
  EXPECT_NE(noGuid, fromGuid);           // one with a GUID and one without never match
  EXPECT_TRUE(none < fromGuid);
  EXPECT_FALSE(fromGuid < none);
  EXPECT_TRUE(fromGuid < topBit);  // unsigned order
  EXPECT_FALSE(topBit < fromGuid);
}

// The text has upper-case digits with no prefix and no padding, and a key with its top bit set
// prints in full.
TEST(ParticipantIdTest, ToStringPrintsTheKeyInHexadecimal) {
  EXPECT_STREQ(ParticipantId(KIV::uint64{0xAB}).ToString().c_str(), "AB");
  EXPECT_STREQ(ParticipantId(KIV::uint64{0xF000000000000001ull}).ToString().c_str(), "F000000000000001");
  const KIV::Metadata::Class* cls = ParticipantId::GetMetadata();
  // The position is checked as well as the name, so adding or reordering reflected properties
  // breaks this test.
  ASSERT_EQ(cls->GetPropertyCount(), 2);
  EXPECT_STREQ(cls->GetPropertyAt(1)->GetName(), "CustomGuid");
}

// The empty participant and a default-constructed one are different values: the first has a GUID
// and can be rebuilt from it, the second has none. Code that tests for nobody must know which of
// the two it holds.
TEST(ParticipantIdTest, TheEmptyParticipantCarriesTheEmptyNameAsGuid) {
  const ParticipantId& empty = GetEmptyParticipant();
  EXPECT_EQ(empty.GetGuid(), CObjectId().ToUInt64());
  EXPECT_EQ(empty, ParticipantId(empty.GetGuid()));  // reads back from the wire unchanged
  EXPECT_NE(empty, ParticipantId());
}

// A counted lap is stored at the current lap index and then moves the lap on: lap 2 writes slot 2
// and becomes 3. An uncounted lap writes slot lap - 1 and leaves the lap where it is.
TEST(VehicleResultsTest, EndLapStoresHistoryAndReportsImprovement) {
  struct Case {
    int lap;
    float bestLap;
    float lapTime;
    bool mayBeBest;
    bool countLap;
    int slot;  // -1: no history slot written
    int lapAfter;
    bool best;
  };
  // A best lap of 0 means there is none yet, so 50 seconds counts as an improvement. With the lap
  // at 16 no history is written, yet the lap still becomes 17 and the best is still updated.
  const Case cases[] = {
      {0, 0.0f, 50.0f, true, true, 0, 1, true},       // fresh record
      {3, 40.0f, 50.0f, true, false, 2, 3, false},    // not counted: slot lap - 1
      {0, 40.0f, 30.0f, true, false, 0, 0, true},     // below 1 becomes 0
      {16, 40.0f, 30.0f, true, true, -1, 17, true},   // past the sixteen slots
      {2, 40.0f, 40.0f, true, true, 2, 3, false},     // equal to the best is no improvement
      {2, 40.0f, 30.0f, false, true, 2, 3, false},    // may not be best
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lap);
    CAbsVehicleResults r;
    r.iLap = c.lap;
    r.fBestLap = c.bestLap;
    r.fLapTime = c.lapTime;
    // Non-zero values, so that copying them into the history and clearing the split both show.
    r.fRaceTime = 500.0f;
    r.fPartialLapTime[1] = 12.0f;
    EXPECT_EQ(r.EndLap(c.mayBeBest, c.countLap), c.best);
    EXPECT_EQ(r.iLap, c.lapAfter);
    if (c.slot >= 0) {
      EXPECT_EQ(r.fLapTimeHistory[c.slot], c.lapTime);
      EXPECT_EQ(r.m_LapEndRaceTime[c.slot], 500.0f);
    }
    EXPECT_EQ(r.fPrevLapTime, c.lapTime);
    EXPECT_EQ(r.fLapTime, 0.0f);
    EXPECT_EQ(r.fPartialLapTime[1], 0.0f);
    // The splits of the lap become the best splits only when the lap itself is the new best;
    // otherwise the earlier ones stay, here 0.
    EXPECT_EQ(r.fBestPartialTime[1], c.best ? 12.0f : 0.0f);
  }
}

TEST(VehicleResultsTest, ValidTimeSplitsAndStatistics) {
  CAbsVehicleResults r;
  r.bFinish = true;
  r.m_bFinishedOnTrack = true;
  // A time is valid strictly between 0 and 3600, so both limits fail, and a black flag or a finish
  // off the track rejects a time that is otherwise good.
  const struct {
    float time;
    bool blackFlag;
    bool onTrack;
    bool valid;
  } cases[] = {{100.0f, false, true, true}, {3600.0f, false, true, false}, {0.0f, false, true, false},
               {100.0f, true, true, false},  {100.0f, false, false, false}};
  for (const auto& c : cases) {
    r.fRaceTime = c.time;
    r.bBlackFlag = c.blackFlag;
    r.m_bFinishedOnTrack = c.onTrack;
    EXPECT_EQ(r.HasValidTime(), c.valid) << c.time;
  }
  r.fLapTime = 7.0f;
  // Split 3 leaves slot 2 alone. Split 2 then stores the current lap time at index 2, so the split
  // number is the array index.
  r.SetSplit(3);
  EXPECT_EQ(r.fPartialLapTime[2], 0.0f);
  r.SetSplit(2);
  EXPECT_EQ(r.fPartialLapTime[2], 7.0f);
  // The reset is partial: the overtakes survive, while the falls and the wreck with its reason are
  // cleared.
  r.iNOfOvertakes = 4;
  r.iFallCount = 2;
  r.SetWrecked(EZL_WR_BIKE_DAMAGED);
  r.ResetRaceStatistics();
  EXPECT_EQ(r.iNOfOvertakes, 4);
  EXPECT_EQ(r.iFallCount, 0);
  EXPECT_FALSE(r.bWreck);
  EXPECT_EQ(r.eWreckReason, EZL_WR_INVALID);
  EXPECT_EQ(r.fChallengeSpeed[14], 999999.0f);
}

// Carries one number, so a test can tell a clone (same value, other address) from a shared
// pointer, and can see whether Reset reached it.
class CountingResults : public CustomVehicleResults {
 public:
  explicit CountingResults(int value) : m_value(value) {}
  void Reset() override { m_value = 0; }
  CustomVehicleResults* Clone() const override { return MemNew<CountingResults>(m_value); }
  int m_value;
};

TEST(VehicleResultsTest, CopyingDeepCopiesTheCustomResults) {
  CAbsVehicleResults source;
  source.m_CustomResults.PushBack(MemNew<CountingResults>(1));
  source.m_CustomResults.PushBack(MemNew<CountingResults>(2));
  CAbsVehicleResults target;
  // The target starts with more entries than the source, so the assignment has to replace its list
  // and not merely overwrite or append to it.
  for (int i = 0; i < 3; ++i) target.m_CustomResults.PushBack(MemNew<CountingResults>(9));
  source.iLap = 5;
  target = source;
  ASSERT_EQ(target.m_CustomResults.Count(), 2);
  EXPECT_NE(target.m_CustomResults[0], source.m_CustomResults[0]);
  EXPECT_EQ(static_cast<CountingResults*>(target.m_CustomResults[1])->m_value, 2);
  EXPECT_EQ(target.iLap, 5);
  // The same object reached through a reference. A copy that emptied its own list before reading
  // the source would end with no entries here.
  const CAbsVehicleResults& self = target;
  target = self;  // assigning a record to itself leaves it unchanged
  EXPECT_EQ(target.m_CustomResults.Count(), 2);
  // Resetting the target also resets its custom results. The source keeps its 1, which shows that
  // the two lists share nothing.
  target.ResetRaceStatistics();
  EXPECT_EQ(static_cast<CountingResults*>(target.m_CustomResults[0])->m_value, 0);
  EXPECT_EQ(static_cast<CountingResults*>(source.m_CustomResults[0])->m_value, 1);
}

TEST(RoundingTest, DecimalsAndGaps) {
  float out = 0.0f;
  // Scaled by 1000 this is 1234.5, plus one half 1235, which gives 1.235. For -1.26 with one
  // decimal, -12.6 plus one half is -12.1, cut to -12, so negative values do not round like
  // positive ones.
  RoundToDecimals(1.2345f, &out, 3);
  EXPECT_FLOAT_EQ(out, 1.235f);
  RoundToDecimals(-1.26f, &out, 1);
  EXPECT_FLOAT_EQ(out, -1.2f);  // truncation after adding one half
  EXPECT_EQ(PowerOfTen(5), 100000.0f);
  EXPECT_EQ(PowerOfTen(7), 10000000.0f);
  out = 42.0f;
  // The difference is 0 - 5, which is negative: the function returns false and leaves the output
  // alone, as the 42 shows.
  EXPECT_FALSE(RoundPositiveDifferenceToDecimals(0.0f, 5.0f, &out, 3));
  EXPECT_EQ(out, 42.0f);
  int laps = 0;
  // On equal laps the gap is in time, 65.5 - 60.25 = 5.25. On different laps it is in laps, 5 - 3
  // = 2, and the time output is not written, so a caller must look at the laps first.
  EXPECT_TRUE(ComputeGap(3, 3, 65.5f, 60.25f, &laps, &out, 3));
  EXPECT_EQ(laps, 0);
  EXPECT_FLOAT_EQ(out, 5.25f);
  out = 42.0f;
  EXPECT_TRUE(ComputeGap(3, 5, 65.5f, 0.0f, &laps, &out, 3));
  EXPECT_EQ(laps, 2);
  EXPECT_EQ(out, 42.0f);
}

// Property positions, the property count and enumeration values are fixed here, so an insertion or
// a reordering shows up as a failure.
TEST(VehicleDataTest, ReflectedEntryAndEnumerations) {
  const KIV::Metadata::Class* cls = CAbsVehicleData::GetMetadata();
  EXPECT_STREQ(cls->GetName(), "CAbsVehicleData");
  ASSERT_NE(cls->GetProperty("ParticipantHashID"), nullptr);
  ASSERT_EQ(cls->GetPropertyCount(), 11);
  EXPECT_STREQ(cls->GetPropertyAt(4)->GetName(), "Vehicle");
  EXPECT_EQ(cls->GetPropertyAt(4)->GetClass(), CZL_BaseVehicle::GetMetadata());
  EXPECT_STREQ(VehicleResults::GetMetadata()->GetPropertyAt(0)->GetName(), "Vehicle");
  CAbsVehicleData entry;
  entry.ParticipantHash = ParticipantId(CObjectId("PIL_01"));
  // The reflected ParticipantHashID leads to the object id inside the entry's ParticipantHash, so
  // setting the participant is enough to fill it.
  const void* id = cls->GetProperty("ParticipantHashID")->GetDataPtr(&entry, 0);
  EXPECT_EQ(*static_cast<const CObjectId*>(id), CObjectId("PIL_01"));
  EXPECT_EQ(entry.Device, -1);
  EXPECT_TRUE(entry.ValidLap);
  EXPECT_EQ(GetEnumMetadata(EOnlineQuickRace)->FindByName("EOnlineQuickRace")->value, 18);
  EXPECT_EQ(GetEnumMetadata(EBox)->FindByValue(4) != nullptr, true);
}

}  // namespace
