// The online session data, its edits, the session information with the common data it sends and
// applies, the track synchroniser, and the players' short statistics rows.
#include <gtest/gtest.h>

#include "db/CrossLookups.h"
#include "db/RaceLookups.h"
#include "gamedata/online/OLPlayerStats.h"
#include "gamedata/online/OLSessionData.h"
#include "gamedata/online/SessionDataEdit.h"
#include "gamedata/tests/OnlinePlayerDataTests.h"
#include "gamedata/tests/SampleDbTest.h"
#include "online/OnlineSessionAccess.h"
#include "online/records/StatsReadRow.h"

namespace {

using GameData::OLSessionInfo;
using GameData::SessionDataEdit;
using oltest::Hex;

// Stands in for the owner of the session data. It notes the step proposed to it and leaves the
// data alone, so a test can tell a proposal from a change; a step of -1 means it was never called.
struct ChangeRecorder : ONLINE::ISessionDataChangeHandler {
  void OnSessionDataChange(const ONLINE::OLCommonRaceSessionData& data) override {
    ++calls;
    step = data.SessionStep;
  }
  int calls = 0;
  int step = -1;
};

TEST(OnlineSessionDataTest, EditProposesOnlyAChangedStep) {
  ChangeRecorder recorder;
  ONLINE::OLQuickRaceSessionData current;
  current.SessionStep = 3;
  // The edit reaches the owner's handler through the data it was started from, so the observer is
  // set before any commit.
  current.Observer = &recorder;

  SessionDataEdit same;
  same.InitQuickRaceSessionEntry(&current);
  ASSERT_NE(same.GetData(), nullptr);
  EXPECT_EQ(same.GetData()->SessionStep, 3) << "starts from the owner's step";
  same.SetSessionStep(3);
  // Step 3 over step 3 is no change: the commit reports false and the handler is not called.
  EXPECT_FALSE(same.Commit());
  EXPECT_EQ(recorder.calls, 0);

  SessionDataEdit changed;
  changed.InitQuickRaceSessionEntry(&current);
  changed.SetSessionStep(5);
  // The handler receives the edit's own record with step 5, while the owner's record stays at 3
  // until the handler chooses to change it.
  EXPECT_TRUE(changed.Commit());
  EXPECT_EQ(recorder.calls, 1);
  EXPECT_EQ(recorder.step, 5);
  EXPECT_EQ(current.SessionStep, 3) << "the owner's handler decides";

  // Each mode makes a record of its own class; without an owner nothing is proposed.
  ONLINE::OLChampionshipSessionData champ;
  champ.SessionStep = 1;
  SessionDataEdit champEdit;
  // This call takes a championship record, whatever its general name suggests; the cast below
  // shows the class it makes.
  champEdit.InitOnlineSessionEntry(&champ);
  EXPECT_NE(dynamic_cast<ONLINE::OLChampionshipSessionData*>(champEdit.GetData()), nullptr);
  EXPECT_EQ(champEdit.GetData()->SessionStep, 1);
  SessionDataEdit orphan;
  // A null owner is accepted and still gives a record that can be edited. The commit then reports
  // false even though the step has changed.
  orphan.InitSprintSeasonSessionEntry(nullptr);
  EXPECT_NE(dynamic_cast<ONLINE::OLSprintSeasonSessionData*>(orphan.GetData()), nullptr);
  orphan.SetSessionStep(7);
  EXPECT_FALSE(orphan.Commit());

  // The record on the wire: one byte; a stream that runs out keeps the step.
  NET::BitStream stream;
  current.Serialize(stream);
  EXPECT_EQ(Hex(stream), "03");
  // Written by a quick race record and read by a sprint season one: the step has the same form on
  // the wire in both.
  ONLINE::OLSprintSeasonSessionData read;
  stream.SetPosition(0);
  read.Deserialize(stream);
  EXPECT_EQ(read.SessionStep, 3);
  const NET::BitStream empty = NET::BitStream::BitStreamOnBuffer(nullptr, 0);
  empty.SetPosition(0);
  read.Deserialize(empty);
  EXPECT_TRUE(empty.HasFailed());
  EXPECT_EQ(read.SessionStep, 3);
}

// Runs against the sample database with one more weekend, so that one track has two weekends to
// choose between.
class OnlineSessionInfoTest : public gdtest::SampleDbTest {
 protected:
  // A second weekend on the first weekend's track, last in database order.
  void EditDatabase() override {
    // Placed just before the closing tag, which makes it the last weekend of all; the track lookup
    // test depends on that order.
    InsertBeforeClose("DB_Weekends.xml", "</Weekends>",
                      "  <Weekend Key=\"WE_ALDORIA_NIGHT\" Track_Key=\"TRK_ALDORIA_HILLS\" LightCondition_Key=\"LIGHT_DAY\">"
                      "</Weekend>\n");
  }
  void TearDown() override {
    // The host query is shared by the whole program, so a test that made itself the host must not
    // leave the next one believing the same.
    ONLINE::SetHostQuery(nullptr);
    gdtest::SampleDbTest::TearDown();
  }
};

TEST_F(OnlineSessionInfoTest, SetTrackFindsTheLastWeekendOfTheTrack) {
  oltest::TestRaceConf conf;
  OLSessionInfo& info = conf.m_Info;
  // Two weekends use this track, and the later one in the database wins.
  info.SetTrack(CObjectId("TRK_ALDORIA_HILLS"));
  EXPECT_EQ(conf.m_Choice.WeekendId, CObjectId("WE_ALDORIA_NIGHT"));
  EXPECT_EQ(info.GetTrackId(), CObjectId("TRK_ALDORIA_HILLS"));

  // A track without a weekend is still chosen, but the weekend is cleared so that the one from the
  // previous track does not linger.
  info.SetTrack(CObjectId("TRK_NO_WEEKEND"));
  EXPECT_EQ(conf.m_Choice.WeekendId, CObjectId());
  EXPECT_EQ(conf.m_Choice.TrackId, CObjectId("TRK_NO_WEEKEND"));

  // Not tied to a player's choice, as TestRaceConf does it, the session info has nowhere to put
  // the track: setting it does nothing and the getters give null ids.
  OLSessionInfo alone;
  alone.SetTrack(CObjectId("TRK_ALDORIA_HILLS"));
  EXPECT_EQ(alone.GetTrackId(), CObjectId());
  EXPECT_EQ(alone.GetCategoryId(), CObjectId());
}

TEST_F(OnlineSessionInfoTest, CommonDataTravelsAsHashesAndAppliesOnThePeer) {
  oltest::TestRaceConf host;
  OLSessionInfo& sent = host.m_Info;
  sent.GameModeId = CObjectId("GM_QUICK_RACE");
  host.m_Choice.SetCategoryId(CObjectId("MX1"));
  sent.TrackSelectionPolicyId = CObjectId("Voting");
  sent.SetMaxPlayers(12);
  sent.SetTrack(CObjectId("TRK_BRENNLAND_QUARRY"));
  sent.SetCurrentRace(2);
  sent.SetRaceCount(6);
  ONLINE::OLQuickRaceSessionData step;
  step.SessionStep = 5;

  for (bool championship : {false, true}) {
    NET::BitStream stream;
    sent.WriteCommonData(stream, step, championship);
    // Four hashes of 32 bits, then 8 bits for the most players and 8 for the step, make 144. A
    // championship adds 16 for the current race and the race count.
    EXPECT_EQ(stream.GetLength(), championship ? 160u : 144u);

    // A new peer for each pass, so the zeros expected without a championship are its starting
    // values and not leftovers.
    oltest::TestRaceConf peer;
    OLSessionInfo& applied = peer.m_Info;
    ONLINE::OLQuickRaceSessionData received;
    stream.SetPosition(0);
    ASSERT_TRUE(applied.ApplyCommonData(stream, received, championship));
    EXPECT_EQ(applied.GameModeId, CObjectId("GM_QUICK_RACE"));
    EXPECT_EQ(applied.GetCategoryId(), CObjectId("MX1"));
    // Neither the session sequence nor the weekend is in the message. Applying it fills in the
    // sequence itself and finds the weekend from the track.
    EXPECT_EQ(peer.m_Choice.WeekendSessionSequenceId, CObjectId("OnlineWeekendSessionsSeq"));
    EXPECT_EQ(applied.TrackSelectionPolicyId, CObjectId("Voting"));
    EXPECT_EQ(applied.GetMaxPlayers(), 12);
    EXPECT_EQ(applied.GetTrackId(), CObjectId("TRK_BRENNLAND_QUARRY"));
    EXPECT_EQ(peer.m_Choice.WeekendId, CObjectId("WE_BRENNLAND"));
    EXPECT_EQ(applied.GetCurrentRace(), championship ? 2 : 0);
    EXPECT_EQ(applied.GetRaceCount(), championship ? 6 : 0);
    EXPECT_EQ(received.SessionStep, 5);
  }
}

TEST_F(OnlineSessionInfoTest, UnknownHashesLeaveTheirMembersAndShortMessagesApplyNothing) {
  oltest::TestRaceConf peer;
  OLSessionInfo& info = peer.m_Info;
  info.GameModeId = CObjectId("GM_CHAMPIONSHIP");
  info.TrackSelectionPolicyId = CObjectId("Random");
  info.SetTrack(CObjectId("TRK_ALDORIA_HILLS"));
  // Remembered rather than spelled out, because the test only needs to know that an unknown hash
  // does not change it.
  const CObjectId category = info.GetCategoryId();

  NET::BitStream stream;
  // Written by hand in the order WriteCommonData uses without a championship: game mode, category,
  // selection policy, most players, track, step.
  stream.WriteUInt32(0x12345678);  // no game mode
  stream.WriteUInt32(0x12345678);  // no category
  stream.WriteUInt32(CObjectId().GetHash());  // the null id
  stream.WriteUInt8(8);
  stream.WriteUInt32(0x12345678);  // no track
  stream.WriteUInt8(1);
  ONLINE::OLQuickRaceSessionData received;
  stream.SetPosition(0);
  // Unknown hashes do not make the message fail; the values that can be resolved are still
  // applied.
  ASSERT_TRUE(info.ApplyCommonData(stream, received, false));
  EXPECT_EQ(info.GameModeId, CObjectId("GM_CHAMPIONSHIP"));
  EXPECT_EQ(info.GetCategoryId(), category);
  // The null id's hash counts as known, so it replaces Random, while the unknown hashes leave
  // their members alone.
  EXPECT_EQ(info.TrackSelectionPolicyId, CObjectId()) << "the null id's hash sets the null id";
  EXPECT_EQ(info.GetMaxPlayers(), 8);
  EXPECT_EQ(info.GetTrackId(), CObjectId("TRK_ALDORIA_HILLS"));

  // The cut ends among the leading hashes, before the most-players value at byte 12, so the
  // message cannot be read whole.
  const NET::BitStream cut = NET::BitStream::BitStreamOnBuffer(stream.GetData(), 10);
  // Set to something other than the 8 applied above, so that the value kept after the failure is
  // plainly this one.
  info.SetMaxPlayers(3);
  cut.SetPosition(0);
  EXPECT_FALSE(info.ApplyCommonData(cut, received, false));
  EXPECT_EQ(info.GetMaxPlayers(), 3);
}

// A second listener next to the peer's own session info, to show who is told of a track change and
// how often.
struct TrackRecorder : ISessionCommonDataObserver {
  void OnSessionTrackChanged(const CObjectId& trackId) override {
    ++calls;
    track = trackId;
  }
  int calls = 0;
  CObjectId track;
};

TEST_F(OnlineSessionInfoTest, TheHostPublishesTheTrackAndPeersFollowIt) {
  oltest::TestRaceConf host;
  host.Activate();
  host.m_Choice.TrackId = CObjectId("TRK_BRENNLAND_QUARRY");
  // Publishing depends on the host query. While this side is not the host, the changed mask stays
  // clear and nothing would be sent.
  host.m_Info.PublishTrack();
  EXPECT_EQ(host.m_Info.GetSynchronizer().GetChangedMask(), 0u) << "not the host: nothing to send";
  ONLINE::SetHostQuery([] { return true; });
  host.m_Info.PublishTrack();
  QRSessionDataSynchronizer& sender = host.m_Info.GetSynchronizer();
  // Bit 0 of the mask belongs to value 0, the one that holds the track's hash.
  ASSERT_EQ(sender.GetChangedMask(), 1u);
  EXPECT_EQ(sender.GetValue(0).Data, CObjectId("TRK_BRENNLAND_QUARRY").GetHash());

  // What the replication sends for value 0, received by a peer's synchroniser.
  NET::BitStream stream;
  // Here the track's hash takes 64 bits, where the common data writes it in 32.
  stream.WriteUInt64(sender.GetValue(0).Data);
  oltest::TestRaceConf peer;
  peer.Activate();
  TrackRecorder other;
  SubscriberHelper<ISessionCommonDataObserver> subscription(&other);
  peer.m_Info.GetSynchronizer().AddTrackObserver(&subscription);
  stream.SetPosition(0);
  peer.m_Info.GetSynchronizer().OnReceive(stream, 1u);
  // The peer's own choice follows the track and its weekend, and the extra observer is told once.
  EXPECT_EQ(peer.m_Choice.TrackId, CObjectId("TRK_BRENNLAND_QUARRY"));
  EXPECT_EQ(peer.m_Choice.WeekendId, CObjectId("WE_BRENNLAND"));
  EXPECT_EQ(other.calls, 1);

  // A track no record has tells nobody; a clear mask bit reads nothing.
  NET::BitStream unknown;
  unknown.WriteUInt64(0x0BADF00D);
  unknown.SetPosition(0);
  peer.m_Info.GetSynchronizer().OnReceive(unknown, 1u);
  EXPECT_EQ(other.calls, 1);
  NET::BitStream nothing;
  nothing.SetPosition(0);
  // The stream is empty, so any attempt to read from it would set its failed flag; with mask 0 the
  // flag stays clear.
  peer.m_Info.GetSynchronizer().OnReceive(nothing, 0u);
  EXPECT_FALSE(nothing.HasFailed());
  EXPECT_EQ(peer.m_Choice.TrackId, CObjectId("TRK_BRENNLAND_QUARRY"));
}

// ---- statistics rows

const char* const kShortStatsNames[] = {"DISTANCE", "FALLS",       "FIRST",      "HOLESHOTS",    "LAPS",
                                        "RACES",    "RACING_TIME", "RankPoints", "RankPosition", "SCRUBS",
                                        "SECOND",   "THIRD",       "TrickPoints"};

TEST(OnlineShortStatsTest, FreshRowSendsThirteenZeroValuesInNameOrder) {
  OLPlayerShortStats stats;
  ASSERT_EQ(stats.GetValues().Count(), 13);
  for (int i = 0; i < 13; ++i) {
    EXPECT_STREQ(stats.GetValues()[i].key.c_str(), kShortStatsNames[i]);
    // Values 7 and 12, RankPoints and TrickPoints, are signed; the others are unsigned. The names
    // are in byte order, capitals before small letters, which is why RACING_TIME comes before
    // RankPoints.
    EXPECT_EQ(stats.GetValues()[i].value.GetType(), i == 7 || i == 12 ? KIV::kVariantInt : KIV::kVariantUInt);
  }
  EXPECT_EQ(stats.Rank, -1);
  NET::BitStream stream;
  stats.Serialize(stream);
  EXPECT_EQ(stream.GetLength(), 2810u);
  EXPECT_EQ(Hex(stream).substr(0, 5), "5D 0D");
  // Skips the two leading bytes checked above, to stand at the first value.
  stream.SetPosition(16);
  for (int i = 0; i < 13; ++i) {
    KIV::uint8 raw[16];
    // Each value takes 16 bytes with its type code in the first and its number in the last eight,
    // so only the second half has to be zero.
    stream.ReadBytes(raw, 16);
    for (int b = 8; b < 16; ++b) EXPECT_EQ(raw[b], 0) << kShortStatsNames[i];
  }
  EXPECT_FALSE(stream.ReadBit()) << "IsValid";
}

TEST(OnlineShortStatsTest, FillFromRowTakesSixColumnsAndTheRank) {
  ONLINE::StatsReadRow row;
  row.RankPosition = 17;
  row.PlayerId = 99;
  row.ColumnCount = 7;
  // Every column gets a number of its own, 100 to 106, so a value filled from the wrong column
  // would show.
  for (int i = 0; i < 7; ++i) row.Columns[i] = {true, 100 + i};
  // Column 0 goes to RankPoints, which is signed, so a negative number has to survive.
  row.Columns[0].Value = -40;
  // With column 3 invalid, SCRUBS keeps its 0 instead of taking 103.
  row.Columns[3].Valid = false;
  OLPlayerShortStats stats;
  stats.GetValue("TrickPoints")->SetInt(5);
  stats.FillFromRow(row);
  EXPECT_TRUE(stats.IsValid);
  EXPECT_EQ(stats.FindValue("RankPosition")->GetUInt(), 17u);
  EXPECT_EQ(stats.FindValue("RankPoints")->GetInt(), -40);
  EXPECT_EQ(stats.FindValue("RACES")->GetUInt(), 101u);
  EXPECT_EQ(stats.FindValue("FIRST")->GetUInt(), 102u);
  EXPECT_EQ(stats.FindValue("SCRUBS")->GetUInt(), 0u) << "an invalid column";
  EXPECT_EQ(stats.FindValue("HOLESHOTS")->GetUInt(), 104u);
  EXPECT_EQ(stats.FindValue("LAPS")->GetUInt(), 105u);
  EXPECT_EQ(stats.FindValue("FALLS")->GetUInt(), 106u);
  EXPECT_EQ(stats.FindValue("TrickPoints")->GetInt(), 5) << "not a column of the row";

  // An empty row only clears IsValid.
  stats.FillFromRow(ONLINE::StatsReadRow());
  EXPECT_FALSE(stats.IsValid);
  EXPECT_EQ(stats.FindValue("RACES")->GetUInt(), 101u);

  stats.Flags = 3;
  stats.m_LocalWords[2] = 9;
  stats.Reset();
  // Unlike an empty row, Reset sets the values back to zero, and the flags and local words with
  // them.
  EXPECT_EQ(stats.FindValue("RACES")->GetUInt(), 0u);
  EXPECT_EQ(stats.FindValue("RankPoints")->GetInt(), 0);
  EXPECT_EQ(stats.Flags, 0);
  EXPECT_EQ(stats.m_LocalWords[2], 0u);
}

TEST(OnlineShortStatsTest, RoundTripCopyAndRefusedValueType) {
  OLPlayerShortStats sent;
  sent.GetValue("LAPS")->SetUInt(321);
  sent.GetValue("RankPoints")->SetInt(-7);
  sent.IsValid = true;
  sent.Flags = 0xA5;
  sent.UserId = 0x1122334455667788ull;
  sent.Rank = 4;
  sent.SetName(u"Zed");
  NET::BitStream stream;
  sent.Serialize(stream);

  OLPlayerShortStats read;
  stream.SetPosition(0);
  read.Deserialize(stream);
  ASSERT_FALSE(stream.HasFailed());
  EXPECT_EQ(read.FindValue("LAPS")->GetUInt(), 321u);
  EXPECT_EQ(read.FindValue("RankPoints")->GetInt(), -7);
  EXPECT_TRUE(read.IsValid);
  EXPECT_EQ(read.Flags, 0xA5);
  EXPECT_EQ(read.UserId, sent.UserId);
  EXPECT_EQ(read.Rank, 4);
  EXPECT_EQ(KIV::StrCmp16(read.GetName(), u"Zed"), 0);

  // The copy, and the assignment after it, must carry the values as well as the plain members.
  const OLPlayerShortStats copy(read);
  EXPECT_EQ(copy.FindValue("LAPS")->GetUInt(), 321u);
  EXPECT_EQ(copy.Flags, 0xA5);
  OLPlayerShortStats assigned;
  assigned.Assign(copy);
  EXPECT_EQ(assigned.UserId, sent.UserId);
  // The target already has its 13 values, so assigning must replace them; appending would give 26.
  EXPECT_EQ(assigned.GetValues().Count(), 13);

  // A value whose type code is above 7 fails the read and keeps the row whole.
  NET::BitStream bad;
  // Works on a copy, because the good stream is used again by the cases below.
  bad.CopyFrom(stream);
  bad.GetWriteBuffer()[2 + 16 * 4] = 9;  // type code of the fifth value ("LAPS")
  OLPlayerShortStats kept;
  // The stream holds 321 here, so a 1 that survives shows that nothing was stored.
  kept.GetValue("LAPS")->SetUInt(1);
  bad.SetPosition(0);
  bad.SetPosition(0);
  kept.Deserialize(bad);
  EXPECT_TRUE(bad.HasFailed());
  EXPECT_EQ(kept.FindValue("LAPS")->GetUInt(), 1u);
  // The stream's RankPoints, -7, is itself good, yet it is not taken: one refused value refuses
  // the row, and the user id with it.
  EXPECT_EQ(kept.FindValue("RankPoints")->GetInt(), 0);
  EXPECT_EQ(kept.UserId, 0u);

  // So does a value of another kind than its own: a real that is not a number, an infinite double,
  // a signed count where an unsigned one stands.
  struct Retyped {
    const char* what;
    KIV::uint8 type;
    KIV::uint64 bits;
  };
  // The signed count carries a harmless 5, so it is refused for its type alone; the other two
  // carry bits that are not finite numbers.
  for (const Retyped& r : {Retyped{"a NaN real", 6, 0x7FC00000u}, Retyped{"an infinite double", 7, 0x7FF0000000000000ull},
                           Retyped{"a signed count", 2, 5}}) {
    SCOPED_TRACE(r.what);
    NET::BitStream retyped;
    retyped.CopyFrom(stream);
    // Byte 66 is the start of LAPS: 2 leading bytes and four values of 16.
    KIV::uint8* value = retyped.GetWriteBuffer() + 2 + 16 * 4;
    value[0] = r.type;
    // Lowest byte first: 0x7FC00000 is stored as 00 00 C0 7F and then four zeros.
    for (int b = 0; b < 8; ++b) value[8 + b] = static_cast<KIV::uint8>(r.bits >> (8 * b));
    OLPlayerShortStats held;
    held.GetValue("LAPS")->SetUInt(1);
    retyped.SetPosition(0);
    held.Deserialize(retyped);
    EXPECT_TRUE(retyped.HasFailed());
    // The type is checked as well as the number, since a refused value must not change the kind of
    // the one it was meant for.
    EXPECT_EQ(held.FindValue("LAPS")->GetType(), KIV::kVariantUInt);
    EXPECT_EQ(held.FindValue("LAPS")->GetUInt(), 1u);
  }

  // So does a stream that ends early.
  const NET::BitStream cut = NET::BitStream::BitStreamOnBuffer(stream.GetData(), 300);
  cut.SetPosition(0);
  // kept still has 1 in LAPS from the refused read above; 321 would mean that part of the cut
  // stream got through.
  kept.Deserialize(cut);
  EXPECT_TRUE(cut.HasFailed());
  EXPECT_EQ(kept.FindValue("LAPS")->GetUInt(), 1u);
}

}  // namespace
