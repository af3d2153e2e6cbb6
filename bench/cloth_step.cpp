// The cloths' per-step work: 16 woken banners of 11 by 5 points (HorizontalSteps 10, VerticalSteps
// 4) in a row, the vehicle 40 m off so that none is touched, stepped at 60 Hz (two relaxation passes).
//   BM_ClothUpdate    one physics step of the manager: every banner's attach points, Verlet step and
//                     the square-root-free relaxation of its links
//   BM_SqrtRelaxation the baseline: the same Verlet step and two passes over the same links, each
//                     link corrected with its true length (one square root per link)
// Goal: the relaxation without square roots costs no more than the one with them (ratio at most 1);
// the cost per step is printed too.
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchRatio.h"
#include "collidables/ClothManager.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/world/Object.h"

namespace {

using PhysicsAnimators::ClothManager;
using V3 = KIV::GVector3;

constexpr int kBanners = 16;
constexpr float kStep = 1.0f / 60.0f;

class Pole : public Physics::Object {
 public:
  Pole(float x, float z, KIV::uint64 mask) {
    m_matrix = KIV::GMatrix::IDENTITY;
    m_matrix.m[3][0] = x;
    m_matrix.m[3][2] = z;
    SetBehaviourMask(mask);
  }
  void GetMatrix(KIV::GMatrix& out) const override { out = m_matrix; }

 private:
  KIV::GMatrix m_matrix;
};

struct Scene {
  Scene() {
    const Physics::CollisionCategory* category = Physics::CollisionCategoryTable::FindOrAdd(CObjectId("BenchPole"));
    auto* dictionary = static_cast<ClothManager::ClothDictionary*>(
        ClothManager::ClothDictionary::GetMetadata()->GetInstancer()->Create());
    ClothManager::ClothProperties banner;
    banner.Flag = "Banner";
    banner.ObjectCollisionBehaviourTypeId = CObjectId("BenchPole");
    banner.HorizontalSteps = 10;
    banner.VerticalSteps = 4;
    banner.MaxDistance = 9.0f;
    banner.LinkReductionFactor = 0.02f;
    banner.AttachPoints.Resize(1);
    banner.AttachPoints[0] = {CObjectId("Bottom"), CObjectId("Top")};
    dictionary->Cloth.PushBack(banner);
    PhysicsAnimators::InstallClothDictionary(dictionary, "bench");
    manager = std::make_unique<ClothManager>();
    // Each pair of poles 8 m apart, the pairs 12 m apart: one banner per pair.
    for (int i = 0; i < 2 * kBanners; ++i) {
      const float x = static_cast<float>(i / 2) * 20.0f + (i % 2 == 0 ? 0.0f : 8.0f);
      slots[i].body = MemNew<Pole>(x, 0.0f, category != nullptr ? category->mask : 0);
    }
    pair.top = {0.0f, 2.4f, 0.0f};
    pair.bottom = {0.0f, 0.4f, 0.0f};
    for (int i = 0; i < kBanners; ++i) {
      ClothManager::ClothInstance* cloth = manager->SpawnCloth(0, &slots[2 * i + 1], &slots[2 * i], 0);
      if (cloth == nullptr) continue;
      cloth->Init(0, &slots[2 * i + 1], &slots[2 * i], 20, &pair, true);
      cloth->SetActivated(true);
    }
  }
  CollidablePoolSlot slots[2 * kBanners];
  ClothManager::ResolvedAttachPair pair;
  std::unique_ptr<ClothManager> manager;
};

Scene& GetScene() {
  static Scene scene;
  return scene;
}

// The baseline's copy of the banners: points (current, previous) and links, relaxed with lengths.
struct SqrtCloths {
  struct Link {
    int a, b;
    float rest;
    bool pinned;
  };
  struct Cloth {
    std::vector<V3> p, q;
    std::vector<Link> links;
    int d = 0, r = 0;
  };
  explicit SqrtCloths(const ClothManager& manager) {
    for (const auto& source : manager.GetCloths()) {
      if (!source.IsActive()) continue;
      Cloth c;
      c.d = source.GetPointsPerRow();
      c.r = source.GetRows();
      for (int i = 0; i < c.d * c.r; ++i) {
        c.p.push_back(source.GetPositions()[2 * i]);
        c.q.push_back(source.GetPositions()[2 * i + 1]);
      }
      for (int k = 0; k < source.GetLinksInUse(); ++k) {
        const auto& l = source.GetLinks()[k];
        c.links.push_back({l.first / 2, l.second / 2, l.rest, l.pinned});
      }
      cloths.push_back(std::move(c));
    }
  }
  void Step(float dt, const V3& wind) {
    const float dt2 = dt * dt;
    for (Cloth& c : cloths) {
      const V3 a{wind.x * 0.5f, wind.y * 0.5f - 9.8f, wind.z * 0.5f};
      for (int i = 0; i < c.r; ++i) {
        for (int j = 1; j + 1 < c.d; ++j) {
          V3& p = c.p[i * c.d + j];
          V3& q = c.q[i * c.d + j];
          const V3 before = p;
          p = {p.x + (p.x - q.x) * 0.9f + a.x * dt2, p.y + (p.y - q.y) * 0.9f + a.y * dt2, p.z + (p.z - q.z) * 0.9f + a.z * dt2};
          q = before;
        }
      }
      for (int pass = 0; pass < 2; ++pass) {
        for (const Link& l : c.links) {
          V3& p1 = c.p[l.a];
          V3& p2 = c.p[l.b];
          const V3 d{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
          const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
          if (!(length > 0.0f)) continue;
          const float s = (length - l.rest) / length;
          if (l.pinned) {
            p2 = {p2.x - d.x * s, p2.y - d.y * s, p2.z - d.z * s};
          } else {
            p1 = {p1.x + d.x * s * 0.5f, p1.y + d.y * s * 0.5f, p1.z + d.z * s * 0.5f};
            p2 = {p2.x - d.x * s * 0.5f, p2.y - d.y * s * 0.5f, p2.z - d.z * s * 0.5f};
          }
        }
      }
    }
  }
  std::vector<Cloth> cloths;
};

void BM_ClothUpdate(benchmark::State& state) {
  Scene& scene = GetScene();
  int stepped = 0;
  for (const auto& cloth : scene.manager->GetCloths()) stepped += cloth.IsActivated() ? 1 : 0;
  for (auto _ : state) {
    scene.manager->Update(kStep, {150.0f, 1.0f, 40.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.5f});
    benchmark::DoNotOptimize(scene.manager->GetCloth(0).GetPoint(2, 5));
  }
  state.counters["banners"] = static_cast<double>(stepped);
}

void BM_SqrtRelaxation(benchmark::State& state) {
  SqrtCloths cloths(*GetScene().manager);
  for (auto _ : state) {
    cloths.Step(kStep, {1.0f, 0.0f, 0.5f});
    benchmark::DoNotOptimize(cloths.cloths[0].p[27]);
  }
  state.counters["banners"] = static_cast<double>(cloths.cloths.size());
}

BENCHMARK(BM_ClothUpdate)->Repetitions(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqrtRelaxation)->Repetitions(3)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("cloth step without / with square roots, 16 banners", "BM_ClothUpdate", "BM_SqrtRelaxation");
  const double us = reporter.Time("BM_ClothUpdate");
  if (us >= 0.0) std::printf("%-48s %8.2f us per physics step\n", "cloth step, 16 banners of 11 x 5 points", us);
  benchmark::Shutdown();
  return 0;
}
