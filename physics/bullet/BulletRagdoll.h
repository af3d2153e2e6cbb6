#pragma once
// Ragdolls: capsule bodies joined by hinge and cone-twist joints, built from the ragdoll
// configuration file, and the reflected records of that file.
#include <memory>
#include <utility>
#include <vector>

#include "genericlib/CObjectId.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"

class btCollisionObject;
class btCollisionShape;
class btDiscreteDynamicsWorld;
class btRigidBody;
class btTypedConstraint;

namespace CollisionLib {
class Terrain;
}
namespace KIV::Metadata {
class Class;
}

// ---- configuration records ----

class ShapeData {
 public:
  virtual const CObjectId& GetClassID() const;
  virtual ~ShapeData() = default;
  // A new library shape (null for the base record).
  virtual btCollisionShape* CreateShape() const { return nullptr; }
  static KIV::Metadata::Class* GetMetadata();
  CObjectId ID;
};

// A capsule along x.
class CapusleXShapeData : public ShapeData {
 public:
  const CObjectId& GetClassID() const override;
  btCollisionShape* CreateShape() const override;
  static KIV::Metadata::Class* GetMetadata();
  float Radius = 1.0f;
  float Height = 1.0f;
};

class RigidBodyData {
 public:
  RigidBodyData() = default;
  RigidBodyData(const RigidBodyData&) = delete;
  RigidBodyData& operator=(const RigidBodyData&) = delete;
  ~RigidBodyData();
  static KIV::Metadata::Class* GetMetadata();

  CObjectId BodyName;
  KIV::GVector3 Position;
  KIV::GVector3 Basis;
  float Mass = 0.0f;
  KIV::GVector3 Inertia;
  float LinearDamping = 0.99f;
  float AngularDamping = 0.99f;
  float Friction = 0.5f;
  float Restitution = 0.5f;
  float LinearSleepingThreshold = 1.0f;
  float AngularSleepingThreshold = 1.0f;
  float DeactivationTime = 0.8f;
  ShapeData* Shape = nullptr;  // owned
};

class JointData {
 public:
  virtual const CObjectId& GetClassID() const;
  virtual ~JointData() = default;
  // The library joint between two bodies (null for the base record).
  virtual btTypedConstraint* CreateJoint(btRigidBody& a, btRigidBody& b) const;
  static KIV::Metadata::Class* GetMetadata();

  CObjectId JointName;
  CObjectId BodyNameA;
  CObjectId BodyNameB;
  KIV::GVector3 PositionA;
  KIV::GVector3 PositionB;
  KIV::GVector3 BasisA;  // Euler angles in degrees
  KIV::GVector3 BasisB;
};

class HingeJointData : public JointData {
 public:
  const CObjectId& GetClassID() const override;
  btTypedConstraint* CreateJoint(btRigidBody& a, btRigidBody& b) const override;
  static KIV::Metadata::Class* GetMetadata();
  float LowerLimit = 0.0f;
  float UpperLimit = 0.0f;
  float Softness = 0.9f;
  float BiasFactor = 0.3f;
  float RelaxationFactor = 1.0f;
  int32_t NumIterations = -1;
  bool EnableAngularMotor = false;
  float MotorTargetVelocity = 0.0f;
  float MaxMotorImpulse = 0.0f;
};

class ConeJointData : public JointData {
 public:
  const CObjectId& GetClassID() const override;
  btTypedConstraint* CreateJoint(btRigidBody& a, btRigidBody& b) const override;
  static KIV::Metadata::Class* GetMetadata();
  float SwingSpan1 = 0.0f;
  float SwingSpan2 = 0.0f;
  float TwistSpan = 0.0f;
  float Damping = 0.0f;
  float Softness = 1.0f;
  float BiasFactor = 0.3f;
  float RelaxationFactor = 1.0f;
  int32_t NumIterations = -1;
  bool MotorEnabled = false;
  float MaxMotorImpulse = 0.0f;
};

class btRagdollConfig {
 public:
  btRagdollConfig() = default;
  btRagdollConfig(const btRagdollConfig&) = delete;
  btRagdollConfig& operator=(const btRagdollConfig&) = delete;
  ~btRagdollConfig();
  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<RigidBodyData*> RigidBody;  // owned
  KIV::CGrowableArray<JointData*> Joint;          // owned
};

namespace Physics {

class BulletWorld;

// The bodies and joints built from a configuration; owns them and the bodies' shapes.
class RagdollBuild {
 public:
  RagdollBuild() = default;
  RagdollBuild(const RagdollBuild&) = delete;
  RagdollBuild& operator=(const RagdollBuild&) = delete;
  ~RagdollBuild();

  // Bodies of the entries with a sound shape, then the joints whose two bodies exist and differ.
  void Build(const btRagdollConfig& config);
  btRigidBody* FindBody(const CObjectId& name) const;

  std::vector<std::pair<uint64_t, btRigidBody*>> bodyMap;  // sorted by name
  std::vector<std::pair<uint64_t, btTypedConstraint*>> jointMap;
  std::vector<btRigidBody*> bodies;
  std::vector<btTypedConstraint*> joints;
  const btRagdollConfig* config = nullptr;
};

class BulletRagdoll {
 public:
  static constexpr const char* kConfigFile = "Data/Physics/RagdollConfig.xml";

  struct Bone {
    const char* name;  // the caller's text
    KIV::GMatrix matrix;
    KIV::GVector3 offset;
  };

  BulletRagdoll(BulletWorld& world, btDiscreteDynamicsWorld& dynamics, CollisionLib::Terrain* terrain);
  BulletRagdoll(const BulletRagdoll&) = delete;
  BulletRagdoll& operator=(const BulletRagdoll&) = delete;
  ~BulletRagdoll();

  uint64_t GetClassID() const;
  // Builds the bodies and joints from the configuration file, read once by the world for all its
  // ragdolls; only the first call builds.
  void Load(const char* fileName = kConfigFile);
  void CollectJoints();
  // Raises the whole ragdoll, pose kept, out of the ground and the static bodies its world holds,
  // then puts the bodies in that world.
  void AddBodies();
  void RemoveBodies();
  void AddJoints();
  void RemoveJoints();
  int FindBone(const char* name) const;
  int FindBody(const char* name) const;
  void GetBodyMatrix(int body, KIV::GMatrix& out) const;
  void SetBodyMatrix(int body, const KIV::GMatrix& matrix);
  void ApplyForce(int body, const KIV::GVector3& force);
  void SetVelocity(int body, const KIV::GVector3& velocity);
  KIV::GVector3 GetVelocity(int body) const;
  void AddBone(const char* name, const KIV::GMatrix& matrix, const KIV::GVector3& offset);
  void SetBoneMatrix(int bone, const KIV::GMatrix& matrix);

  // How deep the lowest point of the deepest body lies under the terrain below it (0 when every
  // body is above it, or there is no terrain under them).
  float GetDeepestGroundDepth() const;
  // The height of the body's middle above the terrain or the static body under it, whichever is
  // higher; false when neither is under it.
  bool GetClearance(int body, float& height) const;

  int GetBodyCount() const { return m_bodies.Count(); }
  int GetJointCount() const { return m_joints.Count(); }
  btRigidBody* GetBody(int index) const { return m_bodies[index]; }
  btTypedConstraint* GetJoint(int index) const { return m_joints[index]; }
  int GetBoneCount() const { return m_bones.Count(); }
  const Bone& GetBone(int index) const { return m_bones[index]; }
  // Its place in the world's list, kept on every body so that a contact names its ragdoll.
  void SetIndex(int index);
  // How far the last AddBodies raised the ragdoll, and the static bodies it touched since.
  float GetStartLift() const { return m_startLift; }
  int GetTouchedStaticCount() const { return static_cast<int>(m_touchedStatics.size()); }
  void NoteStaticTouch(const btCollisionObject* object);

 private:
  float GroundDepth(const btRigidBody& body) const;

  KIV::CGrowableArray<Bone> m_bones;
  KIV::CGrowableArray<btTypedConstraint*> m_joints;
  KIV::CGrowableArray<btRigidBody*> m_bodies;
  BulletWorld& m_world;
  btDiscreteDynamicsWorld& m_dynamics;
  CollisionLib::Terrain* m_terrain;
  std::shared_ptr<const btRagdollConfig> m_config;  // shared with the world's other ragdolls
  RagdollBuild* m_build = nullptr;
  bool m_bodiesAdded = false;
  bool m_jointsAdded = false;
  int m_index = -1;
  float m_startLift = 0.0f;
  std::vector<const btCollisionObject*> m_touchedStatics;

  // The height the ragdoll must rise so that no body starts below the ground or inside a static.
  float ClearanceLift(int mask);
};

}  // namespace Physics
