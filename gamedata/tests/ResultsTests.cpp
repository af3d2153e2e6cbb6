// Item results, event results and their wire form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "db/RaceLookups.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/LapResults.h"
#include "gamedata/results/ParticipantTables.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "kiv/meta/Class.h"
#include "net/BitStream.h"
#include "ResultsTestSupport.h"

namespace {

using namespace GameData;

// Its eight bytes all differ, so a change in byte order or bit position shows up in the expected
// byte lists below.
constexpr KIV::uint64 kGuid = 0x0102030405060708ull;

// Whole bytes come back, so the unused low bits of the last byte are part of the comparison. A
// stream of 115 bits gives 15 bytes, the last holding 3 used bits and 5 zero bits.
std::vector<KIV::uint8> BytesOf(const NET::BitStream& stream) {
  return std::vector<KIV::uint8>(stream.GetData(), stream.GetData() + stream.GetByteLength());
}

// Reads the stream's bytes back into a fresh record of the same set-up.
template <class T>
void ReadBack(const NET::BitStream& written, T& record) {
  // The read stream is const, yet reading moves its position. It is also a little longer than the
  // record, because the length is passed in bytes: up to seven padding bits may follow the last
  // field.
  const NET::BitStream in = NET::BitStream::BitStreamOnBuffer(written.GetData(), written.GetByteLength());
  record.Deserialize(in);
  // Deserialize does not report trouble through a return value here. A failed read is recorded in
  // the stream, so the check has to come after the read.
  EXPECT_FALSE(in.HasFailed());
}

// Sets the participant and the four fields that travel for a race item. Retired, BlackFlag,
// UsedFastForward and BestLapTime stay at their defaults, and the tests below set them where they
// matter.
QuickRaceItemResults MakeRaceItem() {
  QuickRaceItemResults item;
  item.SetParticipant(ParticipantId(kGuid));
  item.LapsDone = 5;
  item.Position = 2;
  item.TotalTime = 100.0f;
  item.IsTimeValid = true;
  return item;
}

// Pins the wire layout bit by bit. A change in field order, width or byte order breaks these
// expectations even when writer and reader still agree with each other.
TEST(ItemWireTest, ExactBitsOfEachKind) {
  {
    NET::BitStream out;
    MakeRaceItem().Serialize(out);
    // 2 flag bits + 64 guid bits + 8 laps + 8 position + 32 time + 1 valid flag = 115.
    EXPECT_EQ(out.GetLength(), 115u);
    // Values go out low byte first and each byte high bit first, shifted right by the two flag
    // bits. The guid's low byte 0x08 gives 0x02 (0x08 >> 2). Laps 5 fill the end of 0x41 and the
    // start of 0x40. 100.0f is 0x42C80000, so 0xC8 shows as 0x32 (0xC8 >> 2). The final 0xA0 holds
    // the last two time bits, 10, then the valid bit, 1.
    EXPECT_EQ(BytesOf(out), (std::vector<KIV::uint8>{0x02, 0x01, 0xC1, 0x81, 0x41, 0x00, 0xC0, 0x80, 0x41, 0x40,
                                                     0x80, 0x00, 0x32, 0x10, 0xA0}));
  }
  {
    WeekendItemResults item;
    item.SetParticipant(ParticipantId(kGuid));
    item.Points[0] = 25;
    item.Points[1] = 20;
    item.CurrentPointsIndex = 1;
    NET::BitStream out;
    item.Serialize(out);
    // 2 flag bits + 64 guid bits + 15 bits for the points and the index. Those 15 bits read 11001
    // 10100 00001, which is 25, 20 and 1.
    EXPECT_EQ(out.GetLength(), 81u);
    EXPECT_EQ(BytesOf(out),
              (std::vector<KIV::uint8>{0x02, 0x01, 0xC1, 0x81, 0x41, 0x00, 0xC0, 0x80, 0x73, 0x40, 0x80}));
  }
  {
    // The two base flags: Disconnected goes first.
    ChampItemResults item;
    item.m_Disconnected = true;
    item.ChampPoints = 0x10203;  // above 16 bits: the low 16 bits travel
    NET::BitStream out;
    item.Serialize(out);
    EXPECT_EQ(out.GetLength(), 2u + 64u + 16u);
    // The mask keeps the two flag bits. 0x80 means the first is set and the second is clear.
    EXPECT_EQ(out.GetData()[0] & 0xC0, 0x80);
    ChampItemResults back;
    ReadBack(out, back);
    EXPECT_EQ(back.ChampPoints, 0x0203u);
    EXPECT_TRUE(back.m_Disconnected);
    EXPECT_FALSE(back.m_DidNotFinish);
    // No participant was set, so the empty one makes the round trip and still compares equal to
    // GetEmptyParticipant.
    EXPECT_EQ(back.GetParticipant(), GetEmptyParticipant());
  }
  {
    EventResult empty;
    NET::BitStream out;
    empty.Serialize(out);
    // With no used items, the count byte is all that is written.
    EXPECT_EQ(BytesOf(out), (std::vector<KIV::uint8>{0x00}));
  }
}

// With an index table installed, the 64-bit guid is replaced by one byte, and a key table turns
// that byte back into a guid on reading. Both tables are shared state that Serialize and
// Deserialize consult, not arguments to them.
TEST(ItemWireTest, InstalledTablesSendOneByteAndAReadLeavesTheOtherFields) {
  ParticipantIndexTable indexes;
  ASSERT_TRUE(indexes.Add(kGuid, 7));
  QuickRaceItemResults known = MakeRaceItem();
  QuickRaceItemResults unknown = MakeRaceItem();
  unknown.SetParticipant(ParticipantId(KIV::uint64{99}));
  NET::BitStream out;
  // The installed table is a local variable, so it has to be uninstalled before the test ends. The
  // lines in between use no ASSERT, since an early return would leave the pointer installed for
  // later tests.
  InstallParticipantIndexTable(&indexes);
  known.Serialize(out);
  unknown.Serialize(out);
  InstallParticipantIndexTable(nullptr);
  // 2 flag bits, then the index byte.
  EXPECT_EQ(out.GetLength(), 2u * (2 + 8 + 8 + 8 + 32 + 1));
  // The index starts after the two clear flag bits, so the first byte holds its upper six bits: 7
  // >> 2 is 1.
  EXPECT_EQ(out.GetData()[0], 7 >> 2);
  // Length of one item with an index byte, 59 bits. The second item therefore starts at bit 59 and
  // its index byte at bit 61.
  const KIV::uint32 second = 2 + 8 + 8 + 8 + 32 + 1;
  const NET::BitStream peek = NET::BitStream::BitStreamOnBuffer(out.GetData(), out.GetByteLength());
  peek.SetPosition(second + 2);
  // 255 stands for a participant that the index table does not hold, so it can't serve as a real
  // index.
  EXPECT_EQ(peek.ReadUInt8(), 255);

  ParticipantKeyTable keys;
  // Keys take their index from the order of adding: 100 gets 0 and 107 gets 7, the index sent for
  // the first item.
  for (KIV::uint64 key = 100; key < 108; ++key) keys.Add(key);
  QuickRaceItemResults first;
  first.Retired = true;
  first.BestLapTime = 33.0f;
  QuickRaceItemResults second_item;
  second_item.SetParticipant(ParticipantId(KIV::uint64{55}));
  InstallParticipantKeyTable(&keys);
  const NET::BitStream in = NET::BitStream::BitStreamOnBuffer(out.GetData(), out.GetByteLength());
  // Both items come from one stream, so the second read starts where the first one stopped.
  // Reading them in another order would mix up their fields.
  first.Deserialize(in);
  second_item.Deserialize(in);
  InstallParticipantKeyTable(nullptr);
  EXPECT_EQ(first.GetParticipant(), ParticipantId(KIV::uint64{107}));
  EXPECT_EQ(first.GetParticipant().GetId(), CObjectId::FromUInt64(107));
  EXPECT_EQ(first.LapsDone, 5);
  EXPECT_TRUE(first.Retired);  // not on the wire
  EXPECT_EQ(first.BestLapTime, 33.0f);
  EXPECT_EQ(second_item.GetParticipant(), ParticipantId(KIV::uint64{55}));  // 255: left as it was
}

// Shows where the narrow wire fields lose information, so a caller knows which values survive a
// round trip.
TEST(ItemWireTest, NegativeBytesAndFivePointBitsComeBackAsTheFormatAllows) {
  QuickRaceItemResults race;
  race.Position = -1;
  race.LapsDone = 255;
  NET::BitStream out;
  race.Serialize(out);
  QuickRaceItemResults back;
  ReadBack(out, back);
  EXPECT_EQ(back.Position, -1);
  // 255 is sent as the byte 0xFF and read as a signed byte, which makes it -1. Lap counts above
  // 127 therefore come back negative.
  EXPECT_EQ(back.LapsDone, -1);  // sign-extended

  WeekendItemResults weekend;
  weekend.Points[0] = 33;
  NET::BitStream points;
  weekend.Serialize(points);
  WeekendItemResults weekendBack;
  ReadBack(points, weekendBack);
  // Points travel in five bits: 33 is 100001 in binary, and the low five bits, 00001, are 1.
  EXPECT_EQ(weekendBack.GetPoints(0), 1u);  // 32 or more do not survive
}

// A result that finished on track, with a fixed best lap. Tests change single fields of the
// returned copy to reach the other cases.
CAbsVehicleResults Finished(float time, int position, int laps) {
  CAbsVehicleResults r;
  r.fRaceTime = time;
  r.fBestLap = 20.0f;
  r.iPos = position;
  r.iLap = laps;
  r.bFinish = true;
  r.m_bFinishedOnTrack = true;
  return r;
}

// The same item is filled three times in a row. That is how the test tells fields which are
// overwritten from fields which keep the value of an earlier fill.
TEST(ItemResultsTest, FillingFromVehicleResults) {
  const ParticipantId rider(CObjectId("PIL_01"));
  QuickRaceItemResults item;
  CAbsVehicleResults valid = Finished(100.0f, 3, 5);
  valid.bFastForwardUsed = true;
  item.SetFromVehicleResults(rider, valid);
  EXPECT_FALSE(item.Retired);
  EXPECT_TRUE(item.IsTimeValid);
  EXPECT_EQ(item.Position, 3);
  EXPECT_EQ(item.LapsDone, 5);
  EXPECT_FALSE(item.m_DidNotFinish);
  EXPECT_EQ(item.GetParticipant(), rider);
  // Times of 3600 and 0, here together with technical problems, leave the item retired with no
  // valid time. The position given is 1 and the laps 5, but the item keeps position 3 from the
  // first fill and drops its laps to 0.
  for (float time : {3600.0f, 0.0f}) {
    SCOPED_TRACE(time);
    CAbsVehicleResults late = Finished(time, 1, 5);
    late.bTechnicalProblems = true;
    item.SetFromVehicleResults(rider, late);
    EXPECT_TRUE(item.Retired);
    EXPECT_FALSE(item.IsTimeValid);
    EXPECT_EQ(item.TotalTime, -1.0f);
    EXPECT_EQ(item.LapsDone, 0);
    EXPECT_EQ(item.Position, 3);           // kept
    EXPECT_TRUE(item.UsedFastForward);     // kept
    EXPECT_TRUE(item.TechProblemOccurred);
  }
  CAbsVehicleResults written;
  // The opposite direction: the item's position and time are written into a vehicle record.
  MakeRaceItem().WriteToVehicleResults(written);
  EXPECT_EQ(written.iPos, 2);
  EXPECT_EQ(written.fRaceTime, 100.0f);
  CAbsVehicleResults notOnTrack = Finished(100.0f, 1, 5);
  notOnTrack.m_bFinishedOnTrack = false;
  TimeAttackItemResults attack;
  // Not finishing on track marks the item as not finished even with a usable time of 100, and the
  // laps still count.
  attack.SetFromVehicleResults(rider, notOnTrack);
  EXPECT_TRUE(attack.m_DidNotFinish);
  EXPECT_EQ(attack.LapsDone, 5);
}

// Order checked here: more laps first, then the shorter time, then the player order. Items without
// a valid time follow as retired, black-flagged and empty.
TEST(ItemResultsTest, QuickRaceOrderRanksValidThenRetiredThenBlackFlagThenEmpty) {
  auto make = [](const char* name, bool valid, int laps, float time, bool retired, bool black) {
    QuickRaceItemResults item;
    item.SetParticipant(ParticipantId(CObjectId(name)));
    item.IsTimeValid = valid;
    item.LapsDone = laps;
    item.TotalTime = time;
    item.Retired = retired;
    item.BlackFlag = black;
    return item;
  };
  // Player1 and Player0 tie on laps and time: the player order decides.
  std::vector<QuickRaceItemResults> items = {
      make("Empty", false, 0, -1.0f, false, false), make("Black", false, 0, -1.0f, true, true),
      make("Retired", false, 0, -1.0f, true, false), make("Player1", true, 5, 100.0f, false, false),
      make("Slow", true, 5, 120.0f, false, false),  make("Player0", true, 5, 100.0f, false, false),
      make("MoreLaps", true, 6, 130.0f, false, false)};
  // These pointers refer to elements of items, so that vector must not grow or be reordered while
  // order is in use.
  std::vector<const ItemResults*> order;
  for (const auto& item : items) order.push_back(&item);
  // Exchange sort as the standings do it.
  for (size_t i = 0; i < order.size(); ++i) {
    for (size_t j = i + 1; j < order.size(); ++j) {
      // A false answer means the pair is swapped, so true also means "leave as it is". After pass
      // i, slot i holds the first of the items that were still left.
      if (!QuickRaceComesFirst(order[i], order[j])) std::swap(order[i], order[j]);
    }
  }
  std::vector<CObjectId> names;
  for (const ItemResults* item : order) names.push_back(item->GetParticipant().GetId());
  const std::vector<CObjectId> expected = {CObjectId("MoreLaps"), CObjectId("Player0"), CObjectId("Player1"),
                                           CObjectId("Slow"),     CObjectId("Retired"), CObjectId("Black"),
                                           CObjectId("Empty")};
  EXPECT_EQ(names, expected);
  // True for a null item keeps the pair in place. After the sort, order[0] is MoreLaps and
  // order[6] is Empty.
  EXPECT_TRUE(QuickRaceComesFirst(nullptr, order[0]));
  // Another kind has no race fields: not ordered, as if missing.
  const WeekendItemResults weekend;
  EXPECT_TRUE(QuickRaceComesFirst(&weekend, order[0]));
  EXPECT_TRUE(QuickRaceComesFirst(order[6], &weekend));
  EXPECT_TRUE(LessByPlayerOrder(GetPlayerId(0), GetPlayerId(1)));
  // An id that is not a player's does not come before a player's.
  EXPECT_FALSE(LessByPlayerOrder(CObjectId("PIL_01"), GetPlayerId(1)));
  // An index past the last player gives the empty id instead of failing.
  EXPECT_EQ(GetPlayerId(4), CObjectId());
}

// Accumulate looks up the item's own participant in an earlier event result and takes over what
// carries on from there: a retirement for race items, points for championship items.
TEST(ItemResultsTest, AccumulateCarriesRetirementAndChampionshipPoints) {
  const ParticipantId rider(CObjectId("PIL_02"));
  EventResult earlier;
  earlier.InitQuickRaceResults(2);
  ASSERT_TRUE(earlier.AddParticipant(rider));
  earlier.GetQuickRaceItemResults(0)->Retired = true;

  QuickRaceItemResults now = MakeRaceItem();
  now.SetParticipant(rider);
  now.UsedFastForward = true;
  now.BlackFlag = true;
  now.Accumulate(earlier);
  // Retiring earlier overrides the present result: position and time become -1, the time is no
  // longer valid and the black flag is dropped. UsedFastForward stays set.
  EXPECT_TRUE(now.Retired);
  EXPECT_EQ(now.Position, -1);
  EXPECT_EQ(now.TotalTime, -1.0f);
  EXPECT_FALSE(now.IsTimeValid);
  EXPECT_FALSE(now.BlackFlag);
  EXPECT_TRUE(now.UsedFastForward);

  QuickRaceItemResults stranger = MakeRaceItem();
  stranger.Accumulate(earlier);  // not in the source: nothing happens
  EXPECT_FALSE(stranger.Retired);

  EventResult weekend;
  weekend.InitForWeekend(1);
  weekend.AddParticipant(rider);
  weekend.GetWeekendItem(0)->Points[0] = 10;
  weekend.GetWeekendItem(0)->Points[1] = 7;
  ChampItemResults champ;
  champ.SetParticipant(rider);
  champ.ChampPoints = 3;
  champ.Accumulate(weekend);
  champ.Accumulate(earlier);  // not a weekend item
  // 3 + 10 + 7 = 20: both point slots of the weekend item are added to the points already there.
  // The second call adds nothing.
  EXPECT_EQ(champ.ChampPoints, 20u);
}

// CopyFrom depends on the classes of both items, CopyResults leaves the participant alone, and
// Reset clears a different set of fields for each kind.
TEST(ItemResultsTest, CopiesResetsAndClones) {
  QuickRaceItemResults race = MakeRaceItem();
  race.m_bStatic = true;
  BaseQualifyingItemResults qualifying;
  // A refused copy returns false and leaves the target untouched, here with its empty participant.
  EXPECT_FALSE(qualifying.CopyFrom(race));
  EXPECT_EQ(qualifying.GetParticipant(), GetEmptyParticipant());
  Race1ItemResults race1;
  // Race1ItemResults derives from QuickRaceItemResults, so it accepts one as a source. The static
  // mark is copied along with the results.
  EXPECT_TRUE(race1.CopyFrom(race));
  EXPECT_EQ(race1.TotalTime, 100.0f);
  EXPECT_TRUE(race1.IsStatic());
  race1.SetParticipant(ParticipantId(CObjectId("Mine")));
  race1.CopyResults(MakeRaceItem());
  EXPECT_EQ(race1.GetParticipant(), ParticipantId(CObjectId("Mine")));
  WeekendItemResults weekend;
  ChampItemResults champ;
  EXPECT_FALSE(champ.CopyFrom(weekend));  // exact class only

  race.Reset();  // the race kinds keep their own members
  // For race kinds Reset drops the participant and the static mark but not the time, so a reset
  // item can still carry old results. A weekend item also loses its points.
  EXPECT_EQ(race.TotalTime, 100.0f);
  EXPECT_FALSE(race.IsStatic());
  EXPECT_EQ(race.GetParticipant(), GetEmptyParticipant());
  weekend.Points[1] = 4;
  weekend.SetParticipant(ParticipantId(CObjectId("x")));
  weekend.Reset();
  EXPECT_EQ(weekend.GetTotalPoints(), 0u);
  EXPECT_EQ(weekend.GetParticipant(), GetEmptyParticipant());

  // The clone belongs to the caller and is given back through DeleteItem. It keeps the class of
  // its source, which makes the static_cast below valid.
  ItemResults* clone = MakeRaceItem().Clone();
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(clone->IsExactly(QuickRaceItemResults::s_ClassID));
  EXPECT_EQ(static_cast<QuickRaceItemResults*>(clone)->LapsDone, 5);
  DeleteItem(clone);
  // IsA accepts a derived class, IsExactly does not.
  EXPECT_TRUE(Race2ItemResults().IsA(QuickRaceItemResults::s_ClassID));
  EXPECT_FALSE(Race2ItemResults().IsExactly(QuickRaceItemResults::s_ClassID));
}

TEST(ItemResultsTest, ReflectedNamesOrderAndLapTimes) {
  const KIV::Metadata::Class* base = ItemResults::GetMetadata();
  EXPECT_STREQ(base->GetName(), "GameData::ItemResults");
  EXPECT_STREQ(base->GetTypeKeyPropertyName(), "ClassID");
  const char* names[] = {"ClassID", "ParticipantHashId", "ParticipantHash", "Static"};
  // The order of these properties is checked as well as their names, so moving one in the class
  // breaks the test.
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(base->GetPropertyAt(i)->GetName(), names[i]);
  const KIV::Metadata::Class* race1 = Race1ItemResults::GetMetadata();
  EXPECT_EQ(race1->GetParent(), QuickRaceItemResults::GetMetadata());
  // The id of a derived class is looked up from the base class, which finds the derived metadata.
  EXPECT_EQ(base->FindInFamily(Race1ItemResults::s_ClassID.GetId().ToUInt64()), race1);
  EXPECT_STREQ(QuickRaceItemResults::GetMetadata()->GetPropertyAt(8)->GetName(), "TechProblemOccurred");

  LapResults lap;
  const KIV::Metadata::Property* sectors = LapResults::GetMetadata()->GetProperty("SectorTime");
  ASSERT_NE(sectors, nullptr);
  // Resizing goes through the property and not the member, so the lap object is changed by
  // reflection. New sector times start at -1, which means no time.
  ASSERT_TRUE(sectors->Resize(&lap, 3));
  EXPECT_EQ(lap.m_SectorTime[2].Get(), -1.0f);
  SectorTime time;
  time.Set(0.0f);
  // Setting 0 stores no time, so the getter never returns 0 for a sector that was reset this way.
  EXPECT_EQ(time.Get(), -1.0f);
  time.Set(12.5f);
  EXPECT_EQ(time.Get(), 12.5f);
}

// --- event results

using gamedatatest::Rider;

// An event result holds used items first and spares behind them. The used count covers the first
// group, the item count both, and the created count shows when a new item had to be made.
TEST(EventResultTest, SparesAreReusedBeforeNewItemsAreMade) {
  EventResult result;
  result.InitQuickRaceResults(32);
  EXPECT_EQ(result.GetItemClass(), QuickRaceItemResults::s_ClassID.GetId());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(result.AddParticipant(Rider(i)));
  EXPECT_EQ(result.GetUsedCount(), 3);
  EXPECT_EQ(result.GetItemCount(), 32);
  // A participant can be added once; a second try returns false.
  EXPECT_FALSE(result.AddParticipant(Rider(1)));

  ItemResults* second = result.GetItem(1);
  ASSERT_TRUE(result.RemoveParticipant(Rider(1)));
  EXPECT_EQ(result.GetItem(0)->GetParticipant(), Rider(0));
  // Removal closes the gap, so the items after the removed one move down by one and keep their
  // order. Indices held from before a removal may no longer fit.
  EXPECT_EQ(result.GetItem(1)->GetParticipant(), Rider(2));
  EXPECT_EQ(result.IndexOfParticipant(Rider(1)), -1);
  EXPECT_FALSE(result.RemoveParticipant(Rider(1)));
  // Read through m_Results because GetItem answers null for spares.
  EXPECT_EQ(result.m_Results[31], second);  // kept at the end as a spare
  ASSERT_TRUE(result.AddParticipant(Rider(5)));
  EXPECT_EQ(result.GetItemCount(), 32);

  // Three items are in use at this point and 29 more make 32, which uses up the last spare. The
  // next participant forces item 33.
  for (int i = 6; i < 35; ++i) ASSERT_TRUE(result.AddParticipant(Rider(i)));
  EXPECT_EQ(result.GetUsedCount(), 32);
  EXPECT_EQ(result.GetCreatedCount(), 32);
  ASSERT_TRUE(result.AddParticipant(Rider(40)));
  EXPECT_EQ(result.GetCreatedCount(), 33);
  EXPECT_EQ(result.FindParticipant(Rider(40)), result.GetItem(32));
  EXPECT_EQ(result.GetItem(33), nullptr);
}

TEST(EventResultTest, ARemovedItemIsTheNextOneHandedOut) {
  EventResult result;
  // With no items set up, each of the three adds makes one. The removed item is then the sole
  // spare, so the next add has to return that very object.
  result.InitQuickRaceResults(0);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(result.AddParticipant(Rider(i)));
  ItemResults* second = result.GetItem(1);
  second->SetStatic(true);
  ASSERT_TRUE(result.RemoveParticipant(Rider(1)));
  EXPECT_FALSE(second->IsStatic());  // reset on removal
  ASSERT_TRUE(result.AddParticipant(Rider(7)));
  EXPECT_EQ(result.GetItem(2), second);
  EXPECT_EQ(result.GetItemCount(), 3);
  EXPECT_EQ(result.GetCreatedCount(), 3);
}

// 255 is the largest value an 8-bit count can hold. One more would wrap it to 0, so the add is
// refused. Rider(300) is new here, so the refusal can't come from a duplicate.
TEST(EventResultTest, TheEightBitCountsNeverWrap) {
  EventResult result;
  result.InitForChampionship(0);
  for (int i = 0; i < 255; ++i) ASSERT_TRUE(result.AddParticipant(Rider(i))) << i;
  EXPECT_FALSE(result.AddParticipant(Rider(300)));
  EXPECT_EQ(result.GetUsedCount(), 255);
  EXPECT_EQ(result.GetCreatedCount(), 255);
}

TEST(EventResultTest, StaticItemsSurviveAPlainReset) {
  EventResult result;
  result.InitQuickRaceResults(2);
  result.AddParticipant(Rider(0));
  result.AddParticipant(Rider(1));
  result.GetQuickRaceItemResults(0)->LapsDone = 4;
  result.GetQuickRaceItemResults(0)->SetStatic(true);
  result.GetQuickRaceItemResults(1)->LapsDone = 4;
  // False spares static items, true resets those too. Neither changes which items are in use;
  // ResetItems does that and brings the used count to 0.
  result.ResetResults(false);
  EXPECT_EQ(result.GetQuickRaceItemResults(0)->LapsDone, 4);
  EXPECT_EQ(result.GetQuickRaceItemResults(1)->LapsDone, 0);
  result.ResetResults(true);
  EXPECT_EQ(result.GetQuickRaceItemResults(0)->LapsDone, 0);
  EXPECT_EQ(result.GetUsedCount(), 2);
  result.ResetItems();
  EXPECT_EQ(result.GetUsedCount(), 0);
  EXPECT_EQ(result.GetItem(0), nullptr);
}

// Each typed getter answers only for items of its kind (a derived kind included) and only below the
// used count.
TEST(EventResultTest, TypedGettersAnswerForTheirKindOnly) {
  struct Case {
    const char* kind;
    // Pointer to member function, so one loop can run each of the set-up methods.
    void (EventResult::*init)(int);
    bool freePractice, quickRace, weekend, champ;
  };
  const Case cases[] = {
      {"free practice", &EventResult::InitFreePracticeResults, true, false, false, false},
      {"quick race", &EventResult::InitQuickRaceResults, false, true, false, false},
      {"first race of a weekend", &EventResult::InitRace1Results, false, true, false, false},
      {"weekend", &EventResult::InitForWeekend, false, false, true, false},
      {"championship", &EventResult::InitForChampionship, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EventResult result;
    (result.*c.init)(4);
    ASSERT_TRUE(result.AddParticipant(Rider(0)));
    ASSERT_TRUE(result.AddParticipant(Rider(1)));
    EXPECT_EQ(result.GetFreePracticeItem(1) != nullptr, c.freePractice);
    EXPECT_EQ(result.GetQuickRaceItemResults(1) != nullptr, c.quickRace);
    EXPECT_EQ(result.GetWeekendItem(1) != nullptr, c.weekend);
    EXPECT_EQ(result.GetChampItem(1) != nullptr, c.champ);
    if (c.freePractice) {
      EXPECT_EQ(result.GetFreePracticeItem(1), result.GetItem(1));
    }
    // A spare past the used items, and indices outside the array.
    for (int index : {2, 3, 4, -1}) {
      EXPECT_EQ(result.GetFreePracticeItem(index), nullptr) << index;
      EXPECT_EQ(result.GetQuickRaceItemResults(index), nullptr) << index;
    }
  }
}

TEST(EventResultTest, CopyToAssignAndMerge) {
  EventResult source;
  source.InitQuickRaceResults(2);
  source.AddParticipant(Rider(0));
  source.AddParticipant(Rider(1));
  source.AddParticipant(Rider(2));  // a third item beyond the set-up
  source.GetQuickRaceItemResults(2)->Retired = true;

  EventResult snapshot;
  source.CopyTo(snapshot);
  EXPECT_EQ(snapshot.GetUsedCount(), 3);
  EXPECT_EQ(snapshot.GetItemClass(), source.GetItemClass());
  EXPECT_TRUE(snapshot.GetQuickRaceItemResults(2)->Retired);
  // The copy has items of its own, so later changes to the source do not reach the snapshot.
  EXPECT_NE(snapshot.GetItem(0), source.GetItem(0));
  ASSERT_TRUE(snapshot.AddParticipant(Rider(3)));  // its own creator makes items of the kind
  EXPECT_NE(snapshot.GetQuickRaceItemResults(3), nullptr);

  EventResult row;
  row.InitQuickRaceResults(8);
  ASSERT_TRUE(row.Assign(source));
  // The row was set up with 8 items and ends with 3: Assign takes over the source's item count as
  // well as its contents.
  EXPECT_EQ(row.GetItemCount(), 3);
  EXPECT_EQ(row.GetUsedCount(), 3);
  EXPECT_EQ(row.GetItem(1)->GetParticipant(), Rider(1));

  EventResult wrongKind;
  wrongKind.InitForWeekend(0);
  // The call still returns true, so success does not prove that the contents were copied. The used
  // count does follow the source, which is why item 0 can be read below.
  EXPECT_TRUE(wrongKind.Assign(source));  // items of another kind stay as they were
  EXPECT_EQ(wrongKind.GetWeekendItem(0)->GetParticipant(), GetEmptyParticipant());

  EventResult next;
  next.InitQuickRaceResults(4);
  next.AddParticipant(Rider(9));
  next.AddParticipant(Rider(2));
  // Merge keeps the target's order: 9 and 2 stay in front, 2 picks up its retirement, and 0 and 1
  // follow in the source's order.
  next.Merge(source);
  EXPECT_EQ(next.GetUsedCount(), 4);
  EXPECT_EQ(next.GetItem(0)->GetParticipant(), Rider(9));  // not in the source: kept
  EXPECT_TRUE(next.GetQuickRaceItemResults(1)->Retired);   // carried
  EXPECT_EQ(next.GetItem(2)->GetParticipant(), Rider(0));  // missing here: added at the end
  EXPECT_EQ(next.GetItem(3)->GetParticipant(), Rider(1));
}

TEST(EventResultTest, WireRoundTripAndOversizedCounts) {
  EventResult source;
  source.InitQuickRaceResults(3);
  for (int i = 0; i < 3; ++i) source.AddParticipant(Rider(i));
  source.GetQuickRaceItemResults(1)->LapsDone = 6;
  NET::BitStream out;
  source.Serialize(out);
  EventResult back;
  // One item is set up and three arrive, so reading has to make two more through the creator.
  back.InitQuickRaceResults(1);
  ReadBack(out, back);
  EXPECT_EQ(back.GetUsedCount(), 3);
  EXPECT_EQ(back.GetQuickRaceItemResults(1)->LapsDone, 6);
  // The wire carries the guid and not the name, so the expected id is rebuilt from the guid.
  EXPECT_EQ(back.GetItem(2)->GetParticipant(), ParticipantId(Rider(2).GetGuid()));

  // A result without a creator cannot make the items a count asks for.
  EventResult bare;
  const NET::BitStream in = NET::BitStream::BitStreamOnBuffer(out.GetData(), out.GetByteLength());
  bare.Deserialize(in);
  // The count asks for three items. The stream is marked as failed and the used count stays 0, so
  // no half-built table is left behind.
  EXPECT_TRUE(in.HasFailed());
  EXPECT_EQ(bare.GetUsedCount(), 0);
}

// Results from another machine are taken whole: a time that is not a number or a record cut short
// leaves the table as it was.
TEST(EventResultTest, AResultThatIsNotANumberOrCutShortLeavesTheTableAsItWas) {
  // Builds the bytes of a race table and of a qualifying table. Bad numbers are written like good
  // ones; it is the reading side that refuses them.
  const auto sent = [](float time, float bestLap) {
    EventResult source;
    source.InitQuickRaceResults(2);
    for (int i = 0; i < 2; ++i) source.AddParticipant(Rider(10 + i));
    source.GetQuickRaceItemResults(0)->TotalTime = 80.0f;
    source.GetQuickRaceItemResults(1)->TotalTime = time;
    NET::BitStream out;
    source.Serialize(out);
    EventResult qualifying;
    qualifying.InitUniqueQualifyingResults(1);
    qualifying.AddParticipant(Rider(10));
    static_cast<BaseQualifyingItemResults*>(qualifying.GetItem(0))->BestLapTime = bestLap;
    NET::BitStream lap;
    qualifying.Serialize(lap);
    return std::make_pair(BytesOf(out), BytesOf(lap));
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    float time;
    float bestLap;
    // A race table is 8 count bits plus two items of 115 bits, 238 bits in 30 bytes. Three bytes
    // less leaves 216 bits, which ends inside the second item's time while the first item is still
    // complete. This shows that a good first item is not kept on its own.
    size_t cut;  // bytes taken off the race table's end
  };
  const Case cases[] = {
      {"a race time that is not a number", nan, 30.0f, 0},
      {"an infinite race time", -inf, 30.0f, 0},
      {"a best lap that is not a number", 95.0f, nan, 0},
      {"a race table cut short", 95.0f, 30.0f, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [raceBytes, lapBytes] = sent(c.time, c.bestLap);
    raceBytes.resize(raceBytes.size() - c.cut);
    EventResult race;
    race.InitQuickRaceResults(1);
    race.AddParticipant(Rider(1));
    // Old values differ from the sent ones in participant, time and count, so a partly applied
    // table would be noticed.
    race.GetQuickRaceItemResults(0)->TotalTime = 70.0f;
    EventResult qualifying;
    qualifying.InitUniqueQualifyingResults(1);
    qualifying.AddParticipant(Rider(1));
    static_cast<BaseQualifyingItemResults*>(qualifying.GetItem(0))->BestLapTime = 33.0f;
    const NET::BitStream raceIn = NET::BitStream::BitStreamOnBuffer(raceBytes.data(), static_cast<KIV::uint32>(raceBytes.size()));
    race.Deserialize(raceIn);
    // Each table has its own stream, so a failure in one does not affect the other.
    const NET::BitStream lapIn = NET::BitStream::BitStreamOnBuffer(lapBytes.data(), static_cast<KIV::uint32>(lapBytes.size()));
    qualifying.Deserialize(lapIn);
    const bool raceBroken = c.cut != 0 || !std::isfinite(c.time);
    EXPECT_EQ(raceIn.HasFailed(), raceBroken);
    EXPECT_EQ(lapIn.HasFailed(), !std::isfinite(c.bestLap));
    if (raceBroken) {
      ASSERT_EQ(race.GetUsedCount(), 1);
      EXPECT_EQ(race.GetItem(0)->GetParticipant(), ParticipantId(Rider(1).GetGuid()));
      EXPECT_EQ(race.GetQuickRaceItemResults(0)->TotalTime, 70.0f);
    } else {
      EXPECT_EQ(race.GetUsedCount(), 2);
      EXPECT_EQ(race.GetQuickRaceItemResults(1)->TotalTime, 95.0f);
    }
    ASSERT_EQ(qualifying.GetUsedCount(), 1);
    const float bestLap = static_cast<BaseQualifyingItemResults*>(qualifying.GetItem(0))->BestLapTime;
    // NaN never equals itself, so the check picks the old value 33 for it instead of comparing
    // against what was sent.
    EXPECT_EQ(bestLap, std::isfinite(c.bestLap) ? c.bestLap : 33.0f);
    if (!std::isfinite(c.bestLap)) {
      EXPECT_EQ(qualifying.GetItem(0)->GetParticipant(), ParticipantId(Rider(1).GetGuid()));
    }
  }
}

// Covers both ways into a race result: by item index from a vehicle entry, and by participant. The
// first works on spares too, the second needs the participant to be in use.
TEST(RaceResultTest, ItemsFromTheRaceAndBack) {
  RaceResult result;
  result.InitQuickRaceResults(2);
  CAbsVehicleResults vehicle = Finished(90.0f, 0, 4);
  CAbsVehicleData entry;
  entry.ParticipantHash = Rider(7);
  EXPECT_FALSE(result.SetItemFromRace(0, entry));  // no results record
  // The entry points at the local vehicle record, which has to outlive the calls that use it.
  entry.Results = &vehicle;
  EXPECT_TRUE(result.SetItemFromRace(1, entry));
  // Two items were set up, so index 2 is outside the array and is refused.
  EXPECT_FALSE(result.SetItemFromRace(2, entry));
  EXPECT_EQ(result.GetUsedCount(), 0);  // the used count is not changed
  // The used count is still 0, so GetItem(1) would give null; the item is read directly.
  EXPECT_EQ(result.m_Results[1]->GetParticipant(), Rider(7));

  result.AddParticipant(Rider(3));
  EXPECT_FALSE(result.SetParticipantResult(Rider(4), vehicle, true));
  // The last argument becomes the item's static mark, which protects the result from a plain
  // reset.
  EXPECT_TRUE(result.SetParticipantResult(Rider(3), vehicle, true));
  EXPECT_TRUE(result.GetItem(0)->IsStatic());
  CAbsVehicleResults written;
  EXPECT_TRUE(result.WriteParticipantResult(Rider(3), written));
  EXPECT_EQ(written.fRaceTime, 90.0f);
  EXPECT_EQ(written.iLap, 4);
  EXPECT_FALSE(result.WriteParticipantResult(Rider(4), written));
}

}  // namespace
