/*
 * Gives the game world an oriented box around the local player's bike on every frame. Added
 * vehicles wait as candidates until one is recognised as the player's; its chassis box, scaled and
 * shifted by the configuration, is then measured once in the bike's own space. Update combines
 * that stored box with the current physics pose and passes the result on. Because the box is
 * measured only when the bike is taken, LoadConfig has to run before that for its scales and
 * offset to count.
 */
#include "gclib/modules/BenderVolumeModule.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "gamelib/world/GameWorld.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/modules/ModuleConfig.h"
#include "gclib/modules/ObjectBox.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/RenderObjects.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace GraphicModule {

namespace {
const KIV::LogContext& BenderLog() {
  static const KIV::LogContext log("/GCLib/Modules/Bender");
  return log;
}
const KIV::uint64 kBenderVehicleRole = KIV::Hash64("Vehicle");

// One bad component is enough to fail, so a vector is used whole or not at all.
bool BenderFinite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

KIV::Metadata::Class* BenderVolumeModule::Config::GetMetadata() {
  using C = Config;
  return DescribeClass<C, 4>({"Module"}, [](ClassProperties& p) {
    // Each entry ties a name to the offset and size of a field, so renaming a field or changing
    // its type means changing its entry too.
    p.Add<GReal>("m_LengthScale", offsetof(C, m_LengthScale), sizeof(float));
    p.Add<GReal>("m_WidthScale", offsetof(C, m_WidthScale), sizeof(float));
    p.Add<GVector3>("m_Offset", offsetof(C, m_Offset), sizeof(KIV::GVector3));
    p.Add<GBool>("m_DebugRender", offsetof(C, m_DebugRender), sizeof(bool));
  });
}

void BenderVolumeModule::Register() {
  ModuleRegistry::Instance().Register(kClassId, []() -> IGraphicModule* { return new BenderVolumeModule(); });
}

void BenderVolumeModule::LoadConfig(CZL_XmlElement* element) {
  const std::unique_ptr<Config> config = ReadModuleConfig<Config>(element);
  // A scale or offset that does not read as a number keeps the default: the box must stay finite.
  if (std::isfinite(config->m_LengthScale)) m_Config.m_LengthScale = config->m_LengthScale;
  if (std::isfinite(config->m_WidthScale)) m_Config.m_WidthScale = config->m_WidthScale;
  // Taken as a whole: if only y is not a number, x and z are not taken over either.
  if (BenderFinite(config->m_Offset)) m_Config.m_Offset = config->m_Offset;
  m_Config.m_DebugRender = config->m_DebugRender;
}

void BenderVolumeModule::OnVehicleAdded(CZL_BaseVehicle* vehicle, const void* sender) {
  (void)sender;
  AddVehicle(vehicle);
}
void BenderVolumeModule::OnVehicleRemoved(CZL_BaseVehicle* vehicle) {
  m_Candidates.Remove(vehicle);
  // Both pointers are dropped together with the candidate entry, so the next Update reports an
  // inactive volume unless another candidate qualifies.
  if (vehicle == m_pVehicle) {
    m_pVehicle = nullptr;
    m_pChassis = nullptr;
  }
}
// The cast gives null for a world of another type, which has the same effect as clearing the
// world.
void BenderVolumeModule::OnWorldSet(KIV::CWorld* world) { SetWorld(dynamic_cast<CGameWorld*>(world)); }
void BenderVolumeModule::OnWorldCleared() { SetWorld(nullptr); }

bool BenderVolumeModule::IsLocalPlayer(const CZL_BaseVehicle* vehicle) {
  if (vehicle == nullptr) return false;
  // The physics vehicle's flags say who rides it: human, not AI (its own record only without physics).
  if (const CZL_PhysicsComponent* physics = vehicle->GetPhysicsComponent()) {
    // The mask keeps the two low bits and the comparison covers both, so the human flag alone is
    // not enough: the other bit must be clear.
    return (physics->m_uiFlags & 3u) == CZL_PhysicsComponent::kFlagHuman;
  }
  return vehicle->IsLocalHuman();
}

void BenderVolumeModule::AddVehicle(CZL_BaseVehicle* vehicle) {
  // A vehicle announced twice is kept once, so a single Remove is enough to forget it.
  if (vehicle == nullptr || m_Candidates.Find(vehicle) >= 0) return;
  m_Candidates.PushBack(vehicle);
  TakeVehicle(vehicle);
}

void BenderVolumeModule::TakeVehicle(CZL_BaseVehicle* vehicle) {
  // The first player's bike found is kept until it is removed. Update calls this again for the
  // waiting candidates, so a refusal here is not final.
  if (m_pVehicle != nullptr || !IsLocalPlayer(vehicle)) return;
  m_pVehicle = vehicle;
  BenderLog().Info("the player's bike is participant %d", vehicle->GetIndex());
  GCLib::GraphicComponentInterface* composite = vehicle->GetComponentSlot0();
  GCLib::GraphicComponentInterface* child = composite != nullptr ? composite->FindChildByRole(kBenderVehicleRole) : nullptr;
  m_pChassis = child != nullptr ? child->GetChassisObject() : nullptr;
  const KIV::CAABoundingBox box = ObjectLocalBox(m_pChassis);
  // The bike stays taken even without a box; returning here leaves the extents and centre as they
  // were, and no later frame measures again.
  if (box.IsEmpty()) {
    BenderLog().Info("the player's bike (participant %d) has no chassis box: the bender keeps unit extents", vehicle->GetIndex());
    return;
  }
  const float* lo = box.GetMin();
  const float* hi = box.GetMax();
  // Half the size on each axis, with width along x and length along z scaled and the height left
  // alone. From -0.4 to 0.4 in x with a width scale of 1.5 gives 0.8 * 1.5 * 0.5 = 0.6.
  m_afHalf[0] = (hi[0] - lo[0]) * m_Config.m_WidthScale * 0.5f;
  m_afHalf[1] = (hi[1] - lo[1]) * 0.5f;
  m_afHalf[2] = (hi[2] - lo[2]) * m_Config.m_LengthScale * 0.5f;
  // The midpoint of the box plus the offset, which is not scaled. A y range of 0.2 to 1.2 with an
  // offset of 0.1 gives 0.8.
  m_vCentre = {(lo[0] + hi[0]) * 0.5f + m_Config.m_Offset.x, (lo[1] + hi[1]) * 0.5f + m_Config.m_Offset.y,
               (lo[2] + hi[2]) * 0.5f + m_Config.m_Offset.z};
}

BenderVolumeModule::Volume BenderVolumeModule::ComputeVolume() const {
  Volume volume;
  const CZL_PhysicsComponent* physics = m_pVehicle != nullptr ? m_pVehicle->GetPhysicsComponent() : nullptr;
  if (physics == nullptr) return volume;
  const auto& body = physics->m_reference;
  const KIV::GMatrix& r = body.m_pose;
  // R v with the body's axes as rows.
  auto rotate = [&r](const KIV::GVector3& v) {
    return KIV::GVector3{v.x * r.m[0][0] + v.y * r.m[1][0] + v.z * r.m[2][0], v.x * r.m[0][1] + v.y * r.m[1][1] + v.z * r.m[2][1],
                         v.x * r.m[0][2] + v.y * r.m[1][2] + v.z * r.m[2][2]};
  };
  const KIV::GVector3 cm = rotate(physics->m_vCM);
  const KIV::GVector3 centre = rotate(m_vCentre);
  // Both offsets are in the bike's space and must be rotated before they are added to a world
  // position. Without rotation, a position of (10, 1, 5), an m_vCM of (0, 0.5, 0) and a centre of
  // (0, 0.7, 0.1) give (10, 1.2, 5.1).
  const KIV::GVector3 at{body.m_position.x - cm.x + centre.x, body.m_position.y - cm.y + centre.y,
                         body.m_position.z - cm.z + centre.z};
  // A position that is not finite leaves the volume inactive, so it never reaches the world.
  if (!BenderFinite(at)) return volume;
  volume.active = true;
  for (int row = 0; row < 3; ++row) {
    // Rows of four: the axes fill the first three rows, with 0 in the last column, and the
    // position goes to 12 to 14. For example, m[2][1] lands in element 9.
    for (int col = 0; col < 3; ++col) volume.transform[row * 4 + col] = r.m[row][col];
    volume.transform[row * 4 + 3] = 0.0f;
  }
  volume.transform[12] = at.x;
  volume.transform[13] = at.y;
  volume.transform[14] = at.z;
  volume.transform[15] = 1.0f;
  // The extents travel beside the matrix and are not multiplied into it, so its axes keep the
  // length they have in the pose.
  std::memcpy(volume.halfExtents, m_afHalf, sizeof volume.halfExtents);
  return volume;
}

void BenderVolumeModule::Update(float, float) {
  if (m_pWorld == nullptr) return;
  // The race marks its riders after the bikes join the graphics: the player's bike is taken once marked.
  for (int i = 0; m_pVehicle == nullptr && i < m_Candidates.Count(); ++i) TakeVehicle(m_Candidates[i]);
  const Volume volume = ComputeVolume();
  CGameWorld::BenderVolume out;
  // An inactive volume is passed on as well, so the world does not go on using the last box once
  // the bike is gone.
  out.enabled = volume.active;
  // The byte count comes from the destination, so the arrays in both Volume types must keep the
  // same length.
  std::memcpy(out.scale, volume.halfExtents, sizeof out.scale);
  std::memcpy(out.transform, volume.transform, sizeof out.transform);
  m_pWorld->SetBenderVolume(out);
  if ((m_uFrames++ % 600u) == 0u) {
    BenderLog().Info("the player's bender volume: %s, half extents (%.2f, %.2f, %.2f) at (%.1f, %.1f, %.1f)",
                     out.enabled ? "active" : "inactive", out.scale[0], out.scale[1], out.scale[2], out.transform[12],
                     out.transform[13], out.transform[14]);
  }
}

}  // namespace GraphicModule
