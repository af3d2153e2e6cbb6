#include "cameralib/AfxCategories.h"

#include "genericlib/MemoryHelpers.h"

namespace cameralib {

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
