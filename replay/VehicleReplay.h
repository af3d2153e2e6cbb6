#pragma once
// Replay::BaseVehicleManagerReplay: the recordable of the riders' bikes. One sample holds every
// vehicle of the race's vehicle manager, in the manager's order (no count is stored: writer and reader
// must see the same vehicles). Position-only samples keep each body's placement and motion (and, with
// IncludeRider, the rider's fallen flag and position), raw or quantised to 16 bits; full samples keep
// each vehicle's whole game state, so that a race can go on from a loaded sample.
//
// RiderReplayPose: the rider's lean, position, transform and posture, captured from two full samples
// and blended between them.
#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"
#include "replay/Recordable.h"

class CZL_BaseVehicle;
class CZL_BaseVehicleManager;

namespace Physics {
class BikeInputHandler;
class Rider;
class Vehicle;
}  // namespace Physics

namespace Replay {

struct RiderReplayPose {
  float currentLean = 0.0f;
  float riderLean = 0.0f;
  KIV::GVector3 position;
  KIV::GMatrix transform;
  float riderPosition = 0.0f;
  float tuckedIn = 0.0f;

  // The two lean values from the handler (when there is one), the rest from the rider.
  static void Capture(const Physics::Rider& rider, const Physics::BikeInputHandler* handler, RiderReplayPose& pose);
  // Writes the pose back: the recorded tuck becomes the rider's tuck demand, which the rider's own
  // tuck ramp follows.
  static void Apply(Physics::Rider& rider, Physics::BikeInputHandler* handler, const RiderReplayPose& pose);
  // pose + (other - pose) x t for every real; the transform's rotation by quaternion slerp.
  static void Blend(RiderReplayPose& pose, const RiderReplayPose& other, float t);
};

class BaseVehicleManagerReplay : public RawDataReplay {
 public:
  // Bits of one position-only vehicle record.
  static constexpr KIV::uint32 kCompressedBits = 210;
  static constexpr KIV::uint32 kCompressedRiderBits = 259;
  static constexpr KIV::uint32 kRawBits = 418;
  static constexpr KIV::uint32 kRawRiderBits = 515;

  BaseVehicleManagerReplay() = default;
  ~BaseVehicleManagerReplay() override;

  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  void Bind(CAbsRace* race) override;
  // Binds straight to a vehicle manager (the race binding goes through this).
  void BindManager(CZL_BaseVehicleManager* manager) { m_pManager = manager; }
  CZL_BaseVehicleManager* GetManager() const { return m_pManager; }

  void WriteRaw(NET::BitStream& stream) override;
  // A sample that ends early changes no vehicle.
  void ReadRaw(NET::BitStream& stream, bool sequential) override;
  void InterpolateRaw(NET::BitStream& a, NET::BitStream& b, float t, bool forward) override;
  // Full samples of the same vehicle manager are the same record; the options shape only the
  // position-only one.
  bool WritesSameRecord(const RawDataReplay& other) const override;

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float InterpFactor = 1.0f;    // "InterpFactor": kept; the blend takes its factor from the caller
  bool PositionOnly = false;    // "PositionOnly"
  bool IncludeRider = false;    // "IncludeRider"
  bool UseCompression = false;  // "UseCompression"

  // One vehicle's position-only record, as read.
  struct PositionRecord {
    bool active = false;
    bool waiting = false;
    bool hasRider = false;
    bool fallen = false;
    KIV::GVector3 riderPosition;
    KIV::GVector3 position;
    KIV::GQuaternion orientation;
    KIV::GVector3 linearVelocity;
    KIV::GVector3 angularVelocity;
  };

 private:
  void WritePositionRecord(NET::BitStream& stream, CZL_BaseVehicle& vehicle) const;
  // Its fields after the two flags when compressed.
  void WriteCompressedPositionRecord(NET::BitStream& stream, Physics::Vehicle* bike) const;
  void ReadPositionRecord(const NET::BitStream& stream, CZL_BaseVehicle& vehicle, PositionRecord& out) const;
  void WriteFullRecord(NET::BitStream& stream);
  // False when the stream ran out; what was read is applied.
  bool ReadFullRecord(const NET::BitStream& stream);
  void ReadPositionSample(const NET::BitStream& stream);
  void ReadFullSample(const NET::BitStream& stream);
  void BlendPositionSamples(const NET::BitStream& a, const NET::BitStream& b, float t);
  void BlendFullSamples(const NET::BitStream& a, const NET::BitStream& b, float t);
  // The scratch of the full read: the vehicles' state before the read, put back when a sample ends
  // early. Sized once, from MaxSizePerState.
  bool PrepareScratch();

  CZL_BaseVehicleManager* m_pManager = nullptr;  // not owned
  KIV::CGrowableArray<PositionRecord> m_Records;  // one per vehicle, reused by every read
  KIV::uint8* m_pScratch = nullptr;              // owned (engine allocator)
  KIV::uint32 m_uScratchSize = 0;
};

}  // namespace Replay
