#pragma once
// Fixtures of the collidable-object tests: a rigid-body world over a flat 400 m square, the
// materials "default" and "Wooden_Fence", a play manager whose main spline is a closed loop, a game
// world whose set holds the track objects the test adds, and the settings file written into the
// test's folder.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SplineWriter.h"
#include "collidables/CollidableObjectManager.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/world/GameWorld.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "gamelibs/tests/ObjectTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/render/RenderObjects.h"
#include "physics/bullet/BulletWorld.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/terrain/AdjMap.h"
#include "physics/tests/TerrainTestSupport.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace colltest {

using objtest::Ref;

// A circle of the radius round the origin, one sample per metre, closed.
inline std::string LoopPackage(float radius) {
  std::vector<float> points;
  const int n = static_cast<int>(2.0f * 3.14159265f * radius);
  for (int i = 0; i < n; ++i) {
    const float a = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(n);
    points.insert(points.end(), {radius * std::cos(a), 0.0f, radius * std::sin(a)});
  }
  return trackmake::WriteSplinePackage({trackmake::SampleAlong("Main", points, true, 4.0f, 4.0f)}, {});
}

struct ManagerDeleter {
  void operator()(CollidableObjectManager* manager) const { MemDelete(manager); }
};
using ManagerPtr = std::unique_ptr<CollidableObjectManager, ManagerDeleter>;

class CollidablesTest : public xmltest::XmlFolderTest {
 protected:
  static constexpr float kRadius = 50.0f;

  void SetUp() override {
    XmlFolderTest::SetUp();
    if (HasFatalFailure()) return;
    CollidableObjectManager::ForgetCategoryLookups();
    terraintest::ResetCatalogue();
    CollisionLib::MaterialsCatalog::GetInstance()->AddMaterial(CObjectId("default"));
    CollisionLib::MaterialsCatalog::GetInstance()->AddMaterial(CObjectId("Wooden_Fence"));
    ASSERT_TRUE(terraintest::LoadMesh(m_map, terraintest::GridMesh(20, 20, 20.0f, terraintest::Flat)));
    m_physics.reset(Physics::BulletWorld::Builder::Create(nullptr, 1000, 1000));
    ASSERT_NE(m_physics, nullptr);
    m_physics->SetTerrain(&m_map);
    const std::string package = LoopPackage(kRadius);
    ASSERT_TRUE(m_play.LoadSplinesFromBuffer(package.data(), package.size()));
    m_race.playManager = &m_play;
  }
  void TearDown() override {
    m_objects.clear();
    m_physics.reset();
    XmlFolderTest::TearDown();
  }

  // The settings file: the processors' and templates' elements given.
  void WriteSettings(const std::string& inner) {
    ASSERT_TRUE(MakeImage("Data/Physics/CollidableObjects.xml",
                          "<CollidableObjectPropertyArray>" + inner + "</CollidableObjectPropertyArray>"));
  }
  ManagerPtr MakeManager(bool online = false) {
    return ManagerPtr(MemNew<CollidableObjectManager>(m_physics.get(), m_race, online));
  }

  // A track object: a box of the given half sizes standing at the point, with text properties,
  // registered in the game world's set.
  KIV::CObject3d* AddObject(const char* name, const KIV::GVector3& at, const KIV::GVector3& half,
                            std::initializer_list<std::pair<const char*, const char*>> texts = {},
                            float scale = 1.0f) {
    KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>(name);
    const float lo[3] = {-half.x, 0.0f, -half.z}, hi[3] = {half.x, 2.0f * half.y, half.z};
    Ref<KIV::CMesh> mesh(objtest::MakeMesh(name, lo, hi));
    object->SetMesh(mesh);
    object->SetLocalBoundingBox(lo, hi);
    const float m[16] = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, at.x, at.y, at.z, 1};
    object->SetLocalMatrix(m);
    for (const auto& [key, value] : texts) objtest::SetString(object, key, value);
    m_objects.emplace_back(object);
    m_world.GetCollidableObjects().RegisterObject3d(nullptr, object);
    return object;
  }
  // The point of the loop at the angle (radians).
  static KIV::GVector3 OnLoop(float angle, float outwards = 0.0f) {
    return {(kRadius + outwards) * std::cos(angle), 0.0f, (kRadius + outwards) * std::sin(angle)};
  }
  static CDeformableCollidableObj3d* Of(KIV::CObject3d* object) { return FindDeformableOf(object); }
  static Physics::ObjectProperties* Entry(const char* name) {
    return CollidableObjectManager::GetObjectTable().PropertyMap.Find(CObjectId(name));
  }

  struct WorldDeleter {
    void operator()(Physics::BulletWorld* world) const { MemDelete(world); }
  };
  struct ObjectRelease {
    void operator()(KIV::CObject3d* object) const { KIV::SafeRelease(object); }
  };
  CZL_AdjMap m_map;
  std::unique_ptr<Physics::BulletWorld, WorldDeleter> m_physics;
  CZL_PlayManager m_play;
  CollidableRaceRecord m_race;
  CGameWorld m_world;
  std::vector<std::unique_ptr<KIV::CObject3d, ObjectRelease>> m_objects;
};

// The settings of one static processor taking every object, and the "default" template.
inline std::string StaticProcessor(int pool, const char* extra = "") {
  return "<processorParameters ClassID=\"StaticProcessorParameters\" Id=\"StaticObjects\" poolSize=\"" +
         std::to_string(pool) + "\" onlinePoolSize=\"2\" minDim=\"0\" maxDim=\"1000\" notify=\"true\" " + extra +
         "/>";
}
inline const char* kDefaultTemplate = "<collidableObject id=\"default\" collisionShapeType=\"1\"/>";

}  // namespace colltest
