/*
 * Turns the movement of each antenna's foot into small rotations of its bones. Attach finds the
 * items, stores the bones' rest poses and works out the foot's place in the vehicle's frame;
 * Update feeds the foot's world movement to two springs and writes the rest poses bent by their
 * deflection. Restarts are deferred: SetupAntenna and Reset only raise a flag, and the next Update
 * that reaches the antenna loads its tuning and a new starting position. While the root switch
 * says damaged, Update stops before the antennas.
 */
#include "gclib/behaviours/AntennaBehaviour.h"

#include <cmath>
#include <cstdio>

#include "gclib/component/GraphicItem.h"
#include "gclib/vehiclebehaviours/CockpitBehaviours.h"
#include "genericlib/CObjectId.h"
#include "genericlib/math/CameraMath.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/render/RenderObjects.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/damage/DamageComponent.h"

static_assert(GCLib::ItemDamageSwitch::kViews == GCLib::BehaviourInput::kMaxViews,
              "the damage switch writes every view a behaviour sees");

namespace GCLib {

namespace {

const KIV::LogContext& AntennaSwayLog() {
  static const KIV::LogContext log("/GCLib/Behaviours/Antenna");
  return log;
}

KIV::GVector3 BoneTranslation(const KIV::GMatrix& m) { return KIV::GVector3{m.m[3][0], m.m[3][1], m.m[3][2]}; }

KIV::GVector3 ApplyFrame(const KIV::GMatrix& m, const KIV::GVector3& p) {
  KIV::GVector3 out;
  return KIV::GMatrix::TransformCoord(out, p, m);
}

float DotFrameRow(const KIV::GVector3& d, const KIV::GMatrix& m, int row) {
  return d.x * m.m[row][0] + d.y * m.m[row][1] + d.z * m.m[row][2];
}

}  // namespace

const char* const AntennaBehaviour::kRegistryNames[kAntennas] = {"Physics.AntennaA", "Physics.AntennaB", "Physics.AntennaC"};

AntennaBehaviour::AntennaBehaviour() {
  for (int i = 0; i < kAntennas; ++i) {
    // The registry gets the address of the live block, so this object must not move while the
    // entry exists. A changed tuning reaches the springs only when the antenna restarts.
    KIV::MetadataRegistry::AddEntry(kRegistryNames[i], &m_Antennas[i].data, AntennaPhysicData::GetMetadata());
  }
}

AntennaBehaviour::~AntennaBehaviour() {
  // Every vehicle's antennas publish under the same names: only an entry that still shows this
  // behaviour's block is taken out (a later vehicle's stays).
  for (int i = 0; i < kAntennas; ++i) {
    const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry(kRegistryNames[i]);
    if (entry != nullptr && entry->m_pObject == &m_Antennas[i].data) KIV::MetadataRegistry::RemoveEntry(kRegistryNames[i]);
  }
}

// Leaves the antenna disabled unless the item and its base bone exist. The arrays are cleared
// first, so no bone from an earlier setup survives an early return.
void AntennaBehaviour::SetupAntenna(Antenna& antenna, const GraphicItem* item, const KIV::GVector3& root) {
  antenna.enabled = false;
  antenna.restart = true;
  for (int b = 0; b < kBones; ++b) {
    antenna.bones[b] = nullptr;
    antenna.rest[b] = KIV::GMatrix::IDENTITY;
  }
  if (item == nullptr) return;
  int found = 0;
  KIV::GVector3 tip{0, 0, 0};
  for (int b = 0; b < kBones; ++b) {
    char name[32];  // room for any int
    std::snprintf(name, sizeof name, "BONE_ANTENNA_%02d", b);
    KIV::CObject3d* bone = item->FindObject3dById(KIV::Hash64(name));
    if (bone == nullptr) {
      if (b == 0) return;  // no base: the antenna stays still
      continue;
    }
    antenna.bones[b] = bone;
    antenna.rest[b] = ReadLocalMatrix(bone);
    ++found;
    // The bones above the base are chained: their translations add up to the tip in the base's frame.
    if (b > 0) tip += BoneTranslation(antenna.rest[b]);
  }
  // The base was found, so found is at least 1 here. With four bones each takes 0.25 of the angle;
  // with one of the upper ones missing, each takes a third.
  antenna.bend = 1.0f / static_cast<float>(found);
  const float length = tip.Length();
  // A single bone gives no length: a metre keeps the bend finite.
  antenna.length = length > 1e-4f && std::isfinite(length) ? length : 1.0f;
  antenna.reference = root;
  antenna.reference += BoneTranslation(antenna.rest[0]);
  antenna.enabled = true;
}

bool AntennaBehaviour::Attach(GraphicComponentInterface* component) {
  // A second pass would read the bones as Update last wrote them and store that bent pose as the
  // rest pose.
  if (m_bAttached) return true;
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  GraphicItem* rootItem = FindGraphicItem(KIV::Hash64("AntennaRoot"));
  m_rootSwitch.Register(rootItem);
  KIV::GVector3 root{0, 0, 0};
  if (rootItem != nullptr) {
    if (const KIV::CObject3d* bone = rootItem->FindObject3dById(KIV::Hash64("Bone"))) root = BoneTranslation(ReadLocalMatrix(bone));
  }
  static const char* const kItems[kAntennas] = {"AntennaA", "AntennaB", "AntennaC"};
  int enabled = 0;
  for (int i = 0; i < kAntennas; ++i) {
    SetupAntenna(m_Antennas[i], FindGraphicItem(KIV::Hash64(kItems[i])), root);
    enabled += m_Antennas[i].enabled ? 1 : 0;
  }
  AntennaSwayLog().Info("%d antenna(s) on the root item %s", enabled, rootItem != nullptr ? "found" : "missing");
  return true;
}

void AntennaBehaviour::Reset() {
  // The next Update clears the springs and sets last to the foot's current position, so a vehicle
  // that was moved elsewhere in the meantime gives no jolt.
  for (Antenna& antenna : m_Antennas) antenna.restart = true;
  m_rootSwitch.ToIntact();
}

void AntennaBehaviour::SetGameObject(void* gameObject) {
  // The cast from void* checks nothing: the caller has to pass what was a CZL_BaseVehicle*. A
  // damage component of another type gives null, and Update then leaves the root switch as it is.
  const auto* vehicle = static_cast<CZL_BaseVehicle*>(gameObject);
  m_pDamage = vehicle != nullptr ? dynamic_cast<const DamageComponent*>(vehicle->GetDamageComponent()) : nullptr;
}

void AntennaBehaviour::Update(BehaviourInput* input) {
  if (m_pDamage != nullptr) {
    const bool damaged = m_pDamage->GetPartDamage(CObjectId("Damaged Antenna")) > kBreakDamage;
    if (damaged != m_rootSwitch.IsDamaged()) {
      if (damaged) {
        m_rootSwitch.ToDamaged();
      } else {
        m_rootSwitch.ToIntact();
      }
      AntennaSwayLog().Info("antennas %s", damaged ? "broken off" : "whole again");
    }
  }
  if (m_rootSwitch.IsDamaged() || input == nullptr) return;
  const KIV::GMatrix& world = input->m_PhysicsMatrix;
  const bool logged = ++m_iUpdates % 60 == 0 && AntennaSwayLog().IsEnabled();
  for (int i = 0; i < kAntennas; ++i) {
    Antenna& antenna = m_Antennas[i];
    if (!antenna.enabled) continue;
    if (antenna.restart) {
      // A tuning that would make the step infinite keeps the last sound one (with a warning).
      antenna.data.KeepSound(antenna.sound);
      // KeepSound has already replaced bad values in data itself, so the published block shows the
      // values in use, and sound is a usable set to fall back on at the next restart.
      antenna.sound = antenna.data;
      antenna.longitudinal.Set(antenna.data.Mass, antenna.data.LongitudinalStiffness, antenna.data.LongitudinalFriction,
                               antenna.data.LongitudinalBounds);
      antenna.lateral.Set(antenna.data.Mass, antenna.data.LateralStiffness, antenna.data.LateralFriction,
                          antenna.data.LateralBounds);
      antenna.longitudinal.Restart();
      antenna.lateral.Restart();
      antenna.last = ApplyFrame(world, antenna.reference);
      antenna.restart = false;
    } else {
      const KIV::GVector3 now = ApplyFrame(world, antenna.reference);
      const KIV::GVector3 moved{now.x - antenna.last.x, now.y - antenna.last.y, now.z - antenna.last.z};
      antenna.last = now;
      const float dt = std::fabs(input->m_fTimeStep);
      // The springs see only the movement since the last update, split along the vehicle's present
      // axes: 0.3 m straight ahead gives 0.3 on row 2 and 0 on row 0.
      SpringStep(antenna.longitudinal, DotFrameRow(moved, world, 2), dt);
      SpringStep(antenna.lateral, DotFrameRow(moved, world, 0), dt);
    }
    // This is the angle of a tip pushed aside by the deflection at the antenna's length, divided
    // among the bones: 0.1 over 1 m is about 0.0997 rad, or 0.0249 for each of four bones. The
    // bones are chained, so the shares add up again at the tip.
    const float pitch = std::atan2(antenna.longitudinal.x, antenna.length) * antenna.bend;
    const float roll = -std::atan2(antenna.lateral.x, antenna.length) * antenna.bend;
    if (logged) {
      AntennaSwayLog().Debug("antenna %c: bent %.4f forward, %.4f sideways (springs %.4f along, %.4f across)",
                             static_cast<char>('A' + i), pitch, roll, antenna.longitudinal.x, antenna.lateral.x);
    }
    KIV::GMatrix bend;
    EulerToMatrix(bend, 0.0f, pitch, roll);
    for (int b = 0; b < kBones; ++b) {
      if (antenna.bones[b] == nullptr) continue;
      KIV::GMatrix local;
      // Each pose starts from the stored rest matrix and not from the bone's current one, so the
      // bends do not pile up from update to update.
      bend.Multiply(local, antenna.rest[b]);
      WriteObjectMatrix(antenna.bones[b], nullptr, local);
    }
  }
}

}  // namespace GCLib
