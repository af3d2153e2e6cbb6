/*
 * Builds and keeps the tyre marks of a race: per participant one SkidSet for each configured
 * surface, and in each set one strip per wheel. BuildSkidMarks creates them and moves their
 * overlays into the world, and BindVehicle gives a vehicle's effect behaviour the table of its
 * sets, through which points are laid. KIV_SyncSkidManager then flushes and commits the strips
 * that have listed themselves as changed. Strips are shared with a render that may still be held,
 * so code that touches them calls FinishHeldSync first, and a strip must leave the command before
 * it is deleted.
 */
#include "gclib/modules/SkidModule.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include "gamelib/world/GraphicResourceSource.h"
#include "gamelib/world/OverlayObj.h"
#include "gamelib/world/SkidTrail.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/modules/ModuleConfig.h"
#include "genericlib/meta/MakeProperty.h"
#include "kiv/core/Allocator.h"
#include "kiv/engine/Engine.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/Effect.h"
#include "kiv/render/Manager.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"
#include "kiv/threads/ThreadManager.h"
#include "renderlib/world/Base3dWorld.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace GraphicModule {

namespace {

const KIV::LogContext& SkidLog() {
  static const KIV::LogContext log("/GCLib/Modules/Skid");
  return log;
}

const KIV::uint64 kFurrowType = CObjectId::ValueOfName("Furrow");

// The synchronisation command runs with the held render (on the render thread while the next race
// step runs): whatever touches the strips or the command's lists first lets a held render, and the
// command's run before it, finish, so that it comes after them as in the one-thread order. Nothing is
// held in the presentation, where the marks are laid.
void FinishHeldSync() { KIV::CEngine::FinishHeldRender(); }

}  // namespace

// ---- configuration --------------------------------------------------------------------------------

KIV::Metadata::Class* Furrow::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::Class s_class(sizeof(Furrow), nullptr, 0, "Furrow", nullptr, 0, nullptr, nullptr, nullptr);
  static KIV::Metadata::Property s_p[6];
  // The first caller fills the properties; later calls return the finished class.
  if (build.First()) {
    MakeProperty<CObjectId>(s_p[0], "Key", offsetof(Furrow, Key), sizeof(CObjectId), true);
    MakeProperty<CObjectId>(s_p[1], "Type", offsetof(Furrow, Type), sizeof(CObjectId), false);
    MakeProperty<GReal>(s_p[2], "WidthMultiplier", offsetof(Furrow, WidthMultiplier), sizeof(GReal), false);
    MakeProperty<GReal>(s_p[3], "VTile", offsetof(Furrow, VTile), sizeof(GReal), false);
    MakeProperty<CObjectId>(s_p[4], "ReferenceObject", offsetof(Furrow, ReferenceObject), sizeof(CObjectId), false);
    MakeProperty<GChar[260]>(s_p[5], "DefaultTexture", offsetof(Furrow, DefaultTexture), sizeof(Furrow::DefaultTexture),
                             false);
    s_class.SetProperties(s_p, 6);
  }
  return &s_class;
}

KIV::Metadata::Class* SkidModule::Config::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::Class s_class(sizeof(Config), nullptr, 0, "Config", nullptr, 0, nullptr, nullptr, nullptr);
  static KIV::Metadata::Property s_p[3];
  if (build.First()) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    MakeArrayProperty<Furrow>(s_p[0], "Furrows", offsetof(Config, Furrows), sizeof(Config::Furrows), false);
    MakeProperty<GInt>(s_p[1], "m_MaxQuadHigh", offsetof(Config, m_MaxQuadHigh), sizeof(GInt), false);
    MakeProperty<GInt>(s_p[2], "m_MaxQuadLow", offsetof(Config, m_MaxQuadLow), sizeof(GInt), false);
#pragma GCC diagnostic pop
    s_class.SetProperties(s_p, 3);
  }
  return &s_class;
}

// ---- synchronisation command ----------------------------------------------------------------------

KIV_SyncSkidManager::~KIV_SyncSkidManager() {
  // The thread manager may destroy the command while the module lives. Clearing the module's
  // pointer makes its later null tests hold; a module that goes first calls Disown so that this
  // does not write into it.
  if (m_pOwner != nullptr) m_pOwner->m_pSync = nullptr;
  Clear();
  m_Strips.Free();
  m_Work.Free();
}

void KIV_SyncSkidManager::AddStrip(SkidTrail* strip) {
  if (strip == nullptr) return;
  m_Strips.PushBack(strip);
  // The strip receives the address of the work list so that it can list itself when it has points
  // to write. The command must therefore stay at its address as long as it has strips.
  strip->SetWorkList(&m_Work);
}

// Must run while the strip is alive, since it also clears the strip's pointer to the work list.
// The last strip takes the free place, so the order changes; a strip that is not held here is
// ignored.
void KIV_SyncSkidManager::RemoveStrip(SkidTrail* strip) {
  const int index = m_Strips.Find(strip);
  if (index < 0) return;
  m_Strips[index] = m_Strips[m_Strips.Count() - 1];
  m_Strips.PopBack();
  m_Work.Remove(strip);
  strip->SetWorkList(nullptr);
}

void KIV_SyncSkidManager::Clear() {
  // The strips outlive the command: none may go on listing itself here.
  for (SkidTrail* strip : m_Strips) strip->SetWorkList(nullptr);
  m_Strips.Clear();
  m_Work.Clear();
}

void KIV_SyncSkidManager::RunPhaseOne() {
  // Each strip writes its own lists: visiting only those listed writes what visiting all would.
  for (SkidTrail* strip : m_Work) {
    if (!strip->NeedsFlush()) continue;
    // The staged points are counted ahead of the flush that writes them; the running total feeds
    // the module's log.
    m_uiWritten += strip->GetStagedCount(strip->GetCurrentList());
    strip->Flush();
  }
}

void KIV_SyncSkidManager::PrefetchListedStrips() const {
  for (const SkidTrail* strip : m_Work) strip->PrefetchStaging();
}

bool KIV_SyncSkidManager::Synchronize() {
  int kept = 0;
  for (SkidTrail* strip : m_Work) {
    if (strip->NeedsCommit()) strip->Commit();
    // A strip keeps its place while a flush or a commit is still to come (a swap leaves the other
    // list's points to flush at the next point).
    if (strip->NeedsFlush() || strip->NeedsCommit()) {
      // The list is compacted in place, and the write position never passes the read position. If
      // B of A, B, C is done, C moves to place 1 and the loop below cuts the count from 3 to 2.
      m_Work[kept++] = strip;
    } else {
      // A dropped strip has to be told that it is no longer listed, so that it can enter the list
      // again at its next point.
      strip->Unlist();
    }
  }
  while (m_Work.Count() > kept) m_Work.PopBack();
  return false;
}

// ---- skid set -------------------------------------------------------------------------------------

SkidSet::SkidSet(const Furrow& furrow) {
  // Any type other than "Furrow" makes a sliding mark.
  m_bSlide = furrow.Type.ToUInt64() != kFurrowType;
  m_fWidthFactor = furrow.WidthMultiplier;
  m_fLengthFactor = furrow.VTile;
  m_uiSurfaceId = furrow.Key.ToUInt64();
}

SkidSet::~SkidSet() { ReleaseStrips(); }

// The set takes ownership of the trail, and ReleaseStrips deletes it. The strip's index is the
// wheel number that the other methods are called with, so strips have to be added in wheel order.
void SkidSet::AddStrip(SkidTrail* trail) {
  Strip strip;
  strip.trail = trail;
  const KIV::uint32 slots = trail != nullptr ? trail->GetVertexCount() : 0u;
  // The ring holds one time per vertex slot of the trail. With a null or empty trail it still gets
  // one slot, as the index arithmetic divides by its size.
  strip.times.assign(std::max<KIV::uint32>(slots, 1u), kEmptyTime);
  m_Strips.push_back(std::move(strip));
}

// The write index names the slot to be overwritten next, so a full ring loses its oldest times
// first. With 8 slots and write at 6, four times go to slots 6, 7, 0 and 1, and write ends at 2.
void SkidSet::StoreTimes(Strip& strip, int slots, KIV::int32 timeMs) {
  const int size = static_cast<int>(strip.times.size());
  for (int i = 0; i < slots; ++i) {
    strip.times[static_cast<size_t>(strip.write)] = timeMs;
    strip.write = (strip.write + 1) % size;
  }
}

void SkidSet::AddQuad(int index, const float positions[4][3], const float colours[4][4], KIV::int32 timeMs) {
  FinishHeldSync();
  if (index < 0 || index >= GetStripCount()) return;
  Strip& strip = m_Strips[static_cast<size_t>(index)];
  if (strip.trail == nullptr) return;
  static const float kUv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  static const float kUp[4][3] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
  static const float kForward[4][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  strip.trail->AddQuadPoints(positions, kUv, colours, kUp, kForward);
  const int size = static_cast<int>(strip.times.size());
  // The newest time lies just before the write index. Adding the size keeps the operand of % from
  // going negative: with 8 slots and write at 0 this reads slot 7.
  const KIV::int32 newest = strip.times[static_cast<size_t>((strip.write + size - 1) % size)];
  if (newest != kEmptyTime && timeMs < newest) return;
  StoreTimes(strip, 4, timeMs);
}

// Lays one cross-section of the mark, its left and right edge points. Both share the tangent and
// the time, and they fill two slots of the ring, in step with the two vertices given to the trail.
void SkidSet::AddPoints(int index, const float positions[2][3], const float texCoords[2][2], const float colours[2][4],
                        const float tangent[3], KIV::int32 timeMs) {
  FinishHeldSync();
  if (index < 0 || index >= GetStripCount()) return;
  Strip& strip = m_Strips[static_cast<size_t>(index)];
  if (strip.trail == nullptr) return;
  static const float kUp[2][3] = {{0, 1, 0}, {0, 1, 0}};
  const float tangents[2][3] = {{tangent[0], tangent[1], tangent[2]}, {tangent[0], tangent[1], tangent[2]}};
  strip.trail->AddPairPoints(positions, texCoords, colours, kUp, tangents);
  StoreTimes(strip, 2, timeMs);
}

// Takes back the points laid after the given time, walking from the newest slot towards older
// ones. With the times 10, 10, 20, 20, 30, 30 and two empty slots, a rewind to 20 clears the two
// 30s, moves write from 6 to 4 and has the trail retract 2 points. Points laid exactly at the
// given time stay.
void SkidSet::RewindTo(int index, KIV::int32 timeMs) {
  FinishHeldSync();
  if (index < 0 || index >= GetStripCount()) return;
  Strip& strip = m_Strips[static_cast<size_t>(index)];
  const int size = static_cast<int>(strip.times.size());
  int removed = 0;
  int slot = strip.write;
  while (removed < size) {
    const int previous = (slot + size - 1) % size;
    const KIV::int32 t = strip.times[static_cast<size_t>(previous)];
    // An empty slot or a time that is not newer ends the walk, which relies on the times rising in
    // the order they were written.
    if (t == kEmptyTime || t <= timeMs) break;
    strip.times[static_cast<size_t>(previous)] = kEmptyTime;
    slot = previous;
    ++removed;
  }
  if (removed == 0) return;
  // Only a full ring gets here. One that is partly filled stops at an empty slot and takes the
  // retraction below, even if all its points go.
  if (removed == size) {
    // Everything the ring knows of is newer: the strip starts again.
    if (strip.trail != nullptr) strip.trail->RequestReset();
    strip.write = 0;
    std::fill(strip.times.begin(), strip.times.end(), kEmptyTime);
    return;
  }
  strip.write = slot;
  if (strip.trail != nullptr) strip.trail->RequestRetraction(static_cast<KIV::uint32>(removed));
}

void SkidSet::ResetStrips() {
  FinishHeldSync();
  for (Strip& strip : m_Strips) {
    if (strip.trail != nullptr) strip.trail->RequestReset();
    strip.write = 0;
    // The mark counts as ended until the next EmitCap clears the flag.
    strip.ended = true;
    std::fill(strip.times.begin(), strip.times.end(), kEmptyTime);
  }
}

// Deletes the trails, so the synchronisation command must have let go of them before;
// ReleaseParticipant sees to that. A second call, as from the destructor, finds an empty list.
void SkidSet::ReleaseStrips() {
  FinishHeldSync();
  for (Strip& strip : m_Strips) delete strip.trail;
  m_Strips.clear();
}

namespace {
// Seconds become whole milliseconds, cut towards zero: 1.5 gives 1500. Converting a float that
// does not fit the integer is undefined in C++, so values outside the range are held at its ends:
// 3,000,000 seconds would be 3,000,000,000 and give 2147483000.
KIV::int32 Milliseconds(float time) {
  const float ms = time * 1000.0f;
  if (!(ms > -2147483000.0f)) return -2147483000;  // also a NaN
  if (ms > 2147483000.0f) return 2147483000;
  return static_cast<KIV::int32>(ms);
}
}  // namespace

// Starts a mark with a pair of points of alpha 0, where AddSegment writes the weight. The first
// stretch thus runs from clear to the weight of the following pair instead of beginning with a
// hard edge.
void SkidSet::EmitCap(int wheel, const GCLib::TrailEdges& edges, float distance, float time) {
  // AddPoints checks the index too, but the flag below is written directly into the list and needs
  // this test.
  if (wheel < 0 || wheel >= GetStripCount()) return;
  const float positions[2][3] = {{edges.m_Left[0], edges.m_Left[1], edges.m_Left[2]},
                                 {edges.m_Right[0], edges.m_Right[1], edges.m_Right[2]}};
  const float uv[2][2] = {{0.0f, distance}, {1.0f, distance}};
  static const float kClear[2][4] = {{1, 1, 1, 0}, {1, 1, 1, 0}};
  AddPoints(wheel, positions, uv, kClear, edges.m_Direction, Milliseconds(time));
  m_Strips[static_cast<size_t>(wheel)].ended = false;
}

void SkidSet::AddSegment(int wheel, const GCLib::TrailEdges& edges, float weight, float distance, float time) {
  if (wheel < 0 || wheel >= GetStripCount()) return;
  const float positions[2][3] = {{edges.m_Left[0], edges.m_Left[1], edges.m_Left[2]},
                                 {edges.m_Right[0], edges.m_Right[1], edges.m_Right[2]}};
  // Across the mark the texture runs from 0 at the left edge to 1 at the right; along it the
  // coordinate is the distance passed in, so the pattern continues from one pair to the next.
  const float uv[2][2] = {{0.0f, distance}, {1.0f, distance}};
  const float colours[2][4] = {{1, 1, 1, weight}, {1, 1, 1, weight}};
  AddPoints(wheel, positions, uv, colours, edges.m_Direction, Milliseconds(time));
}

void SkidSet::EndWheel(int wheel) {
  if (wheel >= 0 && wheel < GetStripCount()) m_Strips[static_cast<size_t>(wheel)].ended = true;
}

// Brings all strips back to the given time. While time moves forward the newest point is not later
// than it and each walk stops at its first slot; after a jump back, the marks from the undone
// stretch disappear.
void SkidSet::Refresh(float time) {
  for (int i = 0; i < GetStripCount(); ++i) RewindTo(i, Milliseconds(time));
}

// ---- module ---------------------------------------------------------------------------------------

// Every strip of a mark type asks for the same texture files and effect: during a build each file
// (with its group) is loaded once and each strip's material is given that one texture, and the
// effect file is read once and every other strip given a fresh copy of what its load made (a
// material's effect keeps the values set on it, so each keeps its own). The rest is the build's
// source's.
class SkidModule::SharedLoads : public IGraphicResourceSource {
 public:
  ~SharedLoads() override { End(); }
  // Ending first drops whatever an earlier build left in the lists, so textures and effects are
  // not carried from one source to the next.
  void Begin(IGraphicResourceSource* source) {
    End();
    m_pSource = source;
  }
  // The loaded textures and effects are let go (the strips keep theirs); the source stays for the
  // strips.
  void End() {
    for (auto& entry : m_Loaded) KIV::SafeRelease(entry.second);
    m_Loaded.clear();
    for (auto& entry : m_Effects) KIV::SafeRelease(entry.second);
    m_Effects.clear();
  }
  KIV::ITexture* LoadTexture(const char* path, const char* group) override {
    std::string key = path != nullptr ? path : "";
    // The zero byte separates path from group; without it "ab" with "c" and "a" with "bc" would
    // share a key. Null and an empty string count as the same.
    key += '\0';
    key += group != nullptr ? group : "";
    for (const auto& entry : m_Loaded) {
      if (entry.first != key) continue;
      // Each caller receives a reference of its own, apart from the one the list holds until End.
      if (entry.second != nullptr) entry.second->AddRef();
      return entry.second;
    }
    KIV::ITexture* texture = m_pSource->LoadTexture(path, group);
    if (texture != nullptr) texture->AddRef();
    // A failed load is stored as null as well, so a missing file is tried once per build and not
    // once per strip.
    m_Loaded.emplace_back(std::move(key), texture);
    return texture;
  }
  KIV::IVertexBuffer* CreateVertexBuffer(KIV::uint32 usage, KIV::uint32 count, const KIV::VertexElement* layout) override {
    return m_pSource->CreateVertexBuffer(usage, count, layout);
  }
  KIV::CIndexBuffer* CreateIndexBuffer(KIV::uint32 count) override { return m_pSource->CreateIndexBuffer(count); }
  KIV::EffectWrapper* LoadEffect(const char* name) override {
    const std::string key = name != nullptr ? name : "";
    for (const auto& entry : m_Effects) {
      if (entry.first == key) return entry.second != nullptr ? entry.second->CloneDefinition() : nullptr;
    }
    KIV::EffectWrapper* effect = m_pSource->LoadEffect(name);
    // The extra reference keeps the first effect alive as the pattern for the copies until End,
    // whatever becomes of the strip it was given to.
    if (effect != nullptr) effect->AddRef();
    m_Effects.emplace_back(key, effect);
    return effect;
  }

 private:
  IGraphicResourceSource* m_pSource = nullptr;
  std::vector<std::pair<std::string, KIV::ITexture*>> m_Loaded;  // a reference each, or null when it did not load
  std::vector<std::pair<std::string, KIV::EffectWrapper*>> m_Effects;  // likewise
};

void SkidModule::Register() {
  ModuleRegistry::Instance().Register(kClassId, []() -> IGraphicModule* { return new SkidModule(); });
}

SkidModule::SkidModule(KIV::CThreadManager* threads) : m_pThreads(threads) {
  // Engine-allocated: the thread manager destroys what it still holds when it goes first.
  void* memory = KIV::IAllocator::Instance()->Allocate(sizeof(KIV_SyncSkidManager), "", 0, "", KIV::kAllocObject);
  // If the allocation fails the pointer stays null, and the methods that use the command test for
  // that.
  if (memory != nullptr) m_pSync = new (memory) KIV_SyncSkidManager(this);
}

SkidModule::~SkidModule() {
  FinishHeldSync();
  if (m_pSync != nullptr) {
    // The strips are detached before the command goes, as they are deleted later and would
    // otherwise keep a pointer to its work list. Disowning it stops its destructor from reaching
    // back into this module.
    m_pSync->Clear();
    m_pSync->Disown();
    KIV::CThreadManager* manager = m_pSync->GetThreadManager();
    // The command is destroyed here only if it never got a thread manager or the manager did not
    // take the removal.
    if (manager == nullptr || !manager->Remove(m_pSync, true)) KIV::ThreadSync::Destroy(m_pSync);
    m_pSync = nullptr;
  }
  for (auto& participant : m_Participants) {
    // The behaviours hold a pointer to the participant's table, so they are unbound before the
    // participants are destroyed.
    if (participant->behaviour != nullptr) participant->behaviour->BindEffects(nullptr, 0);
  }
  m_Participants.clear();
  if (m_pObjects) m_pObjects->RemoveAll();
  m_Furrows.Free();
}

void SkidModule::LoadConfig(CZL_XmlElement* element) {
  const std::unique_ptr<Config> config = ReadModuleConfig<Config>(element);
  // The new list replaces the old one and takes effect at the next BuildSkidMarks; strips that
  // already exist keep their size.
  m_Furrows.Clear();
  for (const Furrow& furrow : config->Furrows) m_Furrows.PushBack(furrow);
  // A ring needs at least one slot; a strip's vertex list is allocated for its quads at once.
  m_iHighQuads = std::clamp<KIV::int32>(config->m_MaxQuadHigh, 1, kMaxQuads);
  m_iLowQuads = std::clamp<KIV::int32>(config->m_MaxQuadLow, 1, kMaxQuads);
  if (m_iHighQuads != config->m_MaxQuadHigh || m_iLowQuads != config->m_MaxQuadLow) {
    SkidLog().Warning("\"SkidModule\": \"m_MaxQuadHigh\" %d and \"m_MaxQuadLow\" %d out of 1 to %d: %d and %d are used",
                      static_cast<int>(config->m_MaxQuadHigh), static_cast<int>(config->m_MaxQuadLow), kMaxQuads,
                      static_cast<int>(m_iHighQuads), static_cast<int>(m_iLowQuads));
  }
}

// Adds one set for this furrow to each participant. The two lists are matched by index, so
// m_Participants must have been filled from the same entries in the same order, as BuildSkidMarks
// does.
void SkidModule::BuildFurrow(const Furrow& furrow, const std::vector<ParticipantEntry>& participants,
                             IGraphicResourceSource* source, const KIV::TManager<KIV::CObject3d>* items) {
  for (size_t i = 0; i < participants.size() && i < m_Participants.size(); ++i) {
    auto set = std::make_unique<SkidSet>(furrow);
    SkidTrail::Config config;
    // Strips of local players get the larger quad count and so hold a longer trail before the
    // oldest points are overwritten.
    config.segments = static_cast<KIV::uint32>(participants[i].localPlayer ? m_iHighQuads : m_iLowQuads);
    config.texture = furrow.DefaultTexture;
    config.referenceObject = furrow.ReferenceObject;
    config.value = set->IsFurrow() ? 1u : 0u;
    for (int w = 0; w < participants[i].wheels; ++w) {
      auto* trail = new SkidTrail();
      // A strip whose setup failed is still added; leaving it out would shift the numbers of the
      // wheels after it.
      if (!trail->Setup(source, items, config)) {
        SkidLog().Warning("the %s strip of wheel %d has no vertex lists", set->IsFurrow() ? "furrow" : "skid", w);
      }
      set->AddStrip(trail);
      if (trail->GetOverlay() != nullptr) m_pObjects->Add(trail->GetOverlay());
      if (m_pSync != nullptr) m_pSync->AddStrip(trail);
    }
    SkidParticipant& participant = *m_Participants[i];
    // The table holds plain pointers for the behaviour, while the list of sets owns the objects.
    // Moving the unique_ptr does not move the set, so the pointer stays good, but it has to be
    // taken before the move.
    participant.table.PushBack(set.get());
    participant.sets.push_back(std::move(set));
  }
}

// Replaces all marks by new ones. The order matters: old overlays leave the world, old
// participants release their strips, new participants are created, furrows are built into them,
// and then the new overlays enter the world. Vehicles bound before the call lose their tables and
// have to be bound again.
void SkidModule::BuildSkidMarks(const std::vector<KIV::uint64>& surfaces,
                                const std::vector<ParticipantEntry>& participants, IGraphicResourceSource* source,
                                const KIV::TManager<KIV::CObject3d>* items, KIV::CWorld* world, bool transferNow) {
  FinishHeldSync();
  // The last build's overlays, released participants' too, leave the world before their strips go:
  // drawn on, they would show old marks beside the new ones, a set more at every build. The world
  // takes out only what it holds, so a build into another world leaves that one alone; the world they
  // were given keeps them until it goes, as the module cannot tell whether it still lives.
  if (m_pObjects && !m_pObjects->IsEmpty()) MoveObjects(world, true, transferNow);
  for (auto& old : m_Participants) ReleaseParticipant(*old);
  m_Participants.clear();
  m_pObjects = std::make_unique<KIV::TManager<KIV::CObject3d>>();
  for (const ParticipantEntry& entry : participants) {
    auto participant = std::make_unique<SkidParticipant>();
    participant->participant = entry.participant;
    m_Participants.push_back(std::move(participant));
  }
  if (source != nullptr) {
    if (!m_pShared) m_pShared = std::make_unique<SharedLoads>();
    m_pShared->Begin(source);
    // From here on the strips load through the sharing source, which forwards to the caller's;
    // that one must stay alive for the whole build. A null source is passed on as null.
    source = m_pShared.get();
  }
  for (const KIV::uint64 surface : surfaces) {
    // An empty id would match a furrow whose key was never set.
    if (surface == KIV::kEmptyNameHash64) continue;
    for (const Furrow& furrow : m_Furrows) {
      if (furrow.Key.ToUInt64() != surface) continue;
      BuildFurrow(furrow, participants, source, items);
      // The first furrow with the surface's key wins and later ones with the same key are not
      // built. Surfaces without a furrow leave no gap in the tables, so a set's place there is not
      // the surface's index.
      break;
    }
  }
  if (m_pShared) m_pShared->End();
  if (!m_pObjects->IsEmpty()) MoveObjects(world, false, transferNow);
  // The command joins a thread manager once; a later build finds it registered and leaves it. It
  // is initialised before it is added, since the manager may run it from then on.
  if (m_pSync != nullptr && m_pThreads != nullptr && m_pSync->GetThreadManager() == nullptr) {
    m_pThreads->InitializeSync(*m_pSync);
    m_pThreads->Add(m_pSync);
  }
  SkidLog().Info("%d strips for %d participants from %d furrow types", m_pObjects->GetSize(),
                 static_cast<int>(participants.size()), m_Furrows.Count());
}

// Puts the overlays in m_pObjects into the world or takes them out. The move is immediate if asked
// for or if the world is not a Base3dWorld, and queued otherwise; without a world nothing happens.
void SkidModule::MoveObjects(KIV::CWorld* world, bool remove, bool now) {
  if (world == nullptr) return;
  // Queued on an asynchronous world, the move happens where nothing renders.
  auto* async = now ? nullptr : dynamic_cast<RenderLib::Base3dWorld*>(world);
  KIV::TManager<KIV::CObject3d>* objects = m_pObjects.get();
  if (async == nullptr) {
    if (remove) {
      world->RemoveResources(objects, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    } else {
      world->TransferResources(objects, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
  } else if (remove) {
    async->RemoveResourcesAsync(objects, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  } else {
    async->TransferResourcesAsync(objects, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

// Connects a vehicle with the marks built for its participant id. The participants have to exist
// already: a vehicle that arrives before BuildSkidMarks matches none and is not remembered.
void SkidModule::BindVehicle(CZL_BaseVehicle* vehicle) {
  if (vehicle == nullptr) return;
  GCLib::GraphicComponentInterface* component = vehicle->GetComponentSlot0();
  if (component == nullptr) return;
  GCLib::GraphicComponentInterface* sub = component->FindChildByRole(CObjectId("Vehicle").ToUInt64());
  GCLib::EffectBehaviour* behaviour = nullptr;
  // Without a "Vehicle" child the behaviour stays null, but the participant still receives its
  // key, so that ReleaseKey can find it later.
  if (sub != nullptr) {
    GCLib::GraphicBehaviourInterface* found = sub->FindBehaviour(KIV::Hash64(kBehaviourName));
    if (found == nullptr || found->GetClassId() != GCLib::EffectBehaviour::kClassId) return;
    behaviour = static_cast<GCLib::EffectBehaviour*>(found);
  }
  for (auto& participant : m_Participants) {
    if (participant->participant != vehicle->ParticipantId) continue;
    // Leaving the race finds the participant by the component the marks belong to.
    participant->key = CObjectId::FromUInt64(component->GetOwnerId());
    if (behaviour != nullptr) {
      // Each set was built with one strip per wheel, so the count of the first one holds for all
      // of the participant's sets.
      const int strips = participant->sets.empty() ? 0 : participant->sets.front()->GetStripCount();
      behaviour->BindEffects(&participant->table, strips);
    }
    participant->behaviour = behaviour;
  }
}

// Cuts the link to the behaviour and nothing more: the sets and the key stay, so the marks remain
// until the component is unregistered.
void SkidModule::UnbindVehicle(const CZL_BaseVehicle* vehicle) {
  if (vehicle == nullptr) return;
  for (auto& participant : m_Participants) {
    if (participant->participant != vehicle->ParticipantId || participant->behaviour == nullptr) continue;
    participant->behaviour->BindEffects(nullptr, 0);
    participant->behaviour = nullptr;
  }
}

// The order guards against dangling pointers: the behaviour loses the table, the command loses the
// strips, and only then are the strips deleted and the sets destroyed.
void SkidModule::ReleaseParticipant(SkidParticipant& participant) {
  if (participant.behaviour != nullptr) participant.behaviour->BindEffects(nullptr, 0);
  participant.behaviour = nullptr;
  for (auto& set : participant.sets) {
    for (int i = 0; i < set->GetStripCount(); ++i) {
      SkidTrail* trail = set->GetTrail(i);
      if (m_pSync != nullptr) m_pSync->RemoveStrip(trail);
    }
    set->ReleaseStrips();
  }
  participant.sets.clear();
  participant.table.Clear();
}

void SkidModule::ReleaseKey(KIV::uint64 key) {
  // Participants whose vehicle never joined carry the empty key: no component speaks for them.
  if (key == KIV::kEmptyNameHash64) return;
  FinishHeldSync();
  // Erasing moves the next participant into slot i, so the index advances only when nothing was
  // erased. The search goes on to the end, as several participants may carry the key.
  for (size_t i = 0; i < m_Participants.size();) {
    if (m_Participants[i]->key.ToUInt64() == key) {
      ReleaseParticipant(*m_Participants[i]);
      m_Participants.erase(m_Participants.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void SkidModule::OnNotify(const HandleParams& params) {
  switch (params.m_iCode) {
    case kVehicleAdded:
      BindVehicle(reinterpret_cast<CZL_BaseVehicle*>(params.m_Argument));
      break;
    case kVehicleRemoved:
      UnbindVehicle(reinterpret_cast<const CZL_BaseVehicle*>(params.m_Argument));
      break;
    case kComponentUnregistered: {
      auto* component = reinterpret_cast<GCLib::GraphicComponentInterface*>(params.m_Argument);
      // This, not the removal of the vehicle, is what deletes marks: the owner id is the key that
      // BindVehicle stored.
      if (component != nullptr) ReleaseKey(component->GetOwnerId());
      break;
    }
    default:
      break;
  }
}

void SkidModule::Update(float, float) {
  FinishHeldSync();
  // The modules update before the vehicles' behaviours lay their points.
  if (m_pSync != nullptr) m_pSync->PrefetchListedStrips();
  // The statistics are logged on the first call and then on each 600th after it: calls 1, 601,
  // 1201. The counter steps on all calls, also when the other tests end the method here.
  if ((m_uFrames++ % 600u) != 0u || m_pSync == nullptr || m_Participants.empty()) return;
  int furrows = 0, skids = 0, strips = 0, bikes = 0;
  for (const auto& participant : m_Participants) {
    bool laid = false;
    for (const auto& set : participant->sets) {
      for (int i = 0; i < set->GetStripCount(); ++i) {
        ++strips;
        const KIV::COverlayObj* overlay = set->GetTrail(i)->GetOverlay();
        // A strip without an overlay, or with a hidden one, counts among the strips but not among
        // those laid.
        if (overlay == nullptr || (overlay->GetFlags() & SkidTrail::kFlagHidden) != 0u) continue;
        ++(set->IsFurrow() ? furrows : skids);
        laid = true;
      }
    }
    bikes += laid ? 1 : 0;
  }
  SkidLog().Info("%d of %d strips laid (%d furrows, %d skid marks) behind %d of %d bikes, %llu points in their vertex lists",
                 furrows + skids, strips, furrows, skids, bikes, static_cast<int>(m_Participants.size()),
                 static_cast<unsigned long long>(m_pSync->GetWrittenPoints()));
  GCLib::EffectBehaviour::TrackStats all;
  for (const auto& participant : m_Participants) {
    if (participant->behaviour == nullptr) continue;
    const GCLib::EffectBehaviour::TrackStats& s = participant->behaviour->GetStats();
    all.m_iEndedInAir += s.m_iEndedInAir;
    all.m_iEndedByLanding += s.m_iEndedByLanding;
    all.m_iSlidesStarted += s.m_iSlidesStarted;
    // Participants that never met a sliding surface are left out, so their unset slip values do
    // not enter the combined figure.
    if (s.m_bSlipSeen) all.SeeSlip(s.m_fMostSlip, s.m_fSlipNeeded);
  }
  SkidLog().Info("tracks ended by %d wheel(s) leaving the ground and %d landing out of reach; %d sliding mark(s) "
                 "started, the most slip on a sliding surface %.3f where %.3f was needed",
                 all.m_iEndedInAir, all.m_iEndedByLanding, all.m_iSlidesStarted, all.m_fMostSlip, all.m_fSlipNeeded);
}

// Runs both phases of the command directly, for use without a thread manager's schedule. The flush
// comes first because the commit takes up what it wrote.
void SkidModule::Synchronise() {
  if (m_pSync == nullptr) return;
  FinishHeldSync();
  m_pSync->RunPhaseOne();
  m_pSync->Synchronize();
}

}  // namespace GraphicModule
