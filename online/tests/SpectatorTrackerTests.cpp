// The spectator's playback of the host's snapshots: buffering, the delay behind the race, the
// queue's bound, and the participant list of a spectator's welcome stream.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "net/BitStream.h"
#include "online/session/BaseGameModeSessionModule.h"
#include "online/session/OnlineSession.h"
#include "online/session/SpectatorDataTrackerSessionModule.h"
#include "online/tests/SessionLoopback.h"

namespace {

using namespace SessionLoopback;
using ONLINE::MsgSpectatorInfo;
using ONLINE::SpectatorPlayback;
using ONLINE::SpectatorRiderKey;

// A table of riders at the given positions, each rider's x its snapshot number.
SpectatorPlayback::RiderTable Riders(const std::vector<KIV::uint32>& positions, float x) {
  SpectatorPlayback::RiderTable riders;
  for (size_t i = 0; i < positions.size(); ++i) {
    MsgSpectatorInfo::Rider entry;
    // Ids run from 0x100 in table order, so the rider at positions[2] is found later under the key
    // {0x102, 1}.
    entry.m_ParticipantId = 0x100 + i;
    entry.m_Ai = 1;
    entry.m_PositionIndex = positions[i];
    entry.m_X = x;
    riders[{entry.m_ParticipantId, entry.m_Ai}] = entry;
  }
  return riders;
}

// The x of a snapshot is the queue's size before it goes in: an empty playback given three gets 0,
// 1 and 2. That equals the snapshot's number only while nothing has been dropped from the queue.
void TakeSnapshots(SpectatorPlayback& playback, int count) {
  MsgSpectatorInfo record;
  for (int i = 0; i < count; ++i) playback.Take(Riders({0, 1}, static_cast<float>(playback.GetQueue().size())), record);
}

TEST(SpectatorPlayback, WaitsWhileBufferingWhateverTheFrameTime) {
  SpectatorPlayback playback;
  TakeSnapshots(playback, 2);
  ASSERT_TRUE(playback.IsBuffering());
  // Two snapshots are one short of playing, so even 100 s must neither drop one nor build up
  // progress.
  for (float seconds : {0.0f, 1.5f, 100.0f}) EXPECT_FALSE(playback.Advance(seconds)) << seconds;
  EXPECT_EQ(playback.GetQueue().size(), 2u);
  EXPECT_EQ(playback.GetProgress(), 0.0f);
  TakeSnapshots(playback, 1);
  EXPECT_FALSE(playback.IsBuffering()) << "a third snapshot ends the buffering";
}

TEST(SpectatorPlayback, ALongFrameDropsOneSnapshotAndTheRestFollowsAtOnce) {
  SpectatorPlayback playback;
  TakeSnapshots(playback, 3);
  // One call drops one snapshot at most, however long the frame. The progress is left at 1.0, so
  // the next call drops another even with 0 seconds.
  EXPECT_TRUE(playback.Advance(3.0f));
  EXPECT_EQ(playback.GetQueue().size(), 2u);
  EXPECT_FLOAT_EQ(playback.GetProgress(), 1.0f);
  EXPECT_TRUE(playback.Advance(0.0f));
  EXPECT_EQ(playback.GetQueue().size(), 1u);
  // One snapshot left: nothing to move towards.
  EXPECT_FALSE(playback.Advance(10.0f));
  EXPECT_EQ(playback.GetQueue().size(), 1u);
  // Each rider's samples follow the queue.
  for (const auto& [key, track] : playback.GetTracks()) EXPECT_EQ(track.m_Samples.size(), 1u);
}

TEST(SpectatorPlayback, FrameTimesThatAreNoTimeDoNotMoveIt) {
  SpectatorPlayback playback;
  TakeSnapshots(playback, 3);
  // A refused time must leave the progress untouched. A NaN added to it once would make the later
  // comparisons false, and the playback would stand still.
  for (float seconds : {-5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    EXPECT_FALSE(playback.Advance(seconds));
  }
  EXPECT_EQ(playback.GetProgress(), 0.0f);
  // 1.4 s does not complete the step but 1.4 + 0.2 = 1.6 s does, so valid times add up across
  // calls after the refused ones.
  EXPECT_FALSE(playback.Advance(1.4f));
  EXPECT_TRUE(playback.Advance(0.2f));
}

TEST(SpectatorPlayback, AFifthSnapshotDropsTheOldestAtOnce) {
  SpectatorPlayback playback;
  TakeSnapshots(playback, 4);
  ASSERT_EQ(playback.GetQueue().size(), 4u);
  MsgSpectatorInfo record;
  record.m_Lap = 3;
  record.m_AllFlag = 1;
  // The first four snapshots carry x 0 to 3. The fifth pushes out x 0, so the samples become 1, 2,
  // 3, 9, and the lap and flag are those of its record.
  playback.Take(Riders({0, 1}, 9.0f), record);
  EXPECT_EQ(playback.GetQueue().size(), 4u);
  const auto& track = playback.GetTracks().at({0x100, 1});
  ASSERT_EQ(track.m_Samples.size(), 4u);
  EXPECT_EQ(track.m_Samples.front().m_X, 1.0f) << "the first snapshot's sample went with it";
  EXPECT_EQ(track.m_Samples.back().m_X, 9.0f);
  EXPECT_EQ(playback.GetLap(), 3);
  EXPECT_EQ(playback.GetAllFlag(), 1);
}

TEST(SpectatorPlayback, PositionsPastTheTwelfthAreNotShownButKeepTheirTrack) {
  SpectatorPlayback playback;
  MsgSpectatorInfo record;
  // Positions count from zero, so 11 is the twelfth and 12 the thirteenth. Rider 0x102 at 12 gets
  // no slot.
  playback.Take(Riders({0, 11, 12, 3}, 1.0f), record);
  const SpectatorPlayback::Snapshot& snapshot = playback.GetQueue().back();
  // Three slots are filled here, yet m_Used is 12: it is not a count of the riders shown.
  EXPECT_EQ(snapshot.m_Used, 12);
  EXPECT_EQ(snapshot.m_Slots[11], (SpectatorRiderKey{0x101, 1}));
  EXPECT_EQ(snapshot.m_Slots[3], (SpectatorRiderKey{0x103, 1}));
  EXPECT_EQ(playback.GetTracks().count({0x102, 1}), 1u);
  EXPECT_EQ(playback.GetTracks().at({0x102, 1}).m_Latest.m_PositionIndex, 12u);
}

// The participant list of the welcome stream is taken whole or not at all.
TEST_F(LoopbackSessionTest, SpectatorTrackerRefusesADamagedParticipantList) {
  ONLINE::OnlineSession session(&client->owner);
  ONLINE::SpectatorDataTrackerSessionModule& tracker = session.GetSpectatorTracker();
  KIV::CGrowableArray<ParticipantId> list;
  // A known entry goes in first, so that a refused read which cleared or partly replaced the list
  // would show.
  list.PushBack(ParticipantId(0xAull));
  tracker.SetParticipants(list);

  struct Case {
    const char* what;
    KIV::uint32 count;
    int entries;
  };
  for (const Case& c : {Case{"count past its entries", 3, 2}, Case{"a count no list has", 0xffffffffu, 1},
                        Case{"no count", 0, -1}}) {
    SCOPED_TRACE(c.what);
    NET::BitStream stream;
    // An entry count of -1 leaves out the count as well, so the stream is empty.
    if (c.entries >= 0) stream.WriteUInt32(c.count);
    for (int i = 0; i < c.entries; ++i) {
      // Each participant takes two 64-bit words in the stream.
      stream.WriteUInt64(0x1);
      stream.WriteUInt64(0x2);
    }
    stream.SetPosition(0);
    SessionLogCapture log;
    EXPECT_FALSE(tracker.ReadParticipants(stream));
    EXPECT_FALSE(log.Take().empty());
    ASSERT_EQ(tracker.GetParticipants().Count(), 1);
    EXPECT_EQ(tracker.GetParticipants()[0].GetKey(), 0xAull);
  }

  NET::BitStream whole;
  KIV::CGrowableArray<ParticipantId> two;
  two.PushBack(ParticipantId(0xBull));
  // One id is made from a number and one from a name, and both have to survive the writer and the
  // reader.
  two.PushBack(ParticipantId(CObjectId("PILOT_RIVAL")));
  ONLINE::BaseGameModeSessionModule::WriteParticipantList(&two, whole);
  whole.SetPosition(0);
  ASSERT_TRUE(tracker.ReadParticipants(whole));
  ASSERT_EQ(tracker.GetParticipants().Count(), 2);
  EXPECT_EQ(tracker.GetParticipants()[1], two[1]);
}

}  // namespace
