#pragma once
// DiscContentSource: lists the files of a category's folder whose extension and name pass its
// filters, through the engine's current file system. Every operation finishes inside its call.
#include "savesystem/content/ContentSource.h"

namespace KIV {
class IFileSystem;
}
class DiscCategory;

class DiscContentSource : public ContentSource {
 public:
  static const ClassID s_ClassID;

  // The source creator of the browser: null when the engine allocator has no memory.
  static ContentSource* Create(IContentCreator* creator, KIV::CEngine* engine);

  DiscContentSource(IContentCreator* creator, KIV::CEngine* engine);
  const ClassID& GetClassID() const override;

  void CountAndCreate(const CObjectId& categoryKey, ContentOperation* operation) override;
  // For each accepted file p (from 0) an item is created, given to the operation at p and marked
  // ready; a refresh asked for meanwhile stops the listing after the current file. A key the source
  // does not hold answers "RESULT_STOP".
  void Populate(const CObjectId& categoryKey, const ItemList& items, ContentOperation* operation) override;
  void Load(const CObjectId& categoryKey, ContentItem* item, ContentOperation* operation) override;
  void RunCustom(const CObjectId& categoryKey, ContentItem* item, ContentOperation* operation) override;
  ContentCategory* CreateCategory() override;

  // The extension contains one extension filter and the file name one name filter (both as
  // substrings); a category without filters of either kind accepts nothing.
  static bool Accepts(const DiscCategory& category, const char* path);

 private:
  KIV::IFileSystem* m_pFileSystem = nullptr;
};
