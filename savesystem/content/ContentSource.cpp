/*
 * Holds what the kinds of source share: a map that owns the categories by key, and the refresh and
 * busy flags. LoadConfig fills the map through the virtual CreateCategory, so each kind of source
 * gets its own kind of category, and FindCategory returns null for an unknown key.
 */
#include "savesystem/content/ContentSource.h"

#include "db/XmlColumns.h"
#include "genericlib/MemoryHelpers.h"
#include "savesystem/content/ContentCategory.h"
#include "savesystem/content/ContentIds.h"
#include "savesystem/content/ContentOperation.h"

const ClassID ContentSource::s_ClassID("ContentSource", nullptr);

IContentCreator::~IContentCreator() = default;
ContentOperation::~ContentOperation() = default;

ContentSource::ContentSource(IContentCreator* creator, KIV::CEngine* engine) : m_pCreator(creator), m_pEngine(engine) {}

ContentSource::~ContentSource() {
  for (auto& entry : m_Categories) MemDelete(entry.value);
  m_Categories.Free();
}

const ClassID& ContentSource::GetClassID() const { return s_ClassID; }

void ContentSource::LoadConfig(CZL_XmlElement* element) {
  DB::ForEachChild(element, [this](CZL_XmlElement* child) {
    if (!ContentConfig::IsNamed(child, u"Category")) return;
    ContentCategory* category = CreateCategory();
    if (category == nullptr) {
      ContentBrowserLog().Error("no memory for a category");
      return;
    }
    // Has to run before the lookup, because the category learns its key only here.
    category->LoadConfig(child);
    if (ContentCategory** earlier = m_Categories.Find(category->m_Key)) {
      // The entry is already in the map under this key, so its pointer is swapped in place and no
      // insertion can fail.
      MemDelete(*earlier);
      *earlier = category;
    } else if (!m_Categories.Insert(category->m_Key, category).second) {
      MemDelete(category);
    }
  });
}

void ContentSource::RequestRefresh() { m_bRefreshRequested = 1; }

void ContentSource::EndOperation() {
  // A refresh still pending when the operation ends is dropped together with the busy flag.
  m_bRefreshRequested = 0;
  m_bBusy = 0;
}

void ContentSource::Update(float) {}

bool ContentSource::IsBusy() const { return m_bBusy != 0; }

ContentCategory* ContentSource::FindCategory(const CObjectId& key) const {
  ContentCategory* const* found = m_Categories.Find(key);
  return found != nullptr ? *found : nullptr;
}
