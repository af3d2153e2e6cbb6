// The co-driver's notifications and the provider that turns them, the collisions and the race into
// voice messages: the records each notification fills, the voice timing, and which co-driver states
// let which voices speak.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/flags/WrongWayFlag.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "physics/pilot/CollisionInfo.h"
#include "sound/game/CodriverVoiceInput.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/codriver/CodriverNotifications.h"
#include "vehicle/sound/CodriverVoiceInputProvider.h"
#include "vehicle/sound/VehicleSoundServices.h"

namespace codriver_tests {

// Kinds 1 to 6 map to zones 0 to 5, while kind 7 is the average with zone -1. Levels 1 and 2
// become codes 0 and 1, and other levels 255. A report is valid when both kind and level are
// non-zero, so level 5 is valid without having a code.
TEST(CodriverNotificationsTest, DamageNotificationsFillTheZoneTheLevelAndTheAverageFlag) {
  struct Case {
    int kind, level;
    int zone;
    int levelCode;
    bool average, valid;
  };
  const Case cases[] = {
      {1, 1, 0, 0, false, true},    {6, 2, 5, 1, false, true},  {7, 1, -1, 0, true, true},
      {7, 2, -1, 1, true, true},    {3, 0, 2, 255, false, false},  // level 0: not a report
      {0, 1, -1, 0, false, false},  {4, 5, 3, 255, false, true},  // an unknown level has no code
  };
  for (const Case& c : cases) {
    CodriverDamagesNotification note(c.kind, c.level);
    CodriverDamageVoiceRecord record;
    // The record is initialised before GetData fills it. An invalid note still fills the fields,
    // as kind 3 with level 0 gives zone 2, so a reader has to look at the valid flag.
    note.InitDamageRecord(record);
    note.GetData(record);
    EXPECT_EQ(record.zone, c.zone) << c.kind << "/" << c.level;
    EXPECT_EQ(record.levelCode, c.levelCode) << c.kind << "/" << c.level;
    EXPECT_EQ(record.average, c.average) << c.kind << "/" << c.level;
    EXPECT_EQ(record.valid, c.valid) << c.kind << "/" << c.level;
    EXPECT_EQ(note.IsValid(), c.valid);
    note.Clear();
    EXPECT_FALSE(note.IsValid());
    EXPECT_EQ(note.GetDamageKind(), 0);
  }
}

TEST(CodriverNotificationsTest, PaceNotesKeepTheFirstSixAndAnEmptyListCountsZero) {
  CodriverPacenotesNotification::NoteName names[8];
  for (int i = 0; i < 8; ++i) {
    // With no terminator in the name, anything reading it must stop at the array's size. The
    // expected id is made from exactly 16 characters.
    std::memset(names[i], 'a' + i, sizeof(names[i]));  // 16 characters, no terminator
  }
  CodriverPacenotesNotification notes(names, 8);
  CodriverPacenoteVoiceRecord record;
  notes.InitPacenoteRecord(record);
  notes.GetData(record);
  // This is an assertion because the loop below reads six entries.
  ASSERT_EQ(record.count, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(record.notes[i], CObjectId(std::string(16, 'a' + i).c_str())) << i;

  // Default construction, a zero count, a null array with a positive count and a negative count
  // must all end as an empty list, not as a read through the pointer.
  for (const CodriverPacenotesNotification& empty :
       {CodriverPacenotesNotification(), CodriverPacenotesNotification(names, 0),
        CodriverPacenotesNotification(nullptr, 3), CodriverPacenotesNotification(names, -2)}) {
    CodriverPacenoteVoiceRecord none;
    empty.InitPacenoteRecord(none);
    empty.GetData(none);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.notes[0], CObjectId(""));
  }
  notes.Clear();
  EXPECT_EQ(notes.GetCount(), 0);
  EXPECT_EQ(notes.GetNote(0), CObjectId(""));
}

TEST(CodriverNotificationsTest, MessageNotificationsArePendingUntilSpentAndTheListKeepsEveryReport) {
  CodriverSplitTimeNotification split(CObjectId("Split_Ahead"));
  CodriverRaceNotification race(CObjectId("Race_Lead"));
  EXPECT_EQ(split.GetKind(), CodriverNotification::kSplitTime);
  EXPECT_EQ(race.GetKind(), CodriverNotification::kRace);
  CodriverMessageVoiceRecord record;
  split.InitSplitTimeRecord(record);
  // Initialising leaves the record not pending; GetData then copies the note's own state, which
  // starts as pending.
  EXPECT_FALSE(record.pending);
  split.GetData(record);
  EXPECT_TRUE(record.pending);
  EXPECT_EQ(record.message, CObjectId("Split_Ahead"));
  race.SetPending(false);
  // The record still says pending from the split note, so this shows that GetData writes false as
  // well and does not merely raise the flag.
  race.GetData(record);
  EXPECT_FALSE(record.pending);

  CodriverDamagesNotificationList list;
  // Kind and level cycle with different periods, so the pairs repeat only after 14 entries. Entry
  // 9 is kind 3, level 2. A lost or swapped neighbour would show as the list grows.
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(list.Append(CodriverDamagesNotification(1 + i % 7, 1 + i % 2)));
  ASSERT_EQ(list.Count(), 40);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(list[i].GetDamageKind(), 1 + i % 7) << i;
    EXPECT_EQ(list[i].GetLevel(), 1 + i % 2) << i;
  }
}

// A sound component that owns a real voice input, with or without its timing record.
class FakeSound : public VehicleSoundServices::ISoundAccess {
 public:
  bool HasSoundComponent(CZL_BaseVehicle&) override { return present; }
  CodriverVoiceInput* GetCodriverVoiceInput(CZL_BaseVehicle&) override { return &input; }
  bool IsVoiceKindEnabled(CZL_BaseVehicle&, int kind) override { return enabled[kind]; }
  bool GetCodriverVoiceTiming(CZL_BaseVehicle&, float (&out)[5]) override {
    // Returning false leaves the output array untouched, so a caller must not use it in that case.
    if (!hasTiming) return false;
    for (int i = 0; i < 5; ++i) out[i] = timing[i];
    return true;
  }
  // Every kind's slot free again, as the voice manager leaves it after playing.
  void Played() {
    for (int kind = 0; kind < CodriverVoiceInput::kKindCount; ++kind) {
      // Marking the slot idle lets the provider send again, and Reset removes the old message, so
      // whatever a test finds afterwards was written by a later Update.
      input.idle[kind] = true;
      input.Reset(kind);
    }
  }
  void EnableOnly(std::initializer_list<int> kinds) {
    // Switching off the other kinds keeps them from interfering, since without a timing record
    // voices such as the crash fire on their own.
    for (bool& e : enabled) e = false;
    for (int k : kinds) enabled[k] = true;
  }
  // The provider clears the idle mark when it fills a slot, so a slot that is not idle holds a
  // message yet to be played.
  bool Waiting(int kind) const { return !input.idle[kind]; }

  CodriverVoiceInput input;
  bool present = true;
  bool hasTiming = false;
  float timing[5] = {};
  // The list has to name each kind: an entry missing from the initialiser would be false, and that
  // voice would be silently disabled.
  bool enabled[CodriverVoiceInput::kKindCount] = {true, true, true, true, true, true,
                                                  true, true, true, true, true};
};

// The vehicle's play component with its wrong-way flag.
struct WrongWayPlay {
  explicit WrongWayPlay(CZL_BaseVehicle& vehicle) : m_vehicle(vehicle) {
    WrongWayFlag::Params params;
    params.Id = CObjectId("WrongWayFlag");
    flag = static_cast<WrongWayFlag*>(params.CreateElement());
    // The order matters: the flag is initialised with its component, put into the element list,
    // and only then is the component told that its elements exist. The vehicle gets the component
    // last, when it is complete.
    flag->Init(&play, nullptr, nullptr, nullptr, &params);
    play.PlayElements.PushBack(flag);
    play.OnPlayElementsCreated();
    vehicle.m_poPlayComponent = &play;
  }
  // The component is a member and dies right after this body, while the vehicle belongs to the
  // fixture and lives on, so the link is cut first.
  ~WrongWayPlay() { m_vehicle.m_poPlayComponent = nullptr; }
  CZL_PlayComponent play;
  WrongWayFlag* flag = nullptr;

 private:
  CZL_BaseVehicle& m_vehicle;
};

class CodriverVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VehicleSoundServices::SetSoundAccess(&m_sound);
  }
  void TearDown() override {
    // The provider goes first, while the sound access is still registered. The access is then
    // cleared because it points to a member of this fixture.
    m_provider.reset();
    VehicleSoundServices::SetSoundAccess(nullptr);
  }
  CodriverVoiceInputProvider& Make() {
    // The provider takes up its timing when constructed, so a test must set up m_sound before
    // calling this. A second call destroys the previous provider, and references to it must not be
    // used again.
    m_provider = std::make_unique<CodriverVoiceInputProvider>(&m_vehicle);
    return *m_provider;
  }
  static Physics::CollisionInfo Hit(float impulse) {
    Physics::CollisionInfo c;
    c.impulse = impulse;
    return c;
  }

  FakeSound m_sound;
  CZL_BaseVehicle m_vehicle;
  std::unique_ptr<CodriverVoiceInputProvider> m_provider;
};

TEST_F(CodriverVoiceTest, WithoutATimingRecordEveryVoiceFiresAtItsFirstChance) {
  racetest::TestRace race;
  race.RaceStarted = true;
  WrongWayPlay wrongWay(m_vehicle);
  wrongWay.flag->Raised = true;
  CodriverVoiceInputProvider& provider = Make();
  // Without a timing record the elapsed time is -1 instead of starting at the threshold.
  EXPECT_EQ(provider.GetVoiceElapsed(), -1.0f);
  // Even an update of zero length is enough: with no timing there is neither a time nor an impulse
  // to reach.
  provider.Update(0.0f);
  // No collision at all, yet the crash voice speaks.
  EXPECT_TRUE(m_sound.input.crashTriggered);
  EXPECT_EQ(m_sound.input.crashEvent, CObjectId("GenericCrash"));
  EXPECT_TRUE(m_sound.input.standingCar);
  EXPECT_TRUE(m_sound.input.start);
  // No speed: the flag voice waits for a moving vehicle.
  EXPECT_FALSE(m_sound.input.wrongWay);
  for (int kind : {6, 7}) EXPECT_TRUE(m_sound.Waiting(kind)) << kind;

  // Slots still taken: nothing is re-sent; once free, the crash and the stop speak again, the
  // once-only voices do not.
  m_sound.input.crashEvent = CObjectId("Played");
  provider.Update(0.1f);
  EXPECT_EQ(m_sound.input.crashEvent, CObjectId("Played"));
  m_sound.Played();
  provider.Update(0.1f);
  EXPECT_EQ(m_sound.input.crashEvent, CObjectId("GenericCrash"));
  EXPECT_TRUE(m_sound.input.standingCar);
  for (int kind : {6, 7, 9}) EXPECT_FALSE(m_sound.Waiting(kind)) << kind;
  EXPECT_FALSE(m_sound.input.start);
}

TEST_F(CodriverVoiceTest, SmallCollisionsAddUpToOneCrashAndImpulsesBeforeTheIntervalAreDropped) {
  m_sound.hasTiming = true;
  const float timing[5] = {5.0f, 10.0f, 2.0f, 1.0f, 3.0f};  // stop, threshold, interval, flag, repeat
  std::copy(timing, timing + 5, m_sound.timing);
  m_sound.EnableOnly({CodriverVoiceInput::kCrash, CodriverVoiceInput::kPacenote});
  racetest::TestRace race;
  race.RaceStarted = true;
  CodriverVoiceInputProvider& provider = Make();
  EXPECT_EQ(provider.GetVoiceElapsed(), 10.0f);  // starts at the threshold: well past the interval

  // OnCollision only adds up impulses; the sum is judged and cleared in Update. Three hits of 3
  // make 9, and since nothing carries over, the next frame has to reach 10 by itself.
  for (int i = 0; i < 3; ++i) provider.OnCollision(Hit(3.0f));
  provider.Update(0.1f);
  EXPECT_FALSE(m_sound.input.crashTriggered) << "9 is short of 10";
  EXPECT_EQ(provider.GetAccumulatedImpulse(), 0.0f) << "a frame's impulse is spent either way";
  // Four hits of 2.5 make exactly 10, so reaching the threshold is enough.
  for (int i = 0; i < 4; ++i) provider.OnCollision(Hit(2.5f));
  provider.Update(0.1f);
  EXPECT_TRUE(m_sound.input.crashTriggered);
  EXPECT_EQ(m_sound.input.crashEvent, CObjectId("GenericCrash"));
  // Speaking restarts the clock that the two-second interval is measured on.
  EXPECT_EQ(provider.GetVoiceElapsed(), 0.0f);

  // Inside the interval a hard hit and pace notes are both dropped.
  m_sound.Played();
  CodriverPacenotesNotification::NoteName names[1] = {"Left3"};
  provider.OnNotification(CodriverPacenotesNotification(names, 1));
  provider.OnCollision(Hit(100.0f));
  // The clock stands at 1 here, inside the interval of 2. The hit of 100 and the notes are
  // discarded, not queued, so the notes have to be sent again below.
  provider.Update(1.0f);
  EXPECT_FALSE(m_sound.input.crashTriggered);
  EXPECT_EQ(provider.GetAccumulatedImpulse(), 0.0f);
  EXPECT_EQ(provider.GetPacenotes().GetCount(), 0);
  // Past the interval the next notes are read out.
  provider.OnNotification(CodriverPacenotesNotification(names, 1));
  // The refused update still counted as time: 1.0 + 1.5 = 2.5, which is past the interval.
  provider.Update(1.5f);
  EXPECT_EQ(m_sound.input.pacenoteCount, 1);
  EXPECT_EQ(m_sound.input.pacenotes[0], CObjectId("Left3"));
}

TEST_F(CodriverVoiceTest, TheCodriverStateDecidesWhichMessagesSpeak) {
  struct Case {
    int state;
    bool race, split, arrival, finish;  // kinds 3, 5, 6, 7
  };
  const Case cases[] = {
      {-1, false, true, true, true}, {1, false, true, true, true}, {2, true, true, true, true},
      {5, true, true, true, true},   {6, false, true, true, true}, {7, false, false, false, false},
      {8, false, false, true, false},
  };
  m_sound.EnableOnly({3, 5, 6, 7});
  for (const Case& c : cases) {
    // Slots filled by the previous case are freed first. The new provider below is needed as well,
    // because the arrival and finish voices speak once per provider.
    m_sound.Played();
    CodriverVoiceInputProvider& provider = Make();
    provider.SetCodriverState(c.state);
    provider.SetStageArrival(2, 4);
    provider.OnNotification(CodriverRaceNotification(CObjectId("Race_Lead")));
    provider.OnNotification(CodriverSplitTimeNotification(CObjectId("Split_Ahead")));
    provider.Update(0.1f);
    EXPECT_EQ(m_sound.Waiting(3), c.race) << c.state;
    EXPECT_EQ(m_sound.input.rallyChampionship, c.race) << c.state;
    EXPECT_EQ(m_sound.Waiting(5), c.split) << c.state;
    // The comparison with the expected id is itself compared with the flag, so a blocked state
    // must leave some other id in the slot.
    EXPECT_EQ(m_sound.input.splitTimeEvent == CObjectId("Split_Ahead"), c.split) << c.state;
    EXPECT_EQ(m_sound.Waiting(6), c.arrival) << c.state;
    // The second arrival number reaches the input only when the voice may speak; otherwise the -1
    // left by Reset remains.
    EXPECT_EQ(m_sound.input.stageArrival[1], c.arrival ? 4 : -1) << c.state;
    EXPECT_EQ(m_sound.Waiting(7), c.finish) << c.state;
    // A blocked note is spent all the same: a later state does not bring it back.
    m_sound.Played();
    provider.SetCodriverState(3);
    // No notification is sent before this update, so a race or split message here could only come
    // from a note the provider had kept.
    provider.Update(0.1f);
    EXPECT_FALSE(m_sound.Waiting(3)) << c.state;
    EXPECT_FALSE(m_sound.Waiting(5)) << c.state;
  }
}

TEST_F(CodriverVoiceTest, DamageReportsAndPaceNotesReachTheVoiceOnlyWhenTheyMay) {
  m_sound.EnableOnly({CodriverVoiceInput::kDamage, CodriverVoiceInput::kPacenote});
  CodriverVoiceInputProvider& provider = Make();
  // No race exists in this part of the test, so damage reports are shown not to depend on one.
  provider.OnNotification(CodriverDamagesNotification(3, 0));
  provider.Update(0.1f);
  EXPECT_FALSE(m_sound.Waiting(CodriverVoiceInput::kDamage)) << "level 0 is no report";

  provider.OnNotification(CodriverDamagesNotification(7, 2));
  provider.Update(0.1f);
  ASSERT_TRUE(m_sound.Waiting(CodriverVoiceInput::kDamage));
  EXPECT_EQ(m_sound.input.damagePart, -1);
  EXPECT_TRUE(m_sound.input.damageGeneric);
  // Severity is the level code, 2 - 1 = 1, and part is the zone, -1 for the average. Sending the
  // report also clears the stored note.
  EXPECT_EQ(m_sound.input.damageSeverity, 1);
  EXPECT_EQ(m_sound.input.damageValue, 2);
  EXPECT_FALSE(provider.GetDamageNote().IsValid());

  // A busy slot keeps the report for later.
  provider.OnNotification(CodriverDamagesNotification(2, 1));
  // The slot is still taken by the previous report, so the new one stays valid in the provider.
  // Once the slot is free it goes out as part 2 - 1 = 1 and severity 1 - 1 = 0.
  provider.Update(0.1f);
  EXPECT_TRUE(provider.GetDamageNote().IsValid());
  m_sound.Played();
  provider.Update(0.1f);
  EXPECT_EQ(m_sound.input.damagePart, 1);
  EXPECT_EQ(m_sound.input.damageSeverity, 0);

  // Pace notes: only in a running race that does not mute them.
  CodriverPacenotesNotification::NoteName names[2] = {"Right2", "Jump"};
  // These notes are sent once and must survive three refusals: no race, muted, and race over.
  // Unlike notes that arrive inside the voice interval, they are held until they can be read out.
  provider.OnNotification(CodriverPacenotesNotification(names, 2));
  provider.Update(0.1f);
  EXPECT_FALSE(m_sound.Waiting(CodriverVoiceInput::kPacenote)) << "no race";
  racetest::TestRace race;
  race.RaceStarted = true;
  CZL_PlayComponent muting;
  muting.m_uiPaceNotesSilence = 1;
  // The vehicle's own pointer is saved and restored because the muting component is a local and
  // must not stay linked beyond this check.
  auto* own = m_vehicle.m_poPlayComponent;
  m_vehicle.m_poPlayComponent = &muting;
  provider.Update(0.1f);
  EXPECT_FALSE(m_sound.Waiting(CodriverVoiceInput::kPacenote)) << "muted";
  m_vehicle.m_poPlayComponent = own;
  race.EndRaceInBox = true;
  provider.Update(0.1f);
  EXPECT_FALSE(m_sound.Waiting(CodriverVoiceInput::kPacenote)) << "race over";
  race.EndRaceInBox = false;
  provider.Update(0.1f);
  ASSERT_TRUE(m_sound.Waiting(CodriverVoiceInput::kPacenote));
  EXPECT_EQ(m_sound.input.pacenoteCount, 2);
  EXPECT_EQ(m_sound.input.pacenotes[1], CObjectId("Jump"));
  EXPECT_EQ(provider.GetPacenotes().GetCount(), 0);
}

TEST_F(CodriverVoiceTest, TheReplayAndPauseFlagsFollowTheRaceAndNothingHappensWithoutASoundComponent) {
  CodriverVoiceInputProvider& provider = Make();
  {
    // The race counts only while this object lives. After the inner scope ends, the next Update
    // has to lower both flags again.
    racetest::TestRace race;
    race.Replay = true;
    race.Pause = true;
    provider.Update(0.1f);
    EXPECT_TRUE(m_sound.input.replay);
    EXPECT_TRUE(m_sound.input.paused);
  }
  provider.Update(0.1f);
  EXPECT_FALSE(m_sound.input.replay);
  EXPECT_FALSE(m_sound.input.paused);

  m_sound.Played();
  // The component is absent before the new provider is made. Without timing, several voices would
  // otherwise fire on the first update, so empty slots show that the missing component stops them
  // all.
  m_sound.present = false;
  CodriverVoiceInputProvider& silent = Make();
  silent.OnCollision(Hit(1000.0f));
  silent.Update(1.0f);
  for (int kind = 0; kind < CodriverVoiceInput::kKindCount; ++kind) EXPECT_FALSE(m_sound.Waiting(kind)) << kind;
}


// Each slot keeps the last notification of its kind; a kind outside the four changes none.
TEST_F(CodriverVoiceTest, ANotificationOfAnUnknownKindLeavesEverySlot) {
  CodriverVoiceInputProvider& provider = Make();
  CodriverPacenotesNotification::NoteName names[2] = {"Left3", "Right2"};
  provider.OnNotification(CodriverPacenotesNotification(names, 2));
  provider.OnNotification(CodriverDamagesNotification(3, 2));
  // It derives straight from the base and has none of the data of the four known types, so the
  // provider must not treat it as one of them.
  struct Unknown : CodriverNotification {
    Unknown() : CodriverNotification(5) {}
  };
  provider.OnNotification(Unknown());
  // No Update has run, so the notes are still in the provider and can be compared with what was
  // sent.
  EXPECT_EQ(provider.GetPacenotes().GetCount(), 2);
  EXPECT_EQ(provider.GetDamageNote().GetDamageKind(), 3);
  EXPECT_EQ(provider.GetDamageNote().GetLevel(), 2);
}

}  // namespace codriver_tests
