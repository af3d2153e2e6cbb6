/*
 * Moves race state between live objects and replay bit streams, with one recordable for each kind
 * of state. Bind takes the live object from the race and keeps a plain pointer, so that object
 * must outlive its use here; WriteRaw and ReadRaw then hand it the stream or pack its fields
 * themselves. The records name no object or setting, so a reader must walk the same objects in the
 * same order, with the same filter, as the writer did. The last part gives each class its id and
 * its metadata, which the globals at the end request during start-up.
 */
#include "replay/RaceRecordables.h"
#include "replay/ReplayMetadata.h"

#include <cstddef>

#include "challenges/PhysicsSimulation.h"
#include "collidables/DeformableSkeletonVehicleElement.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/setup/BoxSettings.h"
#include "genericlib/CObjectId.h"
#include "genericlib/meta/DescribeClass.h"
#include "net/BitStream.h"
#include "vehicle/CollidableObjectsForwarder.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace Replay {

namespace {

// Shared body of the two SelectStepState methods. A count one past last selects stateC, which is
// loaded and also handed over; with another count stateA is handed over but not loaded. With last
// 4 and index 2, a count of 5 loads stateC, while a count of 3 only gives stateA to the target.
bool SelectStep(RawDataReplay& self, const RecordableState* stateA, KIV::uint32 count, const RecordableState* stateC,
                KIV::uint32 index, StepStateTarget* target, KIV::uint32 last) {
  if (index >= count) return false;
  // For the largest uint32, last + 1 wraps to 0. The count is above index here, so it is at least
  // 1 and that case takes the stateA branch.
  if (count == last + 1) {
    if (stateC != nullptr) self.LoadState(*stateC, false);
    // The state is passed on without a null test, so a target has to accept null in TakeState.
    if (target != nullptr) target->TakeState(stateC);
  } else if (target != nullptr) {
    target->TakeState(stateA);
  }
  return true;
}

// Null stands for a missing manager as well as a missing simulation, so callers that have tested
// the result can use m_pManager without a test of its own.
PhysicsSimulation* SimulationOf(const CZL_BaseVehicleManager* manager) {
  return manager != nullptr ? manager->GetPhysicsSimulation() : nullptr;
}

}  // namespace

// ---- race state -----------------------------------------------------------------------------------

void RaceStateReplay::WriteRaw(NET::BitStream& stream) {
  if (m_pRace != nullptr) m_pRace->WriteReplayState(stream);
}

void RaceStateReplay::ReadRaw(NET::BitStream& stream, bool) {
  if (m_pRace != nullptr) m_pRace->ReadReplayState(stream);
}

bool RaceStateReplay::SelectStepState(const RecordableState* stateA, KIV::uint32 count, const RecordableState* stateC,
                                      KIV::uint32 index, StepStateTarget* target, KIV::uint32 last) {
  return SelectStep(*this, stateA, count, stateC, index, target, last);
}

// ---- realism settings -----------------------------------------------------------------------------

void RealismSettingsReplay::Bind(CAbsRace* race) {
  CZL_BaseVehicleManager* manager = race != nullptr ? race->GetVehicleManager() : nullptr;
  CZL_BaseVehicle* vehicle = manager != nullptr ? manager->FindFirstLocalVehicle() : nullptr;
  if (vehicle == nullptr || vehicle->GetPhysicsComponent() == nullptr) return;
  // The vehicle's own configuration comes first and the physics component's is the fallback. With
  // neither, the three lists are null and a sample holds no bits.
  const CVehicleCfg* config = vehicle->GetConfig();
  if (config == nullptr) config = vehicle->GetPhysicsComponent()->GetConfig();
  BindVehicle(vehicle->GetPhysicsComponent(), config != nullptr ? config->m_pBoxSettings : nullptr,
              config != nullptr ? config->m_pUpgradeSettings : nullptr,
              config != nullptr ? config->m_pPhysicsRealismSettings : nullptr);
}

void RealismSettingsReplay::BindVehicle(CZL_PhysicsComponent* vehicle, BoxSettings* box, BoxSettings* upgrade,
                                        BoxSettings* realism) {
  m_pVehicle = vehicle;
  // The slot order is the order of the values in the record: box, upgrade, realism. Changing it
  // would assign the bytes of existing samples to other settings.
  m_pLists[0] = box;
  m_pLists[1] = upgrade;
  m_pLists[2] = realism;
}

void RealismSettingsReplay::WriteRaw(NET::BitStream& stream) {
  if (m_pVehicle == nullptr) return;
  for (const BoxSettings* list : m_pLists) {
    if (list == nullptr) continue;
    // Each backupable setting takes one byte, with no count or key before it: three in the first
    // list and two in the second make 5 bytes, or 40 bits. The filter below must stay identical in
    // this loop and in both passes of ReadRaw, or the values shift to the wrong settings.
    for (const BoxSettings::Setting* setting : list->m_settings) {
      if (setting == nullptr || setting->GetProperties() == nullptr || !setting->GetProperties()->backupable) continue;
      stream.WriteUInt8(static_cast<KIV::uint8>(setting->GetValue()));
    }
  }
}

void RealismSettingsReplay::ReadRaw(NET::BitStream& stream, bool sequential) {
  if (m_pVehicle == nullptr) return;
  // The values are read first, so that a sample that ends early changes no setting.
  KIV::uint8 values[256];
  int count = 0;
  for (const BoxSettings* list : m_pLists) {
    if (list == nullptr) continue;
    for (const BoxSettings::Setting* setting : list->m_settings) {
      if (setting == nullptr || setting->GetProperties() == nullptr || !setting->GetProperties()->backupable) continue;
      const KIV::uint8 value = stream.ReadUInt8();
      // Values past the 256th are read but not stored, while count goes on rising so that the test
      // after the loops can reject the whole sample.
      if (count < 256) values[count] = value;
      ++count;
    }
  }
  // Nothing has been changed up to here. Past this line the first count entries of values are all
  // filled, and the second pass uses exactly those.
  if (stream.HasFailed() || count > 256) return;
  int next = 0;
  for (BoxSettings* list : m_pLists) {
    if (list == nullptr) continue;
    for (BoxSettings::Setting* setting : list->m_settings) {
      if (setting == nullptr || setting->GetProperties() == nullptr || !setting->GetProperties()->backupable) continue;
      setting->SetValue(values[next++]);
    }
  }
  // Within a run of samples the values are only stored in the settings; EndSequentialLoad then
  // applies them to the vehicle once.
  if (!sequential) ApplySettings();
}

void RealismSettingsReplay::ApplySettings() {
  if (m_pVehicle == nullptr) return;
  m_pVehicle->ReapplySettings();
  // Counts actual reapplications, so a call without a bound vehicle leaves it as it was.
  ++m_iApplyCount;
}

bool RealismSettingsReplay::SelectStepState(const RecordableState* stateA, KIV::uint32 count,
                                            const RecordableState* stateC, KIV::uint32 index, StepStateTarget* target,
                                            KIV::uint32 last) {
  return SelectStep(*this, stateA, count, stateC, index, target, last);
}

// ---- controller input -----------------------------------------------------------------------------

void ControllerInputReplay::Bind(CAbsRace* race) {
  if (race == nullptr || race->GetParticipantCount() <= 0) return;
  const CAbsVehicleData* data = race->GetVehicleData(0);
  CZL_BaseVehicle* vehicle = data != nullptr ? data->Vehicle : nullptr;
  // When participant 0 has no vehicle data, or its data has no vehicle, the manager's first
  // vehicle is used instead.
  if (vehicle == nullptr && race->GetVehicleManager() != nullptr) vehicle = race->GetVehicleManager()->GetItem(0);
  CZL_PhysicsComponent* bike = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
  // The pointer leads into the physics component itself, so loading a sample writes straight into
  // the live input, and the binding is valid only as long as that component exists.
  if (bike != nullptr) m_pInput = &bike->m_sInput;
}

void ControllerInputReplay::WriteRaw(NET::BitStream& stream) {
  if (m_pInput == nullptr) return;
  const Physics::Vehicle::Input& in = *m_pInput;
  // The low seven bits carry the throttle and the top bit the shift flag: a throttle of 100 (0x64)
  // with a shift up is written as 0xE4. The two brakes share their bytes with a flag in the same
  // way. Six bytes and four single bits make the 52 bits of kRecordBits.
  stream.WriteUInt8(static_cast<KIV::uint8>((in.cThrottle & 0x7F) | (in.bShiftUp != 0 ? 0x80 : 0)));
  stream.WriteUInt8(static_cast<KIV::uint8>((in.cFrontBrake & 0x7F) | (in.bShiftDown != 0 ? 0x80 : 0)));
  stream.WriteUInt8(static_cast<KIV::uint8>((in.cRearBrake & 0x7F) | (in.bReverse != 0 ? 0x80 : 0)));
  stream.WriteUInt8(static_cast<KIV::uint8>(in.cSteer));
  stream.WriteUInt8(static_cast<KIV::uint8>(in.cDriver));
  stream.WriteUInt8(static_cast<KIV::uint8>(in.cWeight));
  stream.WriteBit(in.bRespawn != 0);
  // The record's 12th to 14th bytes: the assistance flag and the two bytes of the game's word.
  stream.WriteBit(in.bAssisted != 0);
  // Only whether each half of uiGameData is nonzero is kept. A value of 0x0300 is written as the
  // bits 0 and 1 and comes back as 0x0100.
  stream.WriteBit((in.uiGameData & 0x00FF) != 0);
  stream.WriteBit((in.uiGameData & 0xFF00) != 0);
}

void ControllerInputReplay::ReadRaw(NET::BitStream& stream, bool) {
  if (m_pInput == nullptr) return;
  // All fields go into locals first, in the order WriteRaw wrote them, so a stream that ends early
  // leaves the live input as it was.
  const KIV::uint8 b0 = stream.ReadUInt8();
  const KIV::uint8 b1 = stream.ReadUInt8();
  const KIV::uint8 b2 = stream.ReadUInt8();
  const KIV::uint8 steer = stream.ReadUInt8();
  const KIV::uint8 driver = stream.ReadUInt8();
  const KIV::uint8 weight = stream.ReadUInt8();
  const bool respawn = stream.ReadBit();
  const bool f12 = stream.ReadBit();
  const bool f13 = stream.ReadBit();
  const bool f14 = stream.ReadBit();
  if (stream.HasFailed()) return;
  Physics::Vehicle::Input& in = *m_pInput;
  in.cThrottle = b0 & 0x7F;
  in.bShiftUp = b0 >> 7;
  in.cFrontBrake = b1 & 0x7F;
  in.bShiftDown = b1 >> 7;
  in.cRearBrake = b2 & 0x7F;
  in.bReverse = b2 >> 7;
  // The cast restores the sign: a steer of -5 travels as the byte 0xFB and becomes -5 again.
  in.cSteer = static_cast<KIV::int8>(steer);
  in.cDriver = static_cast<KIV::int8>(driver);
  in.cWeight = static_cast<KIV::int8>(weight);
  in.bRespawn = respawn ? 1 : 0;
  // The clutch is not part of the record, so a load resets it instead of leaving whatever the live
  // input held.
  in.cClutch = 0;
  in.bAssisted = f12 ? 1 : 0;
  in.uiGameData = static_cast<KIV::uint16>((f13 ? 0x0001 : 0) | (f14 ? 0x0100 : 0));
}

void ControllerInputReplay::InterpolateRaw(NET::BitStream& a, NET::BitStream& b, float t, bool) {
  // Only the chosen stream is read; the other one is not advanced.
  ReadRaw(t < 1.0f ? a : b, false);
}

// ---- deformable skeletons ------------------------------------------------------------------------

namespace {

// Finds the vehicle's first deformable skeleton by the dynamic type of its elements. The result
// points into that element and is not owned; null means no vehicle, no physics component or no
// such element. Writing, reading and blending all use this test, which keeps them agreed on which
// vehicles have a record.
PhysicsAnimators::DeformableSkeleton* SkeletonOf(CZL_BaseVehicle* vehicle) {
  CZL_PhysicsComponent* bike = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
  if (bike == nullptr) return nullptr;
  for (Physics::VehicleElement* element : bike->GetElements()) {
    if (auto* skeleton = dynamic_cast<PhysicsAnimators::DeformableSkeletonVehicleElement*>(element)) {
      return &skeleton->GetSkeleton();
    }
  }
  return nullptr;
}

}  // namespace

void CarSkeletonReplay::Bind(CAbsRace* race) {
  if (race != nullptr) m_pManager = race->GetVehicleManager();
}

void CarSkeletonReplay::WriteRaw(NET::BitStream& stream) {
  if (m_pManager == nullptr) return;
  for (CZL_BaseVehicle* vehicle : m_pManager->GetVehicles()) {
    // The skeleton records follow each other without a vehicle index, so the vehicles that have a
    // skeleton, and their order in the manager, must be the same when the sample is read.
    if (const PhysicsAnimators::DeformableSkeleton* skeleton = SkeletonOf(vehicle)) skeleton->WriteState(stream);
  }
}

void CarSkeletonReplay::ReadRaw(NET::BitStream& stream, bool sequential) {
  if (m_pManager == nullptr) return;
  // The records are walked first, so that a sample that ends early changes no skeleton.
  const KIV::uint32 start = stream.GetPosition();
  for (CZL_BaseVehicle* vehicle : m_pManager->GetVehicles()) {
    if (SkeletonOf(vehicle) == nullptr) continue;
    const KIV::uint32 count = stream.ReadUInt8();
    // A record is a count byte followed by 104 bits for each entry. A count of 10 therefore moves
    // the position on by 1040 bits after that byte. The sum is made in 64 bits so that it cannot
    // wrap before it is compared with the stream's length.
    const KIV::uint64 end = KIV::uint64(stream.GetPosition()) + count * (8 + 96);
    if (stream.HasFailed() || end > stream.GetLength() || !stream.SetPosition(static_cast<KIV::uint32>(end))) {
      // The position goes back to where the caller had it, and the failure mark is what tells the
      // caller that nothing was loaded.
      stream.SetPosition(start);
      stream.MarkFailed();
      return;
    }
  }
  // The walk above moved the stream past the records, so it has to return to the start before the
  // skeletons read them.
  if (stream.HasFailed() || !stream.SetPosition(start)) return;
  for (CZL_BaseVehicle* vehicle : m_pManager->GetVehicles()) {
    PhysicsAnimators::DeformableSkeleton* skeleton = SkeletonOf(vehicle);
    if (skeleton == nullptr) continue;
    skeleton->ReadState(stream, sequential);
    if (stream.HasFailed()) return;
  }
}

void CarSkeletonReplay::InterpolateRaw(NET::BitStream& a, NET::BitStream& b, float t, bool) {
  if (m_pManager == nullptr) return;
  for (CZL_BaseVehicle* vehicle : m_pManager->GetVehicles()) {
    PhysicsAnimators::DeformableSkeleton* skeleton = SkeletonOf(vehicle);
    if (skeleton == nullptr) continue;
    // Both streams run on from one skeleton to the next without being repositioned, so the two
    // samples must hold records of the same vehicles in the same order.
    skeleton->InterpolateStates(a, b, t);
    if (a.HasFailed() || b.HasFailed()) return;
  }
}

// ---- track objects --------------------------------------------------------------------------------

void DynamicsReplay::Bind(CAbsRace* race) {
  if (race != nullptr) m_pManager = race->GetVehicleManager();
}

void DynamicsReplay::WriteRaw(NET::BitStream& stream) {
  PhysicsSimulation* simulation = SimulationOf(m_pManager);
  if (simulation == nullptr) return;
  simulation->WritePoolRecord(stream);
  // Without a dynamic object the sample ends after the forwarder's part and holds no vehicle
  // records. ReadDynamicsState returns the matching answer on loading, which decides whether
  // vehicle records are expected.
  if (!m_pManager->GetCollidablesForwarder().WriteDynamicsState(stream)) return;
  for (CZL_BaseVehicle* vehicle : m_pManager->GetVehicles()) {
    if (vehicle != nullptr) vehicle->WriteState(stream);
  }
}

void DynamicsReplay::ReadRaw(NET::BitStream& stream, bool) {
  PhysicsSimulation* simulation = SimulationOf(m_pManager);
  // The pool record is read first because it was written first; when it is refused, neither the
  // forwarder nor a vehicle sees the stream.
  if (simulation == nullptr || !simulation->ReadPoolRecord(stream)) return;
  if (!m_pManager->GetCollidablesForwarder().ReadDynamicsState(stream) || stream.HasFailed()) return;
  for (CZL_BaseVehicle* vehicle : m_pManager->GetVehicles()) {
    // The stream is tested before each vehicle, so after a failed read the remaining vehicles keep
    // their live state.
    if (vehicle != nullptr && !stream.HasFailed()) vehicle->ReadState(stream);
  }
}

void GraphicsReplay::Bind(CAbsRace* race) {
  if (race != nullptr) m_pManager = race->GetVehicleManager();
}

void GraphicsReplay::WriteRaw(NET::BitStream& stream) {
  PhysicsSimulation* simulation = SimulationOf(m_pManager);
  if (simulation == nullptr) return;
  simulation->WritePoolRecord(stream);
  m_pManager->GetCollidablesForwarder().WriteGraphicsState(stream);
}

void GraphicsReplay::ReadRaw(NET::BitStream& stream, bool) {
  PhysicsSimulation* simulation = SimulationOf(m_pManager);
  if (simulation == nullptr || !simulation->ReadPoolRecord(stream)) return;
  m_pManager->GetCollidablesForwarder().ReadGraphicsState(stream);
}

void GraphicsReplay::InterpolateRaw(NET::BitStream& a, NET::BitStream& b, float t, bool forward) {
  PhysicsSimulation* simulation = SimulationOf(m_pManager);
  // Both pool records must be consumed so that both streams stand at their graphics state. The
  // record of b is read first and that of a last, so whatever a later pool record replaces in the
  // simulation ends up as sample a has it.
  if (simulation == nullptr || !simulation->ReadPoolRecord(b) || !simulation->ReadPoolRecord(a)) return;
  m_pManager->GetCollidablesForwarder().InterpolateGraphicsState(a, b, t, forward, RewindEffect ? 1 : 0);
}

void ObjectsReplay::Bind(CAbsRace* race) {
  if (race != nullptr) m_pManager = race->GetVehicleManager();
}

void ObjectsReplay::WriteRaw(NET::BitStream& stream) {
  if (m_pManager != nullptr) m_pManager->GetCollidablesForwarder().WriteObjectsState(stream);
}

void ObjectsReplay::ReadRaw(NET::BitStream& stream, bool sequential) {
  if (m_pManager != nullptr) m_pManager->GetCollidablesForwarder().ReadObjectsState(stream, sequential);
}

bool ObjectsReplay::BeginSequentialLoad() {
  // Runs before the first sample of a run, so that the run does not start on top of states left
  // from earlier loads.
  if (m_pManager != nullptr) m_pManager->GetCollidablesForwarder().ClearStates(false);
  return true;
}

// ---- reflection -----------------------------------------------------------------------------------

const KIV::uint64& RaceStateReplay::GetStaticClassID() {
  // The id is derived from this string, not from the C++ type, so editing the string changes what
  // GetClassID reports and what SaveStateFrom compares. A local static is made on first call,
  // which lets metadata initialisers use it whatever order they run in. The other ids below work
  // the same way.
  static const KIV::uint64 s_id = CObjectId::ValueOfName("RaceStateReplay");
  return s_id;
}
const KIV::uint64& RealismSettingsReplay::GetStaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("RealismSettingsReplay");
  return s_id;
}
const KIV::uint64& ControllerInputReplay::GetStaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("ControllerInputReplay");
  return s_id;
}
const KIV::uint64& CarSkeletonReplay::GetStaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("CarSkeletonReplay");
  return s_id;
}
const KIV::uint64& DynamicsReplay::GetStaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("DynamicsReplay");
  return s_id;
}
const KIV::uint64& GraphicsReplay::GetStaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("GraphicsReplay");
  return s_id;
}
const KIV::uint64& ObjectsReplay::GetStaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("ObjectsReplay");
  return s_id;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// Each kind shows its identifier under a read-only key of its own name.
template <class R>
KIV::Metadata::Class* DescribeRecordable(const char* registered, const char* idKey) {
  // Calling the base's GetMetadata here has the base described first, independent of
  // initialisation order. The template argument 1 matches the single property the lambda adds; the
  // two must change together.
  return DescribeClass<R, 1>({registered, RawDataReplay::GetMetadata(), R::GetStaticClassID(), "ClassID"},
                             [idKey](ClassProperties& p) { p.AddGetter<GUInt64, R>(idKey, &R::GetClassID); });
}

KIV::Metadata::Class* RaceStateReplay::GetMetadata() {
  return DescribeRecordable<RaceStateReplay>("Replay::RaceStateReplay", "RaceStateReplayClassID");
}
KIV::Metadata::Class* RealismSettingsReplay::GetMetadata() {
  return DescribeRecordable<RealismSettingsReplay>("Replay::RealismSettingsReplay", "RealismSettingsReplayClassID");
}
KIV::Metadata::Class* ControllerInputReplay::GetMetadata() {
  return DescribeRecordable<ControllerInputReplay>("Replay::ControllerInputReplay", "ControllerInputReplayClassID");
}
KIV::Metadata::Class* CarSkeletonReplay::GetMetadata() {
  return DescribeRecordable<CarSkeletonReplay>("Replay::CarSkeletonReplay", "CarSkeletonReplayClassID");
}
KIV::Metadata::Class* DynamicsReplay::GetMetadata() {
  return DescribeRecordable<DynamicsReplay>("Replay::DynamicsReplay", "DynamicsReplayClassID");
}
KIV::Metadata::Class* ObjectsReplay::GetMetadata() {
  return DescribeRecordable<ObjectsReplay>("Replay::ObjectsReplay", "ObjectsReplayClassID");
}
KIV::Metadata::Class* GraphicsReplay::GetMetadata() {
  using R = GraphicsReplay;
  // Described directly and not through DescribeRecordable, because its single property is the
  // RewindEffect field and not an id getter.
  return DescribeClass<R, 1>({"Replay::GraphicsReplay", RawDataReplay::GetMetadata(), GetStaticClassID(), "ClassID"},
                             [](ClassProperties& p) {
                               // Taking offsetof in a class with virtual functions is only
                               // conditionally supported in C++, which is why the warning is
                               // switched off around this block.
                               p.Add<GBool>("RewindEffect", offsetof(R, RewindEffect), sizeof(GBool));
                             });
}

#pragma GCC diagnostic pop

// These initialisers run the descriptions during start-up; a new recordable class needs its own
// line here to be described in the same way.
KIV::Metadata::Class* g_pRaceStateReplayMetadata = RaceStateReplay::GetMetadata();
KIV::Metadata::Class* g_pRealismSettingsReplayMetadata =
    RealismSettingsReplay::GetMetadata();
KIV::Metadata::Class* g_pControllerInputReplayMetadata =
    ControllerInputReplay::GetMetadata();
KIV::Metadata::Class* g_pCarSkeletonReplayMetadata = CarSkeletonReplay::GetMetadata();
KIV::Metadata::Class* g_pDynamicsReplayMetadata = DynamicsReplay::GetMetadata();
KIV::Metadata::Class* g_pGraphicsReplayMetadata = GraphicsReplay::GetMetadata();
KIV::Metadata::Class* g_pObjectsReplayMetadata = ObjectsReplay::GetMetadata();

}  // namespace Replay
