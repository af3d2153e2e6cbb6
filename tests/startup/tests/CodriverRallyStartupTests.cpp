// The rally car's co-driver in a race on the sample track, on the real race objects: the components
// configuration gives the buggy its co-driver, the track's files its pace notes, and the co-driver
// voice of the car hears what it says on the way: the notes as the car reaches them, the split
// time at the "TIME" note and the reports of the car's damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "challenges/CodriverComponent.h"
#include "challenges/CodriverListener.h"
#include "challenges/CodriverTrackAccess.h"
#include "gamelib/AbsRace/Race.h"
#include "gclib/behaviours/CrewBehaviours.h"
#include "gclib/vehiclebehaviours/CockpitBehaviours.h"
#include "kiv/core/Hash.h"
#include "kiv/render/RenderObjects.h"
#include "gamelib/construction/RaceConstruction.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "genericlib/events/Subscriber.h"
#include "physics/wheels/Suspension.h"
#include "tests/startup/tests/AIRaceFixture.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/damage/DamageablePart.h"
#include "vehicle/codriver/CodriverNotifications.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "vehicle/sound/CodriverVoiceInputProvider.h"
#include "vehicle/sound/VehicleSoundServices.h"

namespace codriver_rally {

constexpr float kStep = 1.0f / 60.0f;

// The mounts the graphic model would measure on the buggy (as in the rally race tests).
void FitBuggySuspensions(CZL_PhysicsComponent& car) {
  Physics::SuspensionGeometry front;
  front.radius = 0.33f;
  front.width = 0.25f;
  front.handleToChassisOffset = {0.0f, 0.6f, 2.2f};
  front.spokeToSuspensionOffset = {0.0f, -0.1f, 0.0f};
  Physics::SuspensionGeometry rear = front;
  rear.radius = 0.35f;
  rear.handleToChassisOffset = {0.0f, 0.6f, 0.0f};
  for (int i = 0; i < car.GetNumSuspensions(); ++i) car.GetSuspension(i)->SetGeometry(i % 2 == 0 ? front : rear);
}

// What reaches the voice, in order, with where the car was on the stage and in which sector.
struct Heard {
  int kind = 0;
  std::vector<CObjectId> notes;  // pace notes
  CObjectId message;             // split-time and race calls
  int damageKind = 0, level = 0;
  float distance = 0.0f;
  int sector = 0;
};

struct VoiceLog : CodriverListener {
  explicit VoiceLog(const CodriverPlayTrackAccess& track) : track(track) {}
  void OnNotification(const CodriverNotification& n) override {
    Heard h;
    h.kind = n.GetKind();
    h.distance = track.GetDistanceTravelled();
    h.sector = track.GetCurrentSector();
    if (h.kind == CodriverNotification::kPacenotes) {
      const auto& notes = static_cast<const CodriverPacenotesNotification&>(n);
      for (int i = 0; i < notes.GetCount(); ++i) h.notes.push_back(notes.GetNote(i));
    } else if (h.kind == CodriverNotification::kDamage) {
      const auto& damage = static_cast<const CodriverDamagesNotification&>(n);
      h.damageKind = damage.GetDamageKind();
      h.level = damage.GetLevel();
    } else {
      h.message = static_cast<const CodriverMessageNotification&>(n).GetMessage();
    }
    heard.push_back(h);
  }
  const CodriverPlayTrackAccess& track;
  std::vector<Heard> heard;
};

class CodriverRallyTest : public ai_race::AIRaceFixture {
 protected:
  void SetUp() override {
    AIRaceFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::vector<racetest::Rider> riders(1, racetest::Rider{CVehicleCfg::kFlagAI});
    m_settings = racetest::MakeSettings(riders);
    m_settings->Partecipant[0]->Vehicle = CObjectId("Buggy");
    m_settings->Partecipant[0]->PhysicsVehicleProperties = CObjectId("BUGGY");
    m_settings->Track = CObjectId("SampleTrack");
    m_settings->GameMode = CObjectId("QuickRace");
    m_settings->UseLowFreqWorld = false;
    racetest::AddLapSession(*m_settings, 1);
    m_configs = std::make_unique<racetest::LoadedRaceConfigs>();
  }
  void TearDown() override {
    if (m_settings != nullptr) racetest::DeleteSettings(m_settings);
    m_configs.reset();
    AIRaceFixture::TearDown();
  }

  // The rally car on the sample track as the race's loading steps build it, its co-driver found.
  void StartRally(CRace& race, ResourceManagement::SceneFileTable& files) {
    // The track's files as the race's loading step registers and reads them from the scene.
    Ze_LoadingStep::RegisterTrackLabels(files);
    ASSERT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
    race.MakeCurrent();
    race.SetTrackFiles(&files);
    ASSERT_TRUE(race.Init(m_settings, nullptr));
    CZL_BaseVehicle& vehicle = *race.GetVehicleManager()->GetItem(0);
    FitBuggySuspensions(*vehicle.GetPhysicsComponent());
    race.LoadExtraData(files.GetPath("ExtraData"));
    race.LoadCheckpoints(files.GetPath("Checkpoints"));
    vehicle.AttachComponents();
    m_codriver = dynamic_cast<CodriverComponent*>(vehicle.GetCodriverComponent());
    ASSERT_NE(m_codriver, nullptr) << "the components configuration gives the buggy a co-driver";
    race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", &files);
    race.Start("SampleTrack", true);
    race.ResetStateMachine();
  }

  CAbsRaceSettings* m_settings = nullptr;
  CodriverComponent* m_codriver = nullptr;
  std::unique_ptr<racetest::LoadedRaceConfigs> m_configs;
};

TEST_F(CodriverRallyTest, TheVoiceHearsThePaceNotesInOrderAndTheSplitTimeAtTheTimeNote) {
  if (IsSkipped() || HasFatalFailure()) return;
  {
    ResourceManagement::SceneFileTable files;
    CRace race;
    StartRally(race, files);
    if (HasFatalFailure()) return;
    CZL_BaseVehicle& vehicle = *race.GetVehicleManager()->GetItem(0);
    CodriverComponent* codriver = m_codriver;

    // The car's co-driver voice, and a log on the same way in (the voice keeps only the latest).
    CodriverVoiceInputProvider voice(&vehicle);
    voice.Start();
    for (int frame = 0; frame < 5; ++frame) {
      race.Update(kStep, kStep, 0.0f);
      race.RunScheduledFrame();
    }
    ASSERT_NE(codriver->GetPacenotesController(), nullptr) << "the co-driver started with the car";
    ASSERT_NE(codriver->m_pTrack, nullptr);
    const CodriverPacenotesList& list = codriver->GetPacenotesController()->GetList();
    ASSERT_EQ(list.AudioNotes.Count(), 10) << "the sample track's notes";
    VoiceLog log(*codriver->m_pTrack);
    SubscriberHelper<CodriverListener> logSubscription(&log);
    VehicleSoundServices::ICodriverAccess* access = VehicleSoundServices::GetCodriverAccess();
    ASSERT_NE(access, nullptr);
    ASSERT_TRUE(access->SubscribeListener(vehicle, logSubscription));

    // Driven by the car AI past the stage's "TIME" note and the notes after it.
    // Driven by the car AI round the lap and on into the next, to the fourth note: the car only finds
    // its place on the closed lap at the finish line, so the first lap's notes begin there.
    const auto heardOnNextLap = [&] {
      for (const Heard& h : log.heard) {
        if (h.kind == CodriverNotification::kPacenotes && h.distance < list.AudioNotes[1]->Distance) return true;
      }
      return false;
    };
    // The car's crew: its co-driver, bound to the car as the vehicle graphics bind it, looks up at
    // his notes (a one-second animation) whenever the co-driver calls some.
    KIV::CAnimator* crewAnimator = KIV::NewObject<KIV::CAnimator>("Crew");
    {
      KIV::CAnimation* note = KIV::NewObject<KIV::CAnimation>("Cod_Note", 1.0f);
      crewAnimator->AddBlendedAnimation(note);
      note->Release();
    }
    auto crewOwner = std::make_unique<GCLib::CrewCodriverBehaviour>();
    GCLib::CrewCodriverBehaviour& crew = *crewOwner;
    crew.SetAnimator(crewAnimator);
    ASSERT_TRUE(crew.AddToGroup(CObjectId("").ToUInt64(), crewAnimator->GetBlendedAnimation(0), false));
    crew.SetGameObject(&vehicle);
    EXPECT_TRUE(crew.HearsCodriver());
    GCLib::CockpitBehaviourInput cockpit(1);
    cockpit.m_fTimeStep = kStep;
    cockpit.m_fMaxSteeringAngle = 1.0f;
    const auto noteShown = [&] {
      const int index = crewAnimator->FindAnimationIndex(KIV::Hash64("Cod_Note"));
      return index >= 0 && crewAnimator->GetAnimBlendingFactor(index) == 1.0f;
    };
    int crewNotes = 0, shownFrames = 0, callsWhileIdle = 0;
    bool wasShown = false;

    const float until = list.AudioNotes[3]->Distance + 10.0f;
    int frame = 0;
    for (; frame < 60 * 300 && !(heardOnNextLap() && codriver->m_pTrack->GetDistanceTravelled() >= until); ++frame) {
      const size_t heardBefore = log.heard.size();
      race.Update(kStep, kStep, 0.0f);
      race.RunScheduledFrame();
      bool called = false;
      for (size_t h = heardBefore; h < log.heard.size(); ++h) called = called || log.heard[h].kind == CodriverNotification::kPacenotes;
      crew.Update(&cockpit);
      const bool shown = noteShown();
      if (called && !wasShown) {
        ++callsWhileIdle;
        EXPECT_TRUE(shown) << "the crew's co-driver reads the notes called at frame " << frame;
      }
      if (shown && !wasShown) {
        ++crewNotes;
        EXPECT_TRUE(called) << "the crew's co-driver reads notes nobody called at frame " << frame;
      }
      shownFrames += shown ? 1 : 0;
      wasShown = shown;
    }
    ASSERT_TRUE(heardOnNextLap()) << "the car drove on into the next lap (" << frame << " frames)";
    EXPECT_GT(callsWhileIdle, 3);
    EXPECT_EQ(crewNotes, callsWhileIdle);
    EXPECT_LE(shownFrames, crewNotes * 60 + 1) << "each reading lasts the note animation's second";
    crew.ClearGameObject();
    EXPECT_FALSE(crew.HearsCodriver());
    crewOwner.reset();  // lets go of its animations before their animator goes
    crewAnimator->Release();

    // The notes in the list's order (round again after the last), each once the car reached it and
    // before the next one; a car put back on the track after leaving it hears again the note of the
    // stretch it is put on (the one just passed, or the one before when put back behind it). The
    // "TIME" note is never read out; every other note is.
    std::vector<const Heard*> notes;
    for (const Heard& h : log.heard) {
      if (h.kind == CodriverNotification::kPacenotes) notes.push_back(&h);
    }
    const int count = list.AudioNotes.Count();
    const auto matches = [&](const Heard& h, int i) {
      const AudioPacenoteDescriptor& d = *list.AudioNotes[i];
      if (static_cast<int>(h.notes.size()) != d.NumOfNotes) return false;
      for (int n = 0; n < d.NumOfNotes; ++n) {
        if (!(h.notes[n] == CObjectId(d.Notes[n]))) return false;
      }
      return true;
    };
    std::vector<int> times(static_cast<size_t>(count), 0);
    int at = -1;
    bool wrapped = false;
    for (const Heard* h : notes) {
      int index = -1;
      for (int i = at < 1 ? 0 : at - 1; i < count && index < 0; ++i) {
        if (matches(*h, i)) index = i;
      }
      for (int i = 0; !wrapped && index < 0 && i < at - 1; ++i) {
        if (matches(*h, i)) index = i;
      }
      ASSERT_GE(index, 0) << "a note heard out of order at " << h->distance << " m";
      if (index < at - 1) wrapped = true;
      EXPECT_GE(h->distance, list.AudioNotes[index]->Distance - 1.0f) << index;
      if (index + 1 < count) {
        EXPECT_LT(h->distance, list.AudioNotes[index + 1]->Distance) << index;
      }
      ++times[static_cast<size_t>(index)];
      at = index;
    }
    for (int i = 0; i < count; ++i) {
      const bool time = std::string(list.AudioNotes[i]->Notes[0]) == "TIME";
      EXPECT_EQ(times[static_cast<size_t>(i)] > 0, !time) << "note " << i << " at " << list.AudioNotes[i]->Distance << " m";
    }
    EXPECT_EQ(voice.GetPacenotes().GetCount(), static_cast<KIV::int32>(notes.back()->notes.size()))
        << "the voice holds the latest notes";
    EXPECT_TRUE(voice.GetPacenotes().GetNote(0) == notes.back()->notes[0]);

    // The "TIME" note at a checkpoint gave one split-time call of the shipped split-time messages.
    std::vector<const Heard*> splits;
    for (const Heard& h : log.heard) {
      if (h.kind == CodriverNotification::kSplitTime) splits.push_back(&h);
    }
    ASSERT_EQ(splits.size(), 1u) << "one split-time call";
    EXPECT_GE(splits[0]->sector, 1) << "past a checkpoint";
    EXPECT_GE(splits[0]->distance, list.AudioNotes[4]->Distance - 1.0f);
    EXPECT_LT(splits[0]->distance, list.AudioNotes[5]->Distance);
    EXPECT_FALSE(splits[0]->message.IsEmpty());
    const CObjectId calls[] = {CObjectId("SplitTime_FirstSector"), CObjectId("SplitTime_FirstSectorLeading"),
                               CObjectId("SplitTime_Leading"), CObjectId("SplitTime_Gained"),
                               CObjectId("SplitTime_Lost")};
    bool known = false;
    for (const CObjectId& c : calls) known = known || splits[0]->message == c;
    EXPECT_TRUE(known) << "a message group of Data/SplitTimes.xml";
  }
}

// The car's damage as its co-driver reports it to the voice, during the race: the engine broken is
// one severe engine report; the rest of the car broken then gives each damaged group's severe report
// and the overall one, the overall heard first. (A crash in a race without vehicle graphics damages
// no part: the damage zones are sized on the graphic model.)
TEST_F(CodriverRallyTest, TheVoiceHearsTheDamageReportsAsTheCarBreaks) {
  if (IsSkipped() || HasFatalFailure()) return;
  ResourceManagement::SceneFileTable files;
  CRace race;
  StartRally(race, files);
  if (HasFatalFailure()) return;
  CZL_BaseVehicle& vehicle = *race.GetVehicleManager()->GetItem(0);
  auto* damage = dynamic_cast<DamageComponent*>(vehicle.GetDamageComponent());
  ASSERT_NE(damage, nullptr) << "the components configuration gives the buggy its damage model";
  CodriverVoiceInputProvider voice(&vehicle);
  voice.Start();
  const auto run = [&](int frames) {
    for (int frame = 0; frame < frames; ++frame) {
      race.Update(kStep, kStep, 0.0f);
      race.RunScheduledFrame();
    }
  };
  run(5);
  ASSERT_NE(m_codriver->m_pTrack, nullptr) << "the co-driver started with the car";
  VoiceLog log(*m_codriver->m_pTrack);
  SubscriberHelper<CodriverListener> logSubscription(&log);
  ASSERT_NE(VehicleSoundServices::GetCodriverAccess(), nullptr);
  ASSERT_TRUE(VehicleSoundServices::GetCodriverAccess()->SubscribeListener(vehicle, logSubscription));

  // Every part of an area broken at once; the areas' report numbers follow the co-driver's groups.
  const auto breakParts = [&](const char* area) {
    KIV::CGrowableArray<DamageComponent::PartDamage> broken;
    for (const KIV::CGrowableArray<DamageablePart*>* parts : {&damage->GetFrameParts(), &damage->GetCollisionParts()}) {
      for (const DamageablePart* part : *parts) {
        if (area == nullptr || part->Area == CObjectId(area)) broken.PushBack(DamageComponent::PartDamage{part->ID, 1.0f});
      }
    }
    EXPECT_GT(broken.Count(), 0) << (area != nullptr ? area : "the car");
    damage->SetPartsDamage(broken, false);
  };
  const auto damageCalls = [&] {
    std::vector<std::pair<int, int>> calls;
    for (const Heard& h : log.heard) {
      if (h.kind == CodriverNotification::kDamage) calls.emplace_back(h.damageKind, h.level);
    }
    return calls;
  };

  breakParts("Engine");
  run(2);
  EXPECT_EQ(damageCalls(), (std::vector<std::pair<int, int>>{{1, 2}})) << "one severe engine report";
  EXPECT_EQ(voice.GetDamageNote().GetDamageKind(), 1);
  EXPECT_EQ(voice.GetDamageNote().GetLevel(), 2);

  log.heard.clear();
  breakParts(nullptr);
  run(2);
  // Gearbox 6, brakes 3, steering 4 and suspension 5 have parts on the car; no part cools it.
  const std::vector<std::pair<int, int>> calls = damageCalls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0], std::make_pair(7, 2)) << "the overall report, queued last, is heard first";
  std::vector<int> groups;
  for (size_t i = 1; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].second, 2);
    groups.push_back(calls[i].first);
  }
  std::sort(groups.begin(), groups.end());
  EXPECT_EQ(groups, (std::vector<int>{3, 4, 5, 6}));
  EXPECT_EQ(voice.GetDamageNote().GetDamageKind(), calls.back().first) << "the voice keeps the latest";

  // Nothing new crossed: nothing more is said.
  log.heard.clear();
  breakParts(nullptr);
  run(2);
  EXPECT_TRUE(damageCalls().empty());
}

}  // namespace codriver_rally
