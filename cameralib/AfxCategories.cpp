/*
 * Works out the after-effects configuration of named categories that inherit from a parent
 * category. Each category's sparse content is laid over that of its ancestors, root first; Resolve
 * stores the outcome, and ResolveParams then starts from the nearest stored outcome, so a change
 * to a resolved category shows only after Resolve runs again. Variants, spline controllers and
 * colour look-up entries are not merged: the nearest category up the chain that has one supplies
 * it. A spline controller blends configurations between track keys, and the manager owns the
 * categories.
 */
#include "cameralib/AfxCategories.h"

#include <new>

#include "cameralib/AfxSplineSamples.h"
#include "cameralib/CameraLibLog.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"

namespace cameralib {

// ---- the spline controller ----------------------------------------------------------------------

CZL_AfxSplineController::~CZL_AfxSplineController() {
  for (Key* key : m_Keys) MemDelete(key);
  m_Keys.Clear();
}

CZL_AfxSplineController::Key* CZL_AfxSplineController::AddKey(float position, float blendLength, bool hold) {
  Key* key = MemNew<Key>();
  if (key == nullptr) return nullptr;
  key->m_fPosition = position;
  key->m_fBlendLength = blendLength;
  key->m_bHold = hold;
  // Only keys strictly beyond position are stepped over, so with keys at 10, 20, 20 and 30 a new
  // key at 20 gets index 3. FindKeys relies on this ascending order.
  int index = m_Keys.Count();
  while (index > 0 && m_Keys[index - 1]->m_fPosition > position) --index;
  if (!m_Keys.PushBack(key)) {
    MemDelete(key);
    return nullptr;
  }
  for (int i = m_Keys.Count() - 1; i > index; --i) m_Keys[i] = m_Keys[i - 1];
  m_Keys[index] = key;
  return key;
}

bool CZL_AfxSplineController::FindKeys(float distance, const Key*& previous, const Key*& next) const {
  previous = nullptr;
  next = nullptr;
  const int count = m_Keys.Count();
  if (count == 0) return false;
  if (distance < m_Keys[0]->m_fPosition) {
    next = m_Keys[0];
    return true;
  }
  // Takes as next the first key after the opening one that lies at or past distance. With keys at
  // 10, 20 and 30, distances of 10 and 20 both give the pair 10 and 20, while 35 falls through to
  // the last key alone.
  for (int i = 0; i + 1 < count; ++i) {
    if (m_Keys[i + 1]->m_fPosition >= distance) {
      previous = m_Keys[i];
      next = m_Keys[i + 1];
      return true;
    }
  }
  previous = m_Keys[count - 1];
  return true;
}

// A pair replaces out altogether, while a lone key only pulls what is already in out towards its
// own configuration, so for a lone key the caller must fill out first.
bool CZL_AfxSplineController::BlendKeys(const Key* previous, const Key* next, float distance,
                                        RenderLib::CZL_AfterEffectsConfig& out) {
  auto clamp01 = [](float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); };
  if (previous != nullptr && next != nullptr) {
    if (next->m_fPosition - previous->m_fPosition < 1e-8f) return false;
    out = previous->m_Params;
    const float toNext = next->m_fPosition - distance;
    // The previous key's settings hold until the next key's blend length is reached. For a next
    // key at 200 with length 40, distance 170 leaves 30 to go and gives a weight of 1 - 30 / 40 =
    // 0.25.
    if (next->m_fBlendLength > 0.0f && toNext < next->m_fBlendLength) {
      float f = clamp01(1.0f - toNext / next->m_fBlendLength);
      // Between two hold keys the weight runs the other way: 0.25 becomes 0.75, falling to 0 at
      // the next key.
      if (previous->m_bHold && next->m_bHold) f = 1.0f - f;
      out.BlendTowards(next->m_Params, f);
    }
    return true;
  }
  const Key* key = previous != nullptr ? previous : next;
  if (key == nullptr) return false;
  if (key->m_fBlendLength < 0.0001f) return false;
  const float away = previous != nullptr ? distance - key->m_fPosition : key->m_fPosition - distance;
  if (away > key->m_fBlendLength) return false;
  out.BlendTowards(key->m_Params, clamp01(1.0f - away / key->m_fBlendLength));
  return true;
}

bool CZL_AfxSplineController::Evaluate(float distance, RenderLib::CZL_AfterEffectsConfig& out) const {
  const Key* previous = nullptr;
  const Key* next = nullptr;
  if (!FindKeys(distance, previous, next)) return false;
  return BlendKeys(previous, next, distance, out);
}

// ---- variant sets -------------------------------------------------------------------------------

CZL_VariantParamsSet::~CZL_VariantParamsSet() = default;

void CZL_VariantParamsSet::EnsureNestedSets(int propertyIndex, int count) {
  const KIV::Metadata::Property* property = GetProperty(propertyIndex);
  if (property == nullptr || property->GetClass() == nullptr) return;
  while (GetChildCount(propertyIndex) < count) {
    auto* nested = new (std::nothrow) CZL_VariantParamsSet(property->GetClass());
    if (nested == nullptr) return;
    const int before = GetChildCount(propertyIndex);
    AddChild(propertyIndex, nested);
    // An unchanged count means the set was not taken, so it is still this method's to delete.
    // Returning also stops a loop that would otherwise never reach count.
    if (GetChildCount(propertyIndex) == before) {
      delete nested;
      return;
    }
  }
}

// ---- categories ---------------------------------------------------------------------------------

CZL_AfxCategory::CZL_AfxCategory(const CObjectId& id) : m_Id(id) { InitVariants(); }

void CZL_AfxCategory::InitVariants() {
  const KIV::Metadata::Class* cls = RenderLib::CZL_AfterEffectsConfig::GetMetadata();
  m_Content.SetClass(cls);
  int flares = -1;
  bool isRecord = false;
  if (m_Content.FindProperty("Flares", &flares, &isRecord) == nullptr) flares = -1;
  // Each pass adds one flare set, whichever slot it is on. Starting empty with 5 slots and flares
  // at slot 2, earlier passes have already filled that slot when its turn comes, so 5 sets result;
  // with flares at slot 0 there would be 6.
  for (int i = 0; i < m_Content.GetSlotCount(); ++i) {
    if (m_Content.GetChildCount(i) == 0) m_Content.EnsureNestedSets(i, 1);
    // The extra flare sets stay empty until a flare reader fills them.
    if (flares >= 0) m_Content.EnsureNestedSets(flares, m_Content.GetChildCount(flares) + 1);
  }
}

void CZL_AfxCategory::ApplyContent(RenderLib::CZL_AfterEffectsConfig& out) const {
  const LayeredData::DataContent::CollectionMergeMode mode = LayeredData::DataContent::eMergeByIds;
  m_Content.Apply(&out, &mode);
}

// With no resolved category on the chain, values that no category sets stay as the caller passed
// them in out; with one, out is first replaced as a whole.
void CZL_AfxCategory::ResolveParams(RenderLib::CZL_AfterEffectsConfig& out) const {
  // The chain from this category up to the first resolved one (or the root); a parent already on
  // the chain ends it, so a loop in the data resolves once round instead of without end.
  KIV::CGrowableArray<const CZL_AfxCategory*> chain;
  const CZL_AfxCategory* category = this;
  while (category != nullptr) {
    bool seen = false;
    for (const CZL_AfxCategory* c : chain) seen = seen || c == category;
    if (seen) {
      CameraLibLog().Warning("CZL_AfxCategory::ResolveParams: the parents of category %016llx come back to %016llx",
                             static_cast<unsigned long long>(m_Id.ToUInt64()),
                             static_cast<unsigned long long>(category->m_Id.ToUInt64()));
      break;
    }
    if (!chain.PushBack(category)) break;
    if (category->m_bResolved) break;
    category = category->m_pParent;
  }
  // The chain runs from child to ancestor, so it is walked backwards to let the child win. For C
  // under a resolved B under A, the chain is C, B: out becomes B's stored configuration, then C's
  // content goes over it.
  for (int i = chain.Count() - 1; i >= 0; --i) {
    if (chain[i]->m_bResolved) {
      out = chain[i]->m_Params;
    } else {
      chain[i]->ApplyContent(out);
    }
  }
}

void CZL_AfxCategory::Resolve() {
  RenderLib::CZL_AfterEffectsConfig resolved;
  // Cleared first, or ResolveParams would find this category resolved and hand back the old
  // m_Params. A parent's flag is left alone, so a resolved parent contributes its stored
  // configuration.
  m_bResolved = false;
  ResolveParams(resolved);
  m_Params = resolved;
  m_bResolved = true;
}

CZL_VariantParamsSet* CZL_AfxCategory::GetParamsVariant(int propertyIndex) const {
  if (m_Content.GetChildCount(propertyIndex) == 0) return nullptr;
  // The cast holds because EnsureNestedSets creates the children as CZL_VariantParamsSet; other
  // code that adds children must do the same.
  return static_cast<CZL_VariantParamsSet*>(m_Content.GetChild(propertyIndex, 0));
}

void* CZL_AfxCategory::FindClut() const {
  // One lookup serves the whole chain, since InitVariants gives each category's content the same
  // class.
  int clut = -1;
  bool isRecord = false;
  if (m_Content.FindProperty("CLUT", &clut, &isRecord) == nullptr) return nullptr;
  const CZL_AfxCategory* category = this;
  for (int guard = 0; category != nullptr && guard < 4096; ++guard) {
    const CZL_VariantParamsSet* set = category->GetParamsVariant(clut);
    if (set != nullptr && set->m_pExtra != nullptr) return set->m_pExtra;
    category = category->m_pParent;
  }
  return nullptr;
}


CZL_AfxCategory::~CZL_AfxCategory() {
  MemDelete(m_pSpline);
  for (AfxSplineSampleKey* key : m_SplineSampleKeys) delete key;
}

AfxSplineSampleKey* CZL_AfxCategory::AddSplineSampleKey() {
  auto* key = new (std::nothrow) AfxSplineSampleKey(RenderLib::CZL_AfterEffectsConfig::GetMetadata());
  if (key == nullptr) return nullptr;
  if (!m_SplineSampleKeys.PushBack(key)) {
    delete key;
    return nullptr;
  }
  return key;
}

void CZL_AfxCategory::ClearSplineSampleKeys() {
  for (AfxSplineSampleKey* key : m_SplineSampleKeys) delete key;
  m_SplineSampleKeys.Clear();
}

void CZL_AfxCategory::ApplySplineSampleSets() {
  for (AfxSplineSampleKey* key : m_SplineSampleKeys) key->ApplySampleSet();
}

// The controller must come from MemNew, since it is released with MemDelete. Passing the current
// one changes nothing, or it would be destroyed while still in use.
void CZL_AfxCategory::SetSplineController(CZL_AfxSplineController* controller) {
  if (controller == m_pSpline) return;
  MemDelete(m_pSpline);
  m_pSpline = controller;
}

CZL_AfxSplineController* CZL_AfxCategory::FindSplineController() const {
  const CZL_AfxCategory* category = this;
  for (int guard = 0; category != nullptr && guard < 4096; ++guard) {
    if (category->m_pSpline != nullptr) return category->m_pSpline;
    category = category->m_pParent;
  }
  return nullptr;
}

CZL_VariantParamsSet* CZL_AfxCategory::FindVariant() const {
  // A parent chain that loops back stops after as many steps as there could be distinct categories.
  const CZL_AfxCategory* category = this;
  for (int guard = 0; category != nullptr && guard < 4096; ++guard) {
    if (category->m_pVariant != nullptr) return category->m_pVariant;
    category = category->m_pParent;
  }
  return nullptr;
}

CZL_AfxCategoryMng::~CZL_AfxCategoryMng() {
  for (CZL_AfxCategory* category : m_Categories) MemDelete(category);
}

void CZL_AfxCategoryMng::SetNamePrefix(const char* name) {
  m_NamePrefix = name != nullptr ? name : "";
  m_NamePrefix.Append("_AFX");
}

CZL_AfxCategory* CZL_AfxCategoryMng::AddCategory(const char* name, CZL_AfxCategory* parent) {
  CZL_AfxCategory* category = MemNew<CZL_AfxCategory>(CObjectId(name));
  if (category == nullptr) return nullptr;
  category->SetParent(parent);
  if (!m_Categories.PushBack(category)) {
    MemDelete(category);
    return nullptr;
  }
  return category;
}

// With the prefix Track_AFX, the name Pit is looked up as Track_AFXPit and then as Pit. The name
// suffix takes no part, and out is untouched on false.
bool CZL_AfxCategoryMng::CopyCategoryParams(const char* name, RenderLib::CZL_AfterEffectsConfig& out) const {
  if (name == nullptr || name[0] == '\0') return false;
  // The joined name is built whole: a long prefix and name still find their category.
  KIV::GString joined(m_NamePrefix.c_str());
  joined.Append(name);
  const CZL_AfxCategory* category = FindCategory(joined.c_str());
  if (category == nullptr) category = FindCategory(name);
  if (category == nullptr) return false;
  category->ResolveParams(out);
  return true;
}

// Goes in the order of adding. On a repeat run a child starts from its parent's stored
// configuration, so a parent must have been added before its children for new values to reach
// them.
void CZL_AfxCategoryMng::ResolveAll() {
  for (CZL_AfxCategory* category : m_Categories) category->Resolve();
}

void CZL_AfxCategoryMng::AddClutTextureId(KIV::uint64 id) {
  int at = 0;
  while (at < m_ClutTextureIds.Count() && m_ClutTextureIds[at] < id) ++at;
  if (at < m_ClutTextureIds.Count() && m_ClutTextureIds[at] == id) return;
  m_ClutTextureIds.Insert(at, id);
}

CZL_AfxCategory* CZL_AfxCategoryMng::FindCategory(const CObjectId& id) const {
  for (CZL_AfxCategory* category : m_Categories) {
    if (category->GetId() == id) return category;
  }
  return nullptr;
}

}  // namespace cameralib
