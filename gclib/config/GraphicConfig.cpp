/*
 * Reads model-names and behaviour documents from XML into reflected records and turns those
 * records into plain descriptions. An Acquire call looks in the cache of its kind, and on a miss
 * creates an object, loads it and caches it; the caller gets a reference of its own either way.
 * The GetMetadata functions describe the records to the XML reader, so they must agree with the
 * record layouts. The Resolve functions work on the loaded record: they apply decorations and
 * aliases, and join groups, behaviours and items by comparing names. The caches take a lock, but
 * the config objects they share do not.
 */
#include "gclib/config/GraphicConfig.h"

#include <cstddef>
#include <cstring>

#include "genericlib/SmallObjAlloc.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"

// The small-object records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace GCLib {

namespace {

// Built on first use, so it can be called while other static objects are still being constructed.
const KIV::LogContext& ConfigLog() {
  static const KIV::LogContext log("/Game/Gfx/Config");
  return log;
}

// A class-hash property: written as text, stored as the engine hash handler's 32-bit value.
void MakeClassHash(KIV::Metadata::Property& p) {
  p.SetXmlType(KIV::Metadata::kXmlHash);
  p.SetTypeHandler(&KIV::Metadata::s_HashMetadataTypeHandler);
}

// The class id is derived from the name, so renaming a class here changes its id as well.
ClassInfo Info(const char* name) { return {name, nullptr, CObjectId::ValueOfName(name), "ClassID"}; }

// Ten slots of (key, one reference), under one lock.
template <class T>
class ConfigCache {
 public:
  static constexpr int kSlots = 10;
  // Marks an empty slot for the reader only; the code tells a free slot by its null object.
  static constexpr KIV::uint64 kFreeKey = KIV::Hash64("FreeSlot");

  ConfigCache() {
    // The records live in the small-object allocator: it must outlive the cache at exit.
    SmallObjAlloc::GetAllocator();
    for (Slot& slot : m_slots) slot.key = kFreeKey;
  }
  ~ConfigCache() { Clear(); }

  // The cached object of the key with one more reference, or null.
  T* Find(KIV::uint64 key) {
    // The reference is added under the lock. Otherwise another thread could evict the object and
    // drop its last reference between the match and the AddRef.
    std::lock_guard<std::mutex> lock(m_lock);
    for (Slot& slot : m_slots) {
      if (slot.object != nullptr && slot.key == key) {
        slot.object->AddRef();
        return slot.object;
      }
    }
    return nullptr;
  }

  // Caches the object under the key unless the key is there already (then it stays the caller's only).
  void Insert(KIV::uint64 key, T* object) {
    // The evicted object is released after the lock is gone, so its destructor does not run while
    // other threads wait for the cache.
    T* evicted = nullptr;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      for (Slot& slot : m_slots) {
        // Two threads may miss the same key and both load the document. The second to arrive ends
        // here: its object stays valid for its caller but is not shared.
        if (slot.object != nullptr && slot.key == key) return;
      }
      Slot* target = nullptr;
      for (Slot& slot : m_slots) {
        if (slot.object == nullptr) {
          target = &slot;
          break;
        }
      }
      if (target == nullptr) {
        // The least-held object goes; among equal counts the last one.
        for (Slot& slot : m_slots) {
          // With counts 2, 1, 3, 1 the fourth slot is chosen, because <= lets a later equal count
          // win. An object still held elsewhere can be evicted too: it loses the cache's reference
          // and lives on with its holders.
          if (target == nullptr || slot.object->GetRefCount() <= target->object->GetRefCount()) target = &slot;
        }
        evicted = target->object;
      }
      target->key = key;
      target->object = object;
      // This reference belongs to the cache and comes on top of the caller's own.
      object->AddRef();
    }
    if (evicted != nullptr) evicted->Release();
  }

  void Clear() {
    // The pointers move into a local array together with their references, and are released
    // outside the lock, as in Insert. Holders elsewhere keep their objects; later lookups load
    // anew.
    Slot old[kSlots];
    {
      std::lock_guard<std::mutex> lock(m_lock);
      for (int i = 0; i < kSlots; ++i) {
        old[i] = m_slots[i];
        m_slots[i] = Slot();
        m_slots[i].key = kFreeKey;
      }
    }
    for (Slot& slot : old) {
      if (slot.object != nullptr) slot.object->Release();
    }
  }

 private:
  struct Slot {
    KIV::uint64 key = kFreeKey;
    T* object = nullptr;
  };
  std::mutex m_lock;
  Slot m_slots[kSlots];
};

// A function-local static is constructed on the first call, once even with several threads, so it
// is ready whatever the order of static construction.
ConfigCache<ModelNamesConfig>& ModelNamesCache() {
  static ConfigCache<ModelNamesConfig> cache;
  return cache;
}

ConfigCache<BehaviourConfig>& BehaviourCache() {
  static ConfigCache<BehaviourConfig> cache;
  return cache;
}

// Built with the other start-up objects: the caches exist before any resource loads.
const bool g_configStarted = [] {
  ModelNamesCache();
  BehaviourCache();
  RegisterGraphicConfigMetadata();
  return true;
}();

// "door" with "left" gives "door@left". A null name counts as empty, and an empty decoration still
// leaves the '@', so a caller that wants the bare name must not call this.
std::string Decorated(const char* name, const char* decoration) {
  std::string out = name != nullptr ? name : "";
  out += '@';
  out += decoration;
  return out;
}

// Takes over the reference that the caller holds on the fresh object. After a failed read it is
// released and nothing is cached, so the next Acquire of that key tries the document again. After
// a good read the object goes back to the caller even if Insert did not list it.
template <class T>
T* AcquireCached(ConfigCache<T>& cache, KIV::uint64 key, T* fresh, bool read) {
  if (!read) {
    fresh->Release();
    return nullptr;
  }
  cache.Insert(key, fresh);
  return fresh;
}

}  // namespace

// ---- reflected records ------------------------------------------------------------------------------

KIV::Metadata::Class* sTextureSetInfo::GetMetadata() {
  using R = sTextureSetInfo;
  // As in the other descriptions here, the number given to DescribeClass matches the count of
  // properties added. A new field needs its own Add and a higher number.
  return DescribeClass<R, 6>(Info("GCLib::sTextureSetInfo"), [](ClassProperties& p) {
    p.Add<GString>("m_szMaterialName", offsetof(R, m_szMaterialName), sizeof(Text));
    p.Add<GBool>("m_bUseMatNameDecorated", offsetof(R, m_bUseMatNameDecorated), sizeof(bool));
    p.Add<GBool>("m_bAllMaterial", offsetof(R, m_bAllMaterial), sizeof(bool));
    p.Add<GString>("m_szTextureName", offsetof(R, m_szTextureName), sizeof(Text));
    p.Add<GBool>("m_bUseTextNameDecorated", offsetof(R, m_bUseTextNameDecorated), sizeof(bool));
    // Kept as text in spite of its prefix; TextureSemanticOf turns it into a semantic when the
    // object is resolved.
    p.Add<GString>("m_eTextureType", offsetof(R, m_eTextureType), sizeof(Text));
  });
}

KIV::Metadata::Class* sObject3dInfo::GetMetadata() {
  using R = sObject3dInfo;
  return DescribeClass<R, 4>(Info("GCLib::sObject3dInfo"), [](ClassProperties& p) {
    p.Add<GString>("m_szObject3dName", offsetof(R, m_szObject3dName), sizeof(Text));
    p.Add<GBool>("m_bUseObjNameDecorated", offsetof(R, m_bUseObjNameDecorated), sizeof(bool));
    p.Add<GString>("m_szObjectLogicalName", offsetof(R, m_szObjectLogicalName), sizeof(Text));
    // The size is that of the array member in the record, not of its elements.
    p.AddArray<sTextureSetInfo>("m_pTextureSetList", offsetof(R, m_pTextureSetList), sizeof(R::m_pTextureSetList));
  });
}

KIV::Metadata::Class* sGraphicConfig::GetMetadata() {
  using R = sGraphicConfig;
  // Registered without the namespace prefix that most of the other records carry. The class id
  // depends on the exact string, so adding the prefix would change it.
  return DescribeClass<R, 4>(Info("sGraphicConfig"), [](ClassProperties& p) {
    p.Add<GString>("m_szGraphicComponentName", offsetof(R, m_szGraphicComponentName), sizeof(Text));
    p.Add<GString>("m_szDecoration", offsetof(R, m_szDecoration), sizeof(Text));
    // The capital L is part of the registered property name as well as of the field's.
    MakeClassHash(p.Add<GInt>("m_uiCLassId", offsetof(R, m_uiCLassId), sizeof(KIV::uint32)));
    p.AddArray<sObject3dInfo>("m_pObjsInfoList", offsetof(R, m_pObjsInfoList), sizeof(R::m_pObjsInfoList));
  });
}

KIV::Metadata::Class* sBehaviourParameter::GetMetadata() {
  using R = sBehaviourParameter;
  // The registered name is shorter than that of the C++ type, and the id follows the registered
  // one.
  return DescribeClass<R, 2>(Info("GCLib::sBehaviourParam"), [](ClassProperties& p) {
    p.Add<CObjectId>("Name", offsetof(R, Name), sizeof(CObjectId));
    p.Add<GString>("Value", offsetof(R, Value), sizeof(Text));
  });
}

KIV::Metadata::Class* sGraphicItemInfo::GetMetadata() {
  using R = sGraphicItemInfo;
  return DescribeClass<R, 1>(Info("GCLib::sGraphicItemInfo"), [](ClassProperties& p) {
    p.Add<GString>("m_szGraphicItemName", offsetof(R, m_szGraphicItemName), sizeof(Text));
  });
}

KIV::Metadata::Class* sBehaviour::GetMetadata() {
  using R = sBehaviour;
  return DescribeClass<R, 6>(Info("GCLib::sBehaviour"), [](ClassProperties& p) {
    p.Add<GString>("m_szBehaviourName", offsetof(R, m_szBehaviourName), sizeof(Text));
    // A behaviour's class is stored as a hash, whereas a graphic item's class, m_szClassId, stays
    // text.
    MakeClassHash(p.Add<GInt>("m_uiClassId", offsetof(R, m_uiClassId), sizeof(KIV::uint32)));
    p.Add<GString>("m_szDependencies", offsetof(R, m_szDependencies), sizeof(Text));
    p.AddArray<sGraphicItemInfo>("m_pGraphicItemInfo", offsetof(R, m_pGraphicItemInfo), sizeof(R::m_pGraphicItemInfo));
    p.AddArray<sBehaviourParameter>("Parameter", offsetof(R, Parameter), sizeof(R::Parameter));
    p.Add<GBool>("m_bActive", offsetof(R, m_bActive), sizeof(bool));
  });
}

KIV::Metadata::Class* ObjParams::GetMetadata() {
  using R = ObjParams;
  return DescribeClass<R, 2>(Info("GCLib::ObjParams"), [](ClassProperties& p) {
    p.Add<CObjectId>("Name", offsetof(R, Name), sizeof(CObjectId));
    // Value is an array of floats described as one vector; CopyParams copies it out as raw bytes.
    p.Add<GVector3>("Value", offsetof(R, Value), sizeof(R::Value));
  });
}

KIV::Metadata::Class* ObjInfo::GetMetadata() {
  using R = ObjInfo;
  return DescribeClass<R, 3>(Info("GCLib::ObjInfo"), [](ClassProperties& p) {
    p.Add<GString>("m_szObjLogicalName", offsetof(R, m_szObjLogicalName), sizeof(Text));
    p.Add<GString>("m_szTag", offsetof(R, m_szTag), sizeof(Text));
    p.AddArray<ObjParams>("Param", offsetof(R, Param), sizeof(R::Param));
  });
}

KIV::Metadata::Class* sGraphicItemAlias::GetMetadata() {
  using R = sGraphicItemAlias;
  return DescribeClass<R, 3>(Info("GCLib::sGraphicItemAlias"), [](ClassProperties& p) {
    p.Add<GString>("m_szItemToAliasName", offsetof(R, m_szItemToAliasName), sizeof(Text));
    p.Add<GString>("m_szObjLogicalNameFormat", offsetof(R, m_szObjLogicalNameFormat), sizeof(Text));
    p.Add<GString>("m_szTagFormat", offsetof(R, m_szTagFormat), sizeof(Text));
  });
}

KIV::Metadata::Class* sGraphicItem::GetMetadata() {
  using R = sGraphicItem;
  return DescribeClass<R, 5>(Info("GCLib::sGraphicItem"), [](ClassProperties& p) {
    p.Add<GString>("m_szItemName", offsetof(R, m_szItemName), sizeof(Text));
    p.Add<GString>("m_szTag", offsetof(R, m_szTag), sizeof(Text));
    p.Add<GString>("m_szClassId", offsetof(R, m_szClassId), sizeof(Text));
    p.AddArray<ObjInfo>("m_pObjsInfo", offsetof(R, m_pObjsInfo), sizeof(R::m_pObjsInfo));
    p.AddArray<sGraphicItemAlias>("m_pGraphicItemAlias", offsetof(R, m_pGraphicItemAlias), sizeof(R::m_pGraphicItemAlias));
  });
}

KIV::Metadata::Class* sBehaviourInfo::GetMetadata() {
  using R = sBehaviourInfo;
  return DescribeClass<R, 2>(Info("GCLib::sBehaviourInfo"), [](ClassProperties& p) {
    p.Add<GString>("m_szBehaviourName", offsetof(R, m_szBehaviourName), sizeof(Text));
    p.Add<GBool>("m_bBehaviourDebug", offsetof(R, m_bBehaviourDebug), sizeof(bool));
  });
}

KIV::Metadata::Class* sGroup::GetMetadata() {
  using R = sGroup;
  return DescribeClass<R, 2>(Info("GCLib::sGroup"), [](ClassProperties& p) {
    p.AddArray<sBehaviourInfo>("m_pBehaviourInfo", offsetof(R, m_pBehaviourInfo), sizeof(R::m_pBehaviourInfo));
    p.Add<GString>("m_szGroupName", offsetof(R, m_szGroupName), sizeof(Text));
  });
}

KIV::Metadata::Class* sGraphicBehaviourConfig::GetMetadata() {
  using R = sGraphicBehaviourConfig;
  return DescribeClass<R, 5>(Info("GCLib::sGraphicBehaviourConfig"), [](ClassProperties& p) {
    p.Add<GString>("m_BehaviourConfigurationName", offsetof(R, m_BehaviourConfigurationName), sizeof(Text));
    p.Add<CObjectId>("InputClassId", offsetof(R, InputClassId), sizeof(CObjectId));
    p.AddArray<sBehaviour>("m_pBehaviourEntry", offsetof(R, m_pBehaviourEntry), sizeof(R::m_pBehaviourEntry));
    p.AddArray<sGraphicItem>("m_pGraphicItemEntry", offsetof(R, m_pGraphicItemEntry), sizeof(R::m_pGraphicItemEntry));
    p.AddArray<sGroup>("m_pGroup", offsetof(R, m_pGroup), sizeof(R::m_pGroup));
  });
}

KIV::Metadata::Class* GraphicComponentInfo::GetMetadata() {
  using R = GraphicComponentInfo;
  return DescribeClass<R, 6, kNotCreatable>(Info("GraphicComponentInfo"), [](ClassProperties& p) {
    p.Add<GInt>("m_uiForcedLodLevel", offsetof(R, m_uiForcedLodLevel), sizeof(KIV::uint32));
    p.Add<GBool>("m_bForceLodLevel", offsetof(R, m_bForceLodLevel), sizeof(bool));
    p.Add<GReal>("m_fDistance", offsetof(R, m_fDistance), sizeof(float));
    p.Add<GString>("m_szModelName", offsetof(R, m_szModelName), sizeof(Text));
    p.Add<GBool>("m_bActiveBehaviour", offsetof(R, m_bActiveBehaviour), sizeof(bool));
    // A float in spite of its prefix, hence the GReal type.
    p.Add<GReal>("m_bYRotationDeg", offsetof(R, m_bYRotationDeg), sizeof(float));
  });
}

// The initialiser of g_configStarted calls this function too, before the flag has its value, so
// the flag must not be used here to decide anything.
void RegisterGraphicConfigMetadata() {
  (void)g_configStarted;
  sGraphicConfig::GetMetadata();
  sGraphicBehaviourConfig::GetMetadata();
  GraphicComponentInfo::GetMetadata();
}

// ---- names ------------------------------------------------------------------------------------------

KIV::uint64 sObject3dInfo::GetLogicalNameId() const { return CObjectId::ValueOfName(m_szObjectLogicalName.c_str()); }

// The first character is skipped and the top bit of the hash is cleared, so two types that differ
// only in their first character share a semantic. A null or empty type gives the default one.
KIV::uint32 TextureSemanticOf(const char* textureType) {
  if (textureType == nullptr || textureType[0] == '\0') return kDefaultTextureSemantic;
  return KIV::Hash32(textureType + 1) & 0x7FFFFFFFu;
}

// Expands a format by hand instead of through printf, so an unexpected specifier is copied as
// text. The first %s takes the name and later ones stay as they are: "left_%s" with "door" gives
// "left_door", and "%s_%s" gives "door_%s". "%%" becomes a single '%'. The format must not be
// null; a null name counts as empty.
std::string FormatAliasName(const char* format, const char* name) {
  std::string out;
  bool nameUsed = false;
  for (const char* c = format; *c != '\0'; ++c) {
    if (c[0] == '%' && c[1] == '%') {
      out += '%';
      ++c;
    } else if (c[0] == '%' && c[1] == 's' && !nameUsed) {
      out += name != nullptr ? name : "";
      nameUsed = true;
      ++c;
    } else {
      out += *c;
    }
  }
  return out;
}

// ---- model names ------------------------------------------------------------------------------------

ModelNamesConfig::ModelNamesConfig() = default;

// The bases are default-constructed, so the copy does not take over the other object's base state.
// The record is copied in depth, which lets each object delete its own and lets ApplyDecoration
// change the copy without touching the original.
ModelNamesConfig::ModelNamesConfig(const ModelNamesConfig& other)
    : KIV::Object(), KIV::ISerializable(), m_FileName(other.m_FileName), m_uiFileId(other.m_uiFileId) {
  if (other.m_pConfig != nullptr) m_pConfig = new sGraphicConfig(*other.m_pConfig);
}

ModelNamesConfig::~ModelNamesConfig() { delete m_pConfig; }

// The decoration is part of the key because Load stores it in the record: one file with two
// decorations needs two cached objects. Without a decoration the key equals the file's id.
KIV::uint64 ModelNamesConfig::KeyOf(const char* file, const char* decoration) {
  if (decoration == nullptr || decoration[0] == '\0') return CObjectId::ValueOfName(file);
  std::string joined = file != nullptr ? file : "";
  joined += decoration;
  return CObjectId::ValueOfName(joined.c_str());
}

// The returned object may be shared with other callers of the same key, so a change to its record
// shows up for each of them. The caller must release its reference.
ModelNamesConfig* ModelNamesConfig::Acquire(const char* file, const char* decoration) {
  const KIV::uint64 key = KeyOf(file, decoration);
  if (ModelNamesConfig* cached = ModelNamesCache().Find(key)) return cached;
  ModelNamesConfig* fresh = KIV::NewObject<ModelNamesConfig>();
  if (fresh == nullptr) return nullptr;
  return AcquireCached(ModelNamesCache(), key, fresh, fresh->Load(file, decoration));
}

void ModelNamesConfig::ClearCache() { ModelNamesCache().Clear(); }

bool ModelNamesConfig::Load(const char* file, const char* decoration) {
  if (file == nullptr) return false;
  m_FileName = file;
  m_uiFileId = CObjectId::ValueOfName(file);
  // The document is read into a new record, and the old one is replaced only after success, so a
  // failed read keeps the earlier contents. The file name and id have already changed by then.
  sGraphicConfig* config = new sGraphicConfig();
  if (config == nullptr) return false;
  XmlMetadataReader reader;
  if (reader.ReadFile(file, config, sGraphicConfig::GetMetadata()) == nullptr) {
    ConfigLog().Warning("%s: the model-names document cannot be read", file);
    delete config;
    return false;
  }
  delete m_pConfig;
  m_pConfig = config;
  // A decoration passed in takes precedence over the document's own, which stays when null is
  // passed.
  if (decoration != nullptr) m_pConfig->m_szDecoration = decoration;
  if (std::strcmp(m_pConfig->m_szDecoration.c_str(), kNoDecoration) == 0) {
    // Clearing the object flag is enough for the materials too, since ResolveObject decorates a
    // material only when its object is decorated.
    for (sObject3dInfo& object : m_pConfig->m_pObjsInfoList) object.m_bUseObjNameDecorated = false;
  }
  return true;
}

// Writes the decoration into the names themselves, whatever their flags say, then clears the flags
// and the decoration so that ResolveObject returns the names as stored. Call it once per record: a
// second call would turn "door@left" into "door@left@".
void ModelNamesConfig::ApplyDecoration() {
  if (m_pConfig == nullptr) return;
  const std::string decoration = m_pConfig->m_szDecoration.c_str();
  for (sObject3dInfo& object : m_pConfig->m_pObjsInfoList) {
    object.m_szObject3dName = Decorated(object.m_szObject3dName.c_str(), decoration.c_str()).c_str();
    object.m_bUseObjNameDecorated = false;
    for (sTextureSetInfo& texture : object.m_pTextureSetList) {
      texture.m_szMaterialName = Decorated(texture.m_szMaterialName.c_str(), decoration.c_str()).c_str();
      texture.m_bUseMatNameDecorated = false;
    }
  }
  m_pConfig->m_szDecoration = "";
}

// This getter and the ones below answer an empty text or 0 until a document has been loaded. The
// text pointers belong to the record, so they do not outlive it or a new Load.
const char* ModelNamesConfig::GetDecoration() const { return m_pConfig != nullptr ? m_pConfig->m_szDecoration.c_str() : ""; }
KIV::uint32 ModelNamesConfig::GetClassId() const { return m_pConfig != nullptr ? m_pConfig->m_uiCLassId : 0; }
const char* ModelNamesConfig::GetComponentName() const {
  return m_pConfig != nullptr ? m_pConfig->m_szGraphicComponentName.c_str() : "";
}
int ModelNamesConfig::GetObjectCount() const { return m_pConfig != nullptr ? m_pConfig->m_pObjsInfoList.Count() : 0; }

bool ModelNamesConfig::ResolveObject(int index, ResolvedObject& out) const {
  // The textures are cleared even when the call fails, while the two names keep their old
  // contents.
  out.textures.clear();
  if (m_pConfig == nullptr || index < 0 || index >= m_pConfig->m_pObjsInfoList.Count()) return false;
  const sObject3dInfo& object = m_pConfig->m_pObjsInfoList[index];
  const char* decoration = m_pConfig->m_szDecoration.c_str();
  // Needs both a decoration and the object's flag. Object "door" with decoration "left" and the
  // flag set resolves to "door@left", and with the flag clear to "door".
  const bool decorate = decoration[0] != '\0' && object.m_bUseObjNameDecorated;
  out.objectName = decorate ? Decorated(object.m_szObject3dName.c_str(), decoration) : object.m_szObject3dName.c_str();
  // An object without a logical name goes by its resolved name, decoration included.
  out.logicalName = !object.m_szObjectLogicalName.IsEmpty() ? object.m_szObjectLogicalName.c_str() : out.objectName;
  for (const sTextureSetInfo& set : object.m_pTextureSetList) {
    ResolvedTexture texture;
    // The material's own flag counts only together with the object's: a flagged material under an
    // undecorated object keeps its plain name.
    texture.materialName = decorate && set.m_bUseMatNameDecorated ? Decorated(set.m_szMaterialName.c_str(), decoration)
                                                                  : set.m_szMaterialName.c_str();
    texture.textureName = set.m_szTextureName.c_str();
    texture.semantic = TextureSemanticOf(set.m_eTextureType.c_str());
    texture.allMaterials = set.m_bAllMaterial;
    out.textures.push_back(std::move(texture));
  }
  return true;
}

// ---- behaviours -------------------------------------------------------------------------------------

BehaviourConfig::~BehaviourConfig() { delete m_pConfig; }

// Works as ModelNamesConfig::Acquire does, with the file alone as the key. The same sharing
// applies, and the caller likewise owns one reference.
BehaviourConfig* BehaviourConfig::Acquire(const char* file) {
  const KIV::uint64 key = KeyOf(file);
  if (BehaviourConfig* cached = BehaviourCache().Find(key)) return cached;
  BehaviourConfig* fresh = KIV::NewObject<BehaviourConfig>();
  if (fresh == nullptr) return nullptr;
  return AcquireCached(BehaviourCache(), key, fresh, fresh->ReadFile(file));
}

void BehaviourConfig::ClearCache() { BehaviourCache().Clear(); }

bool BehaviourConfig::ReadFile(const char* file) {
  m_uiFileId = CObjectId::ValueOfName(file);
  if (file == nullptr) return false;
  // As with the model names, the current record is replaced only once the new one has been read.
  auto* config = new sGraphicBehaviourConfig();
  XmlMetadataReader reader;
  if (reader.ReadFile(file, config, sGraphicBehaviourConfig::GetMetadata()) == nullptr) {
    ConfigLog().Warning("%s: the behaviour document cannot be read", file);
    delete config;
    return false;
  }
  delete m_pConfig;
  m_pConfig = config;
  return true;
}

// 0 stands both for no loaded document and for a document that names no input class.
KIV::uint64 BehaviourConfig::GetInputClassId() const {
  if (m_pConfig == nullptr || m_pConfig->InputClassId.IsEmpty()) return 0;
  return m_pConfig->InputClassId.ToUInt64();
}

namespace {

// Appends to the list, so the order of the parameters is kept. The byte count comes from the
// destination, so the record's Value must be at least that large.
void CopyParams(const ObjInfo& object, ResolvedItemObject& out) {
  for (const ObjParams& param : object.Param) {
    ResolvedObjParam copy;
    copy.id = param.Name.ToUInt64();
    std::memcpy(copy.value, param.Value, sizeof copy.value);
    out.params.push_back(copy);
  }
}

}  // namespace

// Requires a loaded record, which both callers check. The item's own objects come first, followed
// by those of its aliases in the order listed.
void BehaviourConfig::ResolveItemRecord(const sGraphicItem& item, ResolvedItem& out) const {
  out = ResolvedItem();
  out.name = item.m_szItemName.c_str();
  out.tags = item.m_szTag.c_str();
  out.classId = item.m_szClassId.c_str();
  for (const ObjInfo& object : item.m_pObjsInfo) {
    ResolvedItemObject desc;
    desc.name = object.m_szObjLogicalName.c_str();
    desc.tags = object.m_szTag.c_str();
    CopyParams(object, desc);
    out.objects.push_back(std::move(desc));
  }
  for (const sGraphicItemAlias& alias : item.m_pGraphicItemAlias) {
    const sGraphicItem* aliased = nullptr;
    for (const sGraphicItem& candidate : m_pConfig->m_pGraphicItemEntry) {
      // Names are compared exactly, and the first item with the name wins.
      if (std::strcmp(candidate.m_szItemName.c_str(), alias.m_szItemToAliasName.c_str()) == 0) {
        aliased = &candidate;
        break;
      }
    }
    // An alias to an unknown item is skipped without a message, and the item keeps its other
    // objects.
    if (aliased == nullptr) continue;
    // Only the aliased item's own objects are taken, not those it gets through aliases. Aliases
    // therefore do not chain, and two items that alias each other cannot loop.
    for (const ObjInfo& object : aliased->m_pObjsInfo) {
      ResolvedItemObject desc;
      // With the format "left_%s" the object "door" is listed as "left_door"; an empty format
      // keeps the original name. Tags follow the same rule with their own format, and the
      // parameters are copied unchanged.
      desc.name = !alias.m_szObjLogicalNameFormat.IsEmpty()
                      ? FormatAliasName(alias.m_szObjLogicalNameFormat.c_str(), object.m_szObjLogicalName.c_str())
                      : object.m_szObjLogicalName.c_str();
      desc.tags = !alias.m_szTagFormat.IsEmpty() ? FormatAliasName(alias.m_szTagFormat.c_str(), object.m_szTag.c_str())
                                                 : object.m_szTag.c_str();
      CopyParams(object, desc);
      out.objects.push_back(std::move(desc));
    }
  }
}

bool BehaviourConfig::ResolveItem(int index, ResolvedItem& out) const {
  // A bad index leaves out untouched here, whereas ResolveGroup resets it first.
  if (m_pConfig == nullptr || index < 0 || index >= m_pConfig->m_pGraphicItemEntry.Count()) return false;
  ResolveItemRecord(m_pConfig->m_pGraphicItemEntry[index], out);
  return true;
}

// Flattens a group into its behaviours, with their parameters and items copied out. Entries may be
// dropped on the way, so positions in out.behaviours need not match those in the group's list.
// True means that the group exists, not that each name in it was found.
bool BehaviourConfig::ResolveGroup(int index, ResolvedGroup& out) const {
  out = ResolvedGroup();
  if (m_pConfig == nullptr || index < 0 || index >= m_pConfig->m_pGroup.Count()) return false;
  const sGroup& group = m_pConfig->m_pGroup[index];
  out.name = group.m_szGroupName.c_str();
  for (const sBehaviourInfo& info : group.m_pBehaviourInfo) {
    // Behaviours marked for debugging in this group are left out; the mark belongs to the group's
    // entry, so another group may still include the same behaviour.
    if (info.m_bBehaviourDebug) continue;
    const sBehaviour* behaviour = nullptr;
    for (const sBehaviour& candidate : m_pConfig->m_pBehaviourEntry) {
      if (std::strcmp(candidate.m_szBehaviourName.c_str(), info.m_szBehaviourName.c_str()) == 0) {
        behaviour = &candidate;
        break;
      }
    }
    if (behaviour == nullptr) continue;
    ResolvedBehaviour desc;
    desc.name = behaviour->m_szBehaviourName.c_str();
    desc.classId = behaviour->m_uiClassId;
    // An inactive behaviour is listed all the same, with its flag passed on for the user of the
    // description to act on.
    desc.active = behaviour->m_bActive;
    for (const sBehaviourParameter& parameter : behaviour->Parameter) {
      // The two lists run in parallel: value i belongs to id i, so they must be filled together.
      desc.parameterIds.push_back(parameter.Name.ToUInt64());
      desc.parameterValues.push_back(parameter.Value.c_str());
    }
    for (const sGraphicItemInfo& itemInfo : behaviour->m_pGraphicItemInfo) {
      for (const sGraphicItem& item : m_pConfig->m_pGraphicItemEntry) {
        // Again the first item with the name is used, and a name without an item adds nothing. An
        // item used by several behaviours is resolved into a separate copy for each.
        if (std::strcmp(item.m_szItemName.c_str(), itemInfo.m_szGraphicItemName.c_str()) == 0) {
          ResolvedItem resolved;
          ResolveItemRecord(item, resolved);
          desc.items.push_back(std::move(resolved));
          break;
        }
      }
    }
    out.behaviours.push_back(std::move(desc));
  }
  return true;
}

}  // namespace GCLib
