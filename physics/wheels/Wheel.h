#pragma once
// Physics::Wheel: one wheel of a vehicle and its tyre's contact with the ground. The wheel follows
// the terrain with its own terrain follower, keeps its contact patch (point, normal, terrain record,
// water, velocities), blends its tyre's Dry, Wet and Rubbered grip records for the terrain under it
// and turns slip and load into traction, torques and spin (the laws are in TyreForceModel). Its
// suspension places it in the world (Suspension::UpdateWheelFrame).
//
// Wheels live in the vehicle's counted array (ConstructArray) and are stepped by the vehicle.
#include "genericlib/CObjectId.h"
#include "genericlib/events/Subscriber.h"
#include "physics/data/TyresCatalog.h"
#include "physics/drivetrain/Brake.h"
#include "physics/wheels/ContactPatch.h"
#include "physics/wheels/Suspension.h"

namespace CollisionLib {
class Terrain;
class TerrainFollower;
}  // namespace CollisionLib

namespace Physics {

class Vehicle;
class World;

class Wheel : public ContactPatchObserver, public TyresCatalogObserver {
 public:
  // The tuning of one axle ("Front" or "Rear" of a tuning file).
  class Properties {
   public:
    static KIV::Metadata::Class* GetMetadata();

    float slipCorrection = 0.0f;
    float slipSpeedFactor = 1.0f;
    bool bTractive = true;
    bool useNewTireModel = false;
    bool useSimplifiedTireModel = false;  // "UseSimplifiedTireModel" of the tuning files
    float fNormalFactor = 0.0f;
    float fInertia = 3.0f;
    float fMass = 25.0f;
    float fRadius = -1.0f;
    float fFlatRadius = -1.0f;
    float fStaticRigidity = 0.0f;
    float fDynamicRigidity = 1.0f;
    float track = -1.0f;
    float spacerWidth = -1.0f;
    CObjectId tyre{"SoftSlick"};
    Suspension::Properties suspension;
    Brake::Properties brake;
    float fTemperatureDecayFactor = 1.0f;
    float fWearDecayFactor = 1.0f;
    bool longitudinalGripOnly = false;  // not read from data: the side force uses the longitudinal curve
  };

  struct SBackupable {
    float fAngle = 0.0f;
    float fRotSpeed = 0.0f;
    float fSteer = 0.0f;
    float m_fRolledDistance = 0.0f;

    static KIV::Metadata::Class* GetMetadata();
  };

  using TerrainProperties = TyreProperties::TerrainSpecificProperties;

  Wheel();
  ~Wheel() override;
  Wheel(const Wheel&) = delete;
  Wheel& operator=(const Wheel&) = delete;

  // count wheels with their initial values (null for a negative count or no memory); freed with
  // DestroyArray.
  static Wheel* ConstructArray(int count);
  static void DestroyArray(Wheel* wheels);

  // ContactPatchObserver
  void OnTerrainChanged(const Terrain* terrain) override;
  void OnContactChanged() override { m_terrainChanged = true; }
  // TyresCatalogObserver
  // An axle's tyre the catalog lacked is looked up again, as a read may have added it; a tyre the
  // wheel has (the axle's or one SetTyreType set later) stays, blended again only when the read
  // replaced its records.
  void OnTyresCatalogChanged() override;

  // A new follower of this terrain replaces the old one (none for a null terrain).
  void AttachTerrainFollower(CollisionLib::Terrain* terrain);
  // The vehicle joined a world: a wheel without one takes the world, its default terrain record
  // and the first tyre of the vehicle's catalog, and blends again before its next use.
  void BindWorld(World* world);
  // Binds the axle's tuning: tyre, brake record, group (1 front, 2 rear). True when the tyre is not
  // in the catalog (the wheel keeps the tyre it had).
  bool Bind(Properties* properties, float ratio, int groupIndex);
  // True, changing nothing, when the vehicle's catalog has no tyre of this id.
  bool SetTyreType(const CObjectId& id);
  // The wheel at rest: spin, steering, loads, torques and slips cleared, off the ground, the brake
  // disc at air temperature; subscribes to the vehicle's tyres catalog.
  void Reset();

  void SetRadius(float r);
  void SetFlatRadius(float r);
  void RestoreTyre();
  void SetFlatLevel(float level);
  void SetPosition(const KIV::GVector3& p) { m_vPos = p; }
  void SetSteer(float angle) { m_sData.fSteer = angle; }
  // The slope of the side grip curve's secant from 0 to 80 % of its threshold; 0 for a threshold of 0.
  float GetSideCorneringStiffness() const;
  // The depth the tyre sinks into a deformable ground; this ground does not deform.
  float GetGroundDeformation() const { return 0.0f; }
  void SetAligningTorqueCoefficients(float a, float b, float c);

  // The tyre's records for this terrain blended by the surface state, then the curve summaries.
  void UpdateTerrainTyreProperties(const Terrain* terrain);
  void UpdateGripCurves();

  // The force pass (after the suspension's force was taken off m_vForce): load, traction, road and
  // brake torques, water drag.
  void ComputeForces();
  void ComputeTraction(float load);
  void ComputeWaterDrag();
  // The closing pass: the slips of the contact for the next force pass.
  void ComputeSlip();
  float ComputeSlipRatioOld() const;
  float ComputeSlipAngleOld() const;
  // The integration step: spin, angle, rolled distance, brake disc temperature.
  void IntegrateRotation(float dt);
  // The closing pass of a step: blend where flagged, contact velocities, slips, accumulators cleared.
  void PrepareNextStep();

  const Properties* GetProperties() const { return m_poProperties; }
  CollisionLib::TerrainFollower* GetTerrainFollower() const { return m_terrainFollower; }
  const TyreProperties* GetTyreProperties() const { return m_tyreProperties; }
  const TerrainProperties& GetCurrentTerrainTyreProperties() const { return m_currentTerrainTyreProperties; }
  bool IsTerrainChanged() const { return m_terrainChanged; }

  static KIV::Metadata::Class* GetMetadata();

  // Fields in the wheel's order; reflected ones carry their key as their name.
  Vehicle* m_vehicle = nullptr;
  float m_fSlip = 0.0f;
  float m_fLongitudinalSlip = 0.0f;
  float m_fCombinedSlip = 0.0f;
  float m_fSideSlip = 0.0f;
  float m_fSlipAngle = 0.0f;
  float m_fSlipRatio = 0.0f;
  bool m_bIsSteering = false;
  const Terrain* m_terrain = nullptr;
  KIV::GVector3 m_vTraction;
  KIV::GVector3 m_vForce;
  KIV::GVector3 m_vPreviousForce;
  KIV::GVector3 m_vSpeed;
  KIV::GVector3 m_vSide;
  KIV::GVector3 m_vDir;
  float m_fUnderground = 0.0f;
  float m_fLoad = 0.0f;
  float m_fTorque = 0.0f;
  float m_fBrakeTorque = 0.0f;
  float m_groundDistance = 0.0f;
  CollisionLib::TerrainFollower* m_terrainFollower = nullptr;  // owned
  ContactPatch m_sContact;
  float m_fWheelRadius = 0.0f;
  float m_fFlatWheelRadius = 0.0f;
  float m_fRollingRadius = 0.0f;
  float m_coldTyreGrip = 0.0f;
  float m_wornOutTyreGrip = 0.0f;
  Properties* m_poProperties = nullptr;  // not owned
  CObjectId m_oTyreType;
  float m_width = 0.0f;
  float m_longitudinalGripPeak = 0.0f;
  float m_longitudinalGripSlip = 0.0f;
  // The shapes of the all-zero grip the first blend compares with (a reduction of 0): a tyre whose
  // reduction is 0 leaves them as they are, and a shape of 0 made its slip at the peak NaN.
  float m_longitudinalGripShape = 2.0f;
  float m_sideGripPeak = 0.0f;
  float m_sideGripSlip = 0.0f;
  float m_sideGripShape = 2.0f;
  // tan(pi / (2 shape)) of a grip curve, kept with the bits of the shape it was taken for: the curve's
  // slip at its peak is worked out at every blend of the tyre's records, its shape changes only with
  // the grip reduction.
  struct ShapeTangent {
    float Of(float shape);
    bool known = false;
    KIV::uint32 shapeBits = 0;
    float value = 0.0f;
  };
  ShapeTangent m_longitudinalShapeTangent;
  ShapeTangent m_sideShapeTangent;
  KIV::GVector3 m_vUp;
  KIV::GVector3 m_vPos;
  KIV::GVector3 m_vNeutralContactPos;
  bool m_bOnGround = false;
  SBackupable m_sData;
  Brake m_brake;
  float m_fFlatLevel = 0.0f;
  float m_fTireDistanceEfficiency = 1.0f;
  float m_fTireGripBoost = 1.0f;
  float m_fAngleStep = 0.0f;
  TyreProperties* m_tyreProperties = nullptr;  // not owned: the catalog's
  TerrainProperties m_currentTerrainTyreProperties;
  TerrainProperties* m_dryTyreProperties = nullptr;
  TerrainProperties* m_wetTyreProperties = nullptr;
  TerrainProperties* m_rubberedTyreProperties = nullptr;
  // The tyre, its table stamp and the material the three records above were found for.
  const TyreProperties* m_foundForTyre = nullptr;
  uint64_t m_foundForStamp = 0;
  uint64_t m_foundForMaterial = 0;
  bool m_terrainChanged = true;
  bool m_axleTyreMissing = false;  // the bound axle's tyre was not in the catalog
  SubscriberHelper<TyresCatalogObserver> m_catalogSubscription;
  World* m_world = nullptr;
  bool m_longitudinalReductionChanged = true;
  bool m_sideReductionChanged = true;
  bool m_longitudinalCurveChanged = true;
  bool m_sideCurveChanged = true;
  float m_aligningTorqueCoefficients[3] = {1.0f, 1.0f, 1.0f};
  KIV::GVector3 m_vWaterDrag;
  int m_wheelGroupIdx = 0;
  // What a steering wheel's force feedback reads: the tyre's aligning torque about the steering
  // axis and the ground's vibration at the contact. No tyre law writes them yet: they stay 0.
  float m_fAligningTorque = 0.0f;
  float m_fTerrainVibration = 0.0f;

 private:
  // Blends the tyre's records now on a known material, before the next use otherwise.
  void BlendAgain();
  // The catalog of the vehicle's tyre type (Vehicle::GetTyreType); null without a vehicle or world.
  TyresCatalog* FindCatalog() const;
};

}  // namespace Physics
