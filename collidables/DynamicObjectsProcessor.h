#pragma once
// DynamicObjectsProcessor: the movable track objects riders push and knock over (cones, hay bales).
// A spline processor whose window of bodies follows the reference rider; on top of it, every
// instance keeps a curve follower (so an object carried away keeps a place along the track), its
// initial and rest poses and two pending switches between kinematic and dynamic mode. A body seen
// moving takes the reference key and so stays inside the window until it comes to rest.
//
// Replays reach it through the manager's state operations: three bit-packed samples (dynamics: the
// moving bodies' poses and velocities; graphics: the 3D objects' poses, for display and
// interpolation; objects: the whole scene, restored after a jump).
#include "collidables/SplineCollidableObjectsProcessor.h"
#include "physics/splines/CurveFollower.h"

// The per-instance record of a movable object (owned by its instance).
struct ObjectInstanceState {
  CZL_CurveFollower follower;
  KIV::GVector3 initialPosition;
  KIV::GQuaternion initialRotation;
  KIV::GVector3 restPosition;
  KIV::GQuaternion restRotation;
  // The matrix the rest pose was last taken from and the pose it gave (see TakeRestPose).
  struct RestSource {
    KIV::GMatrix matrix;
    KIV::GQuaternion rotation;
    KIV::GVector3 position;
    bool valid = false;
  } restSource;
  KIV::uint8 pendingWake = 0;
  KIV::uint8 pendingKinematic = 0;

  // Makes the instance's record when it has none, then stores the pose as initial and rest pose
  // and clears both switches.
  static ObjectInstanceState* SetInitialPose(CollidableObjectInstance& instance, const KIV::GVector3& position,
                                             const KIV::GQuaternion& rotation);
  static ObjectInstanceState* Of(const CollidableObjectInstance& instance) {
    return static_cast<ObjectInstanceState*>(instance.state);
  }
  void Assign(const ObjectInstanceState& other) { *this = other; }
};

// Instance operations of the movable objects.
namespace ObjectInstanceOps {
// The 3D object back at the initial pose, the rest pose with it, the follower placed there again;
// a deformed object loses its deformation.
void ResetToInitialPose(CollidableObjectInstance& instance, const CZL_SplineLinkTable* splineUserData);
// A deep copy (the record is duplicated).
void Assign(CollidableObjectInstance& target, const CollidableObjectInstance& source);
void ReleaseState(CollidableObjectInstance& instance);
// The rest pose becomes the rotation and position DecomposeMatrix takes from the matrix. A body at
// rest hands over the same matrix step after step: a matrix of the same bits as the one taken last,
// while the rest pose still holds what that one gave, would give the same bits again, so the pose is
// left as it is.
void TakeRestPose(ObjectInstanceState& state, const KIV::GMatrix& matrix);
}  // namespace ObjectInstanceOps

class DynamicObjectsProcessor : public SplineCollidableObjectsProcessor {
 public:
  // Instance indices are written in 15 bits: no more instances than that are taken.
  static constexpr int kMaxInstances = 1 << 15;
  static constexpr float kLinearRest = 1.0f;
  static constexpr float kAngularRest = 0.03044773079454899f;

  struct GraphicsState {
    KIV::uint32 index = 0;
    KIV::GVector3 position;
    KIV::GQuaternion rotation;
  };
  struct DynamicsState {
    KIV::uint32 index = 0;
    KIV::GVector3 position;
    KIV::GQuaternion rotation;
    KIV::GVector3 angularVelocity;
    KIV::GVector3 linearVelocity;
  };

  DynamicObjectsProcessor(const CZL_SampledSpline* spline, const CZL_SplineLinkTable* splineUserData,
                          const CObjectId& id, KIV::int32 poolSize, float minDim, float maxDim,
                          KIV::uint64 behaviourType);
  ~DynamicObjectsProcessor() override;

  void AddObject(CDeformableCollidableObj3d* object, ObjectTable& table) override;
  void Update(ObjectTable& table, const CZL_CurveFollower* follower) override;
  void Reset(ObjectTable& table) override;
  void Clear() override;
  void ClearPendingStates() override;
  void ClearAllStates() override;
  bool AcceptsDynamicObjects() const override { return true; }
  bool ListensToVehicleCollisions() const override { return false; }

  void RestoreObjectsState(ObjectTable& table) override;
  void ApplyDynamicsState(ObjectTable& table) override;
  bool WriteDynamicsState(NET::BitStream& stream) override;
  bool ReadDynamicsState(NET::BitStream& stream) override;
  void WriteGraphicsState(NET::BitStream& stream) override;
  void ReadGraphicsState(NET::BitStream& stream) override;
  void InterpolateGraphicsState(NET::BitStream& a, NET::BitStream& b, float t, bool flag, int rewind,
                                ObjectTable& table) override;
  void WriteObjectsState(NET::BitStream& stream) override;
  void ReadObjectsState(NET::BitStream& stream) override;

  static bool IsMoving(const Physics::Object& body);

  const KIV::CGrowableArray<KIV::uint32>& GetMovingSet() const { return m_moving; }
  const KIV::CGrowableArray<KIV::uint32>& GetAwakeSet() const { return m_awake; }
  const KIV::CGrowableArray<KIV::uint32>& GetGraphicsChanges() const { return m_graphicsChanges; }
  const KIV::CGrowableArray<KIV::uint32>& GetObjectsChanges() const { return m_objectsChanges; }
  const KIV::CGrowableArray<KIV::uint32>& GetObjectsRestore() const { return m_objectsRestore; }
  const KIV::CGrowableArray<KIV::uint32>& GetGraphicsSent() const { return m_graphicsSent; }
  const KIV::CGrowableArray<GraphicsState>& GetGraphicsStates() const { return m_graphicsStates; }
  const KIV::CGrowableArray<DynamicsState>& GetDynamicsStates() const { return m_dynamicsStates; }
  ObjectInstance* FindInstance(KIV::uint32 index);

 private:
  // The slot's body, or null when the instance has none.
  Physics::Object* BodyOf(const ObjectInstance& instance);
  void WakeBody(Physics::Object& body) const;
  void FreeStates();

  KIV::CGrowableArray<KIV::uint32> m_graphicsRead;
  KIV::CGrowableArray<KIV::uint32> m_graphicsChanges;
  KIV::CGrowableArray<KIV::uint32> m_objectsChanges;
  KIV::CGrowableArray<KIV::uint32> m_objectsRestore;
  KIV::CGrowableArray<KIV::uint32> m_graphicsSent;
  KIV::CGrowableArray<GraphicsState> m_graphicsStates;
  KIV::CGrowableArray<DynamicsState> m_dynamicsStates;
  bool m_loggedFull = false;
};
