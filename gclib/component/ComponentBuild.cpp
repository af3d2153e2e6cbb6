/*
 * Turns configuration documents and scene records into a working component by hashing names to
 * ids, looking them up in the model world and registering what is found. CreateComponentFromFiles
 * drives the path: the model names through Init, then the behaviour configuration, then the scene
 * records. That order matters, because items take their objects from the table Init fills, and
 * behaviours link to items that must already exist. Most names that find nothing are skipped
 * instead of failing the build, so a component may hold less than its documents list.
 */
#include "gclib/component/ComponentBuild.h"

#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/config/GraphicConfig.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/Hash.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"

namespace GCLib {

namespace {

// Stands in when an item description has no class text, and is the class of the items made for
// scene files.
constexpr KIV::uint32 kDefaultItemClass = 0x02A3D4EBu;

// The component keys its own tables through a different function, NameId, so lookups such as
// FindGraphicItem(IdOf(name)) rely on both giving the same id for the same text.
KIV::uint64 IdOf(const std::string& name) { return CObjectId::ValueOfName(name.c_str()); }

KIV::CObject3d* FindWorldObject(KIV::CWorld* world, const std::string& name) {
  return world != nullptr ? world->GetObjects().Find(IdOf(name)) : nullptr;
}

KIV::ITexture* FindWorldTexture(KIV::CWorld* world, const std::string& name) {
  return world != nullptr ? world->GetTextures().Find(IdOf(name)) : nullptr;
}

// The first world object of the engine class with that name.
KIV::CObject3d* FindWorldObjectOfClass(KIV::CWorld* world, KIV::uint32 classId, const std::string& name) {
  if (world == nullptr) return nullptr;
  const KIV::uint64 id = IdOf(name);
  KIV::TManager<KIV::CObject3d>& objects = world->GetObjects();
  // A scan instead of Find, which takes only the id: an object of another class may carry the same
  // name and must not be returned.
  for (int i = 0; i < objects.GetSize(); ++i) {
    KIV::CObject3d* object = objects.GetAt(i);
    if (object != nullptr && object->GetClassID() == classId && object->GetNameId() == id) return object;
  }
  return nullptr;
}

// The file name of a path without folders and extension.
std::string FileTitle(const std::string& path) {
  // Any of the three separators counts, whichever stands last: "a/b:door.x" leaves "door.x".
  const size_t slash = path.find_last_of("/\\:");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Searched after the folders are cut, so a dot in a folder name does no harm: "v1.2/door" stays
  // "door". Only the last dot cuts: "door.left.x" gives "door.left".
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

void CreateItem(GraphicComponent& component, const ResolvedItem& item) {
  // The descriptions only borrow pointers into these vectors and into the item's strings, so all
  // of them have to live until CreateGraphicItem returns. The outer vector gets its full size at
  // once and is not resized while pointers into it are held.
  std::vector<std::vector<ObjParam>> params(item.objects.size());
  std::vector<GraphicItemObjectDesc> objects(item.objects.size());
  for (size_t i = 0; i < item.objects.size(); ++i) {
    for (const ResolvedObjParam& p : item.objects[i].params) {
      ObjParam param;
      param.m_Id = p.id;
      param.m_Value = {p.value[0], p.value[1], p.value[2]};
      params[i].push_back(param);
    }
    objects[i].name = item.objects[i].name.c_str();
    objects[i].tags = item.objects[i].tags.c_str();
    // Taken once the inner vector is complete, since a push_back may move its storage.
    objects[i].params = params[i].data();
    objects[i].paramCount = static_cast<int>(params[i].size());
  }
  // Empty text has to be caught here: ItemClassIdOfText would hash it like any other name.
  const KIV::uint32 classId = item.classId.empty() ? kDefaultItemClass : ItemClassIdOfText(item.classId.c_str());
  component.CreateGraphicItem(item.name.c_str(), objects.data(), static_cast<int>(objects.size()), item.tags.c_str(),
                              classId);
}

}  // namespace

KIV::uint32 ItemClassIdOfText(const char* text) {
  // A written identifier ("0x" and up to eight hex digits) is the class itself: the registry keys are
  // the classes' fixed identifiers, which a hash of the class name does not give.
  if (text != nullptr && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && text[2] != '\0') {
    KIV::uint32 value = 0;
    int digits = 0;
    const char* c = text + 2;
    // At most eight digits are taken, which fill 32 bits exactly, so the shift never pushes a
    // digit out. "0x1F" goes from 1 to (1 << 4) | 15 = 31.
    for (; *c != '\0' && digits < 8; ++c, ++digits) {
      int digit;
      if (*c >= '0' && *c <= '9') digit = *c - '0';
      else if (*c >= 'a' && *c <= 'f') digit = *c - 'a' + 10;
      else if (*c >= 'A' && *c <= 'F') digit = *c - 'A' + 10;
      else break;
      value = (value << 4) | static_cast<KIV::uint32>(digit);
    }
    // Only text that was used up counts as an identifier. "0x12G" stops at the G and a ninth digit
    // stops the loop too; both are then hashed whole as names.
    if (*c == '\0') return value;
  }
  return KIV::Hash32(text != nullptr ? text : "");
}

// ---- component operations ---------------------------------------------------------------------------

void GraphicComponent::Init(ModelNamesConfig* names, KIV::CWorld* world) {
  // The new reference is taken before the old one is dropped, so passing the document already held
  // cannot free it in between.
  if (names != nullptr) names->AddRef();
  if (m_pModelNames != nullptr) m_pModelNames->Release();
  m_pModelNames = names;
  // Has to come before the loop: AddObject3d and BindTexture both read the model world from the
  // member. It is set even when there are no names.
  SetModelWorld(world);
  if (names == nullptr) return;
  ResolvedObject desc;
  for (int i = 0; i < names->GetObjectCount(); ++i) {
    if (!names->ResolveObject(i, desc)) continue;
    KIV::CObject3d* object = FindWorldObject(world, desc.objectName);
    if (object == nullptr) continue;
    AddObject3d(object, desc.logicalName.c_str());
    for (const ResolvedTexture& entry : desc.textures) {
      KIV::ITexture* texture = FindWorldTexture(world, entry.textureName);
      // Called for a missing texture too, so that the slot still records its materials and a later
      // SetTexture can reach them.
      BindTexture(object, texture, &entry);
      if (texture == nullptr) continue;
      if (TextureSlot* slot = m_TextureSlots.Find(IdOf(entry.textureName))) {
        // The slot gathers the materials of all objects bound so far, so a texture shared by two
        // objects is set again on the first one's materials.
        for (int m = 0; m < slot->materials.Count(); ++m) slot->materials[m]->SetResourceByIndex(slot->indices[m], texture);
      }
    }
  }
}

void GraphicComponent::RebindTextures() {
  // Tested before the slots are cleared: with nothing to rebuild from, the existing ones stay.
  if (m_pModelWorld == nullptr || m_pModelWorld->GetObjects().IsEmpty() || m_pModelNames == nullptr) return;
  m_TextureSlots.Clear();
  ResolvedObject desc;
  for (int i = 0; i < m_pModelNames->GetObjectCount(); ++i) {
    if (!m_pModelNames->ResolveObject(i, desc)) continue;
    // May be null; BindTexture then returns without making a slot.
    KIV::CObject3d* object = FindWorldObject(m_pModelWorld, desc.objectName);
    for (const ResolvedTexture& entry : desc.textures) {
      KIV::ITexture* texture = FindWorldTexture(m_pModelWorld, entry.textureName);
      if (texture == nullptr) {
        // A decorated texture may be in the world under its plain name.
        const size_t at = entry.textureName.find_last_of('@');
        // For "paint@red" this tries "paint". The slot is still keyed by the full name, because
        // the entry handed to BindTexture is unchanged.
        if (at != std::string::npos) texture = FindWorldTexture(m_pModelWorld, entry.textureName.substr(0, at));
      }
      BindTexture(object, texture, &entry);
    }
  }
}

// Collects the materials that use the texture, each with its index, and merges them into the slot
// of the texture's name. It only records: setting the texture on the materials is left to the
// caller. The untyped pointer must point to a ResolvedTexture.
void GraphicComponent::BindTexture(KIV::CObject3d* object, KIV::ITexture* texture, const void* textureEntry) {
  if (object == nullptr || textureEntry == nullptr) return;
  const ResolvedTexture& entry = *static_cast<const ResolvedTexture*>(textureEntry);
  std::vector<std::pair<KIV::Material*, KIV::int32>> pairs;
  if (entry.allMaterials) {
    KIV::MaterialParamsRegistry::ParamDesc desc;
    if (KIV::MaterialParamsRegistry::Instance()->FindParamDesc(entry.semantic, desc)) {
      // Resources and plain parameters are looked up by different calls, so the type of the
      // semantic decides which index is asked for.
      const bool resource = KIV::MaterialParamsRegistry::IsResourceType(desc.type);
      for (int i = 0; i < object->GetMeshCount(); ++i) {
        KIV::CMesh* mesh = object->GetMeshAt(i);
        if (mesh == nullptr) continue;
        for (int m = 0; m < mesh->GetMaterialCount(); ++m) {
          KIV::Material* material = mesh->GetMaterialAt(m);
          if (material == nullptr) continue;
          bool known = false;
          // Meshes may share a material; it is wanted once.
          for (const auto& pair : pairs) known = known || pair.first == material;
          if (known) continue;
          const int index = resource ? material->GetResourceIndex(entry.semantic) : material->GetParamIndex(entry.semantic);
          if (index != -1) pairs.emplace_back(material, index);
        }
      }
    }
  } else if (m_pModelWorld != nullptr) {
    const KIV::uint64 id = IdOf(entry.materialName);
    KIV::TManager<KIV::Material>& materials = m_pModelWorld->GetMaterials();
    for (int i = 0; i < materials.GetSize(); ++i) {
      KIV::Material* material = materials.GetAt(i);
      // No early exit: every material of that name in the world is taken.
      if (material != nullptr && material->GetNameId() == id) pairs.emplace_back(material, material->GetResourceIndex(entry.semantic));
    }
  }
  if (entry.textureName.empty()) return;
  TextureSlot* slot = m_TextureSlots.GetOrInsert(IdOf(entry.textureName));
  if (slot == nullptr) return;
  slot->texture = texture;
  for (const auto& pair : pairs) {
    if (slot->materials.Find(pair.first) >= 0) continue;
    // Materials and indices are parallel arrays, so a failed second push takes the first one back.
    // A material already in the slot keeps its earlier index.
    if (slot->materials.PushBack(pair.first) && !slot->indices.PushBack(pair.second)) slot->materials.PopBack();
  }
}

void GraphicComponent::SetBehaviourConfig(BehaviourConfig* config) {
  if (config == nullptr) return;
  m_uiInputClassId = config->GetInputClassId();
  config->AddRef();
  if (m_pBehaviourConfig != nullptr) m_pBehaviourConfig->Release();
  m_pBehaviourConfig = config;
  const sGraphicBehaviourConfig* record = config->GetConfig();
  if (record == nullptr) return;
  ResolvedItem item;
  // Items come before the groups, because the links made below look them up by id.
  for (int i = 0; i < record->m_pGraphicItemEntry.Count(); ++i) {
    if (config->ResolveItem(i, item)) CreateItem(*this, item);
  }
  ResolvedGroup group;
  for (int g = 0; g < record->m_pGroup.Count(); ++g) {
    if (!config->ResolveGroup(g, group)) continue;
    AddGroup(group.name.c_str());
    const KIV::uint64 groupId = IdOf(group.name);
    for (const ResolvedBehaviour& desc : group.behaviours) {
      std::vector<const char*> values;
      // These pointers borrow from the resolved group and are used only for the AddBehaviour call.
      for (const std::string& value : desc.parameterValues) values.push_back(value.c_str());
      GraphicBehaviourInterface* behaviour =
          AddBehaviour(desc.classId, desc.name.c_str(), desc.parameterIds.data(), values.data(),
                       static_cast<int>(desc.parameterIds.size()));
      // Null when the class has no creator or the name already belongs to a behaviour of another
      // class.
      if (behaviour == nullptr) continue;
      // Set before the behaviour joins its group, since AddBehaviourToGroup works out the run byte
      // from the active flag.
      behaviour->SetActive(desc.active);
      const KIV::uint64 behaviourId = IdOf(desc.name);
      for (const ResolvedItem& linked : desc.items) LinkBehaviourToGraphicItem(behaviourId, IdOf(linked.name));
      AddBehaviourToGroup(behaviourId, groupId, 1);
    }
  }
}

// ---- building -----------------------------------------------------------------------------------------

GraphicComponentInterface* CreateComponentFromModelConfig(const char* modelFile, KIV::CWorld* world,
                                                          KIV::uint64 inputClassId, const char* decoration) {
  ModelNamesConfig* names = ModelNamesConfig::Acquire(modelFile, decoration);
  if (names == nullptr) return nullptr;
  GraphicComponentInterface* component = CreateGraphicComponent(names->GetClassId(), inputClassId);
  if (component != nullptr) component->Init(names, world);
  // Gives back the reference from Acquire; GraphicComponent::Init has taken its own. Without a
  // component this simply lets the document go.
  names->Release();
  return component;
}

GraphicComponentInterface* CreateComponentFromFiles(const char* modelFile, const char* behaviourFile,
                                                    const std::vector<SceneRecord>* scenes, KIV::CWorld* world,
                                                    const char* decoration) {
  BehaviourConfig* behaviours = behaviourFile != nullptr ? BehaviourConfig::Acquire(behaviourFile) : nullptr;
  // The behaviour configuration is acquired first because the component's constructor needs its
  // input class. Without one the class is 0.
  const KIV::uint64 inputClass = behaviours != nullptr ? behaviours->GetInputClassId() : 0;
  GraphicComponentInterface* component = CreateComponentFromModelConfig(modelFile, world, inputClass, decoration);
  if (component == nullptr) {
    if (behaviours != nullptr) behaviours->Release();
    return nullptr;
  }
  if (behaviours != nullptr) {
    component->SetBehaviourConfig(behaviours);
    behaviours->Release();
  }
  // Last, so that an item the behaviour document already made under a scene file's title is
  // extended instead of made anew.
  if (scenes != nullptr) AttachSceneRecords(component, *scenes);
  return component;
}

void AttachSceneRecords(GraphicComponentInterface* component, const std::vector<SceneRecord>& scenes) {
  if (component == nullptr) return;
  KIV::CWorld* world = component->GetModelWorld();
  for (const SceneRecord& scene : scenes) {
    const std::string title = FileTitle(scene.path);
    GraphicItem* item = component->FindGraphicItem(IdOf(title));
    if (item == nullptr) {
      component->CreateGraphicItem(title.c_str(), nullptr, 0, nullptr, kDefaultItemClass);
      // CreateGraphicItem returns a count, not the item, so it is looked up again. It is still
      // null if the class has no creator or the item's Setup refused.
      item = component->FindGraphicItem(IdOf(title));
    }
    if (item == nullptr) continue;
    for (const SceneRecord::Object& sceneObject : scene.objects) {
      KIV::CObject3d* parent = FindWorldObjectOfClass(world, kSceneObjectClass, sceneObject.name);
      for (const SceneRecord::Node& node : sceneObject.nodes) {
        KIV::CObject3d* nodeObject = FindWorldObjectOfClass(world, kSceneNodeClass, node.name);
        // Without its scene object in the world a node is left out, even if the node itself was
        // found.
        if (nodeObject == nullptr || parent == nullptr) continue;
        std::string tags;
        for (const auto& property : node.properties) {
          if (property.first == "GameTags") {
            tags = property.second;
            break;
          }
        }
        // The holder is sought among the component's objects, so a node added earlier in this loop
        // can carry a later one.
        if (KIV::CObject3d* holder = component->FindObject3d(IdOf(node.attachTo))) holder->AddChild(nodeObject);
        item->AddObject(nodeObject, tags.c_str(), nullptr, 0);
        component->AddObject3d(nodeObject, node.name.c_str());
      }
      if (parent != nullptr) {
        // The scene object follows its nodes in the item's list and carries no tags.
        item->AddObject(parent, "", nullptr, 0);
        component->AddObject3d(parent, sceneObject.name.c_str());
      }
    }
  }
}

}  // namespace GCLib
