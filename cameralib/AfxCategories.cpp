#include "cameralib/AfxCategories.h"

#include "genericlib/MemoryHelpers.h"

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

bool CZL_AfxSplineController::BlendKeys(const Key* previous, const Key* next, float distance,
                                        RenderLib::CZL_AfterEffectsConfig& out) {
  auto clamp01 = [](float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); };
  if (previous != nullptr && next != nullptr) {
    if (next->m_fPosition - previous->m_fPosition < 1e-8f) return false;
    out = previous->m_Params;
    const float toNext = next->m_fPosition - distance;
    if (next->m_fBlendLength > 0.0f && toNext < next->m_fBlendLength) {
      float f = clamp01(1.0f - toNext / next->m_fBlendLength);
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

// ---- categories ---------------------------------------------------------------------------------

CZL_AfxCategory::~CZL_AfxCategory() { MemDelete(m_pSpline); }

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

CZL_AfxCategory* CZL_AfxCategoryMng::FindCategory(const CObjectId& id) const {
  for (CZL_AfxCategory* category : m_Categories) {
    if (category->GetId() == id) return category;
  }
  return nullptr;
}

}  // namespace cameralib
