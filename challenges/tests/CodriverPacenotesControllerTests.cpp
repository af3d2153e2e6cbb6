/*
 * Drives the pace note controller along a fake track and checks which note is read at which
 * distance. A test fills the controller's list and resets it, then moves the car step by step;
 * each step runs one update and takes at most one note. Time notes are not read but passed to one
 * of two counting targets, which stand for the race and split-time calls. The last test looks at
 * the controller from outside, through the metadata registry, queries and actions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "challenges/CodriverPacenotesController.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/MetadataRegistry.h"

namespace {

// The tests change these fields directly, and the controller sees the new values at its next
// Update or Reset. The defaults describe a moving car on an open 1000 m track, so notes are heard
// unless a test changes something.
class FakeTrack : public ICodriverTrackAccess {
 public:
  float GetDistanceTravelled() const override { return distance; }
  bool ArePaceNotesMuted() const override { return muted; }
  bool IsReversing() const override { return reversing; }
  float GetSpeed() const override { return speed; }
  float GetMainSplineLength() const override { return length; }
  bool HasMainSpline() const override { return true; }
  bool IsMainSplineClosed() const override { return closed; }
  // Zones given as distances from the start.
  bool IsInIgnoredZone(float distanceToEnd) const override {
    // The controller asks by distance to the end while zones are given from the start: with a
    // length of 1000, a distance of 800 to the end becomes 200, which lies inside a zone of 180 to
    // 220.
    const float d = length - distanceToEnd;
    for (const auto& zone : ignored) {
      if (d >= zone.first && d <= zone.second) return true;
    }
    return false;
  }
  bool IsLastStageOfRally() const override { return lastStage; }

  float distance = 0.0f;
  float speed = 20.0f;
  float length = 1000.0f;
  bool muted = false;
  bool reversing = false;
  bool closed = false;
  bool lastStage = false;
  std::vector<std::pair<float, float>> ignored;
};

class CountingTarget : public ICodriverTimeNoteTarget {
 public:
  void OnTimeNote() override { ++calls; }
  int calls = 0;
};

class CodriverPacenotesTest : public ::testing::Test {
 protected:
  CodriverPacenotesTest() : m_controller(&m_track, nullptr, &m_race, &m_split) {}

  // Notes "name" at distance, in order; the controller is reset on them at the current distance.
  void SetNotes(const std::vector<std::pair<float, const char*>>& notes) {
    // Notes are added to what the list already holds, so a test that calls this twice has to clear
    // the list in between.
    for (const auto& entry : notes) {
      auto* note = new AudioPacenoteDescriptor;
      note->Distance = entry.first;
      note->NumOfNotes = 1;
      std::strncpy(note->Notes[0], entry.second, AudioPacenoteDescriptor::kNoteSize - 1);
      ASSERT_TRUE(m_controller.GetList().AudioNotes.PushBack(note));
    }
    // The reset has to follow the filling, because it picks the first note ahead of the car from
    // the list as it is then.
    m_controller.Reset();
  }
  // The note read at distance, "" when none.
  std::string At(float distance) {
    m_track.distance = distance;
    m_controller.Update();
    const auto* note = static_cast<const CodriverPacenotesNotification*>(m_controller.TakeNotification());
    if (note == nullptr) return "";
    EXPECT_EQ(note->GetCount(), 1);
    for (const char* name : {"Left3", "Right2", "Jump", "Finish", "Square"}) {
      if (note->GetNote(0) == CObjectId(name)) return name;
    }
    return "?";
  }

  FakeTrack m_track;
  CountingTarget m_race;
  CountingTarget m_split;
  // Declared after the track and the targets it points to, so it is built after them and destroyed
  // before them.
  CodriverPacenotesController m_controller;
};

TEST_F(CodriverPacenotesTest, NotesAreReadOnceAsTheCarReachesThem) {
  SetNotes({{100.0f, "Left3"}, {200.0f, "Right2"}});
  EXPECT_EQ(At(50.0f), "");
  // A note is due at the first update at or past its distance: the one at 100 is read at 150 and
  // not again at 160, and the one at 200 is read at exactly 200.
  EXPECT_EQ(At(150.0f), "Left3");
  EXPECT_EQ(At(160.0f), "");
  EXPECT_EQ(At(199.0f), "");
  EXPECT_EQ(At(200.0f), "Right2");
  EXPECT_EQ(At(400.0f), "");
}

TEST_F(CodriverPacenotesTest, NoteInIgnoredZoneIsNeverRead) {
  m_track.ignored = {{180.0f, 220.0f}};
  SetNotes({{100.0f, "Left3"}, {200.0f, "Right2"}, {300.0f, "Jump"}});
  EXPECT_EQ(At(150.0f), "Left3");
  EXPECT_EQ(At(210.0f), "");
  // The car has left the zone and is past the note at 200, but a note skipped in a zone is not
  // caught up later.
  EXPECT_EQ(At(250.0f), "");
  EXPECT_EQ(At(300.0f), "Jump");
}

TEST_F(CodriverPacenotesTest, ReversingOrStandingStillSilencesWithoutLosingTheNextNote) {
  SetNotes({{100.0f, "Left3"}, {200.0f, "Right2"}});
  m_track.reversing = true;
  EXPECT_EQ(At(120.0f), "");
  m_track.reversing = false;
  m_track.speed = 0.05f;
  EXPECT_EQ(At(120.0f), "");
  m_track.speed = 0.0f;
  m_track.muted = true;
  EXPECT_EQ(At(120.0f), "");
  m_track.muted = false;
  m_track.speed = 5.0f;
  // The distance has been 120 throughout. The silent updates did not move on to the next note, so
  // Left3 is still due.
  EXPECT_EQ(At(120.0f), "Left3");
}

TEST_F(CodriverPacenotesTest, ResetStartsAtTheFirstNoteAhead) {
  SetNotes({{100.0f, "Left3"}, {200.0f, "Right2"}, {300.0f, "Jump"}});
  m_track.distance = 250.0f;
  m_controller.Reset();
  EXPECT_EQ(m_controller.GetNextNote(), 2u);
  // The note behind counts as read: nothing is said until the next one.
  EXPECT_EQ(At(260.0f), "");
  EXPECT_EQ(At(300.0f), "Jump");
}

TEST_F(CodriverPacenotesTest, ClosedCircuitRereadsTheFirstNoteOnlyAfterResetBehindANote) {
  m_track.closed = true;
  SetNotes({{100.0f, "Left3"}, {500.0f, "Right2"}});
  EXPECT_EQ(At(100.0f), "Left3");
  EXPECT_EQ(At(600.0f), "Right2");
  EXPECT_EQ(At(120.0f), "");  // reset at the start: the lap spline was not remembered

  // Resetting at 300 leaves Left3 behind the car and Right2 next. Once Right2 is read at 600 the
  // list starts over, and at 120 on the next lap Left3 is due.
  m_track.distance = 300.0f;
  m_controller.Reset();
  EXPECT_EQ(At(600.0f), "Right2");
  EXPECT_EQ(At(120.0f), "Left3");
}

TEST_F(CodriverPacenotesTest, TimeNotesAskForCallsAndAreNeverRead) {
  struct Case {
    bool lastStage;
    int raceCalls;
    int splitCalls;
  };
  // The three TIME notes are shared out by stage: on the last stage one goes to the race target
  // and two to the split target, on an earlier stage all three go to the split target.
  for (const Case& c : {Case{true, 1, 2}, Case{false, 0, 3}}) {
    SCOPED_TRACE(c.lastStage ? "last stage" : "earlier stage");
    m_controller.GetList().Clear();
    m_race.calls = m_split.calls = 0;
    m_track.lastStage = c.lastStage;
    // The first case leaves the car at 300, so it must go back to the start before SetNotes
    // resets, or the notes would count as behind it.
    m_track.distance = 0.0f;
    SetNotes({{100.0f, "TIME"}, {150.0f, "Left3"}, {200.0f, "TIME"}, {300.0f, "TIME"}});
    EXPECT_EQ(At(100.0f), "");
    EXPECT_EQ(At(150.0f), "Left3");
    EXPECT_EQ(At(200.0f), "");
    // An update between two notes must not ask for the same call again.
    EXPECT_EQ(At(210.0f), "");
    EXPECT_EQ(At(300.0f), "");
    EXPECT_EQ(m_race.calls, c.raceCalls);
    EXPECT_EQ(m_split.calls, c.splitCalls);
    // Three in both cases, so the count does not carry over from one to the next.
    EXPECT_EQ(m_controller.GetTimeNotesHeard(), 3u);
  }
}

TEST_F(CodriverPacenotesTest, NegativeLeadBringsNotesForwardAfterReset) {
  m_track.distance = 0.0f;
  // Set before SetNotes, so that the reset in there already works with the lead. With -50, the
  // note at 100 falls due at 50 and the one at 200 at 150.
  m_controller.SetLeadDistance(-50.0f);
  SetNotes({{100.0f, "Left3"}, {200.0f, "Right2"}});
  // Beyond the lead stretch the lead itself applies: each note is read 50 m early.
  EXPECT_EQ(At(49.0f), "");
  EXPECT_EQ(At(51.0f), "Left3");
  EXPECT_EQ(At(149.0f), "");
  EXPECT_EQ(At(151.0f), "Right2");
}

TEST_F(CodriverPacenotesTest, UnreadableListLeavesTheControllerSilent) {
  CodriverPacenotesController controller(&m_track, "Data/Tracks/Missing/Missing_pacenotes.xml", &m_race, &m_split);
  // The car is moving and not muted, so the silence comes from the list that could not be read.
  m_track.distance = 500.0f;
  controller.Update();
  EXPECT_FALSE(controller.HasNotification());
}

// Each vehicle's notes are published under its identifier, readable by queries, until it goes.
TEST_F(CodriverPacenotesTest, NotesArePublishedUnderTheVehiclesNameWhileItsControllerLives) {
  char name[CodriverPacenotesController::kRegistryNameSize];
  // The largest 64-bit identifier has 20 digits, which makes this the longest name the buffer has
  // to hold.
  CodriverPacenotesController::MakeRegistryName(18446744073709551615ull, name);
  EXPECT_STREQ(name, "18446744073709551615.Codriver.AudioPacenotes");
  CodriverPacenotesController::MakeRegistryName(42, name);
  {
    // The inner block ends the controller's life before the registry is asked again, while the
    // name buffer outlives it.
    CodriverPacenotesController controller(&m_track, nullptr, nullptr, nullptr, name);
    auto* note = new AudioPacenoteDescriptor;
    note->Distance = 120.5f;
    note->NumOfNotes = 2;
    // The second slot is filled and not the first, so the query for Notes1 proves that it reaches
    // index 1.
    std::strncpy(note->Notes[1], "Long", AudioPacenoteDescriptor::kNoteSize - 1);
    ASSERT_TRUE(controller.GetList().AudioNotes.PushBack(note));
    const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry(name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_pObject, &controller);
    EXPECT_EQ(entry->m_pClass, CodriverPacenotesController::GetMetadata());

    KIV::MetadataQuery query;
    KIV::MetadataQueryResult result;
    ASSERT_TRUE(query.Init("42.Codriver.AudioPacenotes/AudioNotes/Distance", nullptr));
    ASSERT_TRUE(query.Execute(result));
    ASSERT_EQ(result.Count(), 1);
    // Results are untyped pointers to the field itself, so the cast must match the field's type.
    EXPECT_FLOAT_EQ(*static_cast<float*>(result.GetResult(0)), 120.5f);
    KIV::MetadataQuery notes;
    ASSERT_TRUE(notes.Init("42.Codriver.AudioPacenotes/AudioNotes/Notes1", nullptr));
    ASSERT_TRUE(notes.Execute(result));
    // The result object is used a second time; a count of one shows that Execute replaces what it
    // held.
    ASSERT_EQ(result.Count(), 1);
    EXPECT_STREQ(static_cast<const char*>(result.GetResult(0)), "Long");

    const KIV::Metadata::ActionContainerBase* actions = CodriverPacenotesController::GetMetadata()->GetActionContainer();
    ASSERT_NE(actions, nullptr);
    for (const char* action : {"Add Video Note", "Del Video Note", "Add Audio Note", "Del Audio Note"}) {
      ASSERT_NE(actions->FindAction(action), nullptr) << action;
      EXPECT_TRUE(actions->FindAction(action)->Invoke(&controller)) << action;
    }
    // The four actions together must leave the list with one note, as before.
    EXPECT_EQ(controller.GetList().AudioNotes.Count(), 1);
  }
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry(name), nullptr);
}

}  // namespace
