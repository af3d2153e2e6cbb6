/*
 * Turns the files of one bike resource into a graphic component, each step leaving in a member or
 * a resource entry what a later one reads. The loaded model pack is the source of the copy, the
 * copy and the behaviour configuration feed the component, and the component then takes the plate,
 * the behaviours and the textures. Build gives the order; a step called too early finds its input
 * null and returns false or 0. The builder owns references to the three configurations only, and
 * borrows the copied world and the component.
 */
#include "gamelibs/loading/BikeBuilder.h"

#include "gamelibs/resources/ResourcesManager.h"
#include "gclib/component/ComponentBuild.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/config/GraphicConfig.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/Object.h"
#include "kiv/render/World.h"
#include "kiv/render/CloneAnimators.h"

namespace ResourceManagement {

namespace {

const KIV::LogContext& BuilderLog() {
  static const KIV::LogContext log("/GAME/MODULES/RESOURCES3D/BIKES");
  return log;
}

// The class of a plain graphic item (no behaviour of its own).
constexpr KIV::uint32 kNumberItemClass = 0x02A3D4EBu;

// Takes the pointer by reference so that the member itself becomes null: a second call on it does
// nothing, which lets both LoadConfigurations and the destructor use it.
template <class T>
void Drop(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

}  // namespace

BikeBuilder::BikeBuilder(ComponentResource& resource, const ResourceFiles& files, const ResourceParam& param,
                         bool custom)
    : m_resource(resource), m_files(files), m_param(param), m_bCustom(custom) {}

BikeBuilder::~BikeBuilder() {
  Drop(m_pBehaviours);
  Drop(m_pBikeNames);
  Drop(m_pWheelsNames);
}

// AddEntry is given no handle, so a new entry still goes through ReplaceEntry, just as an existing
// one does.
bool BikeBuilder::Rebind(const char* label, KIV::uint64 handle, bool transfer) {
  const CObjectId id(label);
  if (!m_resource.HasEntry(id) && !m_resource.AddEntry(id, transfer)) return false;
  return m_resource.ReplaceEntry(id, handle, transfer);
}

bool BikeBuilder::LoadPack(const char* label) {
  ResourcesManager* pool = m_resource.GetPool();
  const char* path = GetPath(label);
  // The first character is read without a null test, so this relies on GetPath giving an empty
  // string, not null, for a label without a file.
  if (pool == nullptr || path[0] == '\0') return false;
  const KIV::uint64 handle = pool->GetOrLoadPack(path, false, false);
  // The packs are only the originals every bike's copy is made from: they never join a world (the
  // race would show the original bike, and its emitters, at the world's origin).
  if (handle == ResourcesManager::kInvalidHandle || !Rebind(label, handle, false)) {
    BuilderLog().Warning("%s: \"%s\" does not load", label, path);
    return false;
  }
  return true;
}

// Unlike the packs, the texture's entry is bound with transfer, and a failure is returned without
// a warning.
bool BikeBuilder::LoadSharedTexture() {
  ResourcesManager* pool = m_resource.GetPool();
  const char* path = GetPath(kSharedTexture);
  if (pool == nullptr || path[0] == '\0') return false;
  const KIV::uint64 handle = pool->GetOrLoadTexturePack(path);
  return handle != ResourcesManager::kInvalidHandle && Rebind(kSharedTexture, handle, true);
}

bool BikeBuilder::CloneModelPack() {
  ResourcesManager* pool = m_resource.GetPool();
  // The source is looked up through the resource's entry, so LoadPack must have bound "BikeBin"
  // first.
  KIV::CResourcePack* source = m_resource.FindPackByLabel(CObjectId(kBikeBin));
  if (pool == nullptr || source == nullptr) return false;
  const std::string name = std::string(source->GetName()) + "_Cloned";
  KIV::CWorld* world = KIV::NewObject<KIV::CWorld>(name.c_str());
  if (world == nullptr) return false;
  if (!KIV::Helpers::CloneWorldHierarchy(world, source, 1, nullptr)) {
    // Nothing else has been given the new world yet, so the reference from NewObject is dropped
    // here.
    world->Release();
    return false;
  }
  // The hands' animators play this bike's own copies of its objects.
  KIV::Helpers::CloneAnimators(world, source);
  // Every bike has its own copy, so the copy has no identifier of its own to be found by.
  const KIV::uint64 handle = pool->InsertResource(world, CObjectId());
  world->Release();  // the pool's slot holds it now
  if (handle == ResourcesManager::kInvalidHandle || !Rebind(kClonedEntry, handle, true)) return false;
  // Set only once both the pool and the entry have accepted the copy; after any earlier failure
  // CreateComponent still sees null and refuses.
  m_pClonedWorld = world;
  return true;
}

bool BikeBuilder::LoadConfigurations() {
  // References from an earlier call go first, otherwise the assignments below would leak them.
  Drop(m_pBehaviours);
  Drop(m_pBikeNames);
  Drop(m_pWheelsNames);
  m_pBehaviours = GCLib::BehaviourConfig::Acquire(GetPath(kBehaviourConfig));
  m_pBikeNames = GCLib::ModelNamesConfig::Acquire(GetPath(kGraphicConfig), nullptr);
  m_pWheelsNames = GCLib::ModelNamesConfig::Acquire(GetPath(kWheelsConfig), nullptr);
  // Tested after all three are acquired: those that did read stay in their members until the next
  // call or the destructor drops them.
  if (m_pBehaviours == nullptr || m_pBikeNames == nullptr || m_pWheelsNames == nullptr) {
    BuilderLog().Warning("\"%s\": a configuration of the bike does not read", GetPath(kGraphicConfig));
    return false;
  }
  return true;
}

// Needs CloneModelPack for the world and LoadConfigurations for the input class that the behaviour
// configuration supplies.
bool BikeBuilder::CreateComponent() {
  if (m_pClonedWorld == nullptr || m_pBehaviours == nullptr) return false;
  GCLib::GraphicComponentInterface* component = GCLib::CreateComponentFromModelConfig(
      GetPath(kGraphicConfig), m_pClonedWorld, m_pBehaviours->GetInputClassId(), nullptr);
  if (component == nullptr) return false;
  m_resource.SetObject(component);
  m_pComponent = component;
  return true;
}

bool BikeBuilder::SelectNumberPlate() {
  if (m_pComponent == nullptr) return false;
  const ResourceParam::AttributeText& team = m_param.GetAttribute(CObjectId("TeamId"));
  // With a TeamId of "12" this gives "Number12", or "Cus_Number12" for a custom bike.
  const std::string name = std::string(m_bCustom ? "Cus_Number" : "Number") + team.c_str();
  if (m_pComponent->FindObject3d(KIV::Hash64(name.c_str())) == nullptr) return false;
  GCLib::GraphicItemObjectDesc plate;
  // The string outlives the CreateGraphicItem call, so its characters stay valid for as long as
  // the descriptor is read there.
  plate.name = name.c_str();
  m_pComponent->CreateGraphicItem("Number", &plate, 1, nullptr, kNumberItemClass);
  // Success is judged by looking the item up again under its fixed name, whichever team's object
  // it was made from.
  return m_pComponent->FindGraphicItem(KIV::Hash64("Number")) != nullptr;
}

bool BikeBuilder::SetUpBehaviours() {
  if (m_pComponent == nullptr || m_pBehaviours == nullptr) return false;
  m_pComponent->SetBehaviourConfig(m_pBehaviours);
  return m_pComponent->AttachBehaviours();
}

// A file that fails is skipped and the loop goes on: of three switch textures, one that does not
// load and one the component refuses leave a result of 1.
int BikeBuilder::ApplySwitchTextures() {
  ResourcesManager* pool = m_resource.GetPool();
  if (pool == nullptr || m_pComponent == nullptr) return 0;
  int taken = 0;
  for (const FileDescriptor& file : m_files) {
    const KIV::GString* slot = file.FindAttribute(CObjectId(kSwitchTexture));
    if (slot == nullptr) continue;
    const KIV::uint64 handle = pool->CreateFromFile(file);
    KIV::ITexture* texture = handle != ResourcesManager::kInvalidHandle ? pool->GetFirstTexture(handle) : nullptr;
    if (texture == nullptr) continue;
    if (m_pComponent->SetTexture(KIV::Hash64(slot->c_str()), texture)) {
      ++taken;
      // Entries are only replaced here, never added as Rebind would, so a file without an entry
      // still counts as taken.
      if (m_resource.HasEntry(file.label)) m_resource.ReplaceEntry(file.label, handle, false);
    }
  }
  return taken;
}

bool BikeBuilder::Build() {
  if (!LoadPack(kBikeBin) || !LoadPack(kWheelsBin)) return false;
  if (GetPath(kSharedTexture)[0] != '\0') LoadSharedTexture();
  if (!CloneModelPack() || !LoadConfigurations() || !CreateComponent()) return false;
  // From here on the component exists and results are ignored: a bike without its plate,
  // behaviours or switch textures still counts as built.
  SelectNumberPlate();
  SetUpBehaviours();
  ApplySwitchTextures();
  return true;
}

// The two attributes are joined without a separator: "7" and "3" give "ClonedRider_73".
std::string BikeBuilder::ClonedRiderName(const ResourceParam& riderParam) {
  return std::string("ClonedRider_") + riderParam.GetAttribute(CObjectId("RiderId")).c_str() +
         riderParam.GetAttribute(CObjectId("ParticipantId")).c_str();
}

}  // namespace ResourceManagement
