// The race's highlights: storing, overlap and replacement rules, markers, the reel and the rewind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamelib/RaceServices.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/play/HighlightsManager.h"
#include "gamelib/play/HighlightsReplaySource.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace {

// A replay that keeps a marker at the recorded frame at or before the one asked: every frame, or the
// first frame of each block of `granularity` frames.
class TestReplaySource : public IHighlightsReplaySource {
 public:
  KIV::uint32 GetCurrentFrame() override { return current; }
  KIV::int32 AddHighlightMarker(KIV::int32 frame) override {
    added.push_back(frame);
    if (!keep) return 0;
    return granularity > 1 ? ((frame - 1) / granularity) * granularity + 1 : frame;
  }
  bool RemoveHighlightMarker(KIV::int32 frame) override {
    removed.push_back(frame);
    return true;
  }
  // The replay goes on from the frame.
  void JumpToFrame(KIV::int32 frame) override {
    jumps.push_back(frame);
    current = static_cast<KIV::uint32>(frame);
  }

  KIV::uint32 current = 100;
  int granularity = 1;
  bool keep = true;
  std::vector<int> added, removed, jumps;
};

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

class HighlightsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_manager.SetReplaySource(&m_replay);
    m_previousCameras = RaceServices::GetRaceCameraAccess();
    RaceServices::SetRaceCameraAccess(&m_cameras);
    for (CZL_BaseVehicle& v : m_vehicleObjects) m_vehicles.PushBack(&v);
  }
  void TearDown() override { RaceServices::SetRaceCameraAccess(m_previousCameras); }

  // Stores an event detected at the frame (no time offset: its marker is that frame).
  bool AddAt(KIV::uint32 frame, const HighlightEvent& e) {
    m_replay.current = frame;
    return m_manager.AddEvent(e);
  }

  racetest::TestRace m_race;
  TestReplaySource m_replay;
  TestCameras m_cameras;
  RaceServices::IRaceCameraAccess* m_previousCameras = nullptr;
  CZL_BaseVehicle m_vehicleObjects[3];
  KIV::CGrowableArray<CZL_BaseVehicle*> m_vehicles;
  HighlightsManager m_manager;
};

TEST_F(HighlightsManagerTest, StoredEventTakesItsMarkerFromTheReplay) {
  const float step = GetLogicPeriod();
  HighlightEvent e = MakeEvent(50, 10.0f, 300.0f);
  e.TimeOffset = 25.0f * step + step * 0.5f;  // 25.5 frames: 25 whole frames before the detection
  ASSERT_TRUE(AddAt(100, e));
  ASSERT_EQ(m_manager.GetEventCount(), 1);
  const HighlightEvent& stored = m_manager.Events[0];
  EXPECT_EQ(m_replay.added, std::vector<int>{75});
  EXPECT_EQ(stored.FrameId, 100);
  EXPECT_EQ(stored.MarkerId, 75);
  EXPECT_FLOAT_EQ(stored.StartTime, 75.0f * step);
  EXPECT_EQ(m_manager.GetLastMarker(), 75);

  // A clip reaching back before the recording's start is marked at frame 1.
  HighlightEvent early = MakeEvent(50, 100.0f, 900.0f);
  early.TimeOffset = 1000.0f;
  m_replay.current = 10;
  EXPECT_EQ(m_manager.GetMarkerFrame(early), 1);
}

TEST_F(HighlightsManagerTest, NothingIsStoredWithoutAReplayOrAKeptMarker) {
  m_replay.keep = false;
  EXPECT_FALSE(AddAt(100, MakeEvent(50, 10.0f, 300.0f)));
  EXPECT_EQ(m_manager.GetEventCount(), 0);

  m_replay.keep = true;
  ASSERT_TRUE(AddAt(100, MakeEvent(50, 10.0f, 300.0f)));
  // A replacement whose marker is refused keeps the stored event.
  m_replay.keep = false;
  EXPECT_FALSE(AddAt(110, MakeEvent(90, 11.0f, 300.0f)));
  EXPECT_EQ(Scores(m_manager), std::vector<int>{50});
  EXPECT_TRUE(m_replay.removed.empty());

  m_manager.SetReplaySource(nullptr);
  EXPECT_FALSE(m_manager.ReplaceEvent(MakeEvent(90, 11.0f, 300.0f), &m_manager.Events[0]));
  EXPECT_EQ(Scores(m_manager), std::vector<int>{50});
  HighlightsManager unrecorded;
  EXPECT_FALSE(unrecorded.AddEvent(MakeEvent(90, 500.0f, 0.0f)));
  EXPECT_EQ(unrecorded.GetEventCount(), 0);

  // Only an event of the list can be replaced.
  m_manager.SetReplaySource(&m_replay);
  HighlightEvent outside = MakeEvent(1, 11.0f, 300.0f);
  EXPECT_FALSE(m_manager.ReplaceEvent(MakeEvent(90, 11.0f, 300.0f), &outside));
  EXPECT_FALSE(m_manager.ReplaceEvent(MakeEvent(90, 11.0f, 300.0f), nullptr));
}

TEST_F(HighlightsManagerTest, FullListYieldsOnlyToAStrictlyHigherScore) {
  // 15 events far apart in time, scores 20, 19, ..., 6: the lowest (6) is the last one.
  for (int i = 0; i < HighlightsManager::kCapacity; ++i) {
    ASSERT_TRUE(AddAt(static_cast<KIV::uint32>(10 * (i + 1)), MakeEvent(20 - i, 100.0f * i, 0.0f)));
  }
  const std::vector<int> full = Scores(m_manager);
  const size_t asked = m_replay.added.size();

  EXPECT_FALSE(AddAt(500, MakeEvent(6, 5000.0f, 0.0f)));  // equal to the lowest
  EXPECT_EQ(Scores(m_manager), full);
  EXPECT_EQ(m_replay.added.size(), asked);  // no marker was even asked for

  EXPECT_TRUE(AddAt(500, MakeEvent(7, 5000.0f, 0.0f)));
  ASSERT_EQ(m_manager.GetEventCount(), HighlightsManager::kCapacity);
  EXPECT_EQ(m_manager.Events[14].Score, 7);
  EXPECT_EQ(m_manager.Events[14].MarkerId, 500);
  EXPECT_EQ(m_manager.Events[13].Score, 7);
  EXPECT_EQ(m_manager.Events[13].MarkerId, 140);
  EXPECT_EQ(m_replay.removed, std::vector<int>{150});  // the lowest event's marker

  // With a full list an overlapping event is the one replaced, even when others score lower.
  EXPECT_TRUE(AddAt(600, MakeEvent(30, 2.0f, 10.0f)));  // overlaps the first (score 20, time 0)
  EXPECT_EQ(m_manager.Events[0].Score, 19);
  EXPECT_EQ(m_manager.Events[14].Score, 30);
  EXPECT_EQ(m_replay.removed.back(), 10);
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
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.timeApart) + " s, " + std::to_string(c.distanceApart) + " units");
    HighlightsManager manager;
    manager.SetReplaySource(&m_replay);
    m_replay.current = 100;
    ASSERT_TRUE(manager.AddEvent(MakeEvent(10, 50.0f, 500.0f, 5.0f)));
    m_replay.current = 120;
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
  ASSERT_TRUE(AddAt(200, MakeEvent(10, 10.0f, 0.0f)));
  EXPECT_FALSE(AddAt(150, MakeEvent(99, 500.0f, 900.0f)));  // room left, no overlap, higher score
  EXPECT_EQ(m_manager.GetEventCount(), 1);
  EXPECT_EQ(m_replay.added, std::vector<int>{200});
  EXPECT_TRUE(AddAt(200, MakeEvent(5, 500.0f, 900.0f)));  // the same frame is not before it
  EXPECT_EQ(m_manager.GetEventCount(), 2);
}

TEST_F(HighlightsManagerTest, ReplacedEventsMarkerGoesUnlessShared) {
  m_replay.granularity = 50;  // frames 101..150 keep the marker 101
  ASSERT_TRUE(AddAt(110, MakeEvent(10, 10.0f, 0.0f)));
  ASSERT_TRUE(AddAt(120, MakeEvent(10, 50.0f, 900.0f)));
  EXPECT_EQ(m_manager.CountMarkerUses(101), 2);

  // Replacing the first by an event marked at 201: the marker 101 stays, the second still uses it.
  EXPECT_TRUE(AddAt(210, MakeEvent(20, 11.0f, 0.0f)));
  EXPECT_TRUE(m_replay.removed.empty());
  EXPECT_EQ(m_manager.Events[0].MarkerId, 101);
  EXPECT_EQ(m_manager.Events[1].MarkerId, 201);
  EXPECT_EQ(m_manager.Events[1].FrameId, 210);

  // Replacing by an event that gets the same marker back keeps it too.
  EXPECT_TRUE(AddAt(220, MakeEvent(30, 12.0f, 0.0f)));
  EXPECT_TRUE(m_replay.removed.empty());
  EXPECT_EQ(m_manager.Events[1].MarkerId, 201);

  // The last user of 101 replaced by an event marked at 251: 101 goes back to the replay.
  EXPECT_TRUE(AddAt(260, MakeEvent(40, 51.0f, 900.0f)));
  EXPECT_EQ(m_replay.removed, std::vector<int>{101});
  EXPECT_EQ(Scores(m_manager), (std::vector<int>{30, 40}));
}

TEST_F(HighlightsManagerTest, ReelShowsEachClipFadesOnceAndRestarts) {
  const float step = GetLogicPeriod();
  HighlightsEventLog log;
  // Two clips of 40 frames with the fade 30 frames in.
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

  m_manager.PlayHighlightCounter = 7;
  m_manager.StartPlayback(m_vehicles);
  EXPECT_EQ(m_manager.PlayHighlightCounter, 0);
  EXPECT_EQ(m_cameras.followed, std::vector<CZL_BaseVehicle*>{m_vehicles[2]});
  EXPECT_EQ(m_cameras.resets, 1);
  EXPECT_EQ(m_replay.jumps, std::vector<int>{100});
  EXPECT_EQ(m_cameras.cameras, std::vector<CObjectId>{CObjectId("HeliCam")});
  EXPECT_EQ(log.text, "C");

  // The replay plays on from each jump, a frame per update: clip 1 fades past 130 and ends past 140
  // (jump to 300); clip 2 fades past 330 and ends past 340, when the counter leaves the list; the
  // next update starts the reel again from the first clip.
  for (int update = 0; update < 100; ++update) {
    ++m_replay.current;
    m_manager.UpdatePlayback(m_vehicles);
  }
  EXPECT_EQ(log.text, "CFCFC");
  EXPECT_EQ(m_replay.jumps, (std::vector<int>{100, 300, 100}));
  EXPECT_EQ(m_cameras.followed, (std::vector<CZL_BaseVehicle*>{m_vehicles[2], m_vehicles[0], m_vehicles[2]}));
  EXPECT_EQ(m_cameras.cameras.back(), CObjectId("HeliCam"));
  EXPECT_EQ(m_manager.PlayHighlightCounter, 0);
}

TEST_F(HighlightsManagerTest, ReelStepsAtClipBoundaries) {
  const float step = GetLogicPeriod();
  HighlightsEventLog log;
  HighlightEvent a = MakeEvent(10, 10.0f, 0.0f, 40.0f * step);
  a.FadeTime = 30.0f * step;
  ASSERT_TRUE(AddAt(100, a));
  m_manager.StartPlayback(m_vehicles);

  struct Step {
    KIV::uint32 frame;
    int counter;
    const char* events;
  } steps[] = {
      {129, 0, "C"},   {131, 0, "CF"},  {135, 0, "CF"},  // the fade once
      {141, 1, "CF"},                                    // past the end: the counter leaves the list
      {141, 0, "CFC"},                                   // the next update restarts the reel
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.frame);
    m_replay.current = s.frame;
    m_manager.UpdatePlayback(m_vehicles);
    EXPECT_EQ(m_manager.PlayHighlightCounter, s.counter);
    EXPECT_EQ(log.text, s.events);
  }
}

TEST_F(HighlightsManagerTest, ReelWithoutEventsCamerasOrTargetMovesNothing) {
  HighlightsEventLog log;
  m_manager.StartPlayback(m_vehicles);
  m_manager.UpdatePlayback(m_vehicles);
  EXPECT_EQ(m_manager.PlayHighlightCounter, 0);
  EXPECT_TRUE(log.text.empty());
  EXPECT_TRUE(m_replay.jumps.empty());

  HighlightEvent e = MakeEvent(10, 10.0f, 0.0f);
  e.VehicleIndex_Target = 7;  // no such vehicle
  ASSERT_TRUE(AddAt(100, e));
  m_manager.StartPlayback(m_vehicles);
  EXPECT_TRUE(m_cameras.followed.empty());
  EXPECT_EQ(m_cameras.cameras.size(), 1u);

  RaceServices::SetRaceCameraAccess(nullptr);
  m_manager.Events[0].VehicleIndex_Target = 1;
  m_manager.StartPlayback(m_vehicles);
  EXPECT_TRUE(m_cameras.followed.empty());
  EXPECT_EQ(m_replay.jumps, (std::vector<int>{100, 100}));
  EXPECT_EQ(log.text, "CC");
}

TEST_F(HighlightsManagerTest, RewindDropsTheLaterEventsAndTheirOwnMarkers) {
  const float step = GetLogicPeriod();
  HighlightEvent e = MakeEvent(10, 0.0f, 0.0f);
  // Stored at frames 100, 200, 300, 400, marked 10 frames (the last one 100 frames) before.
  for (int i = 0; i < 4; ++i) {
    e.EventRaceTime = 100.0f * i;
    e.TimeOffset = (i == 3 ? 100.5f : 10.5f) * step;
    ASSERT_TRUE(AddAt(static_cast<KIV::uint32>(100 * (i + 1)), e));
  }
  ASSERT_EQ(m_manager.Events[2].MarkerId, 290);
  ASSERT_EQ(m_manager.Events[3].MarkerId, 300);

  m_manager.DropEventsAfterFrame(295);
  ASSERT_EQ(m_manager.GetEventCount(), 2);
  EXPECT_EQ(m_manager.Events[1].FrameId, 200);
  // 290 is released; 300 lies past the rewind, which cut it from the replay already.
  EXPECT_EQ(m_replay.removed, std::vector<int>{290});

  m_manager.DropEventsAfterFrame(200);  // an event stored at the frame itself stays
  EXPECT_EQ(m_manager.GetEventCount(), 2);
}

TEST_F(HighlightsManagerTest, RewindKeepsAMarkerStillUsedBeforeTheCut) {
  m_replay.granularity = 100;  // frames 101..200 keep the marker 101
  ASSERT_TRUE(AddAt(110, MakeEvent(10, 0.0f, 0.0f)));
  ASSERT_TRUE(AddAt(190, MakeEvent(10, 100.0f, 0.0f)));
  m_manager.DropEventsAfterFrame(150);
  EXPECT_EQ(m_manager.GetEventCount(), 1);
  EXPECT_TRUE(m_replay.removed.empty());
  EXPECT_EQ(m_manager.Events[0].MarkerId, 101);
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
  EXPECT_TRUE(m_replay.removed.empty());  // the markers stay with the replay
}

TEST_F(HighlightsManagerTest, FrameConversionsFollowTheLogicStep) {
  const float step = GetLogicPeriod();
  EXPECT_EQ(HighlightsManager::FramesFromSeconds(2.5f * step), 2);
  EXPECT_EQ(HighlightsManager::FramesFromSeconds(-1.0f), 0);
  EXPECT_FLOAT_EQ(HighlightsManager::SecondsFromFrames(10), 10.0f * step);
  EXPECT_EQ(HighlightsManager::SecondsFromFrames(-3), 0.0f);
  m_replay.current = 50;
  EXPECT_FLOAT_EQ(m_manager.GetReplayTime(), 50.0f * step);
}

TEST(HighlightsManagerNoRaceTest, ConversionsAreZeroWithoutARace) {
  ASSERT_EQ(GetCurrentRace(), nullptr);
  EXPECT_EQ(HighlightsManager::FramesFromSeconds(3.0f), 0);
  EXPECT_EQ(HighlightsManager::SecondsFromFrames(30), 0.0f);
  TestReplaySource replay;
  HighlightsManager manager;
  manager.SetReplaySource(&replay);
  EXPECT_FALSE(manager.AddEvent(MakeEvent(10, 0.0f, 0.0f)));
  EXPECT_TRUE(replay.added.empty());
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
  TestReplaySource replay;
  HighlightsManager manager;
  manager.SetReplaySource(&replay);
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
