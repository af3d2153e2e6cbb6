// A race camera following a rider round the sample track: its records come from the camera file
// fragments, its provider from the provider factory, and the five smoothing behaviours shape the view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cameralib/BaseTarget.h"
#include "cameralib/Camera.h"
#include "cameralib/CameraData.h"
#include "cameralib/SmoothingBehaviours.h"
#include "cameralib/TargetProvider.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "physics/splines/SampledSpline.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace camerafollow_tests {

using namespace cameralib;
using KIV::GMatrix;
using KIV::GVector3;

GVector3 Lerp(const GVector3& a, const GVector3& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
float Distance(const GVector3& a, const GVector3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}
GVector3 Unit(const GVector3& v) {
  const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / l, v.y / l, v.z / l};
}
GVector3 Cross(const GVector3& a, const GVector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The sample track's main line: its points and tangents.
struct MainLine {
  std::vector<GVector3> points;
  std::vector<GVector3> tangents;
};

// Loaded from the game folder, mounted the way the game mounts it, then unmounted again.
bool LoadMainLine(MainLine& line) {
#ifndef ZEPH_GAME_DIR
  (void)line;
  return false;
#else
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(ZEPH_GAME_DIR);
  bool loaded = false;
  if (MountGameArchives(nullptr)) {
    static CZL_SampledSpline splines[32];
    CZL_SampledSpline* slots[32];
    for (int i = 0; i < 32; ++i) slots[i] = &splines[i];
    if (CZL_SampledSpline::LoadPackage("Data\\Tracks\\SampleTrack\\SampleTrack.buf", slots, 32, nullptr) >= 1 &&
        std::strcmp(splines[0].Name, "AIGuidanceSpline") == 0) {
      for (int i = 0; i < splines[0].SampleCount; ++i) {
        line.points.push_back(splines[0].Sample[i].Point);
        line.tangents.push_back(splines[0].Sample[i].Tangent);
      }
      loaded = line.points.size() > 2;
    }
    UnmountGameArchives();
  }
  std::filesystem::current_path(previous);
  return loaded;
#endif
}

// A rider riding the main line at 15 m/s: frame 0 is the bike, part 4 the same frame.
struct SplineRider : CZL_BaseTarget {
  explicit SplineRider(const MainLine& line) : spline(line) {}
  const MainLine& spline;
  float at = 0.0f;  // in samples
  GMatrix frame = GMatrix::IDENTITY;
  GVector3 velocity;

  // A cut (teleport) keeps the riding velocity.
  void Place(float samples, float dt, bool cut = false) {
    at = std::fmod(samples, static_cast<float>(spline.points.size() - 1));
    const size_t i = static_cast<size_t>(at);
    const float t = at - static_cast<float>(i);
    const GVector3 p = Lerp(spline.points[i], spline.points[i + 1], t);
    const GVector3 forward = Unit(Lerp(spline.tangents[i], spline.tangents[i + 1], t));
    const GVector3 right = Unit(Cross({0, 1, 0}, forward));
    const GVector3 up = Cross(forward, right);
    const GVector3 previous{frame.m[3][0], frame.m[3][1], frame.m[3][2]};
    const GVector3 rows[4] = {right, up, forward, {p.x, p.y + 0.8f, p.z}};
    for (int r = 0; r < 4; ++r) {
      frame.m[r][0] = rows[r].x;
      frame.m[r][1] = rows[r].y;
      frame.m[r][2] = rows[r].z;
    }
    if (dt > 0.0f && !cut) velocity = {(rows[3].x - previous.x) / dt, (rows[3].y - previous.y) / dt, (rows[3].z - previous.z) / dt};
  }
  const GMatrix& GetMatrix(int index) const override {
    (void)index;
    return frame;
  }
  float GetSpeed() const override { return std::sqrt(velocity.Dot(velocity)); }
  GVector3 GetVelocity() const override { return velocity; }
};

// A chase camera: 6 m behind and 2.5 m above the provider's frame, looking at it.
class ChaseCamera : public CZL_Camera {
 public:
  void Update(SZL_CameraData& context) override {
    context.m_pTargetProvider = GetTargetProvider();
    GMatrix aim;
    GetCameraTargetMatrix(context, aim);
    const GVector3 target{aim.m[3][0], aim.m[3][1], aim.m[3][2]};
    const GVector3 forward{aim.m[2][0], aim.m[2][1], aim.m[2][2]};
    context.m_vPosition = {target.x - forward.x * 6.0f, target.y + 2.5f, target.z - forward.z * 6.0f};
    context.m_vInterest = target;
    m_vOwnInterest = target;
  }
  GVector3 m_vOwnInterest;
};

struct View {
  GVector3 position, interest, own;
};

std::string Fixture(const char* name) {
  std::ifstream in(std::string(CAMERALIB_TEST_DATA) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class CameraFollow : public xmltest::XmlFolderTest {
 protected:
  // The elements of the fragment, each read into a record of the class its "Record" attribute names
  // (provider entries: the family their "m_uiClassId" names).
  std::vector<void*> Read(const char* fixture, const char* documentName) {
    std::vector<void*> records;
    const std::string text = Fixture(fixture);
    CZL_XmlDoc* doc = Parse(std::string("Data/Cameras/") + documentName, text);
    if (doc == nullptr) return records;
    static const std::map<std::string, const KIV::Metadata::Class*> classes{
        {"cameralib::CZL_BehavScreenSpaceSmorzerSZL_Params", CZL_BehavScreenSpaceSmorzer::SZL_Params::GetMetadata()},
        {"cameralib::CZL_BehavAngularSmorzerSZL_Params", CZL_BehavAngularSmorzer::SZL_Params::GetMetadata()},
        {"cameralib::CZL_BehavLinearSmorzerSZL_Params", CZL_BehavLinearSmorzer::SZL_Params::GetMetadata()},
        {"cameralib::CZL_BehavInterestSmorzerSZL_Params", CZL_BehavInterestSmorzer::SZL_Params::GetMetadata()},
        {"cameralib::CZL_BehavAnticipationSZL_Params", CZL_BehavAnticipation::SZL_Params::GetMetadata()},
    };
    for (CZL_XmlElement* e = doc->GetRoot()->GetFirstChild(); e != nullptr; e = e->GetNext()) {
      if (!e->IsElement()) continue;
      const KIV::Metadata::Class* cls = CZL_TargetProvider::SZL_Params::GetMetadata();
      if (e->HasAttribute(u"Record")) {
        char name[256] = {};
        const char16_t* wide = e->GetAttributeW(u"Record");
        for (int i = 0; wide[i] != 0 && i < 255; ++i) name[i] = static_cast<char>(wide[i]);
        auto it = classes.find(name);
        if (it == classes.end()) continue;
        cls = it->second;
      }
      XmlMetadataReader reader;
      void* record = reader.ReadElement(e, nullptr, cls);
      if (record != nullptr) {
        records.push_back(record);
        m_made.push_back({record, cls});
      }
    }
    CloseNow(doc);
    return records;
  }
  void TearDown() override {
    for (auto& [record, cls] : m_made) cls->GetInstancer()->Destroy(record);
    XmlFolderTest::TearDown();
  }

  // 1,200 frames at 60 per second; frame 600 is a cut.
  std::vector<View> Ride(const MainLine& line) {
    std::vector<View> views;
    const std::vector<void*> behaviours = Read("SmoothingBehaviours.xml", "camerafollow_behaviours.xml");
    const std::vector<void*> providers = Read("TargetProviders.xml", "camerafollow_providers.xml");
    if (behaviours.size() < 5 || providers.size() != 3) {
      ADD_FAILURE() << behaviours.size() << " behaviour and " << providers.size() << " provider records";
      return views;
    }
    CZL_TargetProviderFactory factory;
    ChaseCamera camera;
    camera.SetTargetProvider(
        CZL_TargetProviderFactory::Instance()->Create(static_cast<CZL_TargetProvider::SZL_Params*>(providers[1])));
    // The file's order: screen space, angular, linear, interest, anticipation (then a bare one, unused).
    CZL_Behaviour* made[5] = {MemNew<CZL_BehavScreenSpaceSmorzer>(), MemNew<CZL_BehavAngularSmorzer>(),
                              MemNew<CZL_BehavLinearSmorzer>(), MemNew<CZL_BehavInterestSmorzer>(),
                              MemNew<CZL_BehavAnticipation>()};
    for (int i = 0; i < 5; ++i) {
      made[i]->SetParams(static_cast<CZL_Behaviour::SZL_Params*>(behaviours[i]));
      made[i]->SetOwner(nullptr, &camera);
      camera.AddBehaviour(made[i]);
    }
    SplineRider rider(line);
    SZL_CameraData context;
    context.m_pTarget = &rider;
    const float dt = 1.0f / 60.0f;
    rider.Place(0.0f, 0.0f);
    camera.Activate(context);
    for (int frame = 0; frame < 1200; ++frame) {
      context.BeginFrame();
      rider.Place(0.25f * static_cast<float>(frame) + (frame >= 600 ? 80.0f : 0.0f), dt, frame == 600);
      context.m_fTimeStep = dt;
      context.m_bReset = frame == 600;
      context.m_vTargetPosition = {rider.frame.m[3][0], rider.frame.m[3][1], rider.frame.m[3][2]};
      context.m_vTargetForward = {rider.frame.m[2][0], rider.frame.m[2][1], rider.frame.m[2][2]};
      context.m_vTargetVelocity = rider.velocity;
      CZL_Camera::Run(&camera, context);
      views.push_back({context.m_vPosition, context.m_vInterest, camera.m_vOwnInterest});
    }
    camera.Deactivate(context);
    return views;
  }
  std::vector<std::pair<void*, const KIV::Metadata::Class*>> m_made;
};

TEST_F(CameraFollow, TheInterestLagsTheRiderWithoutJumpsACutRestartsItAndAReplayIsBitForBit) {
  MainLine line;
  if (!LoadMainLine(line)) GTEST_SKIP() << "no game folder with the sample track in this build";
  const std::vector<View> first = Ride(line);
  ASSERT_EQ(first.size(), 1200u);
  float largestLag = 0.0f;
  float totalLag = 0.0f;
  for (size_t i = 0; i < first.size(); ++i) {
    const View& v = first[i];
    ASSERT_TRUE(std::isfinite(v.interest.x) && std::isfinite(v.interest.y) && std::isfinite(v.interest.z)) << i;
    const float lag = Distance(v.interest, v.own);
    largestLag = std::max(largestLag, lag);
    totalLag += lag;
    // At 15 m/s the rider moves 0.25 m a frame; the smoothed interest never jumps far beyond that,
    // except across the cut.
    if (i > 0 && i != 600) {
      EXPECT_LT(Distance(v.interest, first[i - 1].interest), 1.0f) << "frame " << i;
    }
  }
  EXPECT_GT(totalLag / 1200.0f, 0.01f) << "the interest lags";
  EXPECT_LT(largestLag, 5.0f) << "but stays on the rider";
  // On the cut the smoothing restarts from the new shot: across the ground the interest stands where
  // it stood from the rider before the cut (the angular smorzer's lead along the rider's velocity),
  // with no lag from the old shot (the linear smorzer's height band keeps its own lag).
  const View& cut = first[600];
  const View& before = first[599];
  EXPECT_LT(std::hypot((cut.interest.x - cut.own.x) - (before.interest.x - before.own.x),
                       (cut.interest.z - cut.own.z) - (before.interest.z - before.own.z)),
            0.1f);
  EXPECT_GT(Distance(cut.own, first[599].own), 10.0f) << "the cut moved the shot";

  const std::vector<View> second = Ride(line);
  ASSERT_EQ(second.size(), first.size());
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(View)), 0) << "the same views bit for bit";
}

}  // namespace camerafollow_tests
