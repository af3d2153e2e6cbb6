/*
 * Loads a set of scene targets from the objects of the race world and publishes this state under
 * one registry name. The constructor subscribes to the world-loaded event; its handler gathers the
 * objects, loads the targets and adds the registry entry, and Update then applies selections.
 * Release and the destructor both withdraw the entry, provided it still points at this state.
 */
#include "gamelib/elements/states/CutSceneRaceState.h"

#include <cstddef>
#include <vector>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/world/GameWorld.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/render/RenderObjects.h"

namespace {

constexpr const char* kCutSceneRegistryName = "Race.Box";

// Only this state's own entry leaves.
void RemoveCutSceneEntry(const CutSceneRaceState* state) {
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry(kCutSceneRegistryName);
  // Another state may have registered itself under the same name, and comparing the pointers keeps
  // its entry in place. A second call for the same state finds no match and does nothing.
  if (entry != nullptr && entry->m_pObject == state) KIV::MetadataRegistry::RemoveEntry(kCutSceneRegistryName);
}

}  // namespace

const KIV::uint64& CutSceneRaceState::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("CutSceneRaceStateConfig");
  return s_id;
}
const KIV::uint64& CutSceneRaceState::Config::GetClassID() const { return StaticClassID(); }
RaceElement* CutSceneRaceState::Config::CreateElement() const { return MemNew<CutSceneRaceState>(); }

const KIV::uint64& CutSceneRaceState::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("CutSceneRaceState");
  return s_id;
}

CutSceneRaceState::CutSceneRaceState() {
  // The handler is live before Init has run, so OnWorldLoaded has to cope with a null config or
  // race.
  m_WorldLoadedHandler.Bind(this, &CutSceneRaceState::OnWorldLoaded);
  m_WorldLoadedHandler.Subscribe("GameWorld/WorldLoaded");
}

CutSceneRaceState::~CutSceneRaceState() {
  // The event is left first, so that no world load can add the entry again after it has been
  // removed.
  m_WorldLoadedHandler.Leave();
  // A state destroyed without its release must not stay reachable.
  RemoveCutSceneEntry(this);
}

void CutSceneRaceState::OnWorldLoaded() {
  const auto* config = static_cast<const Config*>(m_pConfig);
  std::vector<KIV::CObject3d*> objects;
  CGameWorld* world = m_pRace != nullptr ? m_pRace->GetWorld() : nullptr;
  if (world != nullptr) {
    // The pointers are gathered into one contiguous array because Load takes a pointer and a
    // count. The array lasts until this method returns; without a world it is empty.
    KIV::TManager<KIV::CObject3d>& scene = world->GetObjects(0);
    objects.reserve(static_cast<size_t>(scene.GetSize()));
    for (int i = 0; i < scene.GetSize(); ++i) objects.push_back(scene.GetAt(i));
  }
  // An unreadable (or unnamed) file leaves the targets empty; the state is registered all the same.
  m_SceneTargets.Load(config != nullptr ? config->CutSceneConfigFileName.c_str() : "", objects.data(),
                      static_cast<int>(objects.size()));
  // Registered after the load, so that whoever finds the entry sees the targets of this world.
  KIV::MetadataRegistry::AddEntry(kCutSceneRegistryName, this, GetMetadata());
}

int CutSceneRaceState::Update(const StepInfo* step) {
  RaceState::Update(step);
  // Selecting after the base update lets a selection requested by an element take effect in the
  // same step.
  m_SceneTargets.SelectElement();
  return 0;
}

int CutSceneRaceState::Release(CAbsRace* race) {
  // The entry goes before the base release, so that nobody can look up a state that is already
  // partly released.
  RemoveCutSceneEntry(this);
  return RaceState::Release(race);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CutSceneRaceState::GetMetadata() {
  using S = CutSceneRaceState;
  return DescribeClass<S, 1>({"CutSceneRaceState", RaceElement::GetMetadata(), StaticClassID(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<SceneTargetManager>("CutScene", offsetof(S, m_SceneTargets),
                                                         sizeof(SceneTargetManager));
                             });
}

KIV::Metadata::Class* CutSceneRaceState::Config::GetMetadata() {
  using C = CutSceneRaceState::Config;
  return DescribeClass<C, 1>(
      {"CutSceneRaceStateConfig", RaceState::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GString>("CutSceneConfigFileName", offsetof(C, CutSceneConfigFileName), sizeof(GString));
      });
}

#pragma GCC diagnostic pop
