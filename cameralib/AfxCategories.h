#pragma once
// The after-effect categories cameras bind to by name: each category holds the after-effects
// configuration of its name, an optional variant parameter set and a parent category whose variant
// it falls back on. The manager names categories with the track's prefix and an optional suffix.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/meta/BasicTypes.h"
#include "renderlib/afx/ZL_AfterEffectsConfig.h"

namespace cameralib {

class CZL_VariantParamsSet;
class CZL_AfxCategory;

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
  explicit CZL_AfxCategory(const CObjectId& id) : m_Id(id) {}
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

 private:
  CObjectId m_Id;
  CZL_AfxSplineController* m_pSpline = nullptr;
  CZL_AfxCategory* m_pParent = nullptr;
  CZL_VariantParamsSet* m_pVariant = nullptr;  // not owned
  RenderLib::CZL_AfterEffectsConfig m_Params;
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

 private:
  KIV::CGrowableArray<CZL_AfxCategory*> m_Categories;
  KIV::GString m_NamePrefix;
  KIV::GString m_NameSuffix;
};

}  // namespace cameralib
