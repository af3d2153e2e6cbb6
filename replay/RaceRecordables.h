#pragma once
// The small recordables of a race besides the bikes: the race's own state, the local player's vehicle
// settings, the first participant's raw controller input, the deformable skeletons of the vehicles and
// the three records of the track objects (their dynamics, their graphics and the objects themselves).
// Each binds to one object of the race and hands the bit stream to that object's replay operations.
// Unbound, a recordable writes and reads nothing.
#include "physics/vehicle/Vehicle.h"
#include "replay/Recordable.h"

class BoxSettings;
class CZL_BaseVehicleManager;
class CZL_PhysicsComponent;

namespace Replay {

class RecordableState;

// The target of SelectStepState: one operation that takes a state.
class StepStateTarget {
 public:
  virtual ~StepStateTarget() = default;
  virtual void TakeState(const RecordableState* state) = 0;
};

class RaceStateReplay : public RawDataReplay {
 public:
  static constexpr KIV::uint32 kRecordBits = 65;

  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  void Bind(CAbsRace* race) override { m_pRace = race; }
  void WriteRaw(NET::BitStream& stream) override;
  void ReadRaw(NET::BitStream& stream, bool sequential) override;
  // Not blended: the state changes only at the samples.
  void InterpolateRaw(NET::BitStream&, NET::BitStream&, float, bool) override {}
  // False when index >= count; otherwise, when count is last + 1, stateC is applied and handed to the
  // target, else stateA is handed to it; true.
  virtual bool SelectStepState(const RecordableState* stateA, KIV::uint32 count, const RecordableState* stateC,
                               KIV::uint32 index, StepStateTarget* target, KIV::uint32 last);

  CAbsRace* GetRace() const { return m_pRace; }
  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  CAbsRace* m_pRace = nullptr;
};

class RealismSettingsReplay : public RawDataReplay {
 public:
  static constexpr int kListCount = 3;

  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  // The first local human vehicle's physics vehicle and its configuration's three settings lists
  // ("BoxSettings", "UpgradeSettings", "PhysicsRealismSettings"); unbound without such a vehicle.
  void Bind(CAbsRace* race) override;
  void BindVehicle(CZL_PhysicsComponent* vehicle, BoxSettings* box, BoxSettings* upgrade, BoxSettings* realism);
  // Each backupable setting of each list, 8 bits, in list order.
  void WriteRaw(NET::BitStream& stream) override;
  // Each value becomes the smaller of the value read and the setting's "numValues"; unless
  // sequential, the settings are applied to the vehicle.
  void ReadRaw(NET::BitStream& stream, bool sequential) override;
  void InterpolateRaw(NET::BitStream&, NET::BitStream&, float, bool) override {}
  // A run of samples applies the settings once, at its end.
  bool BeginSequentialLoad() override { return true; }
  void EndSequentialLoad() override { ApplySettings(); }
  virtual bool SelectStepState(const RecordableState* stateA, KIV::uint32 count, const RecordableState* stateC,
                               KIV::uint32 index, StepStateTarget* target, KIV::uint32 last);

  CZL_PhysicsComponent* GetVehicle() const { return m_pVehicle; }
  int GetApplyCount() const { return m_iApplyCount; }
  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  void ApplySettings();

  CZL_PhysicsComponent* m_pVehicle = nullptr;   // not owned
  BoxSettings* m_pLists[kListCount] = {};       // not owned
  int m_iApplyCount = 0;
};

class ControllerInputReplay : public RawDataReplay {
 public:
  static constexpr KIV::uint32 kRecordBits = 52;

  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  // The input record of the race's first participant's physics vehicle.
  void Bind(CAbsRace* race) override;
  void BindInput(Physics::Vehicle::Input* input) { m_pInput = input; }
  void WriteRaw(NET::BitStream& stream) override;
  void ReadRaw(NET::BitStream& stream, bool sequential) override;
  // Never blended: the first sample below t = 1, the second at 1.
  void InterpolateRaw(NET::BitStream& a, NET::BitStream& b, float t, bool forward) override;

  Physics::Vehicle::Input* GetInput() const { return m_pInput; }
  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  Physics::Vehicle::Input* m_pInput = nullptr;  // not owned
};

// The deformable skeleton of every vehicle whose physics vehicle has a deformable-skeleton element, in
// the vehicle manager's order; vehicles without one contribute nothing.
class CarSkeletonReplay : public RawDataReplay {
 public:
  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  void Bind(CAbsRace* race) override;
  void BindManager(CZL_BaseVehicleManager* manager) { m_pManager = manager; }
  void WriteRaw(NET::BitStream& stream) override;
  // Unless sequential, each skeleton is applied to its mesh.
  void ReadRaw(NET::BitStream& stream, bool sequential) override;
  void InterpolateRaw(NET::BitStream& a, NET::BitStream& b, float t, bool forward) override;

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  CZL_BaseVehicleManager* m_pManager = nullptr;  // not owned
};

// The records of the track objects go through the vehicle manager's forwarder of the collidable
// objects; the pool record of the race's physics simulation comes first in the dynamics and
// graphics samples.
class DynamicsReplay : public RawDataReplay {
 public:
  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  void Bind(CAbsRace* race) override;
  void BindManager(CZL_BaseVehicleManager* manager) { m_pManager = manager; }
  // The dynamic objects; only when one was written, every vehicle's full record.
  void WriteRaw(NET::BitStream& stream) override;
  void ReadRaw(NET::BitStream& stream, bool sequential) override;
  void InterpolateRaw(NET::BitStream&, NET::BitStream&, float, bool) override {}

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  CZL_BaseVehicleManager* m_pManager = nullptr;  // not owned
};

class GraphicsReplay : public RawDataReplay {
 public:
  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  void Bind(CAbsRace* race) override;
  void BindManager(CZL_BaseVehicleManager* manager) { m_pManager = manager; }
  void WriteRaw(NET::BitStream& stream) override;
  void ReadRaw(NET::BitStream& stream, bool sequential) override;
  void InterpolateRaw(NET::BitStream& a, NET::BitStream& b, float t, bool forward) override;

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool RewindEffect = false;  // "RewindEffect"

 private:
  CZL_BaseVehicleManager* m_pManager = nullptr;  // not owned
};

class ObjectsReplay : public RawDataReplay {
 public:
  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  void Bind(CAbsRace* race) override;
  void BindManager(CZL_BaseVehicleManager* manager) { m_pManager = manager; }
  void WriteRaw(NET::BitStream& stream) override;
  void ReadRaw(NET::BitStream& stream, bool sequential) override;
  void InterpolateRaw(NET::BitStream&, NET::BitStream&, float, bool) override {}
  // The objects prepare for a run of samples (what the last samples left pending is cleared).
  bool BeginSequentialLoad() override;

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  CZL_BaseVehicleManager* m_pManager = nullptr;  // not owned
};

}  // namespace Replay
