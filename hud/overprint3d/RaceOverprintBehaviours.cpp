/*
 * Lets overprint pages and widgets follow one vehicle and turns a rev needle with its engine.
 * Attaching hands the target name to an OverprintVehicleTarget, and the updates call Resolve until
 * a query yields a vehicle, which then stays. The needle takes that vehicle, works out the engine
 * speed to show and writes the angle to its widget. Attach has to come before the updates, since
 * it sets the query. The metadata functions at the end describe the classes for reflection.
 */
#include "hud/overprint3d/RaceOverprintBehaviours.h"

#include <cmath>
#include <cstddef>

#include "gclib/overprint/OverprintSupport.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "kiv/meta/MetadataRegistry.h"
#include "physics/drivetrain/Engine.h"
#include "ui/widgets/MetaContainer.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "vehicle/sound/VehicleSoundServices.h"

OVERPRINT3D_DEFINE_ID(RaceOverprintPageBehaviour)
OVERPRINT3D_DEFINE_ID(RaceOverprintWidgetBehaviour)
OVERPRINT3D_DEFINE_ID(GaugeNeedleWidgetBehaviour)

namespace {

float OverprintFinite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

// ---- the followed vehicle ----

void OverprintVehicleTarget::Reset(const char* text) {
  m_Query.SetText(text != nullptr ? text : "");
  m_pTarget = nullptr;
  m_iExecutions = 0;
}

CZL_BaseVehicle* OverprintVehicleTarget::Resolve() {
  if (m_pTarget != nullptr || !m_Query.IsSet()) return m_pTarget;
  // Counted before the query runs, so misses count too: two misses and a hit leave 3, and later
  // calls return above without counting.
  ++m_iExecutions;
  KIV::MetadataQueryResult result;
  if (!m_Query.Execute(result, KIV::MetadataRegistry::GetInstance()) || result.IsEmpty()) return nullptr;
  // Only an object of the vehicle class is followed: any other result would be read as one.
  const KIV::Metadata::Class* found = result.GetClass();
  // The cast below starts from a void pointer and cannot check the type itself, so this test must
  // stay ahead of it.
  if (found == nullptr || !found->IsA(CZL_BaseVehicle::GetMetadata())) return nullptr;
  m_pTarget = static_cast<CZL_BaseVehicle*>(result.GetVoidPtr(0));
  return m_pTarget;
}

float OverprintEngineRpm(const CZL_BaseVehicle& vehicle) {
  CZL_PhysicsComponent* physics = vehicle.GetPhysicsComponent();
  if (physics == nullptr) return 0.0f;
  const Physics::Engine& engine = physics->GetEngine();
  const float rpm = engine.m_sData.fRps * Physics::Engine::kRpsToRpm;
  VehicleSoundServices::ISoundAccess* sound = VehicleSoundServices::GetSoundAccess();
  const float offset = sound != nullptr ? sound->GetRpmOffset(const_cast<CZL_BaseVehicle&>(vehicle)) : 0.0f;
  const float limit = engine.m_psProperties != nullptr ? engine.m_psProperties->fRpmLimiter : 0.0f;
  // With a limit of 9000 and an offset of 200, 8700 shows as 8900, but 8900 would reach 9100 and
  // stays 8900. Without engine properties the limit is 0, so any positive sum drops the offset.
  const float shown = rpm + offset > limit ? rpm : rpm + offset;
  return OverprintFinite(shown, 0.0f);
}

bool OverprintVehicleBody(const CZL_BaseVehicle& vehicle, KIV::GMatrix& pose, KIV::GVector3& velocity, float& speed) {
  const CZL_PhysicsComponent* physics = vehicle.GetPhysicsComponent();
  if (physics == nullptr) return false;
  pose = physics->m_reference.m_pose;
  // The position is held apart from the pose, so row 3 is filled from it. When the function
  // returns false the caller's variables are untouched.
  pose.m[3][0] = physics->m_reference.m_position.x;
  pose.m[3][1] = physics->m_reference.m_position.y;
  pose.m[3][2] = physics->m_reference.m_position.z;
  pose.m[3][3] = 1.0f;
  velocity = physics->m_reference.m_linearVelocity;
  speed = physics->m_fSpeed;
  return true;
}

// ---- behaviours that follow a vehicle ----

void RaceOverprintPageBehaviour::Attach(UI::Page* page) {
  UI::PageBehaviour::Attach(page);
  m_Target.Reset(TargetName.c_str());
}

void RaceOverprintPageBehaviour::Update(float) { m_Target.Resolve(); }

void RaceOverprintWidgetBehaviour::Attach(UI::Widget* widget) {
  UI::WidgetBehaviour::Attach(widget);
  m_Target.Reset(TargetName.c_str());
}

void RaceOverprintWidgetBehaviour::Update(float) { m_Target.Resolve(); }

void GaugeNeedleWidgetBehaviour::Update(float) {
  // Resolved here because this override does not call the base Update; it runs before the widget
  // test, so the search goes on whatever the widget is. Without a vehicle the needle keeps its
  // last angle.
  CZL_BaseVehicle* target = m_Target.Resolve();
  auto* needle = dynamic_cast<UI::TransformWidget*>(m_pWidget);
  if (needle == nullptr || target == nullptr) return;
  needle->Z_Angle = NeedleAngle(OverprintEngineRpm(*target));
}

// ---- reflection ----

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* RaceOverprintPageBehaviour::GetMetadata() {
  using B = RaceOverprintPageBehaviour;
  return DescribeClass<B, 1>({"RaceOverprintPageBehaviour", UI::PageBehaviour::GetMetadata(), StaticClassId(), "ClassID"},
                             [](ClassProperties& p) { p.Add<GString>("TargetName", offsetof(B, TargetName), sizeof(GString)); });
}

KIV::Metadata::Class* RaceOverprintWidgetBehaviour::GetMetadata() {
  using B = RaceOverprintWidgetBehaviour;
  return DescribeClass<B, 1>(
      {"RaceOverprintWidgetBehaviour", UI::WidgetBehaviour::GetMetadata(), StaticClassId(), "ClassID"},
      [](ClassProperties& p) { p.Add<GString>("TargetName", offsetof(B, TargetName), sizeof(GString)); });
}

KIV::Metadata::Class* GaugeNeedleWidgetBehaviour::GetMetadata() {
  using B = GaugeNeedleWidgetBehaviour;
  // Only Offset is listed: TargetName is described by the parent class named here.
  return DescribeClass<B, 1>(
      {"GaugeNeedleWidgetBehaviour", RaceOverprintWidgetBehaviour::GetMetadata(), StaticClassId(), "ClassID"},
      [](ClassProperties& p) { p.Add<GVector3>("Offset", offsetof(B, Offset), sizeof(GVector3)); });
}

#pragma GCC diagnostic pop
