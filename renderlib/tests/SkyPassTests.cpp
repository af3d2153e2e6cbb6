// The sky behind the track: the gradient dome and its sun, the sky box around the camera, and the
// clouds that drift with the wind and come and go to follow the cloud level.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kiv/engine/Engine.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Effect.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/VertexBuffer.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/passes/SkyPasses.h"
#include "renderlib/scene/SceneEnvSettings.h"
#include "renderlib/scene/SortingPlugIns.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using namespace RenderLib;
using Cloud = CloudRenderSection::CloudRuntime;

// Deleter that releases a reference through SafeRelease, so SkyRef can hold the engine's counted
// objects. The deleter is a type without state and adds nothing to the size of the pointer on the
// usual library implementations.
template <class T>
struct SkyReleased {
  void operator()(T* object) const { KIV::SafeRelease(object); }
};
// The tests hold cameras, meshes, materials and textures this way, so an early return from a
// failed ASSERT still releases them.
template <class T>
using SkyRef = std::unique_ptr<T, SkyReleased<T>>;

// Effect source for the dome. The parameters that the tests read back by name, such as g_SunColor,
// g_sunSizeParam and g_sunFalloff, are declared here, so a renamed parameter must be changed here
// too.
constexpr const char* kSkyEffect =
    "technique SkyGradient 1\ntechnique SkyGradientHDR 1\nparam g_v2SkyAndSunWeightForAlphaChannel\nparam g_fExposure\n"
    "param g_sunFalloff\nparam g_sunSizeParam\nparam g_sunMultiplier\nparam g_SunColor\nparam g_CoronaColor\n"
    "param g_verticalTexCoordShift\nparam g_verticalTexCoordScale\nparam g_vCameraPosition\nparam g_InscatterSampler\n";
// Effect source for the clouds, with two techniques. The drawing test below counts two indexed
// draws for one Render.
constexpr const char* kCloudEffect =
    "technique CloudScattering 1\ntechnique AlphaOnly 1\nparam g_v4AmbientTerrain\nparam g_v4AmbientSky\n"
    "param g_fScattering\nparam g_fBackScattering\nparam g_fBackScatteringFalloff\nparam g_sunMultiplier\n"
    "param g_fExposure\n";

// A null effect gives an empty vector. Callers assert the size before they index, so a missing
// effect or parameter fails a check and does not read past the end.
std::vector<float> Floats(KIV::EffectWrapper* effect, const char* name) {
  std::vector<float> out;
  if (effect != nullptr) effect->GetFloats(name, out);
  return out;
}

// Base of the dome, sky box and cloud tests. It gives them the engine's device and writes both
// effects before a test can call Initialize.
class SkyPassTest : public xmltest::XmlFolderTest {
 protected:
  // The base SetUp comes first because Write needs the folder it prepares. The files must exist
  // before a pass is initialized, since a pass without a usable effect returns -1.
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    Write("Media/Shaders/SkyModel.fx", kSkyEffect);
    Write("Media/Shaders/CloudScattering.fx", kCloudEffect);
    // The device is the process's: a light an earlier test's world handed it would turn this dome.
    Device()->SetLightsNum(0);
  }
  KIV::CRenderDevice* Device() { return engine.GetRenderDevice(); }
  // A camera at the origin looking along +z (heading 0), or turned by yaw radians about y.
  SkyRef<KIV::CCamera> Camera(float yaw = 0.0f) {
    SkyRef<KIV::CCamera> camera(KIV::CCameraManager::Create(0, 0));
    // The matrix is stored row by row with the translation in the last row. Its third row is (sin,
    // 0, cos): a yaw of 0 gives (0, 0, 1) and a yaw of pi gives (0, 0, -1), which the cloud tests
    // use to turn the camera round.
    const float c = std::cos(yaw), s = std::sin(yaw);
    const float m[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    camera->SetLocalMatrix(m);
    return camera;
  }
  KIV::CEngine engine;
};

// ---- the dome

TEST_F(SkyPassTest, TheDefaultDomeIsOneStripOf466VerticesAndAChangedSubdivisionRebuildsIt) {
  SkyGradientRenderSection sky;
  ASSERT_EQ(sky.Initialize(Device(), nullptr), 1);
  EXPECT_EQ(sky.GetRings(), 18u);
  EXPECT_EQ(sky.GetSegments(), 11u);
  // Each of the 18 rings is a band of (11 + 1) * 2 = 24 vertices, 432 in all. Joining the bands
  // into one strip takes 2 more at each of the 17 joints, which makes 466.
  EXPECT_EQ(sky.GetDomeVertexCount(), 466u);
  EXPECT_FALSE(sky.IsRebuildPending());
  // Every vertex lies on the sphere of the dome radius, above the horizon.
  KIV::IVertexBuffer* dome = sky.GetDome();
  ASSERT_NE(dome, nullptr);
  // The vertices are read as plain floats, 5 to a vertex: three of position and two more, the last
  // of which must stay between 0 and 1. A changed vertex layout needs a new stride here.
  const float* v = reinterpret_cast<const float*>(dome->GetData());
  for (KIV::uint32 i = 0; i < 466; ++i) {
    const float* p = v + i * 5;
    EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 500.0f, 0.01f) << i;
    EXPECT_GE(p[1], -0.001f);
    EXPECT_GE(p[4], -0.001f);
    EXPECT_LE(p[4], 1.001f);
  }
  // The texture: without it nothing is drawn; a sky object's material gives it.
  SkyRef<KIV::CCamera> camera = Camera();
  // The dome exists at this point but the texture does not, and Render reports that with -1.
  EXPECT_EQ(sky.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.0f), -1);
  SkyRef<KIV::ITexture> texture(KIV::NewObject<KIV::ITexture2d>("Inscatter", 256, 64, 1, 0));
  SkyRef<KIV::Material> material(KIV::NewObject<KIV::Material>("SkyMat"));
  // The texture travels from material to mesh to object, and the pass finds it under
  // kInscatterResource when the object is added. The chain is therefore complete before AddObject
  // is called.
  material->SetTexture(SkyGradientRenderSection::kInscatterResource, texture.get());
  SkyRef<KIV::CMesh> mesh(KIV::NewObject<KIV::CMesh>("SkyMesh", 4u));
  mesh->AddMaterial(material.get());
  SkyRef<KIV::CObject3d> object(KIV::NewObject<KIV::CObject3d>("SkyDome"));
  object->SetMesh(mesh.get());
  EXPECT_TRUE(sky.AddObject(object.get()));
  EXPECT_EQ(sky.GetSkyTexture(), texture.get());
  // Clearing the log first makes the count below cover this one Render.
  Device()->ClearDrawLog();
  EXPECT_EQ(sky.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.0f), 1);
  int strips = 0;
  for (const auto& call : Device()->GetDrawLog()) {
    if (call.call != "DrawPrimitive") continue;
    ++strips;
    // A strip of n vertices has n - 2 triangles, so 466 give 464, including the empty ones at the
    // joints.
    EXPECT_EQ(call.primitives, 464);
  }
  EXPECT_EQ(strips, 1);
  // A changed subdivision rebuilds at the next draw; out of range keeps the dome and says so.
  SceneEnvSettings env;
  env.DynamicSky.m_LongitudeSubdivision = 4;
  env.DynamicSky.m_LatitudeSubdivision = 3;
  sky.ApplySky(env);
  EXPECT_TRUE(sky.IsRebuildPending());
  EXPECT_EQ(sky.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.0f), 1);
  // The same formula with 4 rings and 3 segments: 4 bands of 8 vertices plus 3 joints of 2, or 38.
  EXPECT_EQ(sky.GetDomeVertexCount(), 4u * 8u + 3u * 2u);
  // The pairs try a zero, a number that is too large and negatives. In the second pair the 4 is
  // already in use, so the 2000 alone has to cause the refusal.
  for (const auto& bad : {std::pair<int, int>{0, 3}, {4, 2000}, {-5, -5}}) {
    env.DynamicSky.m_LongitudeSubdivision = bad.first;
    env.DynamicSky.m_LatitudeSubdivision = bad.second;
    sky.ApplySky(env);
    EXPECT_FALSE(sky.IsRebuildPending()) << bad.first << " " << bad.second;
    // A refused pair changes neither number; the 4 and 3 of the last good rebuild stay in force.
    EXPECT_EQ(sky.GetRings(), 4u);
    EXPECT_EQ(sky.GetSegments(), 3u);
  }
}

// ApplySky and SetSunDisc write straight into the effect, so the values can be read back without
// drawing anything.
TEST_F(SkyPassTest, TheSunWeightsTheDiscAndTheColoursReachTheEffect) {
  SkyGradientRenderSection sky;
  ASSERT_EQ(sky.Initialize(Device(), nullptr), 1);
  SceneEnvSettings env;
  env.DynamicSky.SunLuminanceContribution = 0.0f;
  env.DynamicSky.SkyLuminanceContribution = 0.01f;
  env.DynamicSky.SunColor = {0.5f, 0.2f, 1.0f, 1.0f};
  sky.ApplySky(env);
  const std::vector<float> weights = Floats(sky.GetEffect(), "g_v2SkyAndSunWeightForAlphaChannel");
  ASSERT_EQ(weights.size(), 2u);
  EXPECT_FLOAT_EQ(weights[0], 0.05f);
  // The sun's contribution is 0 here, and the second weight is expected to be the finite 10000 and
  // not an infinity from a division.
  EXPECT_FLOAT_EQ(weights[1], 10000.0f);
  const std::vector<float> sun = Floats(sky.GetEffect(), "g_SunColor");
  ASSERT_EQ(sun.size(), 4u);
  // The colour channels arrive squared: 0.5 becomes 0.25 and 0.2 becomes 0.04, while 1 stays 1.
  EXPECT_FLOAT_EQ(sun[0], 0.25f);
  EXPECT_FLOAT_EQ(sun[1], 0.04f);
  EXPECT_FLOAT_EQ(sun[2], 1.0f);
  EXPECT_FLOAT_EQ(sun[3], 1.0f);
  sky.SetSunDisc(0.0f, 0.1f, 7.0f);
  const std::vector<float> size = Floats(sky.GetEffect(), "g_sunSizeParam");
  ASSERT_EQ(size.size(), 2u);
  // The disc runs from angle 0 to 0.1 radians. The second value is cos 0.1 = 0.99500 and the first
  // is 1 / (cos 0 - cos 0.1) = 1 / 0.0049958, about 200.17, the factor that stretches the span
  // between the two cosines to the range 0 to 1.
  EXPECT_NEAR(size[0], 200.17f, 0.01f);
  EXPECT_NEAR(size[1], 0.99500f, 0.00001f);
  EXPECT_EQ(Floats(sky.GetEffect(), "g_sunFalloff"), std::vector<float>{7.0f});
}

// Replaces the good files from SetUp before Initialize is called: one has a technique line without
// a name, the other is empty. Both passes must refuse with -1.
TEST_F(SkyPassTest, AMissingEffectMakesTheSkyPassesUnusable) {
  Write("Media/Shaders/SkyModel.fx", "technique\n");
  Write("Media/Shaders/CloudScattering.fx", "");
  SkyGradientRenderSection sky;
  CloudRenderSection clouds;
  EXPECT_EQ(sky.Initialize(Device(), nullptr), -1);
  EXPECT_EQ(clouds.Initialize(Device(), nullptr), -1);
}

// ---- the sky box

TEST_F(SkyPassTest, TheSkyBoxFollowsTheCameraKeepsItsScaleAndPushesTheFarPlane) {
  SkyboxRenderSection box;
  box.SetPlugIn(CWRSPlugInInterface::Create(CWRSPlugInInterface::kSortId, 0));
  SkyRef<KIV::Material> material(KIV::NewObject<KIV::Material>("BoxMat"));
  SkyRef<KIV::CMesh> mesh(KIV::NewObject<KIV::CMesh>("BoxMesh", 24u));
  // A cube of half side 400 has its corners at 400 times the square root of 3, about 692.8, which
  // is the radius expected below.
  const float lo[3] = {-400, -400, -400}, hi[3] = {400, 400, 400};
  mesh->GetBoundingBox().Set(lo, hi);
  mesh->AddMaterial(material.get());
  SkyRef<KIV::CObject3d> object(KIV::NewObject<KIV::CObject3d>("SkyBox"));
  object->SetMesh(mesh.get());
  const float scaled[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
  object->SetLocalMatrix(scaled);
  ASSERT_TRUE(box.AddObject(object.get()));
  // The lists are brought up to date after the object was added and before the bounds are read.
  box.UpdateObjectLists();
  // The radius is that of the mesh's own box; the object's scale of 2 is not part of it.
  EXPECT_NEAR(box.GetSkyBounds().radius, std::sqrt(3.0f) * 400.0f, 0.1f);
  SkyRef<KIV::CCamera> camera = Camera();
  const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 30, 5, -12, 1};
  camera->SetLocalMatrix(at);
  // Taken before the draw, as the pass moves the far plane while it draws and the test has to see
  // the old value return.
  const float far = camera->GetFrustumParams()[5];
  box.SetBlendMode(false, true);  // as in the environment map
  EXPECT_EQ(box.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.0f), 1);
  const float* m = object->GetLocalMatrix();
  // The box takes over x and z from the camera but not its height of 5.
  EXPECT_FLOAT_EQ(m[12], 30.0f);
  EXPECT_FLOAT_EQ(m[13], 0.0f);  // "VerticalOffsetDelta"
  EXPECT_FLOAT_EQ(m[14], -12.0f);
  // The length of the first matrix row is the scale in x. It must still be 2, so the pass may not
  // simply overwrite the matrix with a translation.
  EXPECT_NEAR(std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]), 2.0f, 1e-5f);
  EXPECT_FLOAT_EQ(camera->GetFrustumParams()[5], far);  // restored after the pass
  // Parameters are looked up by the name's hash with the top bit cleared; the full 32-bit hash
  // could miss the entry.
  EXPECT_TRUE(material->HasParameter(KIV::Hash32("g_v4SkyColor") & 0x7FFFFFFFu));
  // SetBlendMode takes the blend flag first and the multiplier flag second; unequal values show
  // that the two are not swapped.
  EXPECT_FALSE(box.GetBlendByLight());
  EXPECT_TRUE(box.GetScaleByEnvMultiplier());
}

// ---- the clouds

class CloudPassTest : public SkyPassTest {
 protected:
  // A flat card shape: four corners, two triangles.
  static CloudRenderSection::ImpostorsEntry Card(int startX = 0, int endX = 512) {
    CloudRenderSection::ImpostorsEntry card;
    // The corners are in units of the cloud's size, so x and y run from 0 to 1 and the real extent
    // comes from the cloud or the shape.
    for (const KIV::GVector3& p : {KIV::GVector3{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}) {
      CloudRenderSection::MetaCloudVertex vertex;
      vertex.pos = p;
      card.Vertex.PushBack(vertex);
    }
    // Both triangles share the diagonal from corner 0 to corner 2, so four vertices are enough.
    static const int kCardTriangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const int* t : kCardTriangles) {
      CloudRenderSection::MetaCloudTriangle triangle;
      for (int k = 0; k < 3; ++k) triangle.idx.PushBack(t[k]);
      card.Triangle.PushBack(triangle);
    }
    // Start and end hold atlas texels as x, then y. On the atlas of 1024 by 512 below, the default
    // card covers u from 0 to 0.5 and v from 0 to 0.5.
    card.m_startTexCoord.PushBack(startX);
    card.m_startTexCoord.PushBack(0);
    card.m_endTexCoord.PushBack(endX);
    card.m_endTexCoord.PushBack(256);
    return card;
  }
  // Direction is an azimuth in radians. The mass must not be 0 because the drift is divided by it;
  // with a mass of 1 the expected steps can be worked out directly.
  static Cloud MakeCloud(float direction, float distance = 800.0f) {
    Cloud cloud;
    cloud.Direction = direction;
    cloud.Distance = distance;
    cloud.Mass = 1.0f;
    cloud.Opacity = 1.0f;
    cloud.Size = {300.0f, 100.0f};
    return cloud;
  }
  // Gives the pass one card shape and a number of equal clouds, all at the same azimuth. With the
  // default of 0 they lie in view of an unturned camera and behind one turned by pi.
  void Fill(CloudRenderSection& clouds, int count, float level, float direction = 0.0f) {
    CloudRenderSection::Configuration config;
    config.Impostor.PushBack(Card());
    CloudRenderSection::Clouds runtime;
    runtime.CloudLevel = level;
    for (int i = 0; i < count; ++i) runtime.List.PushBack(MakeCloud(direction));
    clouds.SetClouds(config, runtime, atlas.get());
  }
  // n frames of geometry seen from the camera.
  static void Frames(CloudRenderSection& clouds, KIV::CCamera* camera, int n) {
    // One call stands for one frame. Clouds come and go over a number of frames, so the tests run
    // hundreds of them before they look at a settled count.
    for (int i = 0; i < n; ++i) clouds.BuildGeometry(camera->GetWorldMatrix(), nullptr);
  }
  SkyRef<KIV::ITexture> atlas{KIV::NewObject<KIV::ITexture2d>("Atlas", 1024, 512, 1, 0)};
};

TEST_F(CloudPassTest, ACloudDriftsTowardTheWindItsSpeedLimitedAndItsAzimuthWrapped) {
  CloudRenderSection clouds;
  Fill(clouds, 3, 1.0f);  // the last hidden cloud never shows: two of three
  SkyRef<KIV::CCamera> camera = Camera();
  Frames(clouds, camera.get(), 200);
  // Asserted because the test takes references through entries 0 and 1 of the active list.
  ASSERT_EQ(clouds.GetActiveClouds().size(), 2u);
  // The runtime is the pass's live data, so writing to it changes the next update. The references
  // taken below stay valid while List is not resized.
  CloudRenderSection::Clouds& runtime = clouds.GetRuntime();
  runtime.Damping = 0.5f;
  runtime.MaxSpeed = 2.0f;
  clouds.SetWindSpeed(1.0f);
  Cloud& first = runtime.List[clouds.GetActiveClouds()[0]];
  Cloud& second = runtime.List[clouds.GetActiveClouds()[1]];
  first.Speed = 3.0f;
  first.Direction = 1.0f;
  second.Speed = 1.0f;  // at the wind's speed: only the step's drift
  second.Direction = -7.0f;
  second.Mass = 1.0f;
  clouds.UpdateMotion(0.1f);
  // The speed of 3 is limited to 2 for the step: 1 + 2 * 0.1 = 1.2.
  EXPECT_NEAR(first.Direction, 1.2f, 1e-5f);
  // The stored speed moves toward the wind by damping and time and is not cut to the limit: 3 + (1
  // - 3) * 0.5 * 0.1 = 2.9.
  EXPECT_NEAR(first.Speed, 2.9f, 1e-5f);
  EXPECT_FLOAT_EQ(first.Opacity, 1.0f);
  EXPECT_NEAR(second.Direction, -7.0f + 0.1f + 6.2831855f, 1e-4f);  // the sign of the azimuth is kept
  // The first update changed both values, so they are set again to test the wrap from the same
  // start.
  second.Direction = -7.0f;
  second.Speed = 1.0f;
  clouds.SetWindSpeed(1.0f);
  second.Mass = 1e9f;  // no drift: the wrap alone
  clouds.UpdateMotion(0.1f);
  // One full turn is added to an azimuth below minus one turn: -7 + 6.2832 = -0.7168, not the
  // positive angle 5.5664.
  EXPECT_NEAR(second.Direction, -0.7168f, 1e-4f);
}

// The settled count is the level times the number of clouds, except that one cloud always stays
// hidden: 10 at 0.5 give 5 and 20 at 0.25 give 5, but 10 at 1 give 9.
TEST_F(CloudPassTest, TheCloudLevelSettlesTheShownCloudsAndLeavesTheLastHiddenOneHidden) {
  struct Case {
    int clouds;
    float level;
    int settled;
  } const kCases[] = {{10, 0.5f, 5}, {10, 1.0f, 9}, {10, 0.0f, 0}, {1, 1.0f, 0}, {20, 0.25f, 5}};
  for (const Case& c : kCases) {
    CloudRenderSection clouds;
    Fill(clouds, c.clouds, 1.0f);
    SkyRef<KIV::CCamera> camera = Camera();
    // Starting from the fullest sky makes the lower levels hide clouds, so the count is reached
    // from above.
    Frames(clouds, camera.get(), 400);  // everything that can be shown first
    clouds.GetRuntime().CloudLevel = c.level;
    Frames(clouds, camera.get(), 600);
    const int shown = static_cast<int>(clouds.GetActiveClouds().size());
    // A single hidden cloud is drawn with index 0: it never shows.
    if (c.clouds == 1) {
      EXPECT_EQ(shown, 0);
      continue;
    }
    EXPECT_EQ(shown, c.settled) << c.clouds << " clouds at level " << c.level;
    // A cloud is either active or inactive, so the two counts must add up to the whole list.
    EXPECT_EQ(clouds.GetInactiveCount(), c.clouds - shown);
    // More frames must not change the number, which catches a level that keeps showing and hiding
    // one cloud in turn.
    Frames(clouds, camera.get(), 100);
    EXPECT_EQ(static_cast<int>(clouds.GetActiveClouds().size()), shown) << "settled";
  }
}

TEST_F(CloudPassTest, ACloudBehindTheCameraIsNeitherShownNorHidden) {
  CloudRenderSection clouds;
  Fill(clouds, 6, 1.0f);
  SkyRef<KIV::CCamera> ahead = Camera();
  Frames(clouds, ahead.get(), 300);
  // Five of six, as the last hidden cloud does not appear.
  ASSERT_EQ(clouds.GetActiveClouds().size(), 5u);
  // Turned round: the clouds lie behind and the level asks for none; nothing changes.
  SkyRef<KIV::CCamera> behind = Camera(3.14159265f);
  // A level of 0 asks for every cloud to be hidden, yet the five stay because they are out of
  // view. This keeps clouds from changing at a moment when the camera is turned away.
  clouds.GetRuntime().CloudLevel = 0.0f;
  Frames(clouds, behind.get(), 300);
  EXPECT_EQ(clouds.GetActiveClouds().size(), 5u);
  // Fresh clouds behind the camera are never shown either.
  CloudRenderSection fresh;
  Fill(fresh, 6, 1.0f);
  // The opposite direction: the level of 1 asks for clouds, but those behind the camera are not
  // brought in.
  Frames(fresh, behind.get(), 300);
  EXPECT_TRUE(fresh.GetActiveClouds().empty());
  EXPECT_EQ(fresh.GetInactiveCount(), 6);
}

// Covers a section that was never given any clouds and a shape with a bad index; both must yield
// zero vertices.
TEST_F(CloudPassTest, EmptySectionsAndBrokenShapesShowNothingAndNeverFail) {
  CloudRenderSection empty;
  SkyRef<KIV::CCamera> camera = Camera();
  // Both calls are made directly, as there is no cloud to pick from and an unchecked pick would
  // index an empty list.
  empty.HideOneCloud(camera->GetWorldMatrix());
  empty.ShowOneCloud(camera->GetWorldMatrix());
  Frames(empty, camera.get(), 5);
  EXPECT_EQ(empty.GetVertexTotal(), 0u);
  EXPECT_TRUE(empty.GetActiveClouds().empty());
  // A shape whose triangle reaches past its own vertices would draw other clouds' vertices.
  CloudRenderSection broken;
  CloudRenderSection::Configuration config;
  CloudRenderSection::ImpostorsEntry card = Card();
  // The card has vertices 0 to 3, so index 9 lies outside it.
  card.Triangle[1].idx[2] = 9;
  config.Impostor.PushBack(card);
  CloudRenderSection::Clouds runtime;
  runtime.CloudLevel = 1.0f;
  for (int i = 0; i < 5; ++i) runtime.List.PushBack(MakeCloud(0.0f));
  broken.SetClouds(config, runtime, atlas.get());
  Frames(broken, camera.get(), 200);
  // A sound shape would show four of these five clouds at level 1, so an empty list means that the
  // shape itself was rejected.
  EXPECT_TRUE(broken.GetActiveClouds().empty());
  EXPECT_EQ(broken.GetVertexTotal(), 0u);
}

// Puts a flat card and a cylindrical band into the same buffers, then checks positions, atlas
// coordinates and index offsets by hand-worked numbers.
TEST_F(CloudPassTest, FlatAndCylindricalShapesAreBuiltAroundTheViewerFromTheAtlas) {
  CloudRenderSection clouds;
  ASSERT_EQ(clouds.Initialize(Device(), nullptr), 1);
  CloudRenderSection::Configuration config;
  // Texels 256 to 768 on an atlas 1024 wide give u from 0.25 to 0.75. A start other than 0 shows
  // that the offset is applied and not just the width.
  config.Impostor.PushBack(Card(256, 768));
  CloudRenderSection::ImpostorsEntry band;
  // For a band, x and z place a vertex on the circle, (1, 0) at 0 degrees and (0, 1) at 90
  // degrees, while y is a fraction of the height.
  for (const KIV::GVector3& p : {KIV::GVector3{1, 0, 0}, {0, 1, 1}, {1, 1, 0}}) {
    CloudRenderSection::MetaCloudVertex vertex;
    vertex.pos = p;
    band.Vertex.PushBack(vertex);
  }
  CloudRenderSection::MetaCloudTriangle triangle;
  for (int k : {0, 1, 2}) triangle.idx.PushBack(k);
  band.Triangle.PushBack(triangle);
  band.m_cylindricalProjection = true;
  // For a cylindrical shape this is 90 degrees of arc and a height of 50. The expected height
  // below comes from here and not from the cloud's own size of 300 by 100.
  band.m_size = {90.0f, 50.0f};
  band.m_startTexCoord.PushBack(0);
  band.m_startTexCoord.PushBack(256);
  band.m_endTexCoord.PushBack(1024);
  band.m_endTexCoord.PushBack(512);
  config.Impostor.PushBack(band);
  CloudRenderSection::Clouds runtime;
  runtime.CloudLevel = 1.0f;
  runtime.List.PushBack(MakeCloud(0.0f));         // impostor 0
  runtime.List.PushBack(MakeCloud(0.0f, 1200.0f));  // impostor 1
  // Some cloud has to stay hidden. Placing this one out of view settles which, so the two under
  // test are sure to be the visible ones.
  runtime.List.PushBack(MakeCloud(3.14159265f));     // behind the camera: stays the hidden one
  clouds.SetClouds(config, runtime, atlas.get());
  SkyRef<KIV::CCamera> camera = Camera();
  Frames(clouds, camera.get(), 200);
  ASSERT_EQ(clouds.GetActiveClouds().size(), 2u);
  // One more frame, so that the buffers examined were built with both clouds already active.
  Frames(clouds, camera.get(), 1);
  // Four vertices of the card and three of the band; the triangles are two and one.
  EXPECT_EQ(clouds.GetVertexTotal(), 7u);
  EXPECT_EQ(clouds.GetTriangleTotal(), 3u);
  // The current set is asked for after the last frame, since the pass alternates between two sets
  // of buffers.
  const auto* v = reinterpret_cast<const CloudRenderSection::CloudVertex*>(clouds.GetVertexBuffer(clouds.GetCurrentSet())->GetData());
  const KIV::CIndexBuffer* indices = clouds.GetIndexBuffer(clouds.GetCurrentSet());
  // Which vertices are the card's: the active list's order.
  const bool cardFirst = clouds.GetRuntime().List[clouds.GetActiveClouds()[0]].ImpostorIndex == 0;
  // The order of the active list is not fixed, so the offset follows whichever shape comes first:
  // the band starts after 4 card vertices, or the card after 3 band vertices.
  const CloudRenderSection::CloudVertex* card = cardFirst ? v : v + 3;
  const CloudRenderSection::CloudVertex* cylinder = cardFirst ? v + 4 : v;
  // The card faces the viewer 800 m away (the camera's -z side, elevation and azimuth 0).
  const Cloud& cardCloud = clouds.GetRuntime().List[0];
  EXPECT_NEAR(cardCloud.Position.z, -800.0f, 1e-3f);
  // The card is centred on its cloud: half of the width 300 is 150 and half of the height 100 is
  // 50, so corner 0 lies at -150, -50 and corner 2 at the opposite end.
  EXPECT_NEAR(card[0].position[0], -150.0f, 1e-3f);
  EXPECT_NEAR(card[0].position[1], -50.0f, 1e-3f);
  EXPECT_NEAR(card[2].position[0], 150.0f, 1e-3f);
  EXPECT_NEAR(card[0].uv[0], 0.25f, 1e-6f);
  EXPECT_NEAR(card[0].uv[1], 0.5f, 1e-6f);  // V1: the bottom of the shape
  EXPECT_NEAR(card[2].uv[0], 0.75f, 1e-6f);
  // Texture v runs downward, so the top corner takes the start of the rectangle, 0, and the bottom
  // corner its end, 256 / 512 = 0.5.
  EXPECT_NEAR(card[2].uv[1], 0.0f, 1e-6f);
  // The band's first vertex at angle 0 lies at the band's distance on x; at 90 degrees of 90, u is U1.
  EXPECT_NEAR(cylinder[0].position[0], 1200.0f, 1e-2f);
  EXPECT_NEAR(cylinder[0].position[1], 0.0f, 1e-4f);
  // y is 1 at this vertex, so it lies at the full band height of 50.
  EXPECT_NEAR(cylinder[1].position[1], 50.0f, 1e-4f);
  EXPECT_NEAR(cylinder[1].uv[0], 1.0f, 1e-5f);
  EXPECT_NEAR(cylinder[1].uv[1], 0.5f, 1e-5f);
  // The second shape's indices follow the first one's vertices.
  const KIV::uint32 base = cardFirst ? 4u : 3u;
  // The second shape's indices begin after 6 entries if the card came first, or after 3 if the
  // band did.
  const KIV::uint32 second = cardFirst ? 6u : 3u;
  EXPECT_GE(indices->GetIndex(second), base);
  // Three triangles have nine indices, and each must name one of the seven vertices.
  for (KIV::uint32 i = 0; i < 9; ++i) EXPECT_LT(indices->GetIndex(i), 7u);
}

// The file mixes good and bad entries: a texture that does not exist, a shape that can be drawn,
// one whose triangle names vertex 4 although it has a single vertex, and a cloud with a mass of 0.
// Loading still succeeds.
TEST_F(CloudPassTest, TheCloudFileGivesShapesCloudsAndAtlasAndBadNumbersAreMended) {
  ASSERT_TRUE(MakeImage("Clouds.xml",
                        "<?xml version=\"1.0\"?>\n<CloudSection CloudLevel=\"0.5\" MaxSpeed=\"0.1\" Damping=\"0.3\">\n"
                        "  <Texture TexturePath=\"Missing.dds\"/>\n"
                        "  <Impostor m_size=\"300,100\" m_startTexCoord=\"0;0\" m_endTexCoord=\"512;256\">\n"
                        "    <Vertex pos=\"0,0,0\"/><Vertex pos=\"1,0,0\"/><Vertex pos=\"1,1,0\"/>\n"
                        "    <Triangle idx=\"0;1;2\"/>\n  </Impostor>\n"
                        "  <Impostor m_cylindricalProjection=\"true\"><Vertex pos=\"1,0,0\"/><Triangle idx=\"0;0;4\"/></Impostor>\n"
                        "  <Clouds Direction=\"0.5\" Mass=\"0\" Distance=\"800\"/>\n  <Clouds Direction=\"1\" Mass=\"2\"/>\n"
                        "  <Clouds Direction=\"2\" Mass=\"3\"/>\n</CloudSection>\n"));
  CloudRenderSection clouds;
  ASSERT_EQ(clouds.Initialize(Device(), nullptr), 1);
  EXPECT_TRUE(clouds.LoadClouds("Clouds.xml"));
  const CloudRenderSection::Clouds& runtime = clouds.GetRuntime();
  EXPECT_FLOAT_EQ(runtime.CloudLevel, 0.5f);
  EXPECT_FLOAT_EQ(runtime.MaxSpeed, 0.1f);
  EXPECT_FLOAT_EQ(runtime.Damping, 0.3f);
  ASSERT_EQ(runtime.List.Count(), 3);
  ASSERT_EQ(clouds.GetConfig().Impostor.Count(), 2);
  // The flag selects the end coordinates and the 0 their x part, so this reads the 512 of the
  // first shape.
  EXPECT_EQ(clouds.GetConfig().Impostor[0].TexCoord(true, 0), 512u);
  EXPECT_TRUE(clouds.GetConfig().Impostor[0].IsDrawable());
  EXPECT_FALSE(clouds.GetConfig().Impostor[1].IsDrawable());
  EXPECT_TRUE(clouds.GetConfig().Impostor[1].m_cylindricalProjection);
  // Clouds are dealt out to the shapes in turn. With three clouds and two shapes the indices are
  // 0, 1, 0, whether or not the shape can be drawn.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(runtime.List[k].ImpostorIndex, k % 2);
  EXPECT_FLOAT_EQ(runtime.List[0].Mass, 1.0f);  // a zero mass would stop the drift with a division by 0
  EXPECT_FLOAT_EQ(runtime.List[2].Mass, 3.0f);
  EXPECT_FLOAT_EQ(runtime.List[0].Distance, 800.0f);
  EXPECT_EQ(clouds.GetAtlas(), nullptr);  // the atlas does not load: the clouds are not drawn
  // No file: no clouds.
  EXPECT_FALSE(clouds.LoadClouds("Nowhere.xml"));
  // A failed load also clears what the earlier file had given, so the counts fall from 3 clouds
  // and 2 shapes to 0.
  EXPECT_EQ(clouds.GetRuntime().List.Count(), 0);
  EXPECT_EQ(clouds.GetConfig().Impostor.Count(), 0);
}

TEST_F(CloudPassTest, TheCloudsAreDrawnTwiceWithTheSkyColoursAndTheSunByTheView) {
  CloudRenderSection clouds;
  ASSERT_EQ(clouds.Initialize(Device(), nullptr), 1);
  SkyRef<KIV::CCamera> camera = Camera();
  EXPECT_EQ(clouds.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.02f), 1);  // no atlas: nothing
  // Fill hands over the atlas along with the clouds; until then Render returned 1 without having
  // anything to draw.
  Fill(clouds, 4, 1.0f);
  Frames(clouds, camera.get(), 100);
  SceneEnvSettings env;
  env.DynamicSky.CloudsLuminanceContribution = 2.0f;
  // These colours are bytes. They are divided by 255 and then squared, so 51 becomes 0.2 and then
  // 0.04.
  env.DynamicSky.TerrainAmbientColor = {255, 0, 51, 255};
  env.DynamicSky.CloudSunMinMultiplier = 1.0f;
  env.DynamicSky.CloudSunMaxMultiplier = 3.0f;
  // This direction and the unturned camera give the largest multiplier, 3, below. Turning either
  // one changes the expected value.
  const float sunAway[3] = {0.0f, 0.0f, -1.0f};
  clouds.ApplySky(env, sunAway);
  // A contribution of 2 ends at 255, the most that a byte can hold.
  EXPECT_EQ(clouds.GetAlphaReference(), 255);
  const std::vector<float> terrain = Floats(clouds.GetEffect(), "g_v4AmbientTerrain");
  ASSERT_EQ(terrain.size(), 4u);
  EXPECT_FLOAT_EQ(terrain[0], 1.0f);
  EXPECT_FLOAT_EQ(terrain[1], 0.0f);
  EXPECT_NEAR(terrain[2], 0.04f, 1e-6f);
  Device()->ClearDrawLog();
  EXPECT_EQ(clouds.Render(Device(), camera.get(), 0, nullptr, 0, 0.0f, 0.02f), 1);
  std::vector<std::string> techniques;
  for (const auto& call : Device()->GetDrawLog()) {
    // Only the indexed draws are counted; other logged calls carry no geometry of the clouds.
    if (call.call == "DrawIndexedPrimitive") techniques.push_back(call.technique);
  }
  EXPECT_EQ(techniques.size(), 2u);
  // Looking away from the sun: the full multiplier.
  EXPECT_EQ(Floats(clouds.GetEffect(), "g_sunMultiplier"), std::vector<float>{3.0f});
  // The weather scales its cloudiness and wind by the environment's multipliers.
  env.DynamicSky.CloudLevelMultiplier = 0.5f;
  env.DynamicSky.WindSpeedMultiplier = 2.0f;
  // The new multipliers have to reach the pass before SetWeather uses them: 0.8 * 0.5 = 0.4 for
  // the level and 0.25 * 2 = 0.5 for the wind.
  clouds.ApplySky(env, sunAway);
  clouds.SetWeather(0.8f, 0.25f);
  EXPECT_FLOAT_EQ(clouds.GetRuntime().CloudLevel, 0.4f);
  EXPECT_FLOAT_EQ(clouds.GetWindSpeed(), 0.5f);
  // The buffer sets alternate.
  const int set = clouds.GetCurrentSet();
  clouds.Refresh();
  // There are two sets, 0 and 1, so 1 - set names the other one.
  EXPECT_EQ(clouds.GetCurrentSet(), 1 - set);
}

}  // namespace
