// The playlist camera: moving through its track list (round the end, past tracks already played,
// on from where the last activation left it), and playing a scene's tracks: the view on the camera
// node the animator moves, the eased animation time, the field of view between the track's ends,
// the point of interest ahead or on the target node, the planes, the cut to the next track; a scene
// that is missing, a camera node that is missing, a track of no length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "cameralib/CameraData.h"
#include "cameralib/cameras/Factories.h"
#include "cameralib/cameras/PlaylistCamera.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"

namespace playlist_camera_tests {

using namespace cameralib;

constexpr float kStep = 0.125f;  // exact in binary: the track ends fall on known frames
constexpr float kDeg = 0.017453292f;

// A node frame looking along +z (rows right, up, forward, position).
void Frame(float out[16], float x, float y, float z) {
  const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
  std::memcpy(out, m, sizeof(m));
}

KIV::CObject3d* Node(const char* name, float x, float y, float z) {
  KIV::CObject3d* node = KIV::NewObject<KIV::CObject3d>(name);
  float m[16];
  Frame(m, x, y, z);
  node->SetLocalMatrix(m);
  return node;
}

void Key(KIV::CAnimation& animation, const char* node, float time, float x, float y, float z) {
  float m[16];
  Frame(m, x, y, z);
  animation.AddNodeKey(node, time, m);
}

void SetName(char (&field)[64], const char* name) { std::strncpy(field, name, sizeof(field) - 1); }

// The presentation scene: "ShotA" flies from (0, 2, 0) to (10, 2, 0) over 0-2 s; "ShotB", a child of
// "Rig", from (0, 5, 0) to (0, 5, 20) over 2-4 s; "Tower" stands at (0, 0, 50).
struct Scene {
  Scene() {
    KIV::CObject3d* shotA = Node("ShotA", 0, 2, 0);
    KIV::CObject3d* rig = Node("Rig", 0, 0, 0);
    KIV::CObject3d* shotB = Node("ShotB", 0, 5, 0);
    rig->AddChild(shotB);
    KIV::CObject3d* tower = Node("Tower", 0, 0, 50);
    world.GetObjects().Add(shotA);
    world.GetObjects().Add(rig);
    world.GetObjects().Add(tower);
    KIV::CAnimation* flight = KIV::NewObject<KIV::CAnimation>("Flight", 4.0f, 4u);
    Key(*flight, "ShotA", 0.0f, 0, 2, 0);
    Key(*flight, "ShotA", 2.0f, 10, 2, 0);
    Key(*flight, "ShotB", 2.0f, 0, 5, 0);
    Key(*flight, "ShotB", 4.0f, 0, 5, 20);
    KIV::CAnimator* crane = KIV::NewObject<KIV::CAnimator>("Crane");
    crane->AddBlendedAnimation(flight);
    crane->AddTarget(shotA);
    crane->AddTarget(rig);
    world.GetAnimators().Add(crane);
    world.GetAnimations().Add(flight);
    for (KIV::Object* o : std::vector<KIV::Object*>{shotA, rig, shotB, tower, flight, crane}) o->Release();
    s_pScene = &world;
    previous = CZL_PlaylistCamera::GetSceneFinder();
    CZL_PlaylistCamera::SetSceneFinder(&Find);
  }
  ~Scene() {
    CZL_PlaylistCamera::SetSceneFinder(previous);
    s_pScene = nullptr;
  }
  static KIV::CWorld* Find(const char* name) {
    return s_pScene != nullptr && std::strcmp(name, s_pScene->GetName()) == 0 ? s_pScene : nullptr;
  }
  static inline KIV::CWorld* s_pScene = nullptr;
  KIV::CWorld world{"PresentationScene"};
  CZL_PlaylistCamera::SceneFinder previous = nullptr;
};

// A record of the scene's tracks: ShotA (focal 40 to 20, near plane 0.5), a track whose camera node
// is not in the scene, ShotB looking at the tower (focal 40 from its start only).
CZL_PlaylistCamera::SZL_Params* SceneRecord(ETimeFunction shotAEasing) {
  auto* record = MemNew<CZL_PlaylistCamera::SZL_Params>();
  record->m_sSceneName = "PresentationScene";
  record->m_szAnimatorName = "Crane";
  record->m_szAnimationName = "Flight";
  record->m_bResetOnOnter = true;
  record->m_oGenericParams.m_fFarPlane = 500.0f;
  CZL_PlaylistCamera::SZL_TrackParams a, missing, b;
  SetName(a.m_szNullObjectName, "ShotA");
  a.m_eTimeFunction = shotAEasing;
  a.m_fStartDegFocal = 40.0f;
  a.m_fEndDegFocal = 20.0f;
  a.m_fNearPlane = 0.5f;
  SetName(missing.m_szNullObjectName, "NotInTheScene");
  SetName(b.m_szNullObjectName, "ShotB");
  SetName(b.m_szNullTargetName, "Tower");
  b.m_fStartDegFocal = 40.0f;
  record->m_aTrackParams.PushBack(a);
  record->m_aTrackParams.PushBack(missing);
  record->m_aTrackParams.PushBack(b);
  return record;
}

void Play(CZL_PlaylistCamera& camera, SZL_CameraData& c, int frames) {
  for (int i = 0; i < frames; ++i) {
    c.m_bReset = false;
    camera.Update(c);
  }
}

TEST(PlaylistCamera, TracksAreSelectedRoundTheListPastPlayedTracksAndOnFromTheLastActivation) {
  KIV::CObject3d* node = Node("Shot", 0, 0, 0);
  auto tracks = [&](std::vector<std::pair<float, float>> spans) {
    std::vector<CZL_PlaylistCamera::Track> list;
    for (auto [start, end] : spans) list.push_back({node, nullptr, start, end, nullptr});
    return list;
  };
  struct Case {
    const char* what;
    std::vector<std::pair<float, float>> spans;
    int from;
    int step;
    int track;
    float time;
  } cases[] = {
      {"from the last of three, round to the first", {{0, 2}, {2, 4}, {4, 6}}, 2, 1, 0, 0.0f},
      {"back from the first to the last", {{0, 2}, {2, 4}, {4, 6}}, 0, -1, 2, 4.0f},
      {"several tracks at once", {{0, 2}, {2, 4}, {4, 6}}, 1, 5, 0, 0.0f},
      {"a track of no length is passed over", {{0, 2}, {3, 3}, {4, 6}}, 0, 1, 2, 4.0f},
  };
  for (const Case& c : cases) {
    CZL_PlaylistCamera camera;
    camera.SetTracks(tracks(c.spans), nullptr, 0);
    camera.SelectTrack(c.from);
    camera.AdvanceTrack(c.step);
    EXPECT_EQ(camera.GetTrackIndex(), c.track) << c.what;
    EXPECT_FLOAT_EQ(camera.GetTime(), c.time) << c.what;
    camera.SelectTrack(3);
    EXPECT_EQ(camera.GetTrackIndex(), c.track) << c.what << ": an index past the list changes nothing";
  }
  {
    CZL_PlaylistCamera empty;
    empty.SetTracks({}, nullptr, 0);
    empty.AdvanceTrack(1);
    EXPECT_EQ(empty.GetTrackIndex(), 0);
  }
  // Each activation goes on with the next track (round to the first), unless the record restarts it.
  for (const bool reset : {false, true}) {
    auto* record = MemNew<CZL_PlaylistCamera::SZL_Params>();
    record->m_bResetOnOnter = reset;
    CZL_PlaylistCamera camera;
    camera.SetParams(record);
    camera.SetTracks(tracks({{0, 2}, {2, 4}, {4, 6}}), nullptr, 0);
    SZL_CameraData c;
    std::vector<int> shown;
    for (int i = 0; i < 4; ++i) {
      camera.Activate(c);
      shown.push_back(camera.GetTrackIndex());
      camera.Deactivate(c);
    }
    EXPECT_EQ(shown, reset ? std::vector<int>({0, 0, 0, 0}) : std::vector<int>({1, 2, 0, 1}));
    MemDelete(record);
  }
  node->Release();
}

TEST(PlaylistCamera, PlaysTheScenesTracksOnTheNodesTheAnimatorMoves) {
  struct Case {
    ETimeFunction easing;
    float x;  // ShotA half way through its track
  } cases[] = {{eFunctionLinear, 5.0f}, {eFunctionSShapedPolynomial, 10.0f * (1.0f - 0.75f * 0.75f)}};
  for (const Case& e : cases) {
    Scene scene;
    CZL_PlaylistCamera::SZL_Params* record = SceneRecord(e.easing);
    CZL_PlaylistCamera* camera = static_cast<CZL_PlaylistCamera*>(CZL_CameraFactory::Instance()->Create(record));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetMode(), 7);
    SZL_CameraData c;
    c.m_fRealTimeStep = kStep;
    camera->Activate(c);
    ASSERT_EQ(camera->GetTracks().size(), 2u) << "the track without its camera node is left out";
    EXPECT_FLOAT_EQ(camera->GetTracks()[0].m_fStart, 0.0f);
    EXPECT_FLOAT_EQ(camera->GetTracks()[0].m_fEnd, 2.0f);
    EXPECT_FLOAT_EQ(camera->GetTracks()[1].m_fStart, 2.0f) << "the span of the camera node's keys";
    EXPECT_FLOAT_EQ(camera->GetTracks()[1].m_fEnd, 4.0f);

    // Half way through ShotA's track: the node has moved, the focal is half way from 40 to 20.
    Play(*camera, c, 8);
    EXPECT_NEAR(c.m_vPosition.x, e.x, 1e-4f);
    EXPECT_NEAR(c.m_vPosition.y, 2.0f, 1e-4f);
    EXPECT_NEAR(c.m_vInterest.z - c.m_vPosition.z, 1.0f, 1e-4f) << "1 m ahead without a distance";
    EXPECT_NEAR(c.m_vInterest.x, c.m_vPosition.x, 1e-4f);
    EXPECT_NEAR(c.m_fFov, 30.0f * kDeg, 1e-5f);
    EXPECT_FLOAT_EQ(c.m_fNear, 0.5f);
    EXPECT_FLOAT_EQ(c.m_fFar, 500.0f) << "the generic value where the track gives none";

    // The track ends: a cut to ShotB at its start, looking at the tower, 40 degrees all along.
    Play(*camera, c, 7);
    EXPECT_EQ(camera->GetTrackIndex(), 0);
    camera->Update(c);
    EXPECT_EQ(camera->GetTrackIndex(), 1);
    EXPECT_TRUE(c.m_bReset) << "a cut";
    EXPECT_NEAR(c.m_vPosition.y, 5.0f, 1e-4f);
    EXPECT_NEAR(c.m_vPosition.z, 0.0f, 1e-4f);
    EXPECT_NEAR(c.m_vInterest.z, 50.0f, 1e-4f);
    Play(*camera, c, 8);
    EXPECT_NEAR(c.m_vPosition.z, 10.0f, 1e-4f) << "the rig's child, moved half way";
    EXPECT_NEAR(c.m_fFov, 40.0f * kDeg, 1e-5f);

    // Past the last track: round to the first.
    Play(*camera, c, 8);
    EXPECT_EQ(camera->GetTrackIndex(), 0);
    EXPECT_NEAR(c.m_vPosition.x, 0.0f, 1e-4f);
    CZL_CameraFactory::Instance()->Destroy(camera);
    MemDelete(record);
  }
}

TEST(PlaylistCamera, WithoutItsSceneOrItsAnimationTheViewIsLeftOrOnlyPlaced) {
  SZL_CameraData c;
  c.m_fRealTimeStep = kStep;
  {
    // No scene of that name: no tracks, the view as the camera base left it.
    Scene scene;
    CZL_PlaylistCamera::SZL_Params* record = SceneRecord(eFunctionLinear);
    record->m_sSceneName = "AnotherScene";
    CZL_PlaylistCamera camera;
    camera.SetParams(record);
    camera.Activate(c);
    EXPECT_TRUE(camera.IsPrepared());
    EXPECT_TRUE(camera.GetTracks().empty());
    c.m_vPosition = {7, 8, 9};
    Play(camera, c, 4);
    EXPECT_FLOAT_EQ(c.m_vPosition.x, 7.0f);
    MemDelete(record);
  }
  {
    // No animator: each track is of no length, the view is put on its node and nothing more.
    Scene scene;
    CZL_PlaylistCamera::SZL_Params* record = SceneRecord(eFunctionLinear);
    record->m_szAnimatorName = "";
    CZL_PlaylistCamera camera;
    camera.SetParams(record);
    camera.Activate(c);
    ASSERT_EQ(camera.GetTracks().size(), 2u);
    c.m_fFov = 1.0f;
    c.m_fNear = 2.0f;
    Play(camera, c, 3);
    EXPECT_NEAR(c.m_vPosition.y, 2.0f, 1e-4f) << "on ShotA where it stands";
    EXPECT_NEAR(c.m_vInterest.z, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(c.m_fFov, 1.0f);
    EXPECT_FLOAT_EQ(c.m_fNear, 2.0f);
    MemDelete(record);
  }
}

}  // namespace playlist_camera_tests
