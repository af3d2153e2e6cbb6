// The online championship configuration: its set-up, the tree it binds, players leaving during the
// championship, the grid order that waits for the race event and the results stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "db/RaceLookups.h"
#include "db/records/WeekendRecords.h"
#include "gamedata/events/ChampionshipContainer.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/QuickRaceContainers.h"
#include "gamedata/events/RaceEvent.h"
#include "gamedata/events/TimedSessionContainers.h"
#include "gamedata/events/WeekendContainer.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/online/OLChampionshipGameModeConf.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/results/ItemResults.h"
#include "gamedata/tests/OnlinePlayerDataTests.h"
#include "gamedata/tests/SampleDbTest.h"
#include "net/BitStream.h"

namespace {

using GameData::OLChampionshipGameModeConf;
using oltest::MakePlayer;

// Drives the online championship configuration directly, with no network or running game behind
// it. In the set-up path SetRaceCount or Setup comes first, then PrepareNextEvent attaches the
// championship, whose main-state notification writes the weekend back into the settings. Other
// tests hang containers built on the stack on the configuration and take them off again at the
// end. State and results travel through a bit stream, which is rewound between writing and
// reading.
class OnlineChampionshipConfTest : public gdtest::SampleDbTest {};

TEST_F(OnlineChampionshipConfTest, ASetUpConfigurationHasItsSessionInfoPoolAndResults) {
  OLChampionshipGameModeConf conf;
  EXPECT_EQ(conf.GetClassId().GetId(), CObjectId("OLChampionshipGameModeConf"));
  EXPECT_EQ(conf.m_oSessionInfo.GameModeId, CObjectId("Online_Championship"));
  EXPECT_EQ(conf.m_oSessionInfo.GetRaceCount(), 1);
  EXPECT_EQ(conf.m_oSessionInfo.GetCurrentRace(), 0);
  // The session info refers to the configuration's own list, so there is no second list to keep in
  // step.
  EXPECT_EQ(conf.m_oSessionInfo.Participants, conf.GetParticipantsList());
  // No tree exists until PrepareNextEvent. Until then the event index is -1, not 0, which would
  // name the first grand prix.
  EXPECT_EQ(conf.GetEventContainer(), nullptr);
  EXPECT_EQ(conf.GetCurrentChampionshipEventIndex(), -1);
  EXPECT_EQ(conf.GetRootWeekendCount(), 0u);
  EXPECT_EQ(conf.m_oChampionshipResult.GetItemCount(), 12);
  EXPECT_EQ(conf.m_oQualifyingResult.GetItemCount(), 12);
  EXPECT_EQ(conf.m_oRaceResult.GetItemCount(), 12);
  // One container of each kind: a second one is not there.
  for (const ClassID* kind : {&GameData::ContainerClass::OnlineQuickRaceContainer,
                              &GameData::ContainerClass::OLUniqueQualifyingContainer,
                              &GameData::ContainerClass::WeekendContainer,
                              &GameData::ContainerClass::ChampionshipContainer}) {
    // The first call takes the pool's only container of this kind, so the second must return null
    // although the kind is known.
    GameData::EventContainer* first = conf.m_oEventPool.Acquire(*kind);
    ASSERT_NE(first, nullptr) << kind->GetId().ToUInt64();
    EXPECT_EQ(conf.m_oEventPool.Acquire(*kind), nullptr) << kind->GetId().ToUInt64();
    conf.m_oEventPool.Release(first);
  }
  // Nothing attached: the tree operations change nothing.
  conf.OnEventFinished(false);
  // Without a root the weekend count is 0, yet the race count keeps its starting value of 1 and is
  // not overwritten with 0.
  conf.UpdateSessionRaceCounters();
  EXPECT_EQ(conf.m_oSessionInfo.GetRaceCount(), 1);
}

TEST_F(OnlineChampionshipConfTest, TheFirstEventAttachesAChampionshipOfTheChosenRaceCount) {
  OLChampionshipGameModeConf conf;
  // Has to come before PrepareNextEvent: the count goes into the container settings, the attached
  // root takes it from there, and the session info ends up with the same 3.
  conf.SetRaceCount(3);
  EXPECT_EQ(conf.m_oChampionshipContainerConfig.m_uiWeekendCount, 3u);
  conf.PrepareNextEvent();
  ASSERT_NE(conf.GetEventContainer(), nullptr);
  EXPECT_TRUE(conf.GetEventContainer()->IsA(GameData::ContainerClass::ChampionshipContainer));
  EXPECT_TRUE(conf.m_bInEvent);
  EXPECT_EQ(conf.GetRootWeekendCount(), 3u);
  EXPECT_EQ(conf.m_oSessionInfo.GetRaceCount(), 3);
  // Clears the flag that PrepareNextEvent set. RemovePlayer depends on it: while it is set, a
  // leaving player is kept in the list.
  conf.ReleaseEvent();
  EXPECT_FALSE(conf.m_bInEvent);
}

TEST_F(OnlineChampionshipConfTest, TheSettingsNameTheWeekendEachGrandPrixRan) {
  OLChampionshipGameModeConf conf;
  conf.SetRaceCount(3);
  conf.PrepareNextEvent();
  ASSERT_NE(conf.GetEventContainer(), nullptr);
  const KIV::int32 index = conf.GetCurrentChampionshipEventIndex();
  // The index is used as a slot number below, and -1 would mean that no grand prix is current.
  ASSERT_GE(index, 0);
  // The session's track gave the weekend; the championship comes back to its main state.
  const CObjectId weekend = DB::GetWeekendAt(1)->m_Key;
  conf.m_oPlayerChoice.SetWeekendId(weekend);
  // Stands for the championship returning to its main state. The configuration is listening by now
  // and copies the choice's weekend into the slot of the current grand prix, so the choice has to
  // be set before this call.
  conf.GetEventContainer()->MainStateListeners.Notify(GameData::EventContainer::CallBackInfo{});
  EXPECT_EQ(conf.m_oChampionshipContainerConfig.GetWeekendAt(index), weekend);
  // Only the current slot may be written. A filled later slot would no longer leave the choice's
  // weekend alone when its grand prix starts.
  for (int i = 0; i < GameData::ChampionshipContainer::kMaxWeekends; ++i) {
    if (i != index) {
      EXPECT_TRUE(conf.m_oChampionshipContainerConfig.GetWeekendAt(i).IsEmpty()) << "slot " << i;
    }
  }
  EXPECT_EQ(conf.m_oChampionshipContainerConfig.GetWeekendCount(), 3u) << "the count stays the match's";
}

// Each grand prix runs on the session's track: its settings' slot is still empty when it starts
// (it is written once the grand prix is over), and an empty slot leaves the choice's weekend alone.
TEST_F(OnlineChampionshipConfTest, EachGrandPrixStartsOnTheSessionsTrack) {
  // Declared before the configuration, which keeps a pointer to it: locals are destroyed in
  // reverse order, so the options outlive their user.
  GameData::RaceOptions options;
  OLChampionshipGameModeConf conf;
  conf.m_pRaceOptions = &options;
  conf.AddPlayer(MakePlayer(0x9001, u"Host", "PIL_01", true));
  const CObjectId first = DB::GetWeekendAt(1)->m_Key;
  // Setup is given only this track, and the configuration has to get from it back to the weekend.
  // That is why the choice is later compared with the weekend the track was taken from.
  const CObjectId track = DB::GetWeekendTrackId(first);
  ASSERT_FALSE(track.IsEmpty());
  conf.Setup(GameDataIds::kMX1, track, CObjectId("Online_Race"), 2, 3, 0, CObjectId("AI_EASY"), CObjectId(), false,
             true, CObjectId("Random"), false);
  conf.PrepareNextEvent();
  ASSERT_NE(conf.m_pCurrentRaceEvent, nullptr);
  EXPECT_EQ(conf.GetCurrentChampionshipEventIndex(), 0);
  EXPECT_EQ(conf.m_oPlayerChoice.WeekendId, first);
  EXPECT_EQ(conf.m_oPlayerChoice.TrackId, track);
  // The grand prix over, its slot names the weekend it ran on.
  conf.GetEventContainer()->MainStateListeners.Notify(GameData::EventContainer::CallBackInfo{});
  EXPECT_EQ(conf.m_oChampionshipContainerConfig.GetWeekendAt(0), first);
}

// Whether a leaving player goes at once or stays in the standings as left.
TEST_F(OnlineChampionshipConfTest, APlayerLeavingDuringTheChampionshipStaysInTheStandings) {
  // The expected result is true when either condition holds: an event in progress or a running
  // championship is enough on its own to keep the player.
  struct Case {
    bool inEvent;
    bool championshipRunning;
    bool stays;
  };
  for (const Case& c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true},
                        Case{true, true, true}}) {
    SCOPED_TRACE(testing::Message() << "in event " << c.inEvent << ", running " << c.championshipRunning);
    OLChampionshipGameModeConf conf;
    GameData::ChampionshipContainer root;
    // The root's state is what makes the championship count as running: FSM_MAIN does, FSM_IDLE
    // does not.
    root.CurrentState = c.championshipRunning ? GameData::FSM_MAIN : GameData::FSM_IDLE;
    conf.m_pChampionshipContainer = &root;
    conf.m_bInEvent = c.inEvent;
    ONLINE::PlayerDataRef remote = MakePlayer(0x51, u"Remote", "PILOT_A");
    conf.AddPlayer(remote);
    conf.RemovePlayer(remote);
    GameData::Participant* participant = conf.GetParticipantsList()->FindParticipant(ParticipantId(0x51));
    EXPECT_EQ(participant != nullptr, c.stays);
    if (participant != nullptr) {
      // The participant stays in the list and is only marked, so HasLeft is what tells him from a
      // player who is still there.
      const auto* info = participant->FindAddOn<GameData::OLParticipantInfoAddOn>();
      ASSERT_NE(info, nullptr);
      EXPECT_EQ(info->HasLeft, 1);
    }
    // Once the championship has ended the one who left goes.
    root.CurrentState = GameData::FSM_END;
    // The test does not reset m_bInEvent, so in the cases where it was set EndEvent has to remove
    // the player all the same. Where he had already gone at once, the check below simply still
    // holds.
    conf.EndEvent();
    EXPECT_EQ(conf.GetParticipantsList()->FindParticipant(ParticipantId(0x51)), nullptr);
    // The root is declared after the configuration and so destroyed before it; the pointer is
    // taken off while both still exist.
    conf.m_pChampionshipContainer = nullptr;
  }
}

TEST_F(OnlineChampionshipConfTest, AGridOrderArrivingBeforeTheRaceEventIsAppliedOnceItExists) {
  OLChampionshipGameModeConf conf;
  KIV::CGrowableArray<GameData::ParticipantFlagEntry> keys;
  // The keys are deliberately out of numeric order, so that a grid sorted by key would fail the
  // checks below.
  for (KIV::uint64 key : {0x33u, 0x11u, 0x22u}) keys.PushBack(GameData::ParticipantFlagEntry{key, 0});
  // With no race event there is nowhere to store the order; the call only sets the pending flag
  // and adds no participants.
  conf.ApplyStartingGrid(keys);
  EXPECT_TRUE(conf.m_bGridPending);
  EXPECT_EQ(conf.GetParticipantList()->Count(), 0) << "nothing to order yet";

  GameData::RaceEvent race;
  conf.m_pCurrentRaceEvent = &race;
  // The same keys are handed over again now that a race event is attached, and they land in its
  // GridOrder in the order given.
  conf.ApplyStartingGrid(keys);
  ASSERT_EQ(race.GetData().GridOrder.Count(), 3);
  EXPECT_EQ(race.GetData().GridOrder[0].GetKey(), 0x33u);
  EXPECT_EQ(race.GetData().GridOrder[1].GetKey(), 0x11u);
  EXPECT_EQ(race.GetData().GridOrder[2].GetKey(), 0x22u);
  // The race event is a local declared after the configuration and is destroyed first, so the
  // pointer must not outlast it.
  conf.m_pCurrentRaceEvent = nullptr;
}

TEST_F(OnlineChampionshipConfTest, ResultsOfAChampionshipNotRunningAreOneClearBitAndACutStreamFails) {
  OLChampionshipGameModeConf host;
  NET::BitStream stream;
  // No championship is attached, so a single clear bit is the whole message. The reader takes it
  // as a valid answer meaning that there are no results.
  host.WriteResults(stream);
  EXPECT_EQ(stream.GetLength(), 1u);
  // Writing has moved the stream's position forward, and reading starts from the position, so the
  // stream is rewound first.
  stream.SetPosition(0);
  OLChampionshipGameModeConf client;
  EXPECT_TRUE(client.ReadResults(stream));

  NET::BitStream empty;
  EXPECT_FALSE(client.ReadResults(empty));
  NET::BitStream cut;
  // A set first bit promises a second one, which tells a qualifying result from a race result.
  // With nothing behind it the read has to fail and not guess.
  cut.WriteBit(true);
  cut.SetPosition(0);
  EXPECT_FALSE(client.ReadResults(cut)) << "the second bit is missing";
}

// What a joiner holds of the championship: its standings and event tree, as bytes.
std::vector<KIV::uint8> HeldTree(const OLChampionshipGameModeConf& conf) {
  // Turning the state into bytes lets two configurations be compared as plain vectors. Only what
  // Serialize writes takes part in the comparison, and without a root that is the standings alone.
  NET::BitStream stream;
  conf.m_oChampionshipResult.Serialize(stream);
  if (conf.m_pChampionshipContainer != nullptr) conf.m_pChampionshipContainer->Serialize(stream);
  return std::vector<KIV::uint8>(stream.GetData(), stream.GetData() + stream.GetByteLength());
}

TEST_F(OnlineChampionshipConfTest, AJoinStreamThatDoesNotReadLeavesTheHeldTreeAsItWas) {
  OLChampionshipGameModeConf host;
  host.SetRaceCount(3);
  host.PrepareNextEvent();
  NET::BitStream whole;
  host.WriteState(whole);
  const std::vector<KIV::uint8> bytes(whole.GetData(), whole.GetData() + whole.GetByteLength());
  // The damaged copies step back 8 and 5 bytes from the end, so a shorter stream would put those
  // iterators out of range.
  ASSERT_GT(bytes.size(), 16u);

  std::vector<KIV::uint8> corrupted = bytes;
  // The tree's last history row names a class no pool has: the read fails after the sub-events
  // were read.
  std::fill(corrupted.end() - 8, corrupted.end(), 0xAB);
  // Both kinds of damage sit near the end of the stream. A reader that wrote straight into the
  // live tree would have changed much of it before noticing.
  const std::vector<std::pair<const char*, std::vector<KIV::uint8>>> damaged = {
      {"cut in the tree", std::vector<KIV::uint8>(bytes.begin(), bytes.end() - 5)},
      {"last history row corrupted", corrupted},
  };
  OLChampionshipGameModeConf client;
  client.SetRaceCount(3);
  client.PrepareNextEvent();
  ASSERT_NE(client.m_pChampionshipContainer, nullptr);
  // Makes the client's tree differ from the host's. If both were equal, a partly applied read
  // would leave the same bytes and go unnoticed.
  client.m_pChampionshipContainer->NextEvent = 2;  // a step the host's tree is not at
  // Equal bytes would not show a tree that was replaced by an equal copy, so the root and the
  // running weekend are also compared by address.
  GameData::EventContainer* const root = client.m_pChampionshipContainer;
  GameData::EventContainer* const weekend = root->EventInProgress;
  const std::vector<KIV::uint8> held = HeldTree(client);
  for (const auto& [name, data] : damaged) {
    SCOPED_TRACE(name);
    NET::BitStream stream;
    stream.WriteBytes(data.data(), static_cast<KIV::uint32>(data.size()));
    stream.SetPosition(0);
    EXPECT_FALSE(client.ReadState(stream));
    EXPECT_EQ(client.m_pChampionshipContainer, root);
    EXPECT_EQ(root->EventInProgress, weekend) << "the running weekend stays where it was";
    EXPECT_EQ(HeldTree(client), held);
  }
  // A fresh joiner that holds no tree is left without one.
  OLChampionshipGameModeConf fresh;
  NET::BitStream cut;
  cut.WriteBytes(bytes.data(), static_cast<KIV::uint32>(bytes.size() - 5));
  cut.SetPosition(0);
  EXPECT_FALSE(fresh.ReadState(cut));
  // A failed read must not leave behind a root that was attached for the attempt.
  EXPECT_EQ(fresh.m_pChampionshipContainer, nullptr);

  // The whole stream is taken.
  whole.SetPosition(0);
  // The client that refused both damaged streams now takes the good one, so the failures left
  // nothing behind that blocks a later read. Its changed NextEvent is overwritten too, as the
  // comparison with the host shows.
  EXPECT_TRUE(client.ReadState(whole));
  EXPECT_EQ(HeldTree(client), HeldTree(host));
}

// A running weekend's tree, the qualifying or the race in progress.
struct RunningWeekend {
  // Links root, weekend and one session. A parent whose child runs is put in FSM_EVENT, as the
  // weekend is here, while the running session itself is in FSM_MAIN.
  explicit RunningWeekend(bool qualifyingRuns) {
    raceResult.InitQuickRaceResults(12);
    qualifyingResult.InitUniqueQualifyingResults(12);
    race.Results = &raceResult;
    qualifying.Results = &qualifyingResult;
    root.CurrentState = GameData::FSM_MAIN;
    root.EventInProgress = &weekend;
    weekend.CurrentState = GameData::FSM_EVENT;
    // The cast gives both branches a common type: the two containers are separate classes, and the
    // conditional operator cannot convert one pointer to the other.
    weekend.EventInProgress = qualifyingRuns ? static_cast<GameData::EventContainer*>(&qualifying) : &race;
    weekend.EventInProgress->CurrentState = GameData::FSM_MAIN;
  }
  // Members are destroyed in reverse order, race and qualifying before weekend and root, so the
  // links are cut first and no parent is left pointing at a destroyed child.
  ~RunningWeekend() {
    root.EventInProgress = nullptr;
    weekend.EventInProgress = nullptr;
  }
  // The results are declared before the containers that point at them, and so they outlive them.
  GameData::EventResult raceResult;
  GameData::EventResult qualifyingResult;
  GameData::ChampionshipContainer root;
  GameData::WeekendContainer weekend;
  GameData::OLUniqueQualifyingContainer qualifying;
  GameData::OnlineQuickRaceContainer race;
};

TEST_F(OnlineChampionshipConfTest, TheHostSendsTheRunningSessionsResultAndTheClientReadsItIntoTheSameSession) {
  for (bool qualifyingRuns : {true, false}) {
    SCOPED_TRACE(qualifyingRuns ? "qualifying" : "race");
    RunningWeekend hostTree(qualifyingRuns);
    RunningWeekend clientTree(qualifyingRuns);
    OLChampionshipGameModeConf host;
    OLChampionshipGameModeConf client;
    host.m_pChampionshipContainer = &hostTree.root;
    client.m_pChampionshipContainer = &clientTree.root;
    NET::BitStream stream;
    host.WriteResults(stream);
    stream.SetPosition(0);
    // Reads the two leading bits by hand to check the choice of session, after which the stream is
    // rewound so that the client sees it from the start.
    EXPECT_TRUE(stream.ReadBit()) << "the championship runs";
    EXPECT_EQ(stream.ReadBit(), qualifyingRuns) << "a race result during the race, though the weekend runs";
    stream.SetPosition(0);
    EXPECT_TRUE(client.ReadResults(stream));
    // Reader and writer must agree on the exact length; a bit left over or missing would shift
    // whatever followed in the same stream.
    EXPECT_EQ(stream.GetPosition(), stream.GetLength()) << "the whole result was read";
    // The trees outlive both configurations here, but they belong to the test, so the
    // configurations are destroyed with nothing attached.
    host.m_pChampionshipContainer = nullptr;
    client.m_pChampionshipContainer = nullptr;
  }
}

// Which order the host's grid takes: by qualifying time only in the race after a qualifying.
TEST_F(OnlineChampionshipConfTest, OnlyTheRaceAfterAQualifyingStartsByTimeTheRestByInverseStandings) {
  // The grids follow from the values set below. By time, 61.0 comes before 62.0 and the rider
  // without a time is last: 0x20, 0x10, 0x30. By inverse standings, 0 points start ahead of 10 and
  // 30: 0x30, 0x10, 0x20.
  const struct {
    const char* name;
    bool raceRuns, qualifyingEnabled;
    std::vector<KIV::uint64> grid;
  } cases[] = {
      {"race after a qualifying", true, true, {0x20, 0x10, 0x30}},
      {"race without a qualifying", true, false, {0x30, 0x10, 0x20}},
      {"the qualifying itself", false, true, {0x30, 0x10, 0x20}},
  };
  for (const auto& c : cases) {
    // The constructor asks whether the qualifying runs, hence the negation.
    RunningWeekend tree(!c.raceRuns);
    OLChampionshipGameModeConf conf;
    conf.m_pChampionshipContainer = &tree.root;
    conf.m_oSessionInfo.SetQualifyingEnabled(c.qualifyingEnabled);
    // Points and best laps: 0x30 leads nothing and set no time.
    for (const auto& [key, points, time] : {std::tuple{KIV::uint64{0x10}, 10u, 62.0f}, std::tuple{KIV::uint64{0x20}, 30u, 61.0f},
                                            std::tuple{KIV::uint64{0x30}, 0u, -1.0f}}) {
      GameData::Participant* participant = conf.GetParticipantsList()->AddParticipant(ParticipantId(key));
      ASSERT_NE(participant, nullptr);
      participant->AddFlagBits(GameData::OLGameModeConf::kFlagAI);
      ASSERT_TRUE(conf.m_oChampionshipResult.AddParticipant(ParticipantId(key)));
      // The lookup returns a general result row, and the cast is not checked at run time. It is
      // right only because rows of the championship result are ChampItemResults, just as those of
      // the qualifying result are UniqueQualifyingItemResults.
      static_cast<GameData::ChampItemResults*>(conf.m_oChampionshipResult.FindParticipant(ParticipantId(key)))->ChampPoints = points;
      ASSERT_TRUE(conf.m_oQualifyingResult.AddParticipant(ParticipantId(key)));
      static_cast<GameData::UniqueQualifyingItemResults*>(conf.m_oQualifyingResult.FindParticipant(ParticipantId(key)))
          ->BestLapTime = time;
    }
    KIV::CGrowableArray<ParticipantId> ids;
    // The starting order 0x30, 0x20, 0x10 matches none of the expected grids, so a sort that did
    // nothing would fail in each case.
    for (KIV::uint64 key : {KIV::uint64{0x30}, KIV::uint64{0x20}, KIV::uint64{0x10}}) ids.PushBack(ParticipantId(key));
    conf.SortStartingGrid(ids);
    std::vector<KIV::uint64> grid;
    for (const ParticipantId& id : ids) grid.push_back(id.GetKey());
    EXPECT_EQ(grid, c.grid) << c.name;
    conf.m_pChampionshipContainer = nullptr;
  }
}

}  // namespace
