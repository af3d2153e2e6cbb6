// The track player, external-set, referencing and timed records and the two behaviours built here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "cameralib/CameraData.h"
#include "cameralib/CameraMng.h"
#include "cameralib/MotionRecords.h"
#include "cameralib/TrackBehaviours.h"
#include "cameralib/VcrTrack.h"
#include "cameralib/cameras/Factories.h"
#include "cameralib/tests/ProbeCameras.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace track_behaviours_tests {

using namespace cameralib;
using KIV::Metadata::Class;

// Records come from XML text through the metadata reader, as from a real camera file, and the
// fixture owns each one it hands out, so a test must not destroy a record itself.
class TrackRecordFile : public xmltest::XmlFolderTest {
 protected:
  template <class P>
  P* Read(const char* element) {
    // Every call parses under the same path, with only the element differing. A failed parse gives
    // null, and so does a failed read, which is why the tests assert on the result before using
    // it. The cast holds because the reader is given the metadata of P itself.
    const std::string text = std::string("<?xml version=\"1.0\"?>\n") + element;
    CZL_XmlDoc* doc = Parse("Data/Cameras/Track.xml", text);
    if (doc == nullptr) return nullptr;
    XmlMetadataReader reader;
    auto* record = static_cast<P*>(reader.ReadElement(doc->GetRoot(), nullptr, P::GetMetadata()));
    // Each record is kept with its class, since the void pointer alone no longer says how to
    // destroy it.
    if (record != nullptr) m_made.push_back({record, P::GetMetadata()});
    return record;
  }
  void TearDown() override {
    // The reader made these records through their classes, so they go back through the instancer
    // of the same class and not through delete. Behaviours set up with a record must be finished
    // with it by now.
    for (auto& [record, cls] : m_made) cls->GetInstancer()->Destroy(record);
    // The shared registry is reached through a static call and outlasts a single test. Clearing it
    // keeps a track name used in one test from answering in the next.
    VcrTrackRegistry::GetShared().Clear();
    XmlFolderTest::TearDown();
  }
  std::vector<std::pair<void*, const Class*>> m_made;
};

TEST_F(TrackRecordFile, RecordsReadTheirValuesAndKeepTheirDefaults) {
  auto* timed = Read<CZL_TimedCamBehaviour::SZL_Params>(
      "<TimedCamBehaviour m_CameraName=\"Helicopter\" m_ResetEventName=\"Race/Lap\"/>");
  ASSERT_NE(timed, nullptr);
  EXPECT_STREQ(timed->m_CameraName.c_str(), "Helicopter");
  EXPECT_STREQ(timed->m_ResetEventName.c_str(), "Race/Lap");
  // -1 marks a duration the file does not give. The reset test below shows a record's own duration
  // standing in when the camera to switch to has no timed children.
  EXPECT_EQ(timed->m_fDuration, -1.0f) << "no duration in the file";
  auto* timed4 = Read<CZL_TimedCamBehaviour::SZL_Params>("<TimedCamBehaviour m_fDuration=\"4\"/>");
  ASSERT_NE(timed4, nullptr);
  EXPECT_EQ(timed4->m_fDuration, 4.0f);

  auto* ext = Read<CZL_ExternalSetBehav::SZL_Params>("<ExternalSetBehav/>");
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(ext->m_fInterpolationDuration, 2.0f);
  // The element is simply called Ref: the record type comes from the metadata that Read passes in.
  auto* ref = Read<CZL_CamReferencerBehav::SZL_Params>("<Ref m_sCameraPath=\"Race\\Tv\\Crane\"/>");
  ASSERT_NE(ref, nullptr);
  EXPECT_STREQ(ref->m_sCameraPath.c_str(), "Race\\Tv\\Crane");
  auto* vcr = Read<CZL_BehavVcrPlayer::SZL_Params>("<BehavVcrPlayer szTrackName=\"Fly.trk\"/>");
  ASSERT_NE(vcr, nullptr);
  EXPECT_STREQ(vcr->szTrackName.c_str(), "Fly.trk");

  // The metadata name and the class id are separate strings. The player uses BehavVcrPlayer for
  // both, while the timed behaviour has the long qualified metadata name but an id built from the
  // short TimedCamBehaviour.
  EXPECT_STREQ(CZL_BehavVcrPlayer::SZL_Params::GetMetadata()->GetName(), "BehavVcrPlayer");
  EXPECT_STREQ(CZL_TimedCamBehaviour::SZL_Params::GetMetadata()->GetName(),
               "cameralib::CZL_TimedCamBehaviourSZL_Params");
  EXPECT_EQ(vcr->GetClassID(), CObjectId("BehavVcrPlayer"));
  EXPECT_EQ(timed->GetClassID(), CObjectId("TimedCamBehaviour"));
}

TEST_F(TrackRecordFile, TheFactoryMakesAPlayerThatPlaysItsTrackByName) {
  // Two key frames: x 0 then 10, length 1.
  {
    // Binary mode keeps the bytes as written. The file lands in the working directory, and its
    // name must match both szTrackName and the name given to FindOrLoad.
    FILE* f = std::fopen("Fly.trk", "wb");
    ASSERT_NE(f, nullptr);
    // Writes four raw bytes from any address, so it serves ints and floats alike but must not be
    // given a wider type.
    auto put = [&](const void* p) { std::fwrite(p, 4, 1, f); };
    const int count = 2, one = 1;
    const float length = 1.0f, speed = 1.0f;
    // The header is the key count, the length in seconds and the speed, in that order: 12 bytes.
    // Each key below adds 64 bytes, so this file of two keys is 140 bytes long.
    put(&count);
    put(&length);
    put(&speed);
    for (float x : {0.0f, 10.0f}) {
      // A key is an int 1, three vectors each led by their own int 1, then three loose floats: 4 +
      // 3 x 16 + 12 bytes. Leaving out one of the leading ints would shift every value after it.
      put(&one);
      // The first triple is the position, the second the point looked at. The tenth value, 0.5, is
      // the one that comes out as m_fFov below.
      const float v[12] = {x, 2, 0, x, 0, 5, 0, 1, 0, 0.5f, 1, 100};
      for (int i = 0; i < 3; ++i) {
        put(&one);
        for (int j = 0; j < 3; ++j) put(&v[i * 3 + j]);
      }
      for (int j = 9; j < 12; ++j) put(&v[j]);
    }
    std::fclose(f);
  }
  auto* record = Read<CZL_BehavVcrPlayer::SZL_Params>("<BehavVcrPlayer szTrackName=\"Fly.trk\"/>");
  ASSERT_NE(record, nullptr);
  // The factory chooses the behaviour class from the record, so the cast after it checks that
  // choice. What Create returns is given back with Destroy at the end of the block.
  CZL_Behaviour* made = CZL_BehaviourFactory::Instance()->Create(record);
  auto* player = dynamic_cast<CZL_BehavVcrPlayer*>(made);
  ASSERT_NE(player, nullptr);
  SZL_CameraData context;
  // Activation only looks the name up in the context's registry and never reads the file, so this
  // first call finds nothing.
  player->Activate(context);
  EXPECT_EQ(player->GetTrack(), nullptr) << "a track nobody loaded is not played";
  // What SetOwner does with a manager: the track enters the context's registry once, by name.
  BaseVcrTrack* loaded = context.m_TrackRegistry.FindOrLoad("Fly.trk");
  EXPECT_EQ(context.m_TrackRegistry.FindOrLoad("Fly.trk"), loaded);
  EXPECT_EQ(context.m_TrackRegistry.GetCount(), 1);
  // The player picks up its track only while activating, so it has to be activated again now that
  // the track is registered.
  player->Activate(context);
  ASSERT_NE(player->GetTrack(), nullptr);
  EXPECT_EQ(player->GetTrack(), loaded);
  // Frame i stands at i x length / count: 0.25 is halfway to the second frame.
  const float want[][2] = {{0.0f, 0.0f}, {0.25f, 5.0f}, {0.5f, 10.0f}, {1.0f, 10.0f}};
  // With two keys over 1 s the second key stands at 1 x 1 / 2 = 0.5 s. A fraction of 0.25 is 0.25
  // s, half of that stretch, giving x 5. A fraction of 1 lies past the last key, which is held at
  // x 10.
  for (const auto& w : want) {
    context.m_fTimedFraction = w[0];
    player->Update(context);
    EXPECT_FLOAT_EQ(context.m_vPosition.x, w[1]) << w[0];
    EXPECT_FLOAT_EQ(context.m_fFov, 0.5f);
  }
  player->Deactivate(context);
  EXPECT_EQ(player->GetTrack(), nullptr);
  // A fraction of 0 would put x at 0 if the track still played, so the 10 left over from the last
  // pass shows that nothing was written.
  context.m_fTimedFraction = 0.0f;
  player->Update(context);
  EXPECT_FLOAT_EQ(context.m_vPosition.x, 10.0f) << "idle without a track";
  CZL_BehaviourFactory::Instance()->Destroy(made);

  // A name without a file: the player applies nothing.
  auto* missing = Read<CZL_BehavVcrPlayer::SZL_Params>("<BehavVcrPlayer szTrackName=\"None.trk\"/>");
  CZL_BehavVcrPlayer idle;
  idle.SetParams(missing);
  // Loading a name without a file still registers an entry. GetTrack is therefore not null after
  // activation, and a track's presence does not mean it has keys to play.
  context.m_TrackRegistry.FindOrLoad("None.trk");
  idle.Activate(context);
  ASSERT_NE(idle.GetTrack(), nullptr) << "the empty track stays registered";
  context.m_fTimedFraction = 0.5f;
  idle.Update(context);
  EXPECT_FLOAT_EQ(context.m_vPosition.x, 10.0f);
}

TEST_F(TrackRecordFile, OldAnimatedPositionsLocalToTheTargetBecomeRiderRelative) {
  struct Case {
    const char* element;
    EZL_AnimTargetType position, interest;
    bool positionLocal, interestLocal;
  } cases[] = {
      // The interest is local by default: an old record without types means the rider for both.
      {"<AnimPosition m_bPositionLocalToTarget=\"true\"/>", eTargetRider, eTargetRider, false, false},
      {"<AnimPosition m_bInterestLocalToTarget=\"false\"/>", eTargetWorld, eTargetWorld, false, false},
      {"<AnimPosition m_bPositionLocalToTarget=\"true\" m_ePositionTargetType=\"eTargetSpline\"/>", eTargetSpline,
       eTargetRider, true, false},
  };
  for (const Case& c : cases) {
    auto* record = Read<CZL_BehavAnimPosition::SZL_Params>(c.element);
    ASSERT_NE(record, nullptr) << c.element;
    // The repair works on position and interest separately. A local flag with no explicit type
    // becomes the rider type and the flag is cleared; without the flag the type stays world. In
    // the third case the position names the spline itself, so its type and flag are both kept,
    // while the interest, local by default, still turns into the rider.
    CZL_BehavAnimPosition::RepairOldRecord(*record);
    EXPECT_EQ(record->m_ePositionTargetType, c.position) << c.element;
    EXPECT_EQ(record->m_eInterestTargetType, c.interest) << c.element;
    EXPECT_EQ(record->m_bPositionLocalToTarget, c.positionLocal) << c.element;
    EXPECT_EQ(record->m_bInterestLocalToTarget, c.interestLocal) << c.element;
  }
}

// ---- timed switch ----

TEST(TimedCamBehaviour, TheResetTakesTheDurationOfTheCameraToSwitchTo) {
  // Heli holds three cameras of 4 s, so the reset sums 4 + 4 + 4 = 12. The path to B reaches one
  // of them, and its 4 s replace the record's 7. Empty has nothing to sum, so the record's 5
  // stays.
  struct Case {
    const char* what;
    const char* target;  // the camera to switch to
    float recordDuration;
    float expected;
  } cases[] = {
      {"a set of three timed cameras of 4 s", "Heli", -1.0f, 12.0f},
      {"one timed camera", "Heli\\B", 7.0f, 4.0f},
      {"a set without timed children keeps the record's", "Empty", 5.0f, 5.0f},
  };
  for (const Case& c : cases) {
    // Declared before the manager so that it is destroyed after it: the manager's cameras are set
    // up from these records.
    CZL_CameraMng::SZL_Params root;
    auto* heli = MemNew<CZL_CameraSet::SZL_Params>();
    heli->SetNameId("Heli");
    root.AddCamera(heli);
    for (const char* name : {"A", "B", "C"}) {
      probe::ProbeParams* p = probe::MakeProbe(name);
      p->m_fDuration = 4.0f;
      heli->AddCamera(p);
    }
    auto* empty = MemNew<CZL_CameraSet::SZL_Params>();
    empty->SetNameId("Empty");
    root.AddCamera(empty);
    probe::ProbeParams* main = probe::MakeProbe("Main");
    auto* timedRecord = MemNew<CZL_TimedCamBehaviour::SZL_Params>();
    timedRecord->m_CameraName = c.target;
    // Must be the same string as the one raised further down, since the event registry matches the
    // behaviour to the event by name.
    timedRecord->m_ResetEventName = "Camera/TimedTest/Reset";
    timedRecord->m_fDuration = c.recordDuration;
    main->m_oBehaviours.PushBack(timedRecord);
    root.AddCamera(main);

    CZL_CameraMng manager("TimedTest", 0, nullptr);
    // The tree comes first, then the behaviours, then their attachment. The behaviour finds its
    // camera by path, so the whole tree has to exist before it is attached, wherever the named
    // camera stands in it.
    manager.SetParams(&root);
    manager.ReloadBehaviours();
    manager.AttachBehaviours(&manager);
    CZL_Camera* camera = manager.FindByPath("Main");
    ASSERT_NE(camera, nullptr) << c.what;
    ASSERT_EQ(camera->GetBehaviourCount(), 1) << c.what;
    auto* timed = dynamic_cast<CZL_TimedCamBehaviour*>(camera->GetBehaviour(0));
    ASSERT_NE(timed, nullptr) << c.what;
    ASSERT_NE(timed->GetSwitchCamera(), nullptr) << c.what;
    // -1 is the stopped state and not a time, so it must not be confused with 0, which is what a
    // reset leaves.
    EXPECT_EQ(timed->GetElapsed(), -1.0f) << "stopped until its first frame";
    SZL_CameraData& context = manager.GetCameraData();
    context.m_fRaceClock = 0.5f;
    timed->Update(context);
    EXPECT_EQ(timed->GetElapsed(), 0.5f) << "a stopped behaviour takes the race clock";
    // The handler runs inside RaiseEvent, so duration and elapsed time can be checked straight
    // after it, with no frame between.
    EventRegistry::GetInstance()->RaiseEvent("Camera/TimedTest/Reset", nullptr, nullptr);
    EXPECT_FLOAT_EQ(timed->GetDuration(), c.expected) << c.what;
    EXPECT_EQ(timed->GetElapsed(), 0.0f) << c.what;
    // The reset came at clock 0.5, yet the next update gives 1.0 and not 0.5: elapsed time is the
    // race clock itself, not the time since the reset.
    context.m_fRaceClock = 1.0f;
    timed->Update(context);
    EXPECT_EQ(timed->GetElapsed(), 1.0f) << c.what;
  }
  // No camera of that name: the event does nothing.
  CZL_TimedCamBehaviour::SZL_Params record;
  record.m_CameraName = "Nowhere";
  CZL_TimedCamBehaviour lonely;
  lonely.SetParams(&record);
  // With no owner and no manager there is nowhere to look the name up, so OnReset is called
  // directly and must leave the behaviour stopped at -1.
  lonely.SetOwner(nullptr, nullptr);
  lonely.OnReset();
  EXPECT_EQ(lonely.GetElapsed(), -1.0f);
}

// ---- external set ----

struct ExternalFixture {
  // The behaviour is handed the address of the record, so the record is declared first and
  // destroyed last.
  CZL_ExternalSetBehav::SZL_Params record;
  CZL_ExternalSetBehav behaviour;
  SZL_CameraData context;
  ExternalFixture(float duration) {
    record.m_fInterpolationDuration = duration;
    behaviour.SetParams(&record);
  }
};

TEST(ExternalSetBehav, BlendsFromTheLastViewWithTheCubicEaseOut) {
  ExternalFixture f(1.0f);
  KIV::GVector3 position{0.0f, 0.0f, 0.0f}, interest{0.0f, 0.0f, 10.0f};
  float fov = 60.0f;
  // The behaviour is given addresses and reads through them at each update. Changing the locals
  // below is enough to move the source, and they must live as long as the updates go on.
  f.behaviour.SetSources(&position, &interest, &fov);
  f.behaviour.Update(f.context);  // the start view: at 0 looking +z
  // The source angle is in degrees and the context's in radians: 60 becomes about 1.047.
  EXPECT_FLOAT_EQ(f.context.m_fFov, 60.0f * 0.017453292f);
  position = {8.0f, 0.0f, 0.0f};
  fov = 40.0f;
  // The blend starts from the view last written, so the update above has to come first; it
  // supplies the x 0 and 60 degrees that the blend leaves from.
  f.behaviour.StartBlend();
  f.context.m_fRealTimeStep = 0.25f;
  f.behaviour.Update(f.context);
  f.behaviour.Update(f.context);  // 0.5 s in
  // Two steps of 0.25 s are half of the 1 s blend: 1 - (1 - 0.5)^3 = 0.875. Position x is then 8 x
  // 0.875 = 7, and the angle 60 - 17.5 = 42.5 degrees.
  EXPECT_NEAR(f.behaviour.GetWeight(), 0.875f, 1e-6f);
  EXPECT_NEAR(f.context.m_vPosition.x, 7.0f, 1e-5f);
  EXPECT_NEAR(f.context.m_fFov / 0.017453292f, 60.0f - 20.0f * 0.875f, 1e-3f);
  // Direction from (8,0,0) to the interest (0,0,10), blended from +z: still one unit ahead.
  const KIV::GVector3 d{f.context.m_vInterest.x - f.context.m_vPosition.x, 0.0f,
                        f.context.m_vInterest.z - f.context.m_vPosition.z};
  EXPECT_NEAR(d.Length(), 1.0f, 1e-4f);
  // Three more steps bring the time to 1.25 s, past the end of the blend, so this also checks that
  // the weight stops at 1 and x does not overshoot 8.
  for (int i = 0; i < 3; ++i) f.behaviour.Update(f.context);
  EXPECT_FLOAT_EQ(f.behaviour.GetWeight(), 1.0f);
  EXPECT_NEAR(f.context.m_vPosition.x, 8.0f, 1e-5f);
}

TEST(ExternalSetBehav, ZeroFieldOfViewAndZeroDurationAreSafe) {
  ExternalFixture f(0.0f);
  KIV::GVector3 position{3.0f, 1.0f, 0.0f};
  float fov = 0.0f;
  f.context.m_fFov = 0.9f;
  // The interest source may be null. The view direction then has no source of its own, which is
  // why the interest is checked for finite values at the end.
  f.behaviour.SetSources(&position, nullptr, &fov);
  f.behaviour.Update(f.context);
  EXPECT_FLOAT_EQ(f.context.m_fFov, 0.9f) << "a source of 0 overrides nothing";
  position = {6.0f, 1.0f, 0.0f};
  f.behaviour.StartBlend();
  // A zero step over a zero duration would be 0 / 0 if simply divided. The weight has to come out
  // as 1, so that the view jumps to x 6 in this one update.
  f.context.m_fRealTimeStep = 0.0f;
  f.behaviour.Update(f.context);
  EXPECT_EQ(f.behaviour.GetWeight(), 1.0f) << "no duration: the blend is over at once";
  EXPECT_FLOAT_EQ(f.context.m_vPosition.x, 6.0f);
  EXPECT_TRUE(std::isfinite(f.context.m_vInterest.x));
  EXPECT_FLOAT_EQ(f.context.m_fFov, 0.9f);
}

}  // namespace track_behaviours_tests

namespace track_behaviours_tests {

// ---- camera switch and recorder records ----

TEST_F(TrackRecordFile, SwitchAndRecorderRecordsReadTheirInputsAndKeepTheirDefaults) {
  auto* plain = Read<CZL_BehavCameraSwitch::SZL_Params>("<BehavCameraSwitch/>");
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->m_bNeverSmoothTrasition);
  EXPECT_TRUE(plain->m_bRestoreTargetOnExit);
  EXPECT_EQ(plain->m_fTransitionMaxDistance, 0.0f);
  EXPECT_EQ(plain->m_fTransitionDuration, 2.0f);
  EXPECT_EQ(plain->m_eTransitionInterpolationType, filters::eCylindricalInterpolation);
  EXPECT_EQ(plain->m_iState, 2);
  EXPECT_EQ(plain->GetClassID(), CObjectId("BehavCameraSwitch"));

  // A child element fills the config field of the same name. A config without an element keeps a
  // null command name, as m_sNextCameraConfig shows, so code reading these records has to expect
  // null there.
  auto* sw = Read<CZL_BehavCameraSwitch::SZL_Params>(
      "<BehavCameraSwitch m_bRestoreTargetOnExit=\"false\" m_fTransitionDuration=\"0.5\">"
      "<m_sNextTargetConfig m_szActionMap=\"OrbitScript\" m_szCommandName=\"NextRider\" m_fThereshold=\"0.25\"/>"
      "<m_sPrevCameraConfig m_szCommandName=\"PrevCamera\"/></BehavCameraSwitch>");
  ASSERT_NE(sw, nullptr);
  EXPECT_FALSE(sw->m_bRestoreTargetOnExit);
  EXPECT_EQ(sw->m_fTransitionDuration, 0.5f);
  ASSERT_NE(sw->m_sNextTargetConfig.m_szCommandName, nullptr);
  EXPECT_STREQ(sw->m_sNextTargetConfig.m_szActionMap, "OrbitScript");
  EXPECT_STREQ(sw->m_sNextTargetConfig.m_szCommandName, "NextRider");
  EXPECT_EQ(sw->m_sNextTargetConfig.m_fThereshold, 0.25f);
  ASSERT_NE(sw->m_sPrevCameraConfig.m_szCommandName, nullptr);
  EXPECT_STREQ(sw->m_sPrevCameraConfig.m_szCommandName, "PrevCamera");
  EXPECT_EQ(sw->m_sNextCameraConfig.m_szCommandName, nullptr);

  auto* rec = Read<CZL_BehavRecorder::SZL_Params>(
      "<BehavRecorder><m_oRecConfig m_szCommandName=\"Record\"/><m_oSpeedConfig m_fSpeed=\"2\"/></BehavRecorder>");
  ASSERT_NE(rec, nullptr);
  ASSERT_NE(rec->m_oRecConfig.m_szCommandName, nullptr);
  EXPECT_STREQ(rec->m_oRecConfig.m_szCommandName, "Record");
  EXPECT_EQ(rec->m_oSpeedConfig.m_fSpeed, 2.0f);
  // Defaults hold value by value: the speed config takes its speed from the file and keeps its
  // maximum of 1, while the play config, absent altogether, keeps its threshold of 0.5.
  EXPECT_EQ(rec->m_oSpeedConfig.m_fMaxValue, 1.0f);
  EXPECT_EQ(rec->m_oPlayConfig.m_fThereshold, 0.5f);
  EXPECT_EQ(rec->GetClassID(), CObjectId("BehavRecorder"));
  EXPECT_STREQ(CZL_BehavRecorder::SZL_Params::GetMetadata()->GetName(), "cameralib::CZL_BehavRecorderSZL_Params");
}

// A manager that follows whatever target it is given, from a short list of riders.
class RiderManager : public CZL_CameraMng {
 public:
  RiderManager() : CZL_CameraMng("SwitchTest", 0, nullptr) {}
  // Only direction 0 has a neighbour; any other gives null, as does direction 0 until a test sets
  // m_pNext.
  CZL_BaseTarget* GetNeighbourTarget(int direction) override { return direction == 0 ? m_pNext : nullptr; }
  bool FollowTarget(CZL_BaseTarget* target) override {
    // The target is made pending and applied in the same call, so m_pTarget has already changed
    // when this returns. The test below depends on that right after stepping to the next rider.
    GetCameraData().SetPendingTarget(target);
    ApplyPendingTarget();
    return true;
  }
  CZL_BaseTarget* m_pNext = nullptr;
};

TEST(BehavCameraSwitch, LeavingTheCameraGivesBackTheTargetOfItsActivation) {
  probe::ScriptedTarget first;
  probe::ScriptedTarget second;
  struct Case {
    const char* what;
    bool restore;
    bool switching;  // the behaviour is (de)activated during a target switch
    CZL_BaseTarget* pendingAfter;
  } cases[] = {
      {"restores", true, false, &first},
      {"keeps the new target without the flag", false, false, &second},
      {"does nothing during a switch", true, true, &second},
  };
  for (const Case& c : cases) {
    RiderManager manager;
    SZL_CameraData& context = manager.GetCameraData();
    context.m_pManager = &manager;
    context.m_pTarget = &first;
    // Current and pending target start out equal, so a later difference can only come from the
    // step to the next rider or from the behaviour.
    context.m_pPendingTarget = &first;
    CZL_BehavCameraSwitch::SZL_Params record;
    record.m_bRestoreTargetOnExit = c.restore;
    CZL_BehavCameraSwitch behaviour;
    behaviour.SetParams(&record);
    // Set before Activate, because activation is where the start target is taken. During a switch
    // none is recorded, and the flag stays on through Deactivate as well.
    context.m_bSwitchInProgress = c.switching;
    behaviour.Activate(context);
    EXPECT_EQ(behaviour.GetStartTarget(), c.switching ? nullptr : &first) << c.what;
    // The player steps to the next rider.
    manager.m_pNext = &second;
    ASSERT_TRUE(manager.SelectNeighbourTarget(0));
    ASSERT_EQ(context.m_pTarget, &second);
    behaviour.Deactivate(context);
    // Deactivate only makes the old target pending. The current target changes when the manager
    // applies it, hence the two checks.
    EXPECT_EQ(context.m_pPendingTarget, c.pendingAfter) << c.what;
    manager.ApplyPendingTarget();
    EXPECT_EQ(context.m_pTarget, c.pendingAfter) << c.what;
  }
}

// ---- camera referencer ----

TEST(CamReferencerBehav, TheReferencedCameraPlacesThisOne) {
  CZL_CameraMng::SZL_Params root;
  root.AddCamera(probe::MakeProbe("Crane", "", {0.0f, 10.0f, 0.0f}));
  probe::ProbeParams* main = probe::MakeProbe("Main");
  auto* refRecord = MemNew<CZL_CamReferencerBehav::SZL_Params>();
  refRecord->m_sCameraPath = "Crane";
  main->m_oBehaviours.PushBack(refRecord);
  probe::ProbeParams* loop = probe::MakeProbe("Loop");
  auto* selfRecord = MemNew<CZL_CamReferencerBehav::SZL_Params>();
  // A camera that referenced itself would run its behaviour, which would run the camera again,
  // without end. Attachment therefore has to leave this reference empty.
  selfRecord->m_sCameraPath = "Loop";
  loop->m_oBehaviours.PushBack(selfRecord);
  probe::ProbeParams* lost = probe::MakeProbe("Lost");
  auto* lostRecord = MemNew<CZL_CamReferencerBehav::SZL_Params>();
  lostRecord->m_sCameraPath = "Nowhere";
  lost->m_oBehaviours.PushBack(lostRecord);
  root.AddCamera(main);
  root.AddCamera(loop);
  root.AddCamera(lost);

  CZL_CameraMng manager("ReferencerTest", 0, nullptr);
  manager.SetParams(&root);
  manager.ReloadBehaviours();
  manager.AttachBehaviours(&manager);
  auto* crane = dynamic_cast<probe::ProbeCamera*>(manager.FindByPath("Crane"));
  CZL_Camera* camera = manager.FindByPath("Main");
  ASSERT_NE(crane, nullptr);
  ASSERT_NE(camera, nullptr);
  ASSERT_EQ(camera->GetBehaviourCount(), 1);
  auto* ref = dynamic_cast<CZL_CamReferencerBehav*>(camera->GetBehaviour(0));
  ASSERT_NE(ref, nullptr) << "the factory makes the referencer";
  EXPECT_EQ(ref->GetReferenced(), crane);

  probe::ScriptedTarget rider;
  rider.Place(5.0f, 0.0f, 7.0f);
  SZL_CameraData& context = manager.GetCameraData();
  context.m_pManager = &manager;
  context.m_pTarget = &rider;
  // Building the tree may already have activated the crane, so the test compares with the count
  // before the call instead of a fixed number.
  const int activations = crane->m_iActivations;
  ref->Activate(context);
  EXPECT_EQ(crane->m_iActivations, activations + 1);
  // The main camera stands 6 m behind; its referencer then hands the view to the crane.
  CZL_Camera::Run(camera, context);
  EXPECT_EQ(crane->m_iUpdates, 1);
  EXPECT_FLOAT_EQ(context.m_vPosition.x, 5.0f);
  EXPECT_FLOAT_EQ(context.m_vPosition.y, 10.0f);
  EXPECT_FLOAT_EQ(context.m_vPosition.z, 7.0f);
  ref->Deactivate(context);
  EXPECT_EQ(crane->m_iDeactivations, 1);

  // A camera that names itself, or nothing there, stays idle.
  for (const char* path : {"Loop", "Lost"}) {
    CZL_Camera* idle = manager.FindByPath(path);
    ASSERT_NE(idle, nullptr);
    auto* behaviour = dynamic_cast<CZL_CamReferencerBehav*>(idle->GetBehaviour(0));
    ASSERT_NE(behaviour, nullptr) << path;
    behaviour->Activate(context);
    EXPECT_EQ(behaviour->GetReferenced(), nullptr) << path;
    // Running the camera with an empty reference also checks that the behaviour's update copes
    // with having no camera to hand over to.
    CZL_Camera::Run(idle, context);
  }
}

}  // namespace track_behaviours_tests
