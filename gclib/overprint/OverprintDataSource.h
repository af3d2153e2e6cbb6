#pragma once
// OverprintDataSource: which riders near the camera's rider the race's 3D overprint shows. Every frame
// it walks from the camera's vehicle to its neighbours in race order, towards the side the camera looks
// at, and keeps each vehicle it reaches in a one-level slot pool for 0.4 s after the walk last reached
// it, so a rider who drops out of reach for a moment does not flicker. The kept vehicles become the
// "NearVehicles" list; its first two are the first and second vehicle the owner publishes.
#include "gclib/modules/SlotPool.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/meta/BasicTypes.h"

class CZL_BaseVehicle;
namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

class OverprintDataSource {
 public:
  static constexpr float kReleaseTime = 0.4f;
  static constexpr int kRaceRunning = 3;
  static constexpr const char* kFirstVehicleEntry = "OverprintDataSource.FirstVehicle";
  static constexpr const char* kSecondVehicleEntry = "OverprintDataSource.SecondVehicle";

  struct NearVehicleInfo {
    KIV::GChar DriverName[512] = {};
    CZL_BaseVehicle* Vehicle = nullptr;
    // The distances of a vehicle the context cannot place.
    static constexpr KIV::GReal kUnplacedDistance = 10.0f;
    KIV::GReal DistFromHuman = kUnplacedDistance;
    KIV::GReal DistFromCamera = kUnplacedDistance;
    KIV::TString<char> Nationality;
    static KIV::Metadata::Class* GetMetadata();
  };

  // What the data source reads of the race; its owner sets it. The source never looks into a vehicle
  // itself, it only passes the context's vehicles back to it.
  class IRaceContext {
   public:
    virtual ~IRaceContext() = default;
    // The vehicle the camera follows, or null.
    virtual CZL_BaseVehicle* GetCameraVehicle() = 0;
    // The camera's eye and the point it looks at; false when there is no camera.
    virtual bool GetCameraView(KIV::GVector3& eye, KIV::GVector3& target) = 0;
    // The camera's flags (bit 0 goes to the walk) and whether the view looks back from the vehicle.
    virtual unsigned GetCameraFlags() = 0;
    virtual bool IsReverseView() = 0;
    // The race's state as the race steps keep it (3: running).
    virtual int GetRaceState() = 0;
    // The next vehicle from `from` in race order: ahead when `ahead`, else behind; null past the end.
    virtual CZL_BaseVehicle* WalkVehicle(CZL_BaseVehicle* from, bool ahead, unsigned flags) = 0;
    virtual int GetVehicleCount() = 0;
    virtual CZL_BaseVehicle* GetVehicle(int index) = 0;
    // The first human participant's vehicle, or null when the race has none.
    virtual CZL_BaseVehicle* GetHumanVehicle() = 0;
    // Where a vehicle is and its forward axis; false when it has no body.
    virtual bool GetVehicleFrame(CZL_BaseVehicle* vehicle, KIV::GVector3& position, KIV::GVector3& forward) = 0;
  };

  // neighbours: how many vehicles the walk may reach (the pool's level-0 capacity).
  explicit OverprintDataSource(int neighbours = 2);
  virtual ~OverprintDataSource();
  OverprintDataSource(const OverprintDataSource&) = delete;
  OverprintDataSource& operator=(const OverprintDataSource&) = delete;

  virtual const KIV::uint64& GetClassId() const;
  // One frame: the near vehicles rebuilt; answers the first one (null when none).
  virtual CZL_BaseVehicle* Update(float timeStep);

  void SetRaceContext(IRaceContext* context) { m_pContext = context; }
  IRaceContext* GetRaceContext() const { return m_pContext; }
  const KIV::CGrowableArray<NearVehicleInfo>& GetNearVehicles() const { return NearVehicles; }
  CZL_BaseVehicle* GetFirstVehicle() const { return m_pFirstVehicle; }
  CZL_BaseVehicle* GetSecondVehicle() const { return m_pSecondVehicle; }
  bool GetSide() const { return m_bSide; }
  const GraphicModule::SlotPool& GetPool() const { return m_Pool; }

  static const KIV::uint64& StaticClassId();
  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<NearVehicleInfo> NearVehicles;

 private:
  void Track(CZL_BaseVehicle* vehicle);

  IRaceContext* m_pContext = nullptr;
  GraphicModule::SlotPool m_Pool;
  bool m_bSide = true;
  CZL_BaseVehicle* m_pFirstVehicle = nullptr;
  CZL_BaseVehicle* m_pSecondVehicle = nullptr;
};
