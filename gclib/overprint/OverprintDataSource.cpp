/*
 * Finds the riders next to the camera's vehicle and lists them with their distances from the
 * camera and from the human's vehicle. Each Update works out which side of the camera's vehicle to
 * look on, walks the neighbours there into a pool that holds them for a while, and fills
 * NearVehicles again from the vehicles in the pool. The first two of that list become the
 * published ones. A change of side, or a race that is not running, empties the pool.
 */
#include "gclib/overprint/OverprintDataSource.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/MetadataRegistry.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace {

float Distance(const KIV::GVector3& a, const KIV::GVector3& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// The pool has one level, and its capacity is both the number of riders it can hold and the most
// steps Update walks.
OverprintDataSource::OverprintDataSource(int neighbours) : m_Pool(1, kReleaseTime) {
  m_Pool.SetCapacity(0, neighbours);
  NearVehicles.Reserve(2);
}

OverprintDataSource::~OverprintDataSource() {
  // The entries leave the registry before the object goes, so that no lookup reaches it
  // afterwards.
  KIV::MetadataRegistry::RemoveEntry(kFirstVehicleEntry);
  KIV::MetadataRegistry::RemoveEntry(kSecondVehicleEntry);
  NearVehicles.Free();
}

const KIV::uint64& OverprintDataSource::StaticClassId() {
  static const KIV::uint64 s_id = KIV::Hash64("OverprintDataSource");
  return s_id;
}

const KIV::uint64& OverprintDataSource::GetClassId() const { return StaticClassId(); }

// The search by owner comes first so that a vehicle met again in a later update keeps its one slot
// instead of taking a second.
void OverprintDataSource::Track(CZL_BaseVehicle* vehicle) {
  GraphicModule::Slot* slot = m_Pool.FindByOwner(vehicle);
  if (slot == nullptr) slot = m_Pool.Acquire(0).first;
  // A full pool keeps the vehicles it holds until they age out.
  if (slot != nullptr) m_Pool.SetSlotOwner(slot, vehicle);
}

// Returns the first listed vehicle, or null. Without a context or a camera vehicle it returns
// before it touches the pool or the list, so both stay as the last update left them.
CZL_BaseVehicle* OverprintDataSource::Update(float timeStep) {
  CZL_BaseVehicle* camera = m_pContext != nullptr ? m_pContext->GetCameraVehicle() : nullptr;
  if (camera == nullptr) return nullptr;

  // The side the camera looks to: ahead when it looks along the bike (or back along it with the
  // reverse view on).
  KIV::GVector3 eye;
  KIV::GVector3 target;
  KIV::GVector3 position;
  KIV::GVector3 forward{0.0f, 0.0f, 1.0f};
  bool backwards = false;
  if (m_pContext->GetCameraView(eye, target) && m_pContext->GetVehicleFrame(camera, position, forward)) {
    KIV::GVector3 view{target.x - eye.x, target.y - eye.y, target.z - eye.z};
    const float length = view.Length();
    if (length > 0.0f && std::isfinite(length)) {
      view = {view.x / length, view.y / length, view.z / length};
      // A view along (0, 0, -1) with the vehicle facing (0, 0, 1) gives -1, so it looks back. A
      // missing view or one without length counts as looking ahead.
      backwards = view.Dot(forward) < 0.0f;
    }
  }
  bool side = backwards == m_pContext->IsReverseView();

  const bool running = m_pContext->GetRaceState() == kRaceRunning;
  if (side != m_bSide || !running) {
    // Riders gathered on the old side must not be listed with those of the new one. Outside a
    // running race this happens at each update, which leaves the list empty, and the side goes
    // back to true.
    m_Pool.ResetAll();
    if (!running) side = true;
    m_bSide = side;
  }
  if (running) {
    // Ageing comes before the walk, so that a slot it frees can be taken in the same update.
    m_Pool.Update(timeStep);
    const unsigned flags = m_pContext->GetCameraFlags() & 1u;
    const int steps = m_Pool.GetLevel(0).capacity;
    CZL_BaseVehicle* current = camera;
    for (int step = 0; step < steps; ++step) {
      current = m_pContext->WalkVehicle(current, m_bSide, flags);
      // Ends where there is no further vehicle or where the walk comes round to its start, so the
      // camera's own vehicle is not tracked.
      if (current == nullptr || current == camera) break;
      Track(current);
    }
  }

  // The entries are filled again in place, each set as a new entry would be, so that an update makes
  // no entry or name block anew; those past the near vehicles go at the end.
  int near = 0;
  // Without a human vehicle nothing is listed, even if the pool holds riders.
  CZL_BaseVehicle* human = m_pContext->GetHumanVehicle();
  if (human != nullptr) {
    KIV::GVector3 humanPosition;
    KIV::GVector3 humanForward;
    const bool humanPlaced = m_pContext->GetVehicleFrame(human, humanPosition, humanForward);
    const bool eyePlaced = m_pContext->GetCameraView(eye, target);
    // The list follows the vehicle index from the highest down, not the distance: if the pool
    // holds vehicles 2 and 5, entry 0 is vehicle 5.
    for (int index = m_pContext->GetVehicleCount() - 1; index >= 0; --index) {
      CZL_BaseVehicle* vehicle = m_pContext->GetVehicle(index);
      if (vehicle == nullptr || m_Pool.FindByOwner(vehicle) == nullptr) continue;
      // The list grows only when its old entries are used up; if it cannot grow, the entries
      // filled so far are kept.
      if (near == NearVehicles.Count() && !NearVehicles.PushBack(NearVehicleInfo{})) break;
      NearVehicleInfo& info = NearVehicles[near++];
      std::memset(info.DriverName, 0, sizeof info.DriverName);
      info.Vehicle = vehicle;
      // Each distance keeps this value unless both of its end points are known.
      info.DistFromHuman = info.DistFromCamera = NearVehicleInfo::kUnplacedDistance;
      KIV::GVector3 at;
      KIV::GVector3 heading;
      if (m_pContext->GetVehicleFrame(vehicle, at, heading)) {
        if (eyePlaced) info.DistFromCamera = Distance(eye, at);
        if (humanPlaced) info.DistFromHuman = Distance(humanPosition, at);
      }
      info.Nationality = "gauge_9000nt";
    }
  }
  NearVehicles.Resize(near);

  CZL_BaseVehicle* result = NearVehicles.Count() > 0 ? NearVehicles[0].Vehicle : nullptr;
  CZL_BaseVehicle* second = NearVehicles.Count() > 1 ? NearVehicles[1].Vehicle : nullptr;
  // Only a vehicle replaces a published one: with fewer near riders the others stay as they were.
  if (result != nullptr && result != m_pFirstVehicle) m_pFirstVehicle = result;
  if (second != nullptr && second != m_pSecondVehicle) m_pSecondVehicle = second;
  // May be null while m_pFirstVehicle still holds a rider from an earlier update.
  return result;
}

// ---- reflection ----

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* OverprintDataSource::NearVehicleInfo::GetMetadata() {
  using I = OverprintDataSource::NearVehicleInfo;
  return DescribeClass<I, 5>({"OverprintDataSource::NearVehicleInfo"}, [](ClassProperties& p) {
    // A fixed text of 512 characters, reflected as its bytes.
    p.Add<GInt8>("DriverName", offsetof(I, DriverName), sizeof(I::DriverName));
    p.Add<CZL_BaseVehicle*>("Vehicle", offsetof(I, Vehicle), sizeof(CZL_BaseVehicle*));
    p.Add<GReal>("DistFromHuman", offsetof(I, DistFromHuman), sizeof(GReal));
    p.Add<GReal>("DistFromCamera", offsetof(I, DistFromCamera), sizeof(GReal));
    p.Add<GString>("Nationality", offsetof(I, Nationality), sizeof(GString));
  });
}

KIV::Metadata::Class* OverprintDataSource::GetMetadata() {
  using S = OverprintDataSource;
  return DescribeClass<S, 2>({"OverprintDataSource", nullptr, StaticClassId(), "ClassID"}, [](ClassProperties& p) {
    // Read through the getter, as the identifier is a static value and not a member with an
    // offset.
    p.AddGetter<GUInt64, S>("ClassID", &S::GetClassId);
    p.AddArray<NearVehicleInfo>("NearVehicles", offsetof(S, NearVehicles), sizeof(S::NearVehicles));
  });
}

#pragma GCC diagnostic pop
