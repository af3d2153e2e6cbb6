/*
 * Defines the records that pass between a vehicle and its sounds, the interface both sides use and
 * the class that stores them. A write replaces the previous value, so nothing is queued and a
 * reader sees the latest state. Record and array getters hand out references or pointers into the
 * object, whose contents change with the next write. Reading clears nothing: flags such as
 * pending, triggered or a request stay until somebody writes them again. There is no locking here.
 */
#pragma once
// The blackboard between a race vehicle and its sounds: the vehicle side writes its motion, engine,
// wheels, collisions and damage into it every frame and the sounds read them; the sounds raise
// request flags that the vehicle side answers by filling a record and clearing the request.
#include "kiv/core/GrowableArray.h"
#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"

namespace KIV::Metadata {
class Class;
}

struct SoundSurfaceRecord {
  CObjectId id;
  KIV::int32 kind = 64;
  KIV::int32 spare = 0;
  float values[2] = {0.0f, 0.0f};
};

// One wheel's contact as the tyre sounds hear it (the wheel sound manager's status record).
struct SoundWheelStatus {
  CObjectId groupId;  // the material group under the wheel; the empty name's identifier for none
  // A record made on its own starts at 64; the wheels inside a SoundInput are set to 0 by its
  // constructor.
  KIV::int32 groupIndex = 64;
  KIV::uint64 groupMask = 0;  // the groups the wheel's material belongs to
  float input = 0.0f;
  KIV::GVector3 position;
  // The default of 0 already counts as touching, so a wheel that has not been written yet reads as
  // being on the ground.
  float distanceFromLand = 0.0f;  // 0 or less when touching
  float wetPercentage = 0.0f;
  bool splash = false;
  bool rollStonyTerrain = false;
  bool rollGrassTerrain = false;

  // Reflected as "WheelStatus".
  static KIV::Metadata::Class* GetMetadata();
};

struct SoundCollisionRecord {
  float point[3] = {};
  float velocity[3] = {};
  float impulse = 0.0f;
  KIV::int32 spare = 0;
  SoundSurfaceRecord surface;
  KIV::uint64 groupMask = 0;  // the groups the material hit belongs to
  KIV::uint8 scratch = 0;     // set by the collision sounds
  KIV::uint8 pending = 0;
  KIV::uint8 spareBytes[2] = {};
  float normal[3] = {};
};

struct SoundEngineState {
  float rpm = 0.0f;
  float torque = 0.0f;
  float throttle = 0.0f;
  float clutch = 0.0f;
  float load = 0.0f;
  KIV::int32 gear = 0;
  float gearBand[2] = {0.0f, 0.0f};
  KIV::int32 gearEvent = 0;  // 0 none, 1 a gear change happened, 2 the damaged selector grinds
  bool backfire = false;
  float antiLag = 0.0f;
  float damagedEngine = 0.0f;
};

struct SoundTurboEvent {
  float boost = 0.0f;
  float dumpValve = 0.0f;
  bool triggered = false;
};

// The storage keeps pending exactly as written; it changes only with the next SetDamageEvent for
// the same index.
struct SoundDamageEvent {
  KIV::int32 kind = 0;
  bool pending = false;
};

struct SoundContextRecord {
  KIV::int32 a = 0;
  float b = 0.0f;
  float c = 0.0f;
  float d = 0.0f;
  KIV::uint8 e = 0;
  KIV::int32 f = 0;
  KIV::int16 g = 0;
};

// Array getters return bare pointers; their lengths follow from the matching setters: 16 floats of
// motion, 5 vehicle flags and 4 engine limits.
class IVehicleSoundInput {
 public:
  static constexpr int kRequestCount = 8;
  // One more than the indices, because byte 5 is skipped: indices 0 to 4 use bytes 0 to 4, and 5,
  // 6 and 7 use bytes 6, 7 and 8.
  static constexpr int kRequestBytes = 9;

  virtual ~IVehicleSoundInput() = default;
  virtual const float* GetMotion() const = 0;
  virtual void SetMotion(const float (&motion)[16]) = 0;
  virtual const bool* GetVehicleFlags() const = 0;
  virtual void SetVehicleFlags(const bool (&flags)[5]) = 0;
  virtual void SetEngineState(const SoundEngineState& state) = 0;
  virtual const SoundEngineState& GetEngineState() const = 0;
  virtual void SetEngineLimits(const float (&limits)[4]) = 0;
  virtual const float* GetEngineLimits() const = 0;
  virtual void SetTurboEvent(const SoundTurboEvent& event) = 0;
  virtual const SoundTurboEvent& GetTurboEvent() const = 0;
  virtual bool GetWheelsFlag() const = 0;
  virtual void SetWheelsFlag(bool flag) = 0;
  // Null for a wheel that does not exist, so callers have to check the result; GetCollision
  // returns a reference and has no such answer.
  virtual const SoundWheelStatus* GetWheelStatus(int wheel) const = 0;
  virtual void SetWheelStatus(int wheel, const SoundWheelStatus& status) = 0;
  virtual const SoundCollisionRecord& GetCollision(int index) const = 0;
  virtual KIV::int32 GetCollisionCount() const = 0;
  virtual void SetCollision(int index, const SoundCollisionRecord& record) = 0;
  virtual void SetCollisionCount(KIV::int32 count) = 0;
  virtual void SetDamageEvent(const SoundDamageEvent& event, int index) = 0;
  virtual const SoundDamageEvent* GetDamageEvent(int index) const = 0;
  virtual KIV::int32 GetView() const = 0;
  virtual void SetView(KIV::int32 view) = 0;
  virtual const SoundContextRecord& GetContext() const = 0;
  virtual void SetContext(const SoundContextRecord& context) = 0;
  virtual const bool* GetRequests() const = 0;
  virtual void SetRequest(int index, bool value) = 0;
  virtual float GetIntensity() const = 0;
  // Takes a pointer so that a caller without a value can pass null, which leaves the stored
  // intensity as it was.
  virtual void SetIntensity(const float* intensity) = 0;
  virtual KIV::int32 GetWiperState() const = 0;
  virtual void SetWiperState(KIV::int32 state) = 0;
  virtual float GetWind() const = 0;
  virtual void SetWind(float wind) = 0;

  // The request byte of index 0 to 7 (byte 5 has no index).
  static int RequestByte(int index) { return index < 5 ? index : index + 1; }
  // The range check comes first: index 8 would map to byte 9, one past the end of the array. An
  // index out of range counts as not requested.
  bool IsRequested(int index) const {
    return index >= 0 && index < kRequestCount && GetRequests()[RequestByte(index)];
  }
};

class SoundInput : public IVehicleSoundInput {
 public:
  // The wheel count is fixed here and no method changes it, so a pointer from GetWheelStatus stays
  // valid as long as the object lives.
  explicit SoundInput(int wheelCount);

  const float* GetMotion() const override { return m_motion; }
  void SetMotion(const float (&motion)[16]) override;
  const bool* GetVehicleFlags() const override { return m_flags; }
  void SetVehicleFlags(const bool (&flags)[5]) override;
  void SetEngineState(const SoundEngineState& state) override { m_engine = state; }
  const SoundEngineState& GetEngineState() const override { return m_engine; }
  void SetEngineLimits(const float (&limits)[4]) override;
  const float* GetEngineLimits() const override { return m_limits; }
  void SetTurboEvent(const SoundTurboEvent& event) override { m_turbo = event; }
  const SoundTurboEvent& GetTurboEvent() const override { return m_turbo; }
  bool GetWheelsFlag() const override { return m_wheelsFlag; }
  void SetWheelsFlag(bool flag) override { m_wheelsFlag = flag; }
  const SoundWheelStatus* GetWheelStatus(int wheel) const override;
  void SetWheelStatus(int wheel, const SoundWheelStatus& status) override;
  // There is a single collision slot and the index is ignored: after SetCollision(0, first) and
  // SetCollision(1, second), both indices read the second record.
  const SoundCollisionRecord& GetCollision(int) const override { return m_collision; }
  KIV::int32 GetCollisionCount() const override { return m_collisionCount; }
  void SetCollision(int, const SoundCollisionRecord& record) override { m_collision = record; }
  // Stored as given and independent of the slot; setting a record does not change the count.
  void SetCollisionCount(KIV::int32 count) override { m_collisionCount = count; }
  void SetDamageEvent(const SoundDamageEvent& event, int index) override;
  const SoundDamageEvent* GetDamageEvent(int index) const override;
  KIV::int32 GetView() const override { return m_view; }
  void SetView(KIV::int32 view) override { m_view = view; }
  const SoundContextRecord& GetContext() const override { return m_context; }
  void SetContext(const SoundContextRecord& context) override { m_context = context; }
  const bool* GetRequests() const override { return m_requests; }
  void SetRequest(int index, bool value) override;
  float GetIntensity() const override { return m_intensity; }
  void SetIntensity(const float* intensity) override {
    if (intensity != nullptr) m_intensity = *intensity;
  }
  KIV::int32 GetWiperState() const override { return m_wiper; }
  void SetWiperState(KIV::int32 state) override { m_wiper = state; }
  float GetWind() const override { return m_wind; }
  void SetWind(float wind) override { m_wind = wind; }

  int GetWheelCount() const { return m_wheels.Count(); }
  // Reflected as "SoundInput" (its wheel statuses, "wheelStatus").
  static KIV::Metadata::Class* GetMetadata();

 private:
  // The constructor overwrites some of these zeros, so the axes are usable before the first
  // SetMotion.
  float m_motion[16] = {};
  bool m_flags[5] = {};
  SoundEngineState m_engine;
  float m_limits[4] = {};
  SoundTurboEvent m_turbo;
  bool m_wheelsFlag = false;
  KIV::CGrowableArray<SoundWheelStatus> m_wheels;
  KIV::int32 m_collisionCount = 0;
  SoundCollisionRecord m_collision;
  // Two slots, matching the index check in SetDamageEvent and GetDamageEvent.
  SoundDamageEvent m_damage[2];
  float m_wind = 0.0f;
  // Stays at -1 until a view has been handed in.
  KIV::int32 m_view = -1;
  SoundContextRecord m_context;
  float m_intensity = 0.0f;
  // Has no initial value here and relies on the constructor to fill all nine bytes with true. No
  // index leads to byte 5, so SetRequest cannot change it and it keeps that value.
  bool m_requests[kRequestBytes];
  KIV::int32 m_wiper = 0;
};
