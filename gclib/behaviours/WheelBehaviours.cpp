/*
 * Places the moving parts of wheels by writing local matrices into buffer controllers, from the
 * wheel records of a vehicle input. Both wheel classes first let the base class refresh the wheel
 * items, then rebuild their own part records if wheels or items changed, and then place the parts.
 * WheelBehaviour finds a wheel's parts by item id, while WheelBikeBehaviour owns a record per
 * wheel item with the parts' rest poses. Those poses survive a rebuild because the old records are
 * consulted before they are freed. A static initialiser registers these behaviours together with
 * the blur and vibration ones.
 */
#include "gclib/behaviours/WheelBehaviours.h"

#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "gclib/behaviours/BlurWheelBehaviours.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/behaviours/VibrationBehaviour.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicItem.h"
#include "kiv/core/Hash.h"
#include "kiv/render/RenderObjects.h"

namespace GCLib {

namespace {

const KIV::uint64 kBrake = KIV::Hash64("BRAKE");
const KIV::uint64 kTyre = KIV::Hash64("TYRE");
const KIV::uint64 kDamper = KIV::Hash64("DAMPER");
const KIV::uint64 kDamperDummy = KIV::Hash64("DAMPER_DUMMY");
const KIV::uint64 kHandle = KIV::Hash64("HANDLE");
const KIV::uint64 kRake = KIV::Hash64("RAKE");
const KIV::uint64 kFrontSusp = KIV::Hash64("FRONT_SUSP");

KIV::GMatrix LocalMatrix(const KIV::CObject3d* object) {
  KIV::GMatrix m;
  std::memcpy(m.m, object->GetLocalMatrix(), sizeof m.m);
  return m;
}

// The inverse of a rigid transform (rotation rows and a translation).
KIV::GMatrix RigidInverse(const KIV::GMatrix& m) {
  KIV::GMatrix out = KIV::GMatrix::IDENTITY;
  // The transpose is the inverse only while the rotation rows are perpendicular and of unit
  // length, so the input must carry no scale.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out.m[r][c] = m.m[c][r];
  }
  // The translation goes through the inverse rotation and is negated: an unturned frame at (1, 2,
  // 3) gives (-1, -2, -3).
  for (int c = 0; c < 3; ++c) out.m[3][c] = -(m.m[3][0] * out.m[0][c] + m.m[3][1] * out.m[1][c] + m.m[3][2] * out.m[2][c]);
  return out;
}

void SetTranslation(KIV::GMatrix& m, const float t[3]) {
  m.m[3][0] = t[0];
  m.m[3][1] = t[1];
  m.m[3][2] = t[2];
  m.m[3][3] = 1.0f;
}

bool IsWheelVehicleInput(const BehaviourInput* input) {
  return input != nullptr && input->GetClassId() == BehaviourInputVehicle::kClassId;
}

// A level that is set (not -1) and coarser than the limit.
bool IsCoarserThan(KIV::int32 lod, KIV::uint32 limit) { return lod != -1 && static_cast<KIV::uint32>(lod) > limit; }

template <class T>
GraphicBehaviourInterface* NewWheelBehaviour() {
  return new T();
}

// The initialiser is run for its side effect; the value is only named again in
// RegisterWheelBehaviours.
const bool g_wheelBehavioursRegistered = [] {
  RegisterWheelBehaviours();
  return true;
}();

}  // namespace

void RegisterWheelBehaviours() {
  (void)g_wheelBehavioursRegistered;
  GraphicBehaviourRegistry& registry = GraphicBehaviourRegistry::Instance();
  registry.Register(WheelBehaviour::kClassId, &NewWheelBehaviour<WheelBehaviour>);
  registry.Register(WheelBikeBehaviour::kClassId, &NewWheelBehaviour<WheelBikeBehaviour>);
  registry.Register(BlurWheelBehaviour::kClassId, &NewWheelBehaviour<BlurWheelBehaviour>);
  registry.Register(BlurWheelBikeBehaviour::kClassId, &NewWheelBehaviour<BlurWheelBikeBehaviour>);
  registry.Register(VibrationBehaviour::kClassId, &NewWheelBehaviour<VibrationBehaviour>);
}

namespace {
// The axle matrix from the angle's cosine and sine: a wheel's spinning parts share one angle, so its
// cosine and sine are taken once for all of them.
KIV::GMatrix AxleMatrixOf(float c, float sn, float s, const float t[3]) {
  // Each row is the image of a local axis. At a quarter turn (c 0, sn 1, s 1) local Y goes to (0,
  // 0, 1) and local Z to (0, -1, 0), while X takes only the scale.
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  m.m[0][0] = s;
  m.m[1][1] = s * c;
  m.m[1][2] = s * sn;
  m.m[2][1] = -s * sn;
  m.m[2][2] = s * c;
  SetTranslation(m, t);
  return m;
}
}  // namespace

KIV::GMatrix AxleMatrix(float a, float s, const float t[3]) { return AxleMatrixOf(std::cos(a), std::sin(a), s, t); }

// ---- four-wheelers ----------------------------------------------------------------------------------

WheelBehaviour::WheelBehaviour() { m_uiExecutionFlags = IF_BEHAVIOUR_INPUT_EXISTS | IF_INSIDE_HORIZ_FOV; }

WheelBehaviour::~WheelBehaviour() { m_Parts.Free(); }

void WheelBehaviour::ShowItems(int views) {
  for (GraphicItem* item : m_GraphicItems) {
    for (int v = 0; v < views; ++v) item->SetHidden(false, v);
  }
}

bool WheelBehaviour::Attach(GraphicComponentInterface* component) {
  if (!WheelsBehaviourInterface::Attach(component)) return false;
  // No input is at hand yet to give the view count, so two views are shown now and the first
  // Update with an input repeats it for that input's count.
  ShowItems(2);
  m_bFirstUpdate = true;
  return true;
}

void WheelBehaviour::Reset() {
  ShowItems(2);
  m_bFirstUpdate = true;
}

void WheelBehaviour::CollectWheelParts() {
  m_Parts.Clear();
  if (m_Parts.Capacity() < 16) m_Parts.Reserve(16);
  for (GraphicItem* item : m_WheelItems) {
    WheelParts parts;
    parts.id = item->GetId();
    // The search by tag is done once per collection, so Update need not walk the items' objects;
    // it tests each part for null instead.
    parts.brake.Set(item->FindObject3dById(kBrake));
    parts.tyre.Set(item->FindObject3dById(kTyre));
    m_Parts.PushBack(parts);
  }
}

void WheelBehaviour::Update(BehaviourInput* input) {
  WheelsBehaviourInterface::Update(input);
  // Comes after the base update, which refreshes m_WheelItems and the change flag, and before the
  // null test, so changed items are taken up even without an input.
  if (TakeWheelsOrItemsChanged()) CollectWheelParts();
  if (input == nullptr) return;
  if (m_bFirstUpdate) {
    m_bFirstUpdate = false;
    ShowItems(input->m_iViewCount);
  }
  if (!IsWheelVehicleInput(input)) return;
  const bool moveBrake = IsCoarserThan(input->GetFinestLod(), kBrakeLodLimit);
  for (const VehicleWheelInput& wheel : static_cast<BehaviourInputVehicle*>(input)->m_Wheels) {
    const WheelParts* parts = nullptr;
    // Matched by id because the item list leaves out wheels whose item is not held: if wheel 1 has
    // none, the parts of wheel 2 sit at index 1. Among equal ids the first record is taken.
    for (const WheelParts& candidate : m_Parts) {
      if (candidate.id == wheel.m_uiGraphicItemId) {
        parts = &candidate;
        break;
      }
    }
    if (parts == nullptr) continue;
    if (moveBrake && parts->brake.object != nullptr) {
      KIV::GMatrix brake = wheel.m_SuspensionMatrix;
      SetTranslation(brake, wheel.m_Hub);
      StoreMatrix(parts->brake.Controller(), brake);
    }
    if (parts->tyre.object != nullptr) {
      // A wheel item without a measured radius keeps its model size.
      const float s = wheel.m_fGraphicWheelValue > 0.0f ? wheel.m_fRadius / wheel.m_fGraphicWheelValue : 1.0f;
      // A radius of 0.33 over a graphic value of 0.30 scales the tyre by 1.1. A NaN graphic value
      // fails the comparison above, and an infinite or NaN quotient is caught here; both give
      // scale 1.
      StoreMatrix(parts->tyre.Controller(), AxleMatrix(wheel.m_fRotationAngle, std::isfinite(s) ? s : 1.0f, wheel.m_Position));
    }
  }
}

// ---- bikes ------------------------------------------------------------------------------------------

WheelBikeBehaviour::~WheelBikeBehaviour() {
  // The array holds raw owning pointers, so the records are deleted before its storage goes.
  ClearRecords();
  m_Wheels.Free();
  m_ByWheelIndex.Free();
}

namespace {

using BikeWheel = WheelBikeBehaviour::BikeWheel;
using PartHandle = WheelBikeBehaviour::PartHandle;
using StretchPart = WheelBikeBehaviour::StretchPart;

// The lists of a wheel's parts placed from the wheel's input.
template <class Wheel>
auto PartLists(Wheel& wheel) {
  // The stretch list is left out because its entries hold a second object, the target, and are
  // released separately.
  return std::array{&wheel.steering, &wheel.spinning, &wheel.fork};
}

// Gives back one reference per part entry and two per stretch entry, matching what AddPart and
// BuildRecords took, then deletes the records.
void FreeWheels(KIV::CGrowableArray<BikeWheel*>& wheels) {
  for (BikeWheel* wheel : wheels) {
    for (auto* list : PartLists(*wheel)) {
      for (PartHandle& part : *list) KIV::SafeRelease(part.object);
      list->Free();
    }
    for (StretchPart& stretch : wheel->stretch) {
      KIV::SafeRelease(stretch.object);
      KIV::SafeRelease(stretch.target);
    }
    wheel->stretch.Free();
    delete wheel;
  }
  wheels.Clear();
}

// The record of the object an older wheel made in one of the lists `listsOf` gives, if any: its rest
// pose is the one taken at set-up, while the object's local matrix now holds the pose last stored.
template <class Part, class Lists>
const Part* OldRecord(const KIV::CGrowableArray<BikeWheel*>& old, const KIV::CObject3d* object, const Lists& listsOf) {
  // The result points into the old record, so it is valid only until FreeWheels runs on that list;
  // callers copy what they need first.
  for (const BikeWheel* wheel : old) {
    for (const KIV::CGrowableArray<Part>* list : listsOf(*wheel)) {
      for (const Part& part : *list) {
        if (part.object == object) return &part;
      }
    }
  }
  return nullptr;
}

const PartHandle* OldPart(const KIV::CGrowableArray<BikeWheel*>& old, const KIV::CObject3d* object) {
  return OldRecord<PartHandle>(old, object, [](const BikeWheel& wheel) { return PartLists(wheel); });
}

const StretchPart* OldStretch(const KIV::CGrowableArray<BikeWheel*>& old, const KIV::CObject3d* object) {
  return OldRecord<StretchPart>(old, object, [](const BikeWheel& wheel) { return std::array{&wheel.stretch}; });
}

void AddPart(KIV::CGrowableArray<PartHandle>& list, const PartHandle& part) {
  // One reference per list entry: an object tagged both HANDLE and TYRE sits in two lists and is
  // held twice, so FreeWheels can release it from each.
  HoldObject(part.object);
  list.PushBack(part);
}

// The damper's record: an older one of the same damper and dummy is kept whole, one of the same
// damper to another dummy gives its rest pose.
bool MakeStretch(const KIV::CGrowableArray<BikeWheel*>& old, KIV::CObject3d* damper, KIV::CObject3d* dummy,
                 StretchPart& out) {
  const StretchPart* kept = OldStretch(old, damper);
  // An unchanged pair keeps its restLength too. Measuring again would take the present distance,
  // which may already be stretched, as the rest length.
  if (kept != nullptr && kept->target == dummy) {
    out = *kept;
    return true;
  }
  return WheelBikeBehaviour::MakeDamper(damper, dummy, kept != nullptr ? kept->rest : LocalMatrix(damper), out);
}

}  // namespace

void WheelBikeBehaviour::ClearRecords() {
  FreeWheels(m_Wheels);
  // These are borrowed pointers into the wheel records, so they must not outlive them.
  m_ByWheelIndex.Clear();
}

bool WheelBikeBehaviour::MakeDamper(KIV::CObject3d* damper, KIV::CObject3d* dummy, const KIV::GMatrix& rest,
                                    StretchPart& out) {
  // No reference is taken in this function; BuildRecords holds both objects once it keeps the
  // record. On false, out is left untouched.
  if (damper == nullptr || dummy == nullptr) return false;
  out.Set(damper);
  out.target = dummy;
  out.rest = rest;
  out.restX = {out.rest.m[0][0], out.rest.m[0][1], out.rest.m[0][2]};
  // The target in the part's rest frame: (rest x parent world)^-1 x target world.
  KIV::GMatrix parentWorld = KIV::GMatrix::IDENTITY, frame, targetWorld;
  // Without a parent the identity stands in, which makes the rest pose itself the world frame.
  if (damper->GetParent() != nullptr) ComputeWorldMatrix(parentWorld, damper->GetParent());
  out.rest.Multiply(frame, parentWorld);
  ComputeWorldMatrix(targetWorld, dummy);
  RigidInverse(frame).Multiply(out.targetInRest, targetWorld);
  const float* t = out.targetInRest.m[3];
  const float length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
  // A damper that touches its dummy at rest would divide by zero when stretched.
  out.restLength = length < 0.0001f ? 1.0f : length;
  out.current = out.rest;
  return true;
}

void WheelBikeBehaviour::StretchPart::Update(const BufferLock& held) {
  if (object == nullptr || target == nullptr) return;
  BufferController* store = Controller();
  if (store == nullptr) return;
  // The target's walk up the rig usually passes the part's parent: its matrices are found once for both
  // worlds (a parent off it is walked on its own), the rows the same as each world's own walk gives.
  const WorldChain walk(held, target);
  KIV::GMatrix parentWorld = KIV::GMatrix::IDENTITY, frame, targetWorld;
  if (object->GetParent() != nullptr) walk.Rows(held, object->GetParent(), &parentWorld.m[0][0], 0, 4);
  // The frame is built from rest and not from current, so the stretch of one update does not feed
  // into the next.
  rest.Multiply(frame, parentWorld);
  walk.Rows(held, target, &targetWorld.m[0][0], 0, 4);
  RigidInverse(frame).Multiply(targetInRest, targetWorld);
  const KIV::GVector3 t{targetInRest.m[3][0], targetInRest.m[3][1], targetInRest.m[3][2]};
  // The test below is a negated comparison so that a NaN length, which fails every ordering, also
  // takes the rest-pose branch.
  const float length = t.Length();
  // Part and target at one point give no direction: the rest pose is kept.
  if (!(length > 0.0f) || !std::isfinite(length)) {
    current = rest;
    StoreMatrix(held, store, current);
    return;
  }
  const KIV::GVector3 d{t.x / length, t.y / length, t.z / length};
  // A damper 0.30 long at rest whose target is now 0.36 away gets 1.2, applied to the Y row alone.
  const float s = length / restLength;
  KIV::GMatrix scale = KIV::GMatrix::IDENTITY;
  scale.m[1][1] = s;
  KIV::GMatrix axes = KIV::GMatrix::IDENTITY;
  // Y points away from the target. With restX (1, 0, 0) and the target at (0, -0.3, 0), d is (0,
  // -1, 0) and y is (0, 1, 0), so the axes come out as the identity and an unstretched damper
  // keeps its rest pose.
  const KIV::GVector3 x = restX, y{-d.x, -d.y, -d.z};
  KIV::GVector3 z;
  x.Cross(z, y);
  const KIV::GVector3 rows[3] = {x, y, z};
  for (int r = 0; r < 3; ++r) {
    axes.m[r][0] = rows[r].x;
    axes.m[r][1] = rows[r].y;
    axes.m[r][2] = rows[r].z;
  }
  KIV::GMatrix scaled;
  // The scale is applied before the axes, so the part lengthens along its own Y and is turned
  // afterwards.
  scale.Multiply(scaled, axes);
  scaled.Multiply(current, rest);
  StoreMatrix(held, store, current);
}

void WheelBikeBehaviour::BuildRecords() {
  // The records move aside instead of being freed, since OldPart and MakeStretch look up rest
  // poses in them throughout the loop.
  KIV::CGrowableArray<BikeWheel*> old(std::move(m_Wheels));
  ClearRecords();
  for (GraphicItem* item : m_WheelItems) {
    auto* wheel = new BikeWheel();
    wheel->id = item->GetId();
    KIV::CGrowableArray<KIV::CObject3d*> dampers, dummies;
    item->CollectEntriesWithId(dampers, kDamper);
    item->CollectEntriesWithId(dummies, kDamperDummy);
    for (int i = 0; i < item->GetObjectCount(); ++i) {
      const GraphicItem::ObjectEntry& entry = item->GetObjectEntry(i);
      if (entry.object == nullptr) continue;
      PartHandle part;
      part.Set(entry.object);
      const PartHandle* kept = OldPart(old, entry.object);
      part.rest = kept != nullptr ? kept->rest : LocalMatrix(entry.object);
      bool steering = false, spinning = false, fork = false;
      // The three flags are independent and all tags are read, so one object can enter several
      // lists.
      for (KIV::uint64 tag : entry.tags) {
        steering = steering || tag == kHandle || tag == kRake;
        spinning = spinning || tag == kTyre;
        fork = fork || tag == kFrontSusp;
      }
      if (steering) AddPart(wheel->steering, part);
      if (spinning) AddPart(wheel->spinning, part);
      if (fork) AddPart(wheel->fork, part);
    }
    // A damper needs exactly one of each end.
    StretchPart stretch;
    if (dampers.Count() == 1 && dummies.Count() == 1 && MakeStretch(old, dampers[0], dummies[0], stretch)) {
      // The record may be a copy of an old one whose references are given back below, so the new
      // one needs its own for both ends.
      HoldObject(stretch.object);
      HoldObject(stretch.target);
      wheel->stretch.PushBack(stretch);
    }
    dampers.Free();
    dummies.Free();
    m_Wheels.PushBack(wheel);
  }
  // Freed only after the new records hold their objects: one used by both goes from two references
  // to one and never reaches zero.
  FreeWheels(old);
  old.Free();
}

void WheelBikeBehaviour::ApplyWheel(const BufferLock& held, const VehicleWheelInput& wheel, BikeWheel& record) {
  for (const PartHandle& part : record.steering) {
    KIV::GMatrix m = wheel.m_SuspensionMatrix;
    // The rotation comes from the suspension and the position from the rest pose, so these parts
    // turn in place.
    SetTranslation(m, part.rest.m[3]);
    StoreMatrix(held, part.Controller(), m);
  }
  if (!record.spinning.IsEmpty()) {
    const float c = std::cos(wheel.m_fRotationAngle), sn = std::sin(wheel.m_fRotationAngle);
    for (const PartHandle& part : record.spinning) {
      // The scale is fixed at 1 here: a bike's tyre keeps its model size and its rest position.
      StoreMatrix(held, part.Controller(), AxleMatrixOf(c, sn, 1.0f, part.rest.m[3]));
    }
  }
  for (StretchPart& stretch : record.stretch) stretch.Update(held);
  for (const PartHandle& part : record.fork) {
    // The reverse of the steering parts: the rest rotation is kept and the position follows the
    // hub.
    KIV::GMatrix m = part.rest;
    SetTranslation(m, wheel.m_Hub);
    StoreMatrix(held, part.Controller(), m);
  }
}

void WheelBikeBehaviour::Update(BehaviourInput* input) {
  WheelsBehaviourInterface::Update(input);
  // Done before the input tests, so changed items are taken up even when the bike is then skipped.
  if (TakeWheelsOrItemsChanged()) BuildRecords();
  if (!IsWheelVehicleInput(input)) return;
  // With a limit of 3, level 3 is still placed and level 4 is not; an unset level of -1 is placed
  // too. Skipped parts are not written at all.
  if (IsCoarserThan(input->GetFinestLod(), kLodLimit)) return;
  auto& wheels = static_cast<BehaviourInputVehicle*>(input)->m_Wheels;
  // Both wheels' parts under one hold of the buffers' lock.
  const BufferLock held;
  // Every part's controller is its own object, read before each store: ask for all of them first.
  for (const BikeWheel* record : m_Wheels) {
    for (const PartHandle& part : record->steering) part.kept.Prefetch();
    for (const PartHandle& part : record->spinning) part.kept.Prefetch();
    for (const StretchPart& stretch : record->stretch) stretch.kept.Prefetch();
    for (const PartHandle& part : record->fork) part.kept.Prefetch();
  }
  auto lastOfItem = [this](KIV::uint64 item) {
    BikeWheel* last = nullptr;
    for (BikeWheel* candidate : m_Wheels) {
      // There is no early exit, so among records of equal id the last one is taken, unlike the
      // first match in WheelBehaviour.
      if (candidate->id == item) last = candidate;
    }
    return last;
  };
  for (int i = 0; i < wheels.Count(); ++i) {
    // The search runs only when the record kept for this place is absent or has another id. A
    // wheel without a record is passed over.
    BikeWheel* record = RecordAtWheelPlace(m_ByWheelIndex, i, wheels[i].m_uiGraphicItemId, &BikeWheel::id, lastOfItem);
    if (record != nullptr) ApplyWheel(held, wheels[i], *record);
  }
}

}  // namespace GCLib
