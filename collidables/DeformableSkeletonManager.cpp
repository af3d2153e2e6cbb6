/*
 * Lends ready-made skeletons to bodies struck in a collision, so that each can show a dent for a
 * while. The manager builds one pool per object group and passes a collision to the pools whose
 * mask matches the body; the pool finds or frees an entry, dents its skeleton, and Update then
 * steps the lent entries until they settle and are given back. Drawing work is only queued along
 * the way, as addresses into the entries, and FlushGraphicCommands delivers it, so a flush has to
 * come before entries are freed. The rest reads the settings and offsets files and describes the
 * classes for reflection.
 */
#include "collidables/DeformableSkeletonManager.h"

#include <cmath>
#include <cstddef>
#include <fstream>
#include <vector>

#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "gamelibs/objects/DeformableCollidableObj3dManager.h"
#include "genericlib/math/CameraMath.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/meta/RecordNumbers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/Controller.h"
#include "kiv/render/RenderObjects.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/world/Object.h"

namespace {

KIV::LogContext g_poolLog("/GAME/Physics/Collidables/DeformableObjects");

using Displacements = KIV::CGrowableArray<PhysicsAnimators::DeformableSkeleton::Displacement>;

// The substitute's joints take 64 four-float vectors: a skeleton of fewer points leaves the rest 0.
void ToJointVectors(const Displacements* displacements, KIV::GVector4 (&out)[DeformableSkeletonPool::kMaxJoints]) {
  for (KIV::GVector4& v : out) v.Set(0.0f, 0.0f, 0.0f, 0.0f);
  if (displacements == nullptr) return;
  // Points past the table are dropped: of 80 displacements the first 64 are sent, while 20
  // displacements fill slots 0 to 19.
  const int n = displacements->Count() < DeformableSkeletonPool::kMaxJoints ? displacements->Count()
                                                                           : DeformableSkeletonPool::kMaxJoints;
  for (int i = 0; i < n; ++i) {
    const auto& d = (*displacements)[i];
    out[i].Set(d.x, d.y, d.z, d.highFrequency);
  }
}

const char* NameOf(const CDeformableCollidableObj3d* object) {
  const KIV::CObject3d* object3d = object != nullptr ? object->GetObject3d() : nullptr;
  return object3d != nullptr ? object3d->GetName() : "";
}

}  // namespace

// ---- DeformableSkeletonPool

DeformableSkeletonPool::DeformableSkeletonPool() { m_commands.Reserve(10); }

// Pools are copied only while they lend nothing (the manager builds them empty): the copy takes
// the settings and the entries, never the queue or the active list.
DeformableSkeletonPool::DeformableSkeletonPool(const DeformableSkeletonPool& other) : DeformableSkeletonPool() {
  *this = other;
}

DeformableSkeletonPool& DeformableSkeletonPool::operator=(const DeformableSkeletonPool& other) {
  if (this == &other) return *this;
  // Only the address is copied: both pools read the same settings record, which has to outlive
  // them.
  m_settings = other.m_settings;
  m_skeletons = other.m_skeletons;
  // The active list and the queue hold addresses of this pool's former entries, which the
  // assignment above has replaced.
  m_activeSkeletons.Clear();
  m_commands.Clear();
  // An owner without a place in the active list would make an entry unusable: the search for a
  // free entry would pass it over, and Update would never step it or give it back.
  for (SkeletonEntry& entry : m_skeletons) entry.m_owner = nullptr;
  return *this;
}

// Commands still queued are dropped here, not delivered. To have the unbinds reach the drawn
// objects, call ReleaseAll and then FlushGraphicCommands first, as the manager's Init does.
DeformableSkeletonPool::~DeformableSkeletonPool() {
  FreeEntries();
  m_commands.Free();
}

// The active list points into m_skeletons, so it goes first. The queue points there too but is
// left alone, which is why Init flushes it before calling this.
void DeformableSkeletonPool::FreeEntries() {
  m_activeSkeletons.Free();
  m_skeletons.Free();
}

namespace {
// Relaxation passes an immediate dent may ask for: each pass walks every spring.
constexpr KIV::int32 kMaxIterations = 64;

// A pool's settings from a file: values that would hang the step (relaxation passes) or put NaN into
// the hit bodies' motion are refused, naming the file and the field.
bool CheckPoolSettings(const DeformableSkeletonPool::Settings& s, const char* file) {
  // Zero is accepted and means a dent without relaxation passes; 64 is the last value accepted.
  if (s.DeformationIterations < 0 || s.DeformationIterations > kMaxIterations) {
    g_poolLog.Error("%s: pool \"DeformationIterations\" is %d, not 0 to %d: the pool is left out", file,
                    s.DeformationIterations, kMaxIterations);
    return false;
  }
  const struct {
    const char* name;
    float value;
    float low, high;
  } fields[] = {{"DeformationResponseStrength", s.DeformationResponseStrength, 0.0f, 10.0f},
                {"AdjustingStrength", s.AdjustingStrength, 0.0f, 10.0f},
                {"DeactivationThreshold", s.DeactivationThreshold, 0.0f, 1e9f},
                {"CollisionVelocityRedution", s.CollisionVelocityRedution, 0.0f, 1.0f}};
  for (const auto& f : fields) {
    // Written as a negated range test so that NaN is refused too, since every comparison with it
    // is false. The 0 to 1 range of CollisionVelocityRedution keeps the factor in OnCollision
    // between 0 and 1, so a hit can neither speed a body up nor reverse it.
    if (!(f.value >= f.low && f.value <= f.high)) {
      g_poolLog.Error("%s: pool \"%s\" is %g, not %g to %g: the pool is left out", file, f.name, f.value, f.low, f.high);
      return false;
    }
  }
  return s.SkeletonSettings.Check(file);
}
}  // namespace

// Rebuilds the pool with count entries that share one skeleton file. The settings are kept by
// address, here and in each skeleton, so the record must stay in place as long as the pool is
// used.
bool DeformableSkeletonPool::Init(const Settings* settings, int count) {
  m_settings = settings;
  // Queues an unbind for each lent entry that has a graphic object; the flush that follows
  // delivers them while the entries still exist.
  ReleaseAll();
  // The queue holds addresses inside the entries about to go.
  FlushGraphicCommands();
  FreeEntries();
  // A count of zero or less is a valid empty pool and returns true; missing settings with a
  // positive count return false.
  if (count <= 0 || settings == nullptr) return count <= 0;
  // An entry is in the active list at most once, so room for count pointers is enough for every
  // later loan.
  if (!m_skeletons.Resize(count) || !m_activeSkeletons.Reserve(count)) {
    FreeEntries();
    return false;
  }
  SkeletonEntry& first = m_skeletons[0];
  // The file is read once, into the first entry; the others are copies of it, so a failed load
  // leaves the pool with no entries at all.
  if (!first.m_skeleton.Load(settings->SkeletonFileName.c_str(), 0.0f, 0.0f)) {
    g_poolLog.Warning("pool of type 0x%llX: skeleton \"%s\" not loaded, the pool has no entries",
                      static_cast<unsigned long long>(settings->Type.ToUInt64()), settings->SkeletonFileName.c_str());
    FreeEntries();
    return false;
  }
  first.m_skeleton.m_settings = &settings->SkeletonSettings;
  for (int i = 1; i < count; ++i) {
    m_skeletons[i] = first;
    // Set on every copy, so the link to the tuning does not depend on what the skeleton's
    // assignment does with the pointer.
    m_skeletons[i].m_skeleton.m_settings = &settings->SkeletonSettings;
  }
  return true;
}

// Takes back every lent entry, finding them by owner rather than through the active list. The
// owners are still asked for their user objects, so the bodies must be alive, and the unbinds take
// effect only at the next flush.
void DeformableSkeletonPool::ReleaseAll() {
  m_activeSkeletons.Clear();
  for (SkeletonEntry& entry : m_skeletons) {
    if (entry.m_owner == nullptr) continue;
    Physics::Object* former = entry.m_owner;
    entry.m_owner = nullptr;
    if (entry.m_graphicObject != nullptr) {
      QueueBind(entry.m_graphicObject, false, former->GetUserObject(), &entry.m_skeleton.Points,
                &entry.m_skeleton.Displacements, false);
    }
  }
}

// Ties an entry to the object that will be drawn in place of a hit body, and works out which bone
// belongs to each skeleton point. The object is stored even when it is null or has no usable
// bones; with null the entry still deforms, but no graphic commands are queued for it.
void DeformableSkeletonPool::BindGraphicObject(int index, CDeformableCollidableObj3d* object) {
  if (index < 0 || index >= m_skeletons.Count()) return;
  SkeletonEntry& entry = m_skeletons[index];
  const KIV::CObject3d* object3d = object != nullptr ? object->GetObject3d() : nullptr;
  const auto* skin =
      object3d != nullptr ? static_cast<const KIV::SkinController*>(object3d->GetControllerById(KIV::SkinController::kClassId))
                          : nullptr;
  const KIV::SkinController::Skeleton* bones = skin != nullptr ? skin->GetSkeleton(0) : nullptr;
  if (bones != nullptr) {
    const int count = bones->GetBoneCount();
    const KIV::CGrowableArray<KIV::GVector3>& points = entry.m_skeleton.Points;
    // The joint table of the substitute has 64 slots, and each bone follows one skeleton point.
    if (count > kMaxJoints || count > points.Count()) {
      g_poolLog.Warning("\"%s\": %d bones for %d skeleton points (at most %d): bound without joints", NameOf(object),
                        count, points.Count(), kMaxJoints);
    } else if (count > 0) {
      KIV::int32 indices[kMaxJoints];
      // For each of the first count points, picks the bone with the smallest squared distance; on
      // a tie the lower bone index stays. With points at x = 0 and 1 and bones at x = 0.9 and 0.1,
      // the indices become 1 and 0. Nothing stops two points from picking the same bone.
      for (int i = 0; i < count; ++i) {
        float best = 3.4028235e38f;
        KIV::int32 nearest = 0;
        for (int b = 0; b < count; ++b) {
          const float* t = bones->GetBoneTranslation(b);
          const float dx = t[0] - points[i].x, dy = t[1] - points[i].y, dz = t[2] - points[i].z;
          const float d = dx * dx + dy * dy + dz * dz;
          if (d < best) {
            best = d;
            nearest = b;
          }
        }
        indices[i] = nearest;
      }
      if (object != nullptr) object->SetJointIndices(indices, count);
    }
  }
  entry.m_graphicObject = object;
}

// Stores addresses, not values: the displacements are read at the flush, so they show the skeleton
// as it is then, including dents made after this call. The entry must not move or be freed in
// between.
void DeformableSkeletonPool::QueueBind(CDeformableCollidableObj3d* object, bool bind, CDeformableCollidableObj3d* source,
                                       const KIV::CGrowableArray<KIV::GVector3>* points,
                                       const Displacements* displacements, bool copyMaterials) {
  GraphicCommand command;
  command.kind = GraphicCommand::kBind;
  command.target = object;
  command.bind = bind;
  command.source = source;
  command.points = points;
  command.displacements = displacements;
  command.copyMaterials = copyMaterials;
  m_commands.PushBack(command);
}

void DeformableSkeletonPool::QueueSetDisplacements(CDeformableCollidableObj3d* object, const Displacements* displacements) {
  GraphicCommand command;
  command.kind = GraphicCommand::kSetDisplacements;
  command.target = object;
  command.displacements = displacements;
  m_commands.PushBack(command);
}

// Ends one loan. The entry and its owner are read before the erase and the clearing, because the
// unbind needs the former body's user object. The skeleton's shape is left as it is; OnCollision
// resets it at the next loan.
void DeformableSkeletonPool::GiveBack(int activeIndex) {
  SkeletonEntry* entry = m_activeSkeletons[activeIndex];
  Physics::Object* former = entry->m_owner;
  entry->m_owner = nullptr;
  m_activeSkeletons.EraseAt(activeIndex);
  if (entry->m_graphicObject != nullptr) {
    QueueBind(entry->m_graphicObject, false, former != nullptr ? former->GetUserObject() : nullptr,
              &entry->m_skeleton.Points, &entry->m_skeleton.Displacements, false);
  }
}

// Slows the hit body, makes sure it holds an entry, then dents that entry's skeleton. A body that
// already holds one skips the reset and the bind, so repeated hits add to the same shape.
void DeformableSkeletonPool::OnCollision(const Physics::CollisionInfo& info) {
  Physics::Object* hit = info.otherObject;
  // A group without objects has nothing to lend.
  if (hit == nullptr || m_settings == nullptr || m_skeletons.IsEmpty()) return;
  // 1. The hit body loses part of its motion.
  const float keep = 1.0f - m_settings->CollisionVelocityRedution;
  KIV::GVector3 v;
  hit->GetLinearVelocity(v);
  // Every collision that gets this far slows the body, also when it already holds an entry. With a
  // reduction of 0.25, keep is 0.75 and a velocity of (8, 0, 0) becomes (6, 0, 0).
  hit->SetLinearVelocity({v.x * keep, v.y * keep, v.z * keep});
  hit->GetAngularVelocity(v);
  hit->SetAngularVelocity({v.x * keep, v.y * keep, v.z * keep});
  CDeformableCollidableObj3d* shown = hit->GetUserObject();

  // 2. The entry the body holds already.
  SkeletonEntry* entry = nullptr;
  for (SkeletonEntry* active : m_activeSkeletons) {
    if (active->m_owner == hit) {
      entry = active;
      break;
    }
  }
  if (entry == nullptr) {
    // 3. A free entry, else the least deformed lent one.
    for (SkeletonEntry& candidate : m_skeletons) {
      if (candidate.m_owner == nullptr) {
        entry = &candidate;
        break;
      }
    }
    if (entry == nullptr) {
      // Compares the total stretch stored by Update; the first of equal values wins. With 3.0, 1.2
      // and 5.0 the entry at index 1 is taken from its body.
      float least = 9999999.0f;
      int chosen = -1;
      for (int i = 0; i < m_activeSkeletons.Count(); ++i) {
        if (m_activeSkeletons[i]->m_totalDeformation < least) {
          least = m_activeSkeletons[i]->m_totalDeformation;
          chosen = i;
        }
      }
      // Every stretch at or above the start value: the first lent entry goes.
      if (chosen < 0 && !m_activeSkeletons.IsEmpty()) chosen = 0;
      if (chosen < 0) return;
      entry = m_activeSkeletons[chosen];
      GiveBack(chosen);
    }
    // 4-5.
    entry->m_skeleton.Reset();
    // Comes after GiveBack, which clears the owner of an entry taken from another body. Owner and
    // active-list place are set together, so that a lent entry has both and a free one neither.
    entry->m_owner = hit;
    m_activeSkeletons.PushBack(entry);
    if (entry->m_graphicObject != nullptr) {
      // For an entry just taken from another body, the queue already holds that body's unbind, and
      // since commands run in order the graphic object is released before it is bound again. The
      // dent made below is included, as displacements are read at the flush.
      QueueBind(entry->m_graphicObject, true, shown, &entry->m_skeleton.Points, &entry->m_skeleton.Displacements, true);
    }
  }
  // 6. The dent, in the hit body's frame.
  KIV::GMatrix frame;
  hit->GetMatrix(frame);
  KIV::GVector3 local;
  // The skeleton's points are stored relative to the body, so the contact point has to be brought
  // into that frame before distances to them mean anything.
  TransformPointToLocalCopy(info.contactPoint, local, frame);
  entry->m_skeleton.Collide(local, info.contactNormal, info.impulse, m_settings->DeformationResponseStrength,
                            m_settings->DeformationIterations);
}

// Steps every lent entry once and gives back those that have settled.
void DeformableSkeletonPool::Update() {
  if (m_settings == nullptr) return;
  for (SkeletonEntry* entry : m_activeSkeletons) {
    // Queued in a loop of its own, before anything is given back, so an entry that settles below
    // has its last displacements ahead of its unbind. The flush still sees the values after this
    // step.
    if (entry->m_graphicObject != nullptr) QueueSetDisplacements(entry->m_graphicObject, &entry->m_skeleton.Displacements);
  }
  for (int i = 0; i < m_activeSkeletons.Count();) {
    SkeletonEntry* entry = m_activeSkeletons[i];
    entry->m_skeleton.Update(m_settings->AdjustingStrength, &entry->m_totalDeformation);
    // An entry stays lent while its stretch is at or above the threshold or a dent is still
    // growing. With a threshold of 0.05, a stretch of 0.05 stays and 0.049 goes, provided no
    // persistent collision is left.
    if (entry->m_totalDeformation >= m_settings->DeactivationThreshold ||
        !entry->m_skeleton.PersistentCollisions.IsEmpty()) {
      ++i;
      continue;
    }
    // Settled: the skeleton keeps its shape until it is lent again.
    GiveBack(i);
  }
}

// Runs the queued commands in order and empties the queue. One joint buffer is refilled for each
// command, so its contents belong to the current command only.
void DeformableSkeletonPool::FlushGraphicCommands() {
  KIV::GVector4 joints[kMaxJoints];
  for (const GraphicCommand& command : m_commands) {
    if (command.target == nullptr) continue;
    ToJointVectors(command.displacements, joints);
    if (command.kind == GraphicCommand::kBind) {
      command.target->BindSkeleton(command.bind, command.source, joints, command.copyMaterials);
    } else {
      command.target->SetJointVectors(joints);
    }
  }
  m_commands.Clear();
}

// ---- DeformableSkeletonManager

const KIV::uint64& DeformableSkeletonManager::GetClassID() {
  static const KIV::uint64 s_id = KIV::Hash64("DeformableSkeletonManager");
  return s_id;
}

DeformableSkeletonManager::DeformableSkeletonManager() = default;

// Unsubscribes first, so that no vehicle can report a collision to a manager whose pools are
// already gone.
DeformableSkeletonManager::~DeformableSkeletonManager() {
  m_subscription.UnsubscribeAll();
  m_settings.Pool.Free();
  PoolIndexMasks.Free();
  Pools.Free();
}

bool DeformableSkeletonManager::Init(const char* settingsFile, CDeformableCollidableObj3dManager* deformableObjects) {
  // 1.
  Settings* read = ReadDeformableObjectsSettings(settingsFile);
  if (read == nullptr) {
    g_poolLog.Warning("%s cannot be read: the deformable objects stay as they were", settingsFile != nullptr ? settingsFile : "");
    return false;
  }
  Init(*read, deformableObjects, settingsFile);
  // The other Init has copied the pool settings into m_settings, so no pool points into this
  // record. It is destroyed through the instancer of its own metadata class, not with delete.
  Settings::GetMetadata()->GetInstancer()->Destroy(read);
  return true;
}

// Rebuilds all pools from the given settings; source is used only to name the file in log
// messages. On return, Pools and PoolIndexMasks have the same length, with one slot per group.
void DeformableSkeletonManager::Init(const Settings& from, CDeformableCollidableObj3dManager* deformableObjects,
                                     const char* source) {
  const char* settingsFile = source != nullptr ? source : "";
  // The pools' queues point into their entries and the entries at the old settings: every lent
  // entry is given back, and its unbind delivered, before anything is rebuilt.
  for (DeformableSkeletonPool& pool : Pools) {
    pool.ReleaseAll();
    pool.FlushGraphicCommands();
  }
  Pools.Free();
  PoolIndexMasks.Free();
  // The pools keep addresses of elements in m_settings.Pool, so the old pools are freed before it
  // is replaced, and it must not be resized while the new ones exist. The test lets a caller
  // rebuild from the manager's own settings.
  if (&from != &m_settings) m_settings.Pool = from.Pool;

  // 2-3.
  const int groups = deformableObjects != nullptr ? deformableObjects->GetGroupCount() : 0;
  if (groups <= 0) return;
  // OnCollision indexes the masks by pool number, so if either array cannot be sized both are
  // emptied.
  if (!Pools.Resize(groups) || !PoolIndexMasks.Resize(groups)) {
    Pools.Free();
    PoolIndexMasks.Free();
    return;
  }
  for (int i = 0; i < groups; ++i) {
    // A zero mask matches no body. Each early continue below relies on this: the group keeps its
    // slot, so indices stay aligned, but its pool is never asked.
    PoolIndexMasks[i] = 0;
    const DeformableGroupRecord* group = deformableObjects->GetGroup(i);
    if (group == nullptr) continue;
    const DeformableSkeletonPool::Settings* settings = nullptr;
    for (const DeformableSkeletonPool::Settings& candidate : m_settings.Pool) {
      // The first settings record of the group's type wins; later ones of the same type are
      // ignored.
      if (candidate.Type == group->m_nameId) {
        settings = &candidate;
        break;
      }
    }
    if (settings == nullptr || !CheckPoolSettings(*settings, settingsFile)) continue;
    // The pool gets one skeleton per object in the group, and entry j is tied to object j, so the
    // group's size limits how many bodies can be dented at once.
    const int count = deformableObjects->GetGroupObjectCount(i);
    if (!Pools[i].Init(settings, count)) continue;
    for (int j = 0; j < count; ++j) Pools[i].BindGraphicObject(j, deformableObjects->GetGroupObject(i, j));
    const Physics::CollisionCategory* category = Physics::CollisionCategoryTable::Find(settings->CollisionBehaviourType);
    // An unknown collision category gives mask 0, so the pool is built but receives no collisions.
    PoolIndexMasks[i] = category != nullptr ? category->mask : 0;
    g_poolLog.Info("pool %d: %d entries of \"%s\", collision mask 0x%llX", i, count, settings->SkeletonFileName.c_str(),
                   static_cast<unsigned long long>(PoolIndexMasks[i]));
  }
}

// All vehicles share one subscription object, which is set up before it is handed out and which
// the destructor ends with a single call. Null vehicles are skipped.
void DeformableSkeletonManager::SubscribeToVehicles(const KIV::CGrowableArray<Physics::Vehicle*>& vehicles) {
  m_subscription.SetObserver(this);
  m_subscription.SetMultiple();
  for (Physics::Vehicle* vehicle : vehicles) {
    if (vehicle != nullptr) vehicle->SubscribeObjectObserver(m_subscription);
  }
}

void DeformableSkeletonManager::OnCollision(const Physics::CollisionInfo& info) {
  if (info.otherObject == nullptr) return;
  const KIV::uint64 group = info.otherObject->GetBehaviourMask();
  for (int i = 0; i < Pools.Count(); ++i) {
    // One shared bit is enough, and the loop does not stop at the first match, so several pools
    // can react to one hit. A body mask of 0x4 matches a pool mask of 0x6 but not 0x1.
    if ((group & PoolIndexMasks[i]) != 0) Pools[i].OnCollision(info);
  }
}

void DeformableSkeletonManager::Update() {
  for (DeformableSkeletonPool& pool : Pools) pool.Update();
}

void DeformableSkeletonManager::FlushGraphicCommands() {
  for (DeformableSkeletonPool& pool : Pools) pool.FlushGraphicCommands();
}

namespace {
// A static inside a function is built on first use, so the text exists however early a read
// happens.
std::string& DeformablesRefusal() {
  static std::string s_refusal;
  return s_refusal;
}
}  // namespace

// Returns the record read from the file, or null; the caller destroys it through the metadata's
// instancer. A record with refused numbers is still returned, with the reason kept for
// DeformableObjectsSettingsRefusal, so a caller that must stop has to ask there too.
DeformableSkeletonManager::Settings* ReadDeformableObjectsSettings(const char* fileName) {
  if (fileName == nullptr) return nullptr;
  XmlMetadataReader reader;
  const KIV::Metadata::Class* cls = DeformableSkeletonManager::Settings::GetMetadata();
  auto* read = static_cast<DeformableSkeletonManager::Settings*>(reader.ReadFile(fileName, nullptr, cls));
  // Cleared on each read, so a refusal from an earlier file does not outlast a later good one. A
  // null file name returns before this and leaves the old text.
  DeformablesRefusal().clear();
  std::string error;
  // The manager leaves a pool of such numbers out; the race load ends on the refusal.
  if (read != nullptr && !CheckRecordNumbers(read, cls, error)) {
    DeformablesRefusal() = std::string("the deformable-object settings \"") + fileName + "\" are refused: " + error;
  }
  return read;
}

// The returned reference is to the shared text, so the next read changes what it shows; copy it to
// keep it.
const std::string& DeformableObjectsSettingsRefusal() { return DeformablesRefusal(); }

// ---- the offsets file

bool ReadDeformableSkeletonOffsets(PhysicsAnimators::DeformableSkeleton& skeleton, const char* fileName) {
  std::ifstream in(fileName != nullptr ? fileName : "");
  if (!in) {
    g_poolLog.Warning("%s cannot be read: the skeleton keeps its shape", fileName != nullptr ? fileName : "");
    return false;
  }
  const int n = skeleton.Points.Count();
  if (skeleton.BasePoints.Count() != n) return false;
  // The offsets are collected here first and applied only once all lines are read, so a bad line
  // halfway leaves the skeleton untouched.
  std::vector<KIV::GVector3> offsets(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // The name is read only to get past it: lines belong to points by their order. It ends at the
    // first white space, so a name containing a space would break the numbers after it.
    std::string name;
    char separator = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    in >> name >> x >> separator >> y >> separator >> z;
    if (!in || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
      g_poolLog.Warning("%s: line %d of %d is missing or unreadable: the skeleton keeps its shape", fileName, i + 1, n);
      return false;
    }
    offsets[static_cast<size_t>(i)] = {x, y, z};
    // The next line's opening quote, which its name token then lacks; the last line has none.
    in >> separator;
    // On the last line this read is expected to fail at the end of the file, so failure counts
    // only while more points remain.
    if (i + 1 < n && !in) {
      g_poolLog.Warning("%s ends after line %d of %d: the skeleton keeps its shape", fileName, i + 1, n);
      return false;
    }
  }
  for (int i = 0; i < n; ++i) {
    const KIV::GVector3& rest = skeleton.BasePoints[i];
    const KIV::GVector3& d = offsets[static_cast<size_t>(i)];
    // Offsets are relative to the rest position, not the current one: a rest x of 1.0 with an
    // offset of 0.1 gives 1.1 however the point was dented before.
    skeleton.Points[i] = {rest.x + d.x, rest.y + d.y, rest.z + d.z};
  }
  // The points were written directly, so the displacements, which are what the pools send for
  // drawing, have to be recomputed from them.
  skeleton.UpdateDisplacements();
  return true;
}

// ---- reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define POOL_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

KIV::Metadata::Class* DeformableSkeletonPool::Settings::GetMetadata() {
  using S = DeformableSkeletonPool::Settings;
  // The number in the template arguments equals the count of properties added, here and in the
  // descriptions below, so change both together. The strings are the names the fields have in the
  // metadata given to the XML reader; renaming one changes what a settings file has to contain.
  return DescribeClass<S, 10>({"DeformableSkeletonPoolSettings", nullptr, 0, nullptr}, [](ClassProperties& p) {
    p.Add<CObjectId>("Type", POOL_MEMBER(S, Type));
    p.Add<CObjectId>("CollisionBehaviourType", POOL_MEMBER(S, CollisionBehaviourType));
    p.Add<GString>("SkeletonFileName", POOL_MEMBER(S, SkeletonFileName));
    p.Add<GInt>("DeformationIterations", POOL_MEMBER(S, DeformationIterations));
    p.Add<GReal>("DeformationResponseStrength", POOL_MEMBER(S, DeformationResponseStrength));
    p.Add<GInt>("AdjustingIterations", POOL_MEMBER(S, AdjustingIterations));
    p.Add<GReal>("AdjustingStrength", POOL_MEMBER(S, AdjustingStrength));
    p.Add<GReal>("DeactivationThreshold", POOL_MEMBER(S, DeactivationThreshold));
    p.Add<GReal>("CollisionVelocityRedution", POOL_MEMBER(S, CollisionVelocityRedution));
    p.Add<PhysicsAnimators::DeformableSkeleton::Settings>("SkeletonSettings", POOL_MEMBER(S, SkeletonSettings));
  });
}

KIV::Metadata::Class* DeformableSkeletonPool::SkeletonEntry::GetMetadata() {
  using E = DeformableSkeletonPool::SkeletonEntry;
  // The owner and the graphic object are not described, so code working through the metadata sees
  // only the skeleton and its stretch.
  return DescribeClass<E, 2>({"DeformableSkeletonPoolSkeletonEntry", nullptr, 0, nullptr}, [](ClassProperties& p) {
    p.Add<PhysicsAnimators::DeformableSkeleton>("m_skeleton", POOL_MEMBER(E, m_skeleton));
    p.Add<GReal>("m_totalDeformation", POOL_MEMBER(E, m_totalDeformation));
  });
}

KIV::Metadata::Class* DeformableSkeletonPool::GetMetadata() {
  using P = DeformableSkeletonPool;
  return DescribeClass<P, 2>({"DeformableSkeletonPool", nullptr, 0, nullptr}, [](ClassProperties& p) {
    p.AddArray<SkeletonEntry>("m_skeletons", POOL_MEMBER(P, m_skeletons));
    p.AddArray<SkeletonEntry*>("m_activeSkeletons", POOL_MEMBER(P, m_activeSkeletons));
  });
}

KIV::Metadata::Class* DeformableSkeletonManager::Settings::GetMetadata() {
  using S = DeformableSkeletonManager::Settings;
  return DescribeClass<S, 1>({"DeformableObjectsProcessorSettings", nullptr, 0, nullptr}, [](ClassProperties& p) {
    p.AddArray<DeformableSkeletonPool::Settings>("Pool", POOL_MEMBER(S, Pool));
  });
}

KIV::Metadata::Class* DeformableSkeletonManager::GetMetadata() {
  using M = DeformableSkeletonManager;
  // Marked as not creatable, and the only class here described with a class id of its own instead
  // of 0.
  return DescribeClass<M, 3, kNotCreatable>({"DeformableSkeletonManager", nullptr, GetClassID(), nullptr},
                                            [](ClassProperties& p) {
                                              p.AddArray<DeformableSkeletonPool>("Pools", POOL_MEMBER(M, Pools));
                                              p.AddArray<GUInt64>("PoolIndexMasks", POOL_MEMBER(M, PoolIndexMasks));
                                              p.Add<Settings>("Settings", POOL_MEMBER(M, m_settings));
                                            });
}

#undef POOL_MEMBER
#pragma GCC diagnostic pop

// These globals run the descriptions during static initialisation, in the order written, so the
// settings and entry classes are described before the pool and the manager that contain them.
KIV::Metadata::Class* g_pDeformableSkeletonPoolSettingsMetadata = DeformableSkeletonPool::Settings::GetMetadata();
KIV::Metadata::Class* g_pDeformableSkeletonPoolSkeletonEntryMetadata = DeformableSkeletonPool::SkeletonEntry::GetMetadata();
KIV::Metadata::Class* g_pDeformableSkeletonPoolMetadata = DeformableSkeletonPool::GetMetadata();
KIV::Metadata::Class* g_pDeformableObjectsProcessorSettingsMetadata = DeformableSkeletonManager::Settings::GetMetadata();
KIV::Metadata::Class* g_pDeformableSkeletonManagerMetadata = DeformableSkeletonManager::GetMetadata();
