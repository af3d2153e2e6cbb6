/*
 * Reads gate checkpoints from XML and turns them into gate offsets, checkpoint distances and
 * placed gate objects. Load fills two maps: layouts that name up to two segments, and segments
 * that hold the checkpoints. GetGfxDeltas and GetDistances join the maps on lookup and walk the
 * second segment backwards, since it is ridden in reverse. RePositionGates feeds the joined
 * offsets and the race services' track samples into the gate transforms, and does nothing until a
 * gate set has been given. The object is published in the metadata registry from construction to
 * destruction.
 */
#include "gamelib/track/Checkpoints.h"

#include <cmath>
#include <cstddef>

#include "db/XmlColumns.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "gamelib/race/RaceSettings.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/meta/MapProperty.h"
#include "kiv/meta/MetadataRegistry.h"
#include "physics/terrain/Terrain.h"
#include "vehicle/physics/TrackBorders.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlReadTrace.h"

namespace {

constexpr const char* kCheckpointsRegistryName = "Race.Checkpoints";

// A key attribute: the empty name when the attribute is missing.
CObjectId CheckpointKeyAttribute(CZL_XmlElement* element, const char16_t* name) {
  CObjectId id;
  DB::ReadKeyAttribute(id, element, name);
  return id;
}

float CheckpointFloatAttribute(CZL_XmlElement* element, const char16_t* name) {
  float value = 0.0f;
  DB::ReadFloatAttribute(value, element, name);
  return value;
}

}  // namespace

Checkpoints::Checkpoints() { KIV::MetadataRegistry::AddEntry(kCheckpointsRegistryName, this, GetMetadata()); }

Checkpoints::~Checkpoints() {
  // The entry goes away only while it still points at this object, so destroying one instance
  // leaves another's registration under the same name in place.
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry(kCheckpointsRegistryName);
  if (entry != nullptr && entry->m_pObject == this) KIV::MetadataRegistry::RemoveEntry(kCheckpointsRegistryName);
}

// Adds to the maps without clearing them: a second Load merges with the first, and a repeated key
// takes the later entry. A track may stand before or after the segments it names, because the
// names are resolved at lookup. A null root changes nothing.
void Checkpoints::Load(CZL_XmlElement* root) {
  if (root == nullptr) return;
  DB::ForEachChild(root, [this](CZL_XmlElement* child) {
    if (DB::TagIsNoCase(child, u"Track")) {
      const CObjectId key = CheckpointKeyAttribute(child, u"key");
      TrackEntry entry;
      entry.Segment1 = CheckpointKeyAttribute(child, u"Segment1");
      entry.Segment2 = CheckpointKeyAttribute(child, u"Segment2");
      TrackEntries.InsertOrAssign(key, entry);
    } else if (DB::TagIsNoCase(child, u"Segment")) {
      const CObjectId key = CheckpointKeyAttribute(child, u"key");
      Segment segment;
      DB::ForEachChild(child, [&segment](CZL_XmlElement* point) {
        // Every child is a checkpoint whatever its name; only a "Checkpoint" gives its distance.
        CZL_XmlReadTrace::TookElement(point);
        Checkpoint checkpoint;
        // A child with another name keeps distance 0 but still takes a place in the list, so it
        // shifts the index of the checkpoints after it.
        if (DB::TagIsNoCase(point, u"Checkpoint")) checkpoint.Distance = point->GetFloat(0.0f);
        checkpoint.GfxDeltaLeft = CheckpointFloatAttribute(point, u"GfxDeltaLeft");
        checkpoint.GfxDeltaRight = CheckpointFloatAttribute(point, u"GfxDeltaRight");
        segment.Checkpoints.PushBack(checkpoint);
      });
      // Stored even without children: lookups then find the segment and it contributes no values.
      Segments.InsertOrAssign(key, segment);
    }
  });
}

// Appends one value per checkpoint to both lists, so a caller that wants only this layout clears
// them first, as RePositionGates does.
bool Checkpoints::GetGfxDeltas(const CObjectId& layout, KIV::CGrowableArray<float>& right,
                               KIV::CGrowableArray<float>& left) const {
  const TrackEntry* entry = TrackEntries.Find(layout);
  if (entry == nullptr) return false;
  const Segment* first = Segments.Find(entry->Segment1);
  if (first == nullptr) return false;
  for (const Checkpoint& c : first->Checkpoints) {
    left.PushBack(c.GfxDeltaLeft);
    right.PushBack(c.GfxDeltaRight);
  }
  const Segment* second = Segments.Find(entry->Segment2);
  // The second segment is optional: without it the first one's offsets are the whole answer.
  if (second == nullptr) return true;
  // Ridden backwards, so the order turns round and left and right swap. With (left, right) pairs
  // (1, 2) in the first segment and (3, 4), (5, 6) in the second, left becomes 1, 6, 4 and right
  // becomes 2, 5, 3.
  for (int i = second->Checkpoints.Count() - 1; i >= 0; --i) {
    left.PushBack(second->Checkpoints[i].GfxDeltaRight);
    right.PushBack(second->Checkpoints[i].GfxDeltaLeft);
  }
  return true;
}

void Checkpoints::HideGate(int gate) {
  RaceServices::IRaceCheckpointsAccess* access = RaceServices::GetRaceCheckpointsAccess();
  if (access == nullptr || m_pGateSet == nullptr || gate < 0) return;
  // Gate objects are numbered from 1, two to a gate: gate 0 has 1 and 2, gate 3 has 7 and 8.
  void* left = access->FindGateObject(m_pGateSet, 2 * gate + 1);
  void* right = access->FindGateObject(m_pGateSet, 2 * gate + 2);
  // Both objects are looked up before either is moved, so a gate is never half hidden.
  if (left == nullptr || right == nullptr) return;
  KIV::GMatrix hidden = KIV::GMatrix::IDENTITY;
  // Row 3 holds the translation, so this puts the object 10000 units down the Y axis.
  hidden.m[3][1] = -10000.0f;
  access->SetGateTransform(left, hidden);
  access->SetGateTransform(right, hidden);
}

void Checkpoints::RePositionGates() {
  RaceServices::IRaceCheckpointsAccess* access = RaceServices::GetRaceCheckpointsAccess();
  if (m_pGateSet == nullptr || access == nullptr) return;
  // Refreshed before the count and the samples are read, so that both describe the current
  // checkpoints.
  access->RefreshCheckpoints();
  const int count = access->GetCheckpointCount();
  if (count <= 0) {
    for (int gate = 0; gate < 4; ++gate) HideGate(gate);
    return;
  }
  CAbsRace* race = GetCurrentRace();
  // GetGfxDeltas appends; without clearing, a second call would keep using the offsets of the
  // earlier track.
  m_LeftDeltas.Clear();
  m_RightDeltas.Clear();
  // The right list comes first in this call. Both parameters have the same type, so swapping them
  // would compile and mirror the gates.
  if (race != nullptr && race->GetSettings() != nullptr) GetGfxDeltas(race->GetSettings()->Track, m_RightDeltas, m_LeftDeltas);
  auto* terrain = race != nullptr ? static_cast<CollisionLib::Terrain*>(race->GetTerrain()) : nullptr;
  // The border computation below is given a terrain of this one kind; the kind is checked here
  // once for all gates.
  const bool adjacency = terrain != nullptr && terrain->GetKind() == CollisionLib::kAdjTerrainKind;
  const CZL_SampledSpline* spline = access->GetMainSpline();
  for (int gate = 0; gate < count; ++gate) {
    // From gate kPlacedGates (10) on no sample is requested, so those gates take the hiding branch
    // like a gate that has no sample.
    const CZL_SplineInfo* sample = gate < kPlacedGates ? access->GetCheckpointSample(gate) : nullptr;
    if (sample == nullptr) {
      HideGate(gate);
      continue;
    }
    // A gate beyond the offset lists stands on the track's border (offset 0).
    const float leftOffset = gate < m_LeftDeltas.Count() ? m_LeftDeltas[gate] : 0.0f;
    const float rightOffset = gate < m_RightDeltas.Count() ? m_RightDeltas[gate] : 0.0f;
    KIV::GMatrix leftFrame = KIV::GMatrix::IDENTITY;
    KIV::GMatrix rightFrame = KIV::GMatrix::IDENTITY;
    if (adjacency && spline != nullptr) {
      ComputeTrackBordersOnTerrain(*spline, *sample, leftOffset, rightOffset, terrain, leftFrame, rightFrame);
    }
    void* left = access->FindGateObject(m_pGateSet, 2 * gate + 1);
    void* right = access->FindGateObject(m_pGateSet, 2 * gate + 2);
    if (left == nullptr || right == nullptr) return;
    access->SetGateTransform(left, leftFrame);
    access->SetGateTransform(right, rightFrame);
  }
}

// ---- reflection -------------------------------------------------------------------------------

KIV::Metadata::Class* Checkpoints::Checkpoint::GetMetadata() {
  using C = Checkpoints::Checkpoint;
  // The 3 is the number of properties added below; keep the two in step when a field is added.
  return DescribeClass<C, 3>({"Checkpoints::Checkpoint"}, [](ClassProperties& p) {
    p.Add<GReal>("Distance", offsetof(C, Distance), sizeof(GReal));
    p.Add<GReal>("GfxDeltaRight", offsetof(C, GfxDeltaRight), sizeof(GReal));
    p.Add<GReal>("GfxDeltaLeft", offsetof(C, GfxDeltaLeft), sizeof(GReal));
  });
}

KIV::Metadata::Class* Checkpoints::Segment::GetMetadata() {
  using S = Checkpoints::Segment;
  return DescribeClass<S, 1>({"Checkpoints::Segment"}, [](ClassProperties& p) {
    p.AddArray<Checkpoints::Checkpoint>("Checkpoints", offsetof(S, Checkpoints), sizeof(S::Checkpoints));
  });
}

KIV::Metadata::Class* Checkpoints::TrackEntry::GetMetadata() {
  using T = Checkpoints::TrackEntry;
  return DescribeClass<T, 2>({"Checkpoints::TrackEntry"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Segment1", offsetof(T, Segment1), sizeof(CObjectId));
    p.Add<CObjectId>("Segment2", offsetof(T, Segment2), sizeof(CObjectId));
  });
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// Built by hand: the class carries the action "RePosition Checkpoints".
KIV::Metadata::Class* Checkpoints::GetMetadata() {
  // The function-local statics are created on the first call, so the metadata can be requested
  // from another file's start-up code. The build guard lets one pass fill in the properties.
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  // Binds the action to the member function, so running it by name on a Checkpoints object calls
  // RePositionGates.
  static KIV::Metadata::ActionImpl<Checkpoints> s_reposition("RePosition Checkpoints", &Checkpoints::RePositionGates);
  static const KIV::Metadata::Action* const s_actionList[] = {&s_reposition};
  static KIV::Metadata::ActionContainer<Checkpoints> s_actions(s_actionList, 1);
  static KIV::Metadata::Class s_class(sizeof(Checkpoints), nullptr, 0, "Checkpoints", nullptr, 0, nullptr, nullptr,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[2];
  if (build.First()) {
    ClassProperties p(s_properties, 2, "Checkpoints");
    MakeMapProperty<decltype(Checkpoints::TrackEntries)>(p.Next(), "TrackEntries", offsetof(Checkpoints, TrackEntries),
                                                           false);
    MakeMapProperty<decltype(Checkpoints::Segments)>(p.Next(), "Segments", offsetof(Checkpoints, Segments), false);
    // The property list is attached after both entries are filled in, with the count actually
    // added.
    s_class.SetProperties(s_properties, p.Count());
  }
  return &s_class;
}

#pragma GCC diagnostic pop

bool Checkpoints::GetDistances(const CObjectId& track, float length, KIV::CGrowableArray<float>& out) const {
  const TrackEntry* entry = TrackEntries.Find(track);
  if (entry == nullptr) return false;
  const Segment* first = Segments.Find(entry->Segment1);
  if (first == nullptr) return false;
  // A distance that is not finite lies on no sample of the track: left out, as one no sample matches.
  for (const Checkpoint& checkpoint : first->Checkpoints) {
    if (std::isfinite(checkpoint.Distance)) out.PushBack(checkpoint.Distance);
  }
  if (const Segment* second = Segments.Find(entry->Segment2)) {
    // Distances of the second segment run from the other end of the lap, hence length minus
    // distance, last to first. For length 1000, a first segment of 100, 400 and a second of 200,
    // 300 give 100, 400, 700, 800.
    for (int i = second->Checkpoints.Count() - 1; i >= 0; --i) {
      if (std::isfinite(second->Checkpoints[i].Distance)) out.PushBack(length - second->Checkpoints[i].Distance);
    }
  }
  return true;
}

// Start-up objects: the race records exist before the first race file is read.
extern const KIV::Metadata::Class* const g_forcedCheckpointsClasses[];
// A const array has internal linkage by default; the extern declaration above gives it external
// linkage.
const KIV::Metadata::Class* const g_forcedCheckpointsClasses[] = {
    Checkpoints::Checkpoint::GetMetadata(),
    Checkpoints::Segment::GetMetadata(),
    Checkpoints::TrackEntry::GetMetadata(),
    Checkpoints::GetMetadata()};
