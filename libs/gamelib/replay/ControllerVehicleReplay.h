#pragma once
// The local player's controls in the replay: ControllerState is one recorded sample of a vehicle's
// input record (three 7-bit values each with a flag bit, steer, rider lean and respawn; the weight
// shift is not kept), ControllerVehicleReplay the recordable that samples the first local human's
// vehicle and writes its samples back when the replay plays, so resimulated frames see the same
// inputs. A sample's stream record is six bytes: throttle, front brake, rear brake, steer, respawn
// (0 or 1), rider lean.
#include "kiv/core/Types.h"
#include "physics/vehicle/Vehicle.h"
#include "replay/Recordable.h"
#include "replay/RecordableState.h"

class ControllerState : public Replay::RecordableState {
 public:
  static constexpr KIV::uint32 kRecordSize = 6;

  ControllerState() = default;

  bool Write(KIV::OutputStream& output) const override;
  // All six bytes or nothing: a stream that runs out leaves the sample as it was.
  bool Read(KIV::InputStream& input) override;
  KIV::uint32 GetSize() const override { return kRecordSize; }
  RecordableState* Clone() const override;
  bool Equals(const RecordableState& other) const override;
  void Assign(const RecordableState& other) override;

  void SetFromInput(const Physics::Vehicle::Input& input);
  // The weight shift stays as it is; the clutch, assistance and game-data word are cleared.
  void ApplyToInput(Physics::Vehicle::Input& input) const;

  KIV::uint8 m_uThrottle = 0;    // bits 0-6 throttle, bit 7 shift up
  KIV::uint8 m_uFrontBrake = 0;  // bits 0-6 front brake, bit 7 shift down
  KIV::uint8 m_uRearBrake = 0;   // bits 0-6 rear brake, bit 7 reverse
  KIV::int8 m_iSteer = 0;
  KIV::int8 m_iDriver = 0;
  bool m_bRespawn = false;
};

class ControllerVehicleReplay : public Replay::Recordable {
 public:
  explicit ControllerVehicleReplay(Physics::Vehicle* vehicle = nullptr) : m_pVehicle(vehicle) {}

  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  // Packs the bound vehicle's input; nothing without a vehicle.
  void SaveState(Replay::RecordableState& state) override;
  // Unpacks into the bound vehicle's input; nothing without a vehicle.
  void LoadState(const Replay::RecordableState& state, bool sequential) override;
  Replay::StateBuffer* CreateStateBuffer(KIV::uint32 capacity) override;
  // The first local human player's physics vehicle (none without one).
  void Bind(CAbsRace* race) override;
  // Inputs are never blended: the first sample below a factor of 1, else the second.
  void Interpolate(const Replay::RecordableState* a, const Replay::RecordableState* b, float t, bool forward) override;

  Physics::Vehicle* GetVehicle() const { return m_pVehicle; }

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  Physics::Vehicle* m_pVehicle = nullptr;
};
