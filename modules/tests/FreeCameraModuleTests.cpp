// The photo mode's module over a small camera tree: a manager whose photo set holds two photo
// cameras (a free one with its rotation, mover and collision behaviours, and a cockpit one), a still
// view, the presets behaviour and one image correction.
#include <gtest/gtest.h>

#include "cameralib/CameraData.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CameraSet.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/afx/AfxBehaviours.h"
#include "cameralib/race/PhotoModeExtraEffectBehaviour.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/game/FreeCameraModule.h"

namespace {

using namespace cameralib;

// Reports whatever camera type it is built with as its class id. That lets one plain behaviour
// class stand for the rotation, the mover or the collision, depending only on its record.
struct PhotoBehaviourRecord : CZL_Behaviour::SZL_Params {
  explicit PhotoBehaviourRecord(ECameraType t) : type(t) {}
  const CObjectId& GetClassID() const override { return GetCameraTypeId(type); }
  ECameraType type;
};

// The same device for cameras: the cockpit camera of the tree is an ordinary CZL_Camera, and only
// this record's type marks it as a cockpit one.
struct PhotoCameraRecord : CZL_Camera::SZL_Params {
  explicit PhotoCameraRecord(ECameraType t) : type(t) {}
  const CObjectId& GetClassID() const override { return GetCameraTypeId(type); }
  ECameraType type;
};

class PhotoPlainBehaviour : public CZL_Behaviour {
 public:
  // Does no camera work; the count lets a test see how often the tree was run.
  void Update(SZL_CameraData&) override { ++updates; }
  int updates = 0;
};

// Looks from (0, 2, -5) at the origin.
class PhotoAimedCamera : public CZL_Camera {
 public:
  void Update(SZL_CameraData& context) override {
    // The view direction is interest minus position, (0, 2, 0) - (0, 2, -5) = (0, 0, 5), or (0, 0,
    // 1) at unit length. The last test's forward and up values rest on these numbers.
    context.m_vPosition = {0.0f, 2.0f, -5.0f};
    context.m_vInterest = {0.0f, 2.0f, 0.0f};
  }
};

// Builds the tree afresh for each test: the manager holds the race view and the photo set, the
// photo set holds the camera group and the still view, and the group holds the free and cockpit
// cameras. The nodes are given the addresses of records that are members of the fixture, so the
// records must live as long as the tree.
class FreeCameraModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_manager.SetParams(&m_managerRecord);
    m_presetsRecord.m_szName = CObjectId("PhotoPresets");
    m_setRecord.SetNameId("PhotoModeSet");
    m_camerasRecord.SetNameId("PhotoModeCameras");
    m_freeRecord.SetNameId("PhotoMode_1");
    m_cockpitRecord.SetNameId("PhotoMode_Cockpit");
    m_stillRecord.SetNameId("NoMovement");
    m_raceRecord.SetNameId("Race");
    m_correctionRecord.m_szName = CObjectId("Contrast");
    // Two vignetting presets are added so that index 1, chosen in the effects test, is a real
    // entry.
    m_presetsRecord.m_VignetingPresets.PushBack(RenderLib::VignettingRenderSection::VignettingParams());
    m_presetsRecord.m_VignetingPresets.PushBack(RenderLib::VignettingRenderSection::VignettingParams());

    race = MemNew<PhotoAimedCamera>();
    race->SetParams(&m_raceRecord);
    m_manager.AddChild(race);
    set = MemNew<CZL_CameraSet>();
    set->SetParams(&m_setRecord);
    m_manager.AddChild(set);
    presets = MemNew<PhotoModeExtraEffectBehaviour>();
    presets->SetParams(&m_presetsRecord);
    set->AddBehaviour(presets);
    correction = MemNew<CZL_AfxCorrectionBehaviour>();
    correction->SetParams(&m_correctionRecord);
    set->AddBehaviour(correction);
    cameras = MemNew<CZL_CameraSet>();
    cameras->SetParams(&m_camerasRecord);
    set->AddChild(cameras);
    still = MemNew<CZL_Camera>();
    still->SetParams(&m_stillRecord);
    set->AddChild(still);
    free = MemNew<PhotoAimedCamera>();
    free->SetParams(&m_freeRecord);
    // The order of these two AddChild calls matters: NextCamera and PreviousCamera step through
    // the group, and the tests expect the cockpit camera after the free one.
    cameras->AddChild(free);
    cockpit = MemNew<CZL_Camera>();
    cockpit->SetParams(&m_cockpitRecord);
    cameras->AddChild(cockpit);
    rotation = AddTo(free, m_rotationRecord);
    mover = AddTo(free, m_moverRecord);
    collision = AddTo(free, m_collisionRecord);
  }
  void TearDown() override {
    // The records declared after m_manager are destroyed before it. Taking the children down here,
    // before the fixture's members go, means no node outlives the record it points to.
    m_manager.DestroyChildren();
    m_manager.SetParams(nullptr);
    m_presetsRecord.m_VignetingPresets.Free();
  }
  // The record's address is handed on, so pass a fixture member; a temporary would also bind to
  // this reference but would be gone when the call ends.
  PhotoPlainBehaviour* AddTo(CZL_Camera* camera, const CZL_Behaviour::SZL_Params& record) {
    auto* b = MemNew<PhotoPlainBehaviour>();
    b->SetParams(&record);
    camera->AddBehaviour(b);
    return b;
  }
  // One frame of the manager's tree as the manager runs it: each set switches to its pending child.
  void Frame() { CZL_Camera::Run(&m_manager, m_manager.GetCameraData()); }
  // Photo mode on, its free camera on screen.
  void ShowFreeCamera() {
    module.LoadPhotoModeCameras(&m_manager);
    module.SetMode(1);
    // SetMode only leaves a push pending, so this frame is what brings the photo set and its
    // camera group on screen. The choice of the free camera is pending in the same way and needs
    // the second frame.
    Frame();
    cameras->SetNextCamera(free);
    Frame();
  }

  CZL_CameraMng::SZL_Params m_managerRecord;
  CZL_CameraMng m_manager{"PhotoTest", 0, nullptr};
  CZL_Camera::SZL_Params m_raceRecord, m_stillRecord, m_freeRecord;
  PhotoCameraRecord m_cockpitRecord{ECameraType::PhysicCockpitCamera};
  CZL_CameraSet::SZL_Params m_setRecord, m_camerasRecord;
  PhotoModeExtraEffectBehaviour::SZL_Params m_presetsRecord;
  CZL_AfxCorrectionBehaviour::SZL_Params m_correctionRecord;
  PhotoBehaviourRecord m_rotationRecord{ECameraType::BehavRotation}, m_moverRecord{ECameraType::BehavMover},
      m_collisionRecord{ECameraType::BehavPhotoModeCollision};
  CZL_Camera* race = nullptr;
  CZL_CameraSet* set = nullptr;
  CZL_CameraSet* cameras = nullptr;
  CZL_Camera* still = nullptr;
  CZL_Camera* free = nullptr;
  CZL_Camera* cockpit = nullptr;
  PhotoModeExtraEffectBehaviour* presets = nullptr;
  CZL_AfxCorrectionBehaviour* correction = nullptr;
  PhotoPlainBehaviour *rotation = nullptr, *mover = nullptr, *collision = nullptr;
  FreeCameraModule module;
};

TEST_F(FreeCameraModuleTest, BindingFindsThePhotoSetItsCamerasTheStillViewAndThePresets) {
  // Binding gives the mover and the collision the opposite of the rotation's state. With the
  // rotation switched off first, both must come out active.
  rotation->SetActive(false);
  module.LoadPhotoModeCameras(&m_manager);
  ASSERT_TRUE(module.IsBound());
  EXPECT_EQ(module.GetPhotoSet(), set);
  EXPECT_EQ(module.GetPhotoCameras(), cameras);
  EXPECT_EQ(module.GetNoMovement(), still);
  EXPECT_EQ(module.GetExtraEffectBehaviour(), presets);
  // The mover and the collision start the other way round from the rotation.
  EXPECT_TRUE(mover->IsActive());
  EXPECT_TRUE(collision->IsActive());

  // A manager without the set leaves the module unbound: switches and frames do nothing.
  CZL_CameraMng bare("Bare", 0, nullptr);
  // The module was bound a moment ago. Binding it to a manager without the photo set must drop
  // that earlier binding too, not keep driving the old tree.
  module.LoadPhotoModeCameras(&bare);
  EXPECT_FALSE(module.IsBound());
  module.NextCamera();
  module.Update();
  module.SetMode(1);
  EXPECT_FALSE(bare.IsPushPending());
  EXPECT_FALSE(module.SetEffectValue("Contrast", 0.5f));
}

TEST_F(FreeCameraModuleTest, PhotoModeIsPushedOverTheRaceViewAndPoppedBackToIt) {
  // Puts the race view on screen first, so that leaving photo mode has a view to return to.
  m_manager.SetNextCamera(race);
  Frame();
  ASSERT_EQ(m_manager.GetCurrentChild(), race);
  module.LoadPhotoModeCameras(&m_manager);

  module.SetMode(1);
  EXPECT_TRUE(module.IsActive());
  EXPECT_TRUE(m_manager.GetCameraData().m_bInputEnabled) << "mode 1 leaves the camera its control";
  Frame();
  EXPECT_EQ(m_manager.GetCurrentChild(), set);
  // One frame is enough for both levels: the manager moves to the photo set and the set to its
  // camera group, though the test has asked the set for no child.
  EXPECT_EQ(set->GetCurrentChild(), cameras);
  cameras->SetNextCamera(free);
  Frame();
  EXPECT_EQ(module.GetCurrentPhotoCamera(), free);

  // The snapshot mode keeps photo mode on and takes the camera's control away.
  module.SetMode(2);
  EXPECT_TRUE(module.IsActive());
  EXPECT_FALSE(m_manager.GetCameraData().m_bInputEnabled);
  EXPECT_FALSE(m_manager.IsPushPending()) << "already on: nothing pushed again";

  // IsActive changes at once, but the race view returns only when the next frame runs the pending
  // switch.
  module.SetMode(0);
  EXPECT_FALSE(module.IsActive());
  Frame();
  EXPECT_EQ(m_manager.GetCurrentChild(), race) << "back to the race's view";
}

TEST_F(FreeCameraModuleTest, TheMovementBehavioursFollowTheRotationExceptOnACockpitCamera) {
  ShowFreeCamera();
  ASSERT_EQ(module.GetCurrentPhotoCamera(), free);
  // The flag goes to the rotation as it is and to the mover and the collision negated: false gives
  // rotation off and the others on, true the reverse.
  module.SetMovementEnabled(false);
  EXPECT_FALSE(rotation->IsActive());
  EXPECT_TRUE(mover->IsActive());
  EXPECT_TRUE(collision->IsActive());
  EXPECT_FALSE(module.IsRotationEnabled());
  module.SetMovementEnabled(true);
  EXPECT_TRUE(module.IsRotationEnabled());
  EXPECT_FALSE(mover->IsActive());
  EXPECT_FALSE(module.IsCockpitCamera());

  // The next camera is the cockpit one (wrapping back after it): on it nothing changes.
  module.NextCamera();
  // A camera switch is only pending until a frame runs, so the current camera must not be read
  // before it.
  Frame();
  ASSERT_EQ(module.GetCurrentPhotoCamera(), cockpit);
  EXPECT_TRUE(module.IsCockpitCamera());
  // The rotation behaviour belongs to the free camera and is still active there; the answer is
  // false because the camera on screen has none.
  EXPECT_FALSE(module.IsRotationEnabled());
  module.SetMovementEnabled(false);
  // Still on from the SetMovementEnabled(true) above, which shows that the call made on the
  // cockpit camera did not reach the free one.
  EXPECT_TRUE(rotation->IsActive());
  module.NextCamera();
  Frame();
  EXPECT_EQ(module.GetCurrentPhotoCamera(), free);
  // The group has two cameras, so stepping back from the first wraps round to the last.
  module.PreviousCamera();
  Frame();
  EXPECT_EQ(module.GetCurrentPhotoCamera(), cockpit);
}

TEST_F(FreeCameraModuleTest, TheImageEffectsAndThePresetsAreSetByNameAndResetTogether) {
  module.LoadPhotoModeCameras(&m_manager);
  EXPECT_TRUE(module.SetEffectValue("Contrast", 0.5f));
  EXPECT_TRUE(correction->HasOverride());
  EXPECT_FALSE(module.SetEffectValue("Saturation", 0.5f)) << "no correction of that name";
  // "PhotoPresets" names the presets behaviour of the same set, so a matching name is not enough:
  // the behaviour must also be an image correction.
  EXPECT_FALSE(module.SetEffectValue("PhotoPresets", 0.5f)) << "a behaviour of that name that corrects nothing";

  // The presets are chosen by index and read back; the answer of the setter says nothing.
  EXPECT_FALSE(module.SetExtraEffect("SETAFX_Vignetting", 1));
  EXPECT_EQ(presets->GetVignettingPreset(), 1);
  EXPECT_EQ(module.GetExtraEffect("SETAFX_Vignetting"), 1);
  module.SetExtraEffect("SETAFX_Clut", 3);
  // Each effect keeps an index of its own. The fixture adds presets for vignetting only, yet the 3
  // is read back as given.
  EXPECT_EQ(module.GetExtraEffect("SETAFX_Clut"), 3);
  module.SetExtraEffect("SETAFX_Bloom", 2);
  // An effect name that is not handled is ignored on setting and reads as 0, which a caller cannot
  // tell from a chosen index 0.
  EXPECT_EQ(module.GetExtraEffect("SETAFX_Bloom"), 0);
  EXPECT_EQ(presets->GetVignettingPreset(), 1);

  // The reset puts every correction back to 0 (the presets stay as chosen).
  module.SetEffectValue("Contrast", 0.8f);
  module.ResetEffects();
  SZL_CameraData context;
  // The correction writes its value into the record when it updates, so the record shows the reset
  // only after this call. The context is a throwaway one.
  correction->Update(context);
  EXPECT_FLOAT_EQ(m_correctionRecord.m_fCurrNormalizedMultiplier, 0.0f);
  EXPECT_EQ(presets->GetVignettingPreset(), 1);
}

TEST_F(FreeCameraModuleTest, EachFrameGivesThePhotoScreenTheCamerasUpAndForward) {
  ShowFreeCamera();
  // Counted as a difference, because the frames that put the camera on screen may already have
  // updated the behaviour. The module's own Update must then run it exactly once.
  const int before = rotation->updates;
  module.Update();
  EXPECT_EQ(rotation->updates, before + 1);
  EXPECT_FLOAT_EQ(module.GetUp().y, 1.0f);
  EXPECT_FLOAT_EQ(module.GetForward().z, 1.0f);
  EXPECT_FLOAT_EQ(module.GetForward().y, 0.0f);

  IFreeCameraModule::CameraState state;
  // Filled with a non-zero value so that the 0 expected below proves that GetCameraState writes
  // the reserved field.
  state.m_fReserved[1] = 7.0f;
  // The camera keeps its field of view in radians and the state reports degrees: 1 * 180 / pi =
  // 57.29578.
  m_manager.GetCameraData().m_fFov = 1.0f;
  module.GetCameraState(state);
  EXPECT_NEAR(state.m_fFovDegrees, 57.29578f, 1e-4f);
  EXPECT_FLOAT_EQ(state.m_fReserved[1], 0.0f);
}

}  // namespace
