#pragma once
// CZL_MotoXPlayComponent ("CZL_MotoXPlayComponent"): the motocross play component. Its riders start
// on a separate starting spline ("AIStartingSpline") that joins the main spline at a launch link
// point; the distance to the finish line counts the rest of the starting spline and the main spline
// from the link point on. It holds the vehicle's modifier list.
#include "gamelib/play/PlayComponent.h"
#include "physics/vehicle/VehicleModifierList.h"

// Subscribed to its physics vehicle's life cycle; the callbacks do nothing.
class CZL_MotoXPlayComponent : public CZL_PlayComponent, public Physics::VehicleLifecycleObserver {
 public:
  CZL_MotoXPlayComponent() { m_LifecycleSubscription.SetObserver(this); }
  ~CZL_MotoXPlayComponent() override { m_LifecycleSubscription.UnsubscribeAll(); }
  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }

  void Init(CZL_BaseVehicle* vehicle, CAbsVehicleResults* results, CZL_PhysicsComponent* physics) override;
  void SetupSplines(const KIV::CGrowableArray<CZL_SampledSpline*>& splines, const CZL_SplineLinkTable* package,
                    int vehicleCount, const KIV::GVector3& startPosition,
                    const CZL_SampledSpline* startingSpline) override;
  void Reset() override;
  float GetRaceDistance() override { return CoveredRaceDistance(); }
  void InitCheckpoints(int first, int count) override;
  void InitLaps() override;
  void UpdateDistanceFromFinish() override;
  void UpdateStartDistances() override;

  const CZL_SampledSpline* GetStartingSpline() const { return m_pStartingSpline; }
  VehicleModifierList& GetModifiers() { return m_Modifiers; }
  VehicleModifierList* GetModifierList() override { return &m_Modifiers; }

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  // The main-spline sample nearest to the starting spline's last sample, or null.
  const CZL_SplineInfo* LaunchLinkSample() const;

  VehicleModifierList m_Modifiers;
  const CZL_SampledSpline* m_pStartingSpline = nullptr;
  const CZL_SplineLinkTable* m_pStartingPackage = nullptr;
  SubscriberHelper<Physics::VehicleLifecycleObserver> m_LifecycleSubscription;
};
