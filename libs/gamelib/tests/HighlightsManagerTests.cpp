// The race's highlights: storing, overlap and replacement rules, markers, the reel and the rewind.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "gamelib/RaceServices.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/play/HighlightsManager.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "replay/ReplayModeLogic.h"
#include "replay/tests/HighlightReplaySupport.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace {

class TestCameras : public RaceServices::IRaceCameraAccess {
 public:
  bool SetNextCameraUpParents(CAbsRace&, const char*) override { return false; }
  void FollowVehicle(CAbsRace&, CZL_BaseVehicle& vehicle, bool resetView) override {
    followed.push_back(&vehicle);
    resets += resetView ? 1 : 0;
  }
  bool SetNextHighlightsCamera(CAbsRace&, const CObjectId& id) override {
    cameras.push_back(id);
    return true;
  }
  std::vector<CZL_BaseVehicle*> followed;
  int resets = 0;
  std::vector<CObjectId> cameras;
};

// "C" for "Race/Highlights/Changed", "F" for "Race/Highlights/StartFade".
class HighlightsEventLog {
 public:
  HighlightsEventLog() {
    m_handler.Bind(this, &HighlightsEventLog::OnEvent);
    m_handler.Subscribe("Race/Highlights");
  }
  void OnEvent(EventRegistry::EventNode* node) {
    if (node->PathId == CObjectId("Race/Highlights/Changed")) text += "C";
    if (node->PathId == CObjectId("Race/Highlights/StartFade")) text += "F";
  }
  std::string text;

 private:
  RegistryMethodHandlerMultiple<HighlightsEventLog> m_handler;
};

HighlightEvent MakeEvent(int score, float raceTime, float distance, float duration = 5.0f) {
  HighlightEvent e;
  e.Score = score;
  e.EventRaceTime = raceTime;
  e.DistanceFromEnd = distance;
  e.Duration = duration;
  return e;
}

std::vector<int> Scores(const HighlightsManager& m) {
  std::vector<int> out;
  for (const HighlightEvent& e : m.Events) out.push_back(e.Score);
  return out;
}

// The markers the stored events use, in frame order.
std::vector<int> EventMarkers(const HighlightsManager& m) {
  std::set<int> markers;
  for (const HighlightEvent& e : m.Events) markers.insert(e.MarkerId);
  return {markers.begin(), markers.end()};
}

// A manager over a recording replay that samples every frame (the reel tests play it back). Markers
// follow the replay's rule: while recording, one asked at the current frame is kept at the frame
// before; one asked further back at the frame after the one asked.
class HighlightsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_manager.SetReplaySource(&m_replay.Mode());
    m_previousCameras = RaceServices::GetRaceCameraAccess();
    RaceServices::SetRaceCameraAccess(&m_cameras);
    for (CZL_BaseVehicle& v : m_vehicleObjects) m_vehicles.PushBack(&v);
  }
  void TearDown() override { RaceServices::SetRaceCameraAccess(m_previousCameras); }

  // Stores an event detected when the replay's current frame is `frame` (recorded up to it).
  bool AddAt(KIV::uint32 frame, const HighlightEvent& e) { return AddAt(m_replay, frame, e); }
  bool AddAt(replaytest::HighlightReplay& replay, KIV::uint32 frame, const HighlightEvent& e) {
    replay.RecordUntil(frame);
    EXPECT_EQ(replay.CurrentFrame(), frame);
    return m_manager.AddEvent(e);
  }
  // Ends the recording at the frame and plays the replay from its start.
  void PlayAfterRecordingUntil(KIV::uint32 frame) {
    m_replay.RecordUntil(frame);
    m_replay.StartPlayback();
  }
  // One game frame of the highlights race: the replay plays a frame, then the reel updates; a jump
  // of the replay is noted.
  // The first frame played after a jump notes what the replay shows (the pose names its frame).
  void PlayAndUpdate() {
    m_replay.Step();
    if (m_shownAfterJump) m_shown.push_back(m_replay.Pose().m_live.counter);
    const KIV::uint32 before = m_replay.CurrentFrame();
    m_manager.UpdatePlayback(m_vehicles);
    m_shownAfterJump = m_replay.CurrentFrame() != before;
    if (m_shownAfterJump) m_jumps.push_back(static_cast<int>(m_replay.CurrentFrame()));
  }

  racetest::TestRace m_race;
  replaytest::HighlightReplay m_replay{&m_race};
  TestCameras m_cameras;
  RaceServices::IRaceCameraAccess* m_previousCameras = nullptr;
  CZL_BaseVehicle m_vehicleObjects[3];
  KIV::CGrowableArray<CZL_BaseVehicle*> m_vehicles;
  HighlightsManager m_manager;
  std::vector<int> m_jumps;
  std::vector<KIV::uint32> m_shown;
  bool m_shownAfterJump = false;
};

TEST_F(HighlightsManagerTest, StoredEventTakesItsMarkerFromTheReplay) {
  const float step = GetLogicPeriod();
  HighlightEvent e = MakeEvent(50, 10.0f, 300.0f);
  e.TimeOffset = 25.0f * step + step * 0.5f;  // 25.5 frames: 25 whole frames before the detection
  ASSERT_TRUE(AddAt(100, e));
  ASSERT_EQ(m_manager.GetEventCount(), 1);
  const HighlightEvent& stored = m_manager.Events[0];
  // Asked at 75, the replay keeps its newest sample at or before 76.
  EXPECT_EQ(stored.FrameId, 100);
  EXPECT_EQ(stored.MarkerId, 76);
  EXPECT_FLOAT_EQ(stored.StartTime, 76.0f * step);
  EXPECT_EQ(m_manager.GetLastMarker(), 76);
  EXPECT_EQ(m_replay.Markers(), std::vector<int>{76});

  // Asked at the current frame, the next one to record: kept at the newest recorded frame.
  ASSERT_TRUE(AddAt(100, MakeEvent(50, 500.0f, 900.0f)));
  EXPECT_EQ(m_manager.Events[1].MarkerId, 99);
  EXPECT_EQ(m_replay.Markers(), (std::vector<int>{76, 99}));

  // A clip reaching back before the recording's start is marked at frame 1.
  HighlightEvent early = MakeEvent(50, 100.0f, 900.0f);
  early.TimeOffset = 1000.0f;
  EXPECT_EQ(m_manager.GetMarkerFrame(early), 1);
}

TEST_F(HighlightsManagerTest, NothingIsStoredWithoutAReplayOrAKeptMarker) {
  // A replay that does not record keeps no marker.
  EXPECT_FALSE(m_manager.AddEvent(MakeEvent(50, 10.0f, 300.0f)));
  EXPECT_EQ(m_manager.GetEventCount(), 0);
  EXPECT_TRUE(m_replay.Markers().empty());

  // A replay with room for one marker: a replacement whose marker it refuses keeps the stored event.
  replaytest::HighlightReplay small(&m_race, 1, 1024, 1);
  m_manager.SetReplaySource(&small.Mode());
  ASSERT_TRUE(AddAt(small, 100, MakeEvent(50, 10.0f, 300.0f)));
  EXPECT_FALSE(AddAt(small, 110, MakeEvent(90, 11.0f, 300.0f)));
  EXPECT_EQ(Scores(m_manager), std::vector<int>{50});
  EXPECT_EQ(small.Markers(), std::vector<int>{99});

  m_manager.SetReplaySource(nullptr);
  EXPECT_FALSE(m_manager.ReplaceEvent(MakeEvent(90, 11.0f, 300.0f), &m_manager.Events[0]));
  EXPECT_EQ(Scores(m_manager), std::vector<int>{50});
  HighlightsManager unrecorded;
  EXPECT_FALSE(unrecorded.AddEvent(MakeEvent(90, 500.0f, 0.0f)));
  EXPECT_EQ(unrecorded.GetEventCount(), 0);

  // Only an event of the list can be replaced.
  m_manager.SetReplaySource(&small.Mode());
  HighlightEvent outside = MakeEvent(1, 11.0f, 300.0f);
  EXPECT_FALSE(m_manager.ReplaceEvent(MakeEvent(90, 11.0f, 300.0f), &outside));
  EXPECT_FALSE(m_manager.ReplaceEvent(MakeEvent(90, 11.0f, 300.0f), nullptr));
  EXPECT_EQ(small.Markers(), std::vector<int>{99});
  m_manager.SetReplaySource(nullptr);
}

TEST_F(HighlightsManagerTest, FullListYieldsOnlyToAStrictlyHigherScore) {
  // 15 events far apart in time, scores 20, 19, ..., 6: the lowest (6) is the last one.
  for (int i = 0; i < HighlightsManager::kCapacity; ++i) {
    ASSERT_TRUE(AddAt(static_cast<KIV::uint32>(10 * (i + 1)), MakeEvent(20 - i, 100.0f * i, 0.0f)));
  }
  const std::vector<int> full = Scores(m_manager);
  EXPECT_EQ(m_replay.Markers(), EventMarkers(m_manager));

  EXPECT_FALSE(AddAt(500, MakeEvent(6, 5000.0f, 0.0f)));  // equal to the lowest
  EXPECT_EQ(Scores(m_manager), full);
  EXPECT_EQ(m_replay.Markers(), EventMarkers(m_manager)) << "no marker was even asked for";

  EXPECT_TRUE(AddAt(500, MakeEvent(7, 5000.0f, 0.0f)));
  ASSERT_EQ(m_manager.GetEventCount(), HighlightsManager::kCapacity);
  EXPECT_EQ(m_manager.Events[14].Score, 7);
  EXPECT_EQ(m_manager.Events[14].MarkerId, 499);
  EXPECT_EQ(m_manager.Events[13].Score, 7);
  EXPECT_EQ(m_manager.Events[13].MarkerId, 139);
  // The lowest event's marker went back to the replay.
  std::vector<int> markers = m_replay.Markers();
  EXPECT_EQ(std::count(markers.begin(), markers.end(), 149), 0);
  EXPECT_EQ(markers, EventMarkers(m_manager));

  // With a full list an overlapping event is the one replaced, even when others score lower.
  EXPECT_TRUE(AddAt(600, MakeEvent(30, 2.0f, 10.0f)));  // overlaps the first (score 20, time 0)
  EXPECT_EQ(m_manager.Events[0].Score, 19);
  EXPECT_EQ(m_manager.Events[14].Score, 30);
  markers = m_replay.Markers();
  EXPECT_EQ(std::count(markers.begin(), markers.end(), 9), 0);
  EXPECT_EQ(markers, EventMarkers(m_manager));
}

TEST_F(HighlightsManagerTest, OverlapNeedsTimeAndDistanceStrictlyInside) {
  struct Case {
    float timeApart;
    float distanceApart;
    bool overlaps;
  } cases[] = {
      {0.0f, 99.0f, true},   {0.0f, -99.0f, true}, {0.0f, 100.0f, false}, {0.0f, -100.0f, false},
      {4.9f, 0.0f, true},    {5.0f, 0.0f, false},  {-4.9f, 0.0f, true},
  };
  KIV::uint32 frame = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.timeApart) + " s, " + std::to_string(c.distanceApart) + " units");
    HighlightsManager manager;
    manager.SetReplaySource(&m_replay.Mode());
    m_replay.RecordUntil(frame);
    ASSERT_TRUE(manager.AddEvent(MakeEvent(10, 50.0f, 500.0f, 5.0f)));
    m_replay.RecordUntil(frame + 20);
    frame += 100;
    // A lower score never replaces: an overlapping one is dropped, a separate one stored.
    EXPECT_EQ(manager.AddEvent(MakeEvent(5, 50.0f + c.timeApart, 500.0f + c.distanceApart)), !c.overlaps);
    EXPECT_EQ(manager.GetEventCount(), c.overlaps ? 1 : 2);
    // A higher score replaces an overlapping event; a separate one joins.
    EXPECT_TRUE(manager.AddEvent(MakeEvent(20, 50.0f + c.timeApart, 500.0f + c.distanceApart)));
    // (A separate 5 is the one the 20 overlaps.)
    EXPECT_EQ(Scores(manager), (c.overlaps ? std::vector<int>{20} : std::vector<int>{10, 20}));
  }
}

TEST_F(HighlightsManagerTest, OverlappingSearchTakesTheLowestScoreFirstOfEquals) {
  ASSERT_TRUE(AddAt(100, MakeEvent(30, 10.0f, 0.0f)));
  ASSERT_TRUE(AddAt(110, MakeEvent(30, 10.0f, 300.0f)));  // same time, 300 units apart
  ASSERT_TRUE(AddAt(120, MakeEvent(40, 10.0f, 150.0f)));  // 150 units from both
  bool found = false;
  HighlightEvent* hit = m_manager.FindOverlapping(10.0f, 150.0f, found);
  ASSERT_TRUE(found);
  EXPECT_EQ(hit, &m_manager.Events[2]);  // only the 40 lies within 100 units
  hit = m_manager.FindOverlapping(10.0f, 75.0f, found);
  ASSERT_TRUE(found);
  EXPECT_EQ(hit, &m_manager.Events[0]);  // 30 at 0 and 40 at 150 overlap: the lower score
  EXPECT_EQ(m_manager.FindOverlapping(100.0f, 75.0f, found), nullptr);
  EXPECT_FALSE(found);

  ASSERT_TRUE(AddAt(130, MakeEvent(30, 50.0f, 0.0f)));
  EXPECT_EQ(m_manager.FindLowestScore(), &m_manager.Events[0]);
}

TEST_F(HighlightsManagerTest, MarkerBeforeTheLatestIsRefused) {
  const float step = GetLogicPeriod();
  ASSERT_TRUE(AddAt(200, MakeEvent(10, 10.0f, 0.0f)));
  ASSERT_EQ(m_manager.GetLastMarker(), 199);
  // Room left, no overlap, higher score, but its clip starts 20 frames back, at 190.
  HighlightEvent back = MakeEvent(99, 500.0f, 900.0f);
  back.TimeOffset = 20.5f * step;
  EXPECT_FALSE(AddAt(210, back));
  EXPECT_EQ(m_manager.GetEventCount(), 1);
  EXPECT_EQ(m_replay.Markers(), std::vector<int>{199});
  // A clip starting at the latest marker is not before it.
  back.TimeOffset = 11.5f * step;
  EXPECT_TRUE(AddAt(210, back));
  EXPECT_EQ(m_manager.GetEventCount(), 2);
}

TEST_F(HighlightsManagerTest, ReplacedEventsMarkerGoesUnlessShared) {
  // A replay sampling frames 1, 51, 101 ...: frames 101..150 keep the marker 101.
  replaytest::HighlightReplay coarse(&m_race, 50);
  m_manager.SetReplaySource(&coarse.Mode());
  ASSERT_TRUE(AddAt(coarse, 110, MakeEvent(10, 10.0f, 0.0f)));
  ASSERT_TRUE(AddAt(coarse, 120, MakeEvent(10, 50.0f, 900.0f)));
  EXPECT_EQ(m_manager.CountMarkerUses(101), 2);
  EXPECT_EQ(coarse.Markers(), std::vector<int>{101});

  // Replacing the first by an event marked at 201: the marker 101 stays, the second still uses it.
  EXPECT_TRUE(AddAt(coarse, 210, MakeEvent(20, 11.0f, 0.0f)));
  EXPECT_EQ(coarse.Markers(), (std::vector<int>{101, 201}));
  EXPECT_EQ(m_manager.Events[0].MarkerId, 101);
  EXPECT_EQ(m_manager.Events[1].MarkerId, 201);
  EXPECT_EQ(m_manager.Events[1].FrameId, 210);

  // Replacing by an event that gets the same marker back keeps it too.
  EXPECT_TRUE(AddAt(coarse, 220, MakeEvent(30, 12.0f, 0.0f)));
  EXPECT_EQ(coarse.Markers(), (std::vector<int>{101, 201}));
  EXPECT_EQ(m_manager.Events[1].MarkerId, 201);

  // The last user of 101 replaced by an event marked at 251: 101 goes back to the replay.
  EXPECT_TRUE(AddAt(coarse, 260, MakeEvent(40, 51.0f, 900.0f)));
  EXPECT_EQ(coarse.Markers(), (std::vector<int>{201, 251}));
  EXPECT_EQ(Scores(m_manager), (std::vector<int>{30, 40}));
  m_manager.SetReplaySource(nullptr);
}

TEST_F(HighlightsManagerTest, ReelShowsEachClipFadesOnceAndRestarts) {
  const float step = GetLogicPeriod();
  HighlightsEventLog log;
  // Two clips of 40 frames with the fade 30 frames in, marked at 99 and 299.
  HighlightEvent a = MakeEvent(10, 10.0f, 0.0f, 40.0f * step);
  a.VehicleIndex_Target = 2;
  a.CameraName = CObjectId("HeliCam");
  a.FadeTime = 30.0f * step;
  HighlightEvent b = a;
  b.EventRaceTime = 500.0f;
  b.VehicleIndex_Target = 0;
  b.CameraName = CObjectId("TrackCam");
  ASSERT_TRUE(AddAt(100, a));
  ASSERT_TRUE(AddAt(300, b));
  ASSERT_EQ(EventMarkers(m_manager), (std::vector<int>{99, 299}));
  PlayAfterRecordingUntil(400);

  m_manager.PlayHighlightCounter = 7;
  m_manager.StartPlayback(m_vehicles);
  EXPECT_EQ(m_manager.PlayHighlightCounter, 0);
  EXPECT_EQ(m_cameras.followed, std::vector<CZL_BaseVehicle*>{m_vehicles[2]});
  EXPECT_EQ(m_cameras.resets, 1);
  EXPECT_EQ(m_replay.CurrentFrame(), 99u) << "the replay jumped to the first marker";
  EXPECT_EQ(m_cameras.cameras, std::vector<CObjectId>{CObjectId("HeliCam")});
  EXPECT_EQ(log.text, "C");
  m_shownAfterJump = true;

  // The replay plays on from each jump, a frame per update: clip 1 fades past 129 and ends past 139
  // (jump to 299); clip 2 fades past 329 and ends past 339, when the counter leaves the list; the
  // next update starts the reel again from the first clip.
  for (int update = 0; update < 100; ++update) PlayAndUpdate();
  EXPECT_EQ(log.text, "CFCFC");
  EXPECT_EQ(m_jumps, (std::vector<int>{299, 99}));
  // Each clip shows the moment the replay kept at its marker.
  EXPECT_EQ(m_shown, (std::vector<KIV::uint32>{99, 299, 99}));
  EXPECT_EQ(m_cameras.followed, (std::vector<CZL_BaseVehicle*>{m_vehicles[2], m_vehicles[0], m_vehicles[2]}));
  EXPECT_EQ(m_cameras.cameras.back(), CObjectId("HeliCam"));
  EXPECT_EQ(m_manager.PlayHighlightCounter, 0);
}

TEST_F(HighlightsManagerTest, ReelStepsAtClipBoundaries) {
  const float step = GetLogicPeriod();
  HighlightsEventLog log;
  HighlightEvent a = MakeEvent(10, 10.0f, 0.0f, 40.0f * step);  // marked at 99
  a.FadeTime = 30.0f * step;
  ASSERT_TRUE(AddAt(100, a));
  PlayAfterRecordingUntil(200);
  m_manager.StartPlayback(m_vehicles);

  struct Step {
    KIV::uint32 frame;
    int counter;
    const char* events;
  } steps[] = {
      {129, 0, "C"},   {131, 0, "CF"},  {135, 0, "CF"},  // the fade once
      {141, 1, "CF"},                                    // past the end: the counter leaves the list
      {142, 0, "CFC"},                                   // the next update restarts the reel
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.frame);
    while (m_replay.CurrentFrame() < s.frame) m_replay.Step();
    m_manager.UpdatePlayback(m_vehicles);
    EXPECT_EQ(m_manager.PlayHighlightCounter, s.counter);
    EXPECT_EQ(log.text, s.events);
  }
  EXPECT_EQ(m_replay.CurrentFrame(), 99u) << "back at the first clip's marker";
}

TEST_F(HighlightsManagerTest, ReelWithoutEventsCamerasOrTargetMovesNothing) {
  HighlightsEventLog log;
  PlayAfterRecordingUntil(200);
  for (int i = 0; i < 20; ++i) m_replay.Step();
  m_manager.StartPlayback(m_vehicles);
  m_manager.UpdatePlayback(m_vehicles);
  EXPECT_EQ(m_manager.PlayHighlightCounter, 0);
  EXPECT_TRUE(log.text.empty());
  EXPECT_EQ(m_replay.CurrentFrame(), 21u) << "the replay was not moved";

  replaytest::HighlightReplay recorded(&m_race);
  m_manager.SetReplaySource(&recorded.Mode());
  HighlightEvent e = MakeEvent(10, 10.0f, 0.0f);
  e.VehicleIndex_Target = 7;  // no such vehicle
  ASSERT_TRUE(AddAt(recorded, 100, e));
  recorded.RecordUntil(200);
  recorded.StartPlayback();
  m_manager.StartPlayback(m_vehicles);
  EXPECT_TRUE(m_cameras.followed.empty());
  EXPECT_EQ(m_cameras.cameras.size(), 1u);
  EXPECT_EQ(recorded.CurrentFrame(), 99u);

  RaceServices::SetRaceCameraAccess(nullptr);
  m_manager.Events[0].VehicleIndex_Target = 1;
  for (int i = 0; i < 5; ++i) recorded.Step();
  m_manager.StartPlayback(m_vehicles);
  EXPECT_TRUE(m_cameras.followed.empty());
  EXPECT_EQ(recorded.CurrentFrame(), 99u) << "the replay jumps without cameras too";
  EXPECT_EQ(log.text, "CC");
  m_manager.SetReplaySource(nullptr);
}

TEST_F(HighlightsManagerTest, RewindDropsTheLaterEventsAndTheirOwnMarkers) {
  const float step = GetLogicPeriod();
  HighlightEvent e = MakeEvent(10, 0.0f, 0.0f);
  // Stored at frames 100, 200, 300, 400, their clips 10 frames (the last one 100 frames) back.
  for (int i = 0; i < 4; ++i) {
    e.EventRaceTime = 100.0f * i;
    e.TimeOffset = (i == 3 ? 100.5f : 10.5f) * step;
    ASSERT_TRUE(AddAt(static_cast<KIV::uint32>(100 * (i + 1)), e));
  }
  ASSERT_EQ(m_manager.Events[2].MarkerId, 291);
  ASSERT_EQ(m_manager.Events[3].MarkerId, 301);

  // The rewind cuts the replay back to 295, then the manager drops what came after.
  m_replay.Mode().SetRecordFrame(295);
  m_manager.DropEventsAfterFrame(295);
  ASSERT_EQ(m_manager.GetEventCount(), 2);
  EXPECT_EQ(m_manager.Events[1].FrameId, 200);
  // 291 is released; 301 lay past the rewind, which cut it from the replay already.
  EXPECT_EQ(m_replay.Markers(), (std::vector<int>{91, 191}));

  m_manager.DropEventsAfterFrame(200);  // an event stored at the frame itself stays
  EXPECT_EQ(m_manager.GetEventCount(), 2);
  EXPECT_EQ(m_replay.Markers(), (std::vector<int>{91, 191}));
}

TEST_F(HighlightsManagerTest, RewindKeepsAMarkerStillUsedBeforeTheCut) {
  // A replay sampling frames 1, 101, 201 ...: frames 101..200 keep the marker 101.
  replaytest::HighlightReplay coarse(&m_race, 100);
  m_manager.SetReplaySource(&coarse.Mode());
  ASSERT_TRUE(AddAt(coarse, 110, MakeEvent(10, 0.0f, 0.0f)));
  ASSERT_TRUE(AddAt(coarse, 190, MakeEvent(10, 100.0f, 0.0f)));
  coarse.Mode().SetRecordFrame(150);
  m_manager.DropEventsAfterFrame(150);
  EXPECT_EQ(m_manager.GetEventCount(), 1);
  EXPECT_EQ(m_manager.Events[0].MarkerId, 101);
  EXPECT_EQ(coarse.Markers(), std::vector<int>{101});
  m_manager.SetReplaySource(nullptr);
}

TEST_F(HighlightsManagerTest, ListAccessAndErasing) {
  EXPECT_EQ(m_manager.GetEvent(0), nullptr);
  EXPECT_EQ(m_manager.FindLowestScore(), nullptr);
  EXPECT_EQ(m_manager.GetLastMarker(), 0);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(AddAt(static_cast<KIV::uint32>(100 + i), MakeEvent(i, 100.0f * i, 0.0f)));
  EXPECT_EQ(m_manager.GetEvent(3)->Score, 3);
  EXPECT_EQ(m_manager.GetEvent(99)->Score, 4);

  m_manager.EraseEvent(&m_manager.Events[1]);
  EXPECT_EQ(Scores(m_manager), (std::vector<int>{0, 2, 3, 4}));
  HighlightEvent outside;
  m_manager.EraseEvent(&outside);
  m_manager.EraseEvent(nullptr);
  m_manager.EraseRange(&m_manager.Events[1], &m_manager.Events[3]);
  EXPECT_EQ(Scores(m_manager), (std::vector<int>{0, 4}));

  m_manager.Clear();
  EXPECT_EQ(m_manager.GetEventCount(), 0);
  EXPECT_EQ(m_replay.Markers(), (std::vector<int>{99, 100, 101, 102, 103})) << "the markers stay with the replay";
}

TEST_F(HighlightsManagerTest, FrameConversionsFollowTheLogicStep) {
  const float step = GetLogicPeriod();
  EXPECT_EQ(HighlightsManager::FramesFromSeconds(2.5f * step), 2);
  EXPECT_EQ(HighlightsManager::FramesFromSeconds(-1.0f), 0);
  EXPECT_FLOAT_EQ(HighlightsManager::SecondsFromFrames(10), 10.0f * step);
  EXPECT_EQ(HighlightsManager::SecondsFromFrames(-3), 0.0f);
  m_replay.RecordUntil(50);
  EXPECT_FLOAT_EQ(m_manager.GetReplayTime(), 50.0f * step);
  m_manager.SetReplaySource(nullptr);
  EXPECT_EQ(m_manager.GetReplayTime(), 0.0f);
}

TEST(HighlightsManagerNoRaceTest, ConversionsAreZeroWithoutARace) {
  ASSERT_EQ(GetCurrentRace(), nullptr);
  EXPECT_EQ(HighlightsManager::FramesFromSeconds(3.0f), 0);
  EXPECT_EQ(HighlightsManager::SecondsFromFrames(30), 0.0f);
  replaytest::HighlightReplay replay(nullptr);
  replay.RecordUntil(50);
  HighlightsManager manager;
  manager.SetReplaySource(&replay.Mode());
  EXPECT_FALSE(manager.AddEvent(MakeEvent(10, 0.0f, 0.0f)));
  EXPECT_TRUE(replay.Markers().empty());
}

TEST(HighlightsManagerMetadataTest, ScreensReadTheListByName) {
  const KIV::Metadata::Class* cls = HighlightsManager::GetMetadata();
  EXPECT_STREQ(cls->GetName(), "HighlightsManager");
  const KIV::Metadata::Property* events = cls->GetProperty("Events");
  ASSERT_NE(events, nullptr);
  EXPECT_EQ(events->GetClass(), HighlightEvent::GetMetadata());
  ASSERT_NE(cls->GetProperty("PlayHighlightCounter"), nullptr);

  const KIV::Metadata::Class* eventClass = HighlightEvent::GetMetadata();
  EXPECT_STREQ(eventClass->GetName(), "HighlightEvent");
  const char* const names[] = {"EventTypeID", "StartTime", "Duration",  "TimeOffset",    "Score",
                               "VehicleIndex_Target", "FrameId", "MarkerId", "EventRaceTime", "DistanceFromEnd"};
  ASSERT_EQ(eventClass->GetPropertyCount(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_STREQ(eventClass->GetPropertyAt(i)->GetName(), names[i]);

  racetest::TestRace race;
  replaytest::HighlightReplay replay(&race);
  replay.RecordUntil(100);
  HighlightsManager manager;
  manager.SetReplaySource(&replay.Mode());
  HighlightEvent e = MakeEvent(10, 0.0f, 0.0f);
  e.VehicleIndex_Target = 4;
  ASSERT_TRUE(manager.AddEvent(e));
  manager.PlayHighlightCounter = 1;
  EXPECT_EQ(events->GetCount(&manager), 1);
  const void* first = events->GetDataPtr(&manager, 0);
  ASSERT_NE(first, nullptr);
  const void* target = eventClass->GetProperty("VehicleIndex_Target")->GetDataPtr(first, 0);
  EXPECT_EQ(*static_cast<const KIV::int32*>(target), 4);
  EXPECT_EQ(*static_cast<const KIV::int32*>(cls->GetProperty("PlayHighlightCounter")->GetDataPtr(&manager, 0)), 1);
}

}  // namespace
