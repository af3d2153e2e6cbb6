#pragma once
// The after-effect categories cameras bind to by name: each category holds the after-effects
// configuration of its name, an optional variant parameter set and a parent category whose variant
// it falls back on. The manager names categories with the track's prefix and an optional suffix.
#include <string>
#include <utility>
#include <vector>

#include "gamelibs/data/LayeredData.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/meta/BasicTypes.h"
#include "renderlib/afx/ZL_AfterEffectsConfig.h"

class CZL_XmlElement;

namespace cameralib {

class CZL_AfxCategory;
struct AfxSplineSampleKey;

// A sparse set of property values of a reflected record, applied over its parent category's values.
// A value of a record-typed property is itself a nested set of that record's class.
class CZL_VariantParamsSet : public LayeredData::DataContent {
 public:
  explicit CZL_VariantParamsSet(const KIV::Metadata::Class* cls = nullptr) : DataContent(cls) {}
  ~CZL_VariantParamsSet() override;
  // Appends nested sets of the property's record class until the property holds count values.
  virtual void EnsureNestedSets(int propertyIndex, int count);

  void* m_pExtra = nullptr;  // the colour look-up entry, on the "CLUT" property's nested set
};

// The after-effect settings of a category along the track: keys at ascending track positions, each
// with a blend length, a configuration and a hold flag. A camera of the category reads its colour
// look-up settings at the followed target's distance along the track.
class CZL_AfxSplineController {
 public:
  struct Key {
    float m_fPosition = 0.0f;
    float m_fBlendLength = 0.0f;
    RenderLib::CZL_AfterEffectsConfig m_Params;
    bool m_bHold = false;
  };

  explicit CZL_AfxSplineController(CZL_AfxCategory* owner = nullptr) : m_pOwner(owner) {}
  CZL_AfxSplineController(const CZL_AfxSplineController&) = delete;
  CZL_AfxSplineController& operator=(const CZL_AfxSplineController&) = delete;
  ~CZL_AfxSplineController();

  // Inserted in position order (after keys of the same position); null when out of memory.
  Key* AddKey(float position, float blendLength, bool hold = false);
  int GetKeyCount() const { return m_Keys.Count(); }
  const Key* GetKey(int index) const { return index >= 0 && index < m_Keys.Count() ? m_Keys[index] : nullptr; }
  CZL_AfxCategory* GetOwner() const { return m_pOwner; }

  // The keys around distance: (none, first) before the first key, (last, none) past the last one;
  // false without keys.
  bool FindKeys(float distance, const Key*& previous, const Key*& next) const;
  // Blends the keys around distance into out; false (out unchanged) when there is nothing to blend.
  bool Evaluate(float distance, RenderLib::CZL_AfterEffectsConfig& out) const;
  // The blend of one pair of keys into out.
  static bool BlendKeys(const Key* previous, const Key* next, float distance, RenderLib::CZL_AfterEffectsConfig& out);

 private:
  CZL_AfxCategory* m_pOwner;
  KIV::CGrowableArray<Key*> m_Keys;
};

class CZL_AfxCategory {
 public:
  explicit CZL_AfxCategory(const CObjectId& id);
  CZL_AfxCategory(const CZL_AfxCategory&) = delete;
  CZL_AfxCategory& operator=(const CZL_AfxCategory&) = delete;

  const CObjectId& GetId() const { return m_Id; }
  CZL_AfxCategory* GetParent() const { return m_pParent; }
  void SetParent(CZL_AfxCategory* parent) { m_pParent = parent; }
  CZL_VariantParamsSet* GetVariant() const { return m_pVariant; }
  void SetVariant(CZL_VariantParamsSet* variant) { m_pVariant = variant; }
  // The variant of the category or, when it has none, of the nearest ancestor that has one.
  CZL_VariantParamsSet* FindVariant() const;
  RenderLib::CZL_AfterEffectsConfig& GetParams() { return m_Params; }
  // The category's spline controller (owned; replacing destroys the previous one).
  void SetSplineController(CZL_AfxSplineController* controller);
  CZL_AfxSplineController* GetSplineController() const { return m_pSpline; }
  // The controller of the category or, when it has none, of the nearest ancestor that has one.
  CZL_AfxSplineController* FindSplineController() const;
  ~CZL_AfxCategory();

  // The content becomes a set of the after-effects configuration with one nested set per group
  // (and, for a class with a "Flares" property, one more on it per group).
  void InitVariants();
  CZL_VariantParamsSet& GetContent() { return m_Content; }
  // Writes the category's own values over out.
  void ApplyContent(RenderLib::CZL_AfterEffectsConfig& out) const;
  // The resolved configuration, or the parents' values (root first) and then the category's own
  // applied over out. A parent chain that comes back to a category already on it stops there.
  void ResolveParams(RenderLib::CZL_AfterEffectsConfig& out) const;
  // Fixes the category's configuration: the defaults with the chain's values applied, root first.
  void Resolve();
  bool IsResolved() const { return m_bResolved; }
  // The first value (nested set) of a property of the content, or null.
  CZL_VariantParamsSet* GetParamsVariant(int propertyIndex) const;
  // The colour look-up entry of the category or of its nearest parent that has one.
  void* FindClut() const;
  // The category's colour look-up keys along the track (owned), in the order added; null when out
  // of memory.
  AfxSplineSampleKey* AddSplineSampleKey();
  int GetSplineSampleKeyCount() const { return m_SplineSampleKeys.Count(); }
  AfxSplineSampleKey* GetSplineSampleKey(int index) const {
    return index >= 0 && index < m_SplineSampleKeys.Count() ? m_SplineSampleKeys[index] : nullptr;
  }
  // Every key's values written into its configuration's colour look-up group.
  void ApplySplineSampleSets();
  // Destroys the colour look-up keys (a parameter file's "SplineController" makes them anew).
  void ClearSplineSampleKeys();
  // A modifier behaviour blends this category into views.
  void SetDrivenByModifier(bool driven) { m_bDrivenByModifier = driven; }
  bool IsDrivenByModifier() const { return m_bDrivenByModifier; }

 private:
  CObjectId m_Id;
  CZL_AfxSplineController* m_pSpline = nullptr;
  CZL_AfxCategory* m_pParent = nullptr;
  CZL_VariantParamsSet* m_pVariant = nullptr;  // not owned
  RenderLib::CZL_AfterEffectsConfig m_Params;  // resolved by Resolve
  CZL_VariantParamsSet m_Content;
  bool m_bResolved = false;
  bool m_bDrivenByModifier = false;
  KIV::CGrowableArray<AfxSplineSampleKey*> m_SplineSampleKeys;
};

class CZL_AfxCategoryMng {
 public:
  CZL_AfxCategoryMng() = default;
  CZL_AfxCategoryMng(const CZL_AfxCategoryMng&) = delete;
  CZL_AfxCategoryMng& operator=(const CZL_AfxCategoryMng&) = delete;
  ~CZL_AfxCategoryMng();

  // The prefix becomes name + "_AFX".
  void SetNamePrefix(const char* name);
  const char* GetNamePrefix() const { return m_NamePrefix.c_str(); }
  void SetNameSuffix(const char* suffix) { m_NameSuffix = suffix != nullptr ? suffix : ""; }
  const char* GetNameSuffix() const { return m_NameSuffix.c_str(); }

  // A new category of that name (owned), or null when out of memory.
  CZL_AfxCategory* AddCategory(const char* name, CZL_AfxCategory* parent = nullptr);
  // The category of that identifier, or null.
  CZL_AfxCategory* FindCategory(const CObjectId& id) const;
  // The category of that name (the empty-name identifier for null or ""), or null.
  CZL_AfxCategory* FindCategory(const char* name) const { return FindCategory(CObjectId(name)); }
  int GetCategoryCount() const { return m_Categories.Count(); }
  CZL_AfxCategory* GetCategory(int index) const {
    return index >= 0 && index < m_Categories.Count() ? m_Categories[index] : nullptr;
  }
  // The category prefix + name, else the one of the name alone, resolved into out; false for a
  // null or empty name and when neither exists.
  bool CopyCategoryParams(const char* name, RenderLib::CZL_AfterEffectsConfig& out) const;
  // Resolve on every category.
  void ResolveAll();

  // The folder the categories' parameter file names are relative to ("" : as written).
  void SetDataPath(const char* path) { m_DataPath = path != nullptr ? path : ""; }
  // A key "[name]" in the categories' file names (any case) stands for value from the next category
  // file on; a later value of the same name replaces it. A file name that begins with a key is
  // complete as the key gives it (a track's own file), not taken relative to the data path.
  void SetVariable(const char* name, const char* value);
  // The value of a variable, or null.
  const char* GetVariable(const char* name) const;
  // The file name with every key replaced, keys in the order they were set; startsWithKey tells
  // whether the name began with one.
  std::string ExpandVariables(const char* fileName, bool* startsWithKey = nullptr) const;
  // Reads a category file: every element of its root is a category ("Name", "FileName",
  // "ParentName"; the parent one read before it), its "VirtualCamera" children further ones; each
  // distinct file name joins the parameter files. Then the parameter files. False when the file
  // does not read.
  bool LoadFile(const char* path);
  // Reads the values of every "AfxParams" element of the parameter files into the category its
  // "VirtualCamera" names ("[Dir]" standing for the file's folder), then resolves the categories.
  void LoadAfxParams();
  // Not loaded yet: prepares every category's values and reads the parameter files; true. Loaded:
  // false.
  bool Update();
  // The layers applied again (every category resolved, parents first); the parameter files are read
  // again on the next Update.
  void Apply() {
    ResolveAll();
    m_bLoaded = false;
  }
  void Refresh() { Apply(); }
  bool IsLoaded() const { return m_bLoaded; }
  int GetParamFileCount() const { return m_ParamFiles.Count(); }
  const char* GetParamFile(int index) const {
    return index >= 0 && index < m_ParamFiles.Count() ? m_ParamFiles[index].c_str() : "";
  }
  // A colour look-up texture a behaviour will ask for, loaded with the categories' own: kept once,
  // in ascending order of the identifier.
  void AddClutTextureId(KIV::uint64 id);
  const KIV::CGrowableArray<KIV::uint64>& GetClutTextureIds() const { return m_ClutTextureIds; }

 private:
  void ReadCategoryElement(CZL_XmlElement* element);
  void ReadParamsElement(CZL_XmlElement* element, const char* file);

  KIV::CGrowableArray<CZL_AfxCategory*> m_Categories;
  KIV::GString m_NamePrefix;
  KIV::GString m_NameSuffix;
  KIV::GString m_DataPath;
  KIV::CGrowableArray<KIV::GString> m_ParamFiles;
  std::vector<std::pair<std::string, std::string>> m_Variables;  // key "[NAME]" upper-cased, value
  KIV::CGrowableArray<KIV::uint64> m_ClutTextureIds;
  bool m_bLoaded = false;
};

}  // namespace cameralib
