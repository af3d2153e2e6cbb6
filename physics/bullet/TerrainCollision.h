#pragma once
// Collision of rigid bodies with the track's terrain: one shape that stands for the whole terrain, a
// collision configuration that routes every pair with that shape to the terrain algorithm, and the
// algorithm, which makes contact points by asking each body's terrain follower (kept in its contact
// record) instead of testing triangles.
#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btConcaveShape.h>

namespace CollisionLib {
class Terrain;
}

class btTerrainMeshShape : public btConcaveShape {
 public:
  static constexpr int kShapeType = CUSTOM_CONCAVE_SHAPE_TYPE;  // 29

  explicit btTerrainMeshShape(CollisionLib::Terrain* terrain);

  // The terrain's box, 10 units higher; the transform is ignored.
  void getAabb(const btTransform& transform, btVector3& aabbMin, btVector3& aabbMax) const override;
  void processAllTriangles(btTriangleCallback*, const btVector3&, const btVector3&) const override {}
  void calculateLocalInertia(btScalar, btVector3& inertia) const override { inertia.setValue(0, 0, 0); }
  void setLocalScaling(const btVector3& scaling) override { m_scaling = scaling; }
  const btVector3& getLocalScaling() const override { return m_scaling; }
  const char* getName() const override { return "ADJMESH"; }

  CollisionLib::Terrain* GetTerrain() const { return m_terrain; }

 private:
  CollisionLib::Terrain* m_terrain;
  btVector3 m_scaling{1, 1, 1};
};

class btAdjCollisionAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  btAdjCollisionAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                          const btCollisionObjectWrapper* body1, bool terrainFirst);
  ~btAdjCollisionAlgorithm() override;

  void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                        const btDispatcherInfo& info, btManifoldResult* result) override;
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1.0f;
  }
  void getAllContactManifolds(btManifoldArray& manifolds) override;

  struct CreateFunc : public btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override;
  };

 private:
  bool m_terrainFirst;
  btDispatcher* m_dispatcher;
  btPersistentManifold* m_manifold = nullptr;
};

class btAdjCollisionConfiguration : public btDefaultCollisionConfiguration {
 public:
  explicit btAdjCollisionConfiguration(const btDefaultCollisionConstructionInfo& info);
  ~btAdjCollisionConfiguration() override;
  btCollisionAlgorithmCreateFunc* getCollisionAlgorithmCreateFunc(int type0, int type1) override;
  // Whether pairs of these shape types get the library's convex pair test and it makes no perturbed
  // queries, so a test that finds no point adds none. The iterations may be set after the
  // configuration is made, and each algorithm keeps the count it was made with: so once a call has
  // seen a non-zero count, no pair is plain any more, even after the count is set back to zero.
  // A caller asks before a pair's algorithm is made, so the count its algorithm copies is seen.
  bool IsPlainConvexPair(int type0, int type1) const;

 private:
  btAdjCollisionAlgorithm::CreateFunc* m_terrainCreateFunc;
  bool m_plainConvexPairs[MAX_BROADPHASE_COLLISION_TYPES][MAX_BROADPHASE_COLLISION_TYPES] = {};
  mutable bool m_perturbedEver = false;
};
