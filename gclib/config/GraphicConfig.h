#pragma once
// The two documents a graphic component is built from, as the XML metadata reader fills them:
// - the model-names document (root GCLib::sGraphicConfig): the component class, the model's 3D objects
//   it uses under their logical names and the textures bound on their materials;
// - the behaviour document (root GCLib::sGraphicBehaviourConfig): the behaviour input class, the
//   behaviours with their parameters and items, the graphic items and the behaviour groups.
// GCLib::ModelNamesConfig and GCLib::BehaviourConfig hold one read document each; they are counted and
// shared through a ten-slot cache per kind, so that every file is read once.
//
// Texts are owned strings (an absent text reads as empty). A decorated name is the name, "@" and the
// decoration, kept whole whatever its length.
#include <mutex>
#include <string>
#include <vector>

#include "gclib/SmallRecord.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Object.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"
#include "kiv/render/Object.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace GCLib {

using Text = KIV::TString<char>;

// ---- model-names document ---------------------------------------------------------------------------

struct sTextureSetInfo : SmallRecord {
  static KIV::Metadata::Class* GetMetadata();
  Text m_szMaterialName;
  bool m_bUseMatNameDecorated = true;
  bool m_bAllMaterial = false;
  Text m_szTextureName;
  bool m_bUseTextNameDecorated = true;
  Text m_eTextureType;
};

struct sObject3dInfo : SmallRecord {
  static KIV::Metadata::Class* GetMetadata();
  // Hash64 of the logical name; the empty name's identifier when it is absent or empty.
  KIV::uint64 GetLogicalNameId() const;

  Text m_szObject3dName;
  bool m_bUseObjNameDecorated = true;
  Text m_szObjectLogicalName;
  KIV::CGrowableArray<sTextureSetInfo> m_pTextureSetList;
};

struct sGraphicConfig : SmallRecord {
  static KIV::Metadata::Class* GetMetadata();
  Text m_szGraphicComponentName;
  Text m_szDecoration;
  KIV::uint32 m_uiCLassId = 0;
  KIV::CGrowableArray<sObject3dInfo> m_pObjsInfoList;
};

// ---- behaviour document -----------------------------------------------------------------------------

struct sBehaviourParameter {
  static KIV::Metadata::Class* GetMetadata();
  CObjectId Name;
  Text Value;
};

struct sGraphicItemInfo {
  static KIV::Metadata::Class* GetMetadata();
  Text m_szGraphicItemName;
};

struct sBehaviour {
  static KIV::Metadata::Class* GetMetadata();
  Text m_szBehaviourName;
  KIV::uint32 m_uiClassId = 0;
  Text m_szDependencies;
  KIV::CGrowableArray<sGraphicItemInfo> m_pGraphicItemInfo;
  KIV::CGrowableArray<sBehaviourParameter> Parameter;
  bool m_bActive = true;
};

struct ObjParams {
  static KIV::Metadata::Class* GetMetadata();
  CObjectId Name;
  float Value[3] = {};
};

struct ObjInfo {
  static KIV::Metadata::Class* GetMetadata();
  Text m_szObjLogicalName;
  Text m_szTag;
  KIV::CGrowableArray<ObjParams> Param;
};

struct sGraphicItemAlias {
  static KIV::Metadata::Class* GetMetadata();
  Text m_szItemToAliasName;
  Text m_szObjLogicalNameFormat;
  Text m_szTagFormat;
};

struct sGraphicItem {
  static KIV::Metadata::Class* GetMetadata();
  Text m_szItemName;
  Text m_szTag;
  Text m_szClassId;
  KIV::CGrowableArray<ObjInfo> m_pObjsInfo;
  KIV::CGrowableArray<sGraphicItemAlias> m_pGraphicItemAlias;
};

struct sBehaviourInfo {
  static KIV::Metadata::Class* GetMetadata();
  Text m_szBehaviourName;
  bool m_bBehaviourDebug = false;
  bool m_bEnabled = true;  // no document sets it
};

struct sGroup {
  static KIV::Metadata::Class* GetMetadata();
  KIV::CGrowableArray<sBehaviourInfo> m_pBehaviourInfo;
  Text m_szGroupName;
};

struct sGraphicBehaviourConfig {
  static KIV::Metadata::Class* GetMetadata();
  Text m_BehaviourConfigurationName;
  CObjectId InputClassId;
  KIV::CGrowableArray<sBehaviour> m_pBehaviourEntry;
  KIV::CGrowableArray<sGraphicItem> m_pGraphicItemEntry;
  KIV::CGrowableArray<sGroup> m_pGroup;
};

// Filled in place inside its owner (no instancer).
struct GraphicComponentInfo {
  static KIV::Metadata::Class* GetMetadata();
  KIV::uint32 m_uiForcedLodLevel = 0;
  bool m_bForceLodLevel = false;
  KIV::uint64 m_uiOwnerId = 0;  // not read from data
  float m_fDistance = 0.0f;
  Text m_szModelName;
  bool m_bActiveBehaviour = false;
  float m_bYRotationDeg = 0.0f;  // degrees
};

// ---- resolved descriptions (kept only while a component is built) -----------------------------------

// The semantic of a texture slot name: Hash32 of the text without its first character, masked to 31
// bits; an absent name gives the diffuse slot.
inline constexpr KIV::uint32 kDefaultTextureSemantic = 0x264084FEu;
KIV::uint32 TextureSemanticOf(const char* textureType);

struct ResolvedTexture {
  std::string textureName;
  KIV::uint32 semantic = kDefaultTextureSemantic;
  std::string materialName;
  bool allMaterials = false;
};

struct ResolvedObject {
  std::string logicalName;
  std::string objectName;
  std::vector<ResolvedTexture> textures;
};

struct ResolvedObjParam {
  KIV::uint64 id = KIV::kEmptyNameHash64;
  float value[3] = {};
};

struct ResolvedItemObject {
  std::string name;
  std::string tags;
  std::vector<ResolvedObjParam> params;
};

struct ResolvedItem {
  std::string name;
  std::string tags;
  std::string classId;
  std::vector<ResolvedItemObject> objects;
};

struct ResolvedBehaviour {
  std::string name;
  KIV::uint32 classId = 0;
  bool active = true;
  std::vector<KIV::uint64> parameterIds;
  std::vector<std::string> parameterValues;
  std::vector<ResolvedItem> items;
};

struct ResolvedGroup {
  std::string name;
  std::vector<ResolvedBehaviour> behaviours;
};

// The alias format applied to one name: only the first "%s" takes the name, "%%" gives "%", any other
// "%" is copied as written (formats come from data).
std::string FormatAliasName(const char* format, const char* name);

// ---- the shared configurations ----------------------------------------------------------------------

class ModelNamesConfig : public KIV::Object, public KIV::ISerializable {
 public:
  static constexpr const char* kNoDecoration = "\\NO_DECORATION";

  // The configuration of the file under that decoration, with one reference for the caller; null when
  // the file cannot be read.
  static ModelNamesConfig* Acquire(const char* file, const char* decoration);
  // The cache key: the file name's identifier, or Hash64 of the file name followed by the decoration.
  static KIV::uint64 KeyOf(const char* file, const char* decoration);
  // Empties the cache (each slot's reference released).
  static void ClearCache();

  ModelNamesConfig();
  ModelNamesConfig(const ModelNamesConfig& other);  // a deep copy of the record
  ~ModelNamesConfig() override;
  ModelNamesConfig& operator=(const ModelNamesConfig&) = delete;

  bool Load(const char* file, const char* decoration);
  // Renames the objects and their materials to their decorated form and empties the decoration.
  void ApplyDecoration();
  const char* GetDecoration() const;
  KIV::uint32 GetClassId() const;
  const char* GetComponentName() const;
  const char* GetFileName() const { return m_FileName.c_str(); }
  KIV::uint64 GetFileId() const { return m_uiFileId; }
  const sGraphicConfig* GetConfig() const { return m_pConfig; }
  int GetObjectCount() const;
  // Object description i with decorated names and texture entries; false out of range.
  bool ResolveObject(int index, ResolvedObject& out) const;

 private:
  KIV::TString<char> m_FileName;
  KIV::uint64 m_uiFileId = KIV::kEmptyNameHash64;
  sGraphicConfig* m_pConfig = nullptr;
};

class BehaviourConfig : public KIV::Object, public KIV::ISerializable {
 public:
  static BehaviourConfig* Acquire(const char* file);
  static KIV::uint64 KeyOf(const char* file) { return CObjectId::ValueOfName(file); }
  static void ClearCache();

  BehaviourConfig() = default;
  ~BehaviourConfig() override;

  bool ReadFile(const char* file);
  KIV::uint64 GetFileId() const { return m_uiFileId; }
  const sGraphicBehaviourConfig* GetConfig() const { return m_pConfig; }
  // The input class of the document; 0 when it names none.
  KIV::uint64 GetInputClassId() const;
  // Item i with its objects and aliases expanded; false out of range.
  bool ResolveItem(int index, ResolvedItem& out) const;
  bool ResolveGroup(int index, ResolvedGroup& out) const;

 private:
  void ResolveItemRecord(const sGraphicItem& item, ResolvedItem& out) const;

  KIV::uint64 m_uiFileId = KIV::kEmptyNameHash64;
  sGraphicBehaviourConfig* m_pConfig = nullptr;
};

// Forces the records' reflected classes (start-up).
void RegisterGraphicConfigMetadata();

}  // namespace GCLib
