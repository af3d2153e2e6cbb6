#pragma once
// Content sources of the browser: each lists one kind of content (files on disc, saves) in the
// categories named for it in the configuration file, into operations of the menus.
//   IContentCreator  makes the item of a class (the browser);
//   ContentSource    the base: categories, refresh and busy flags.
// Calling order for one source: CountAndCreate, Populate, Load or RunCustom, then wait for the result
// word on the operation. Main thread.
#include "genericlib/ClassID.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Types.h"

namespace KIV {
class CEngine;
}
class CZL_XmlElement;
class ContentCategory;
class ContentItem;
class ContentOperation;

class IContentCreator {
 public:
  virtual ~IContentCreator();
  // A new item of the class with the name, or null when no creator is registered for the class.
  virtual ContentItem* CreateItem(const CObjectId& itemClassId, const char* name) = 0;
};

class ContentSource {
 public:
  static const ClassID s_ClassID;
  using ItemList = KIV::CGrowableArray<ContentItem*>;

  ContentSource(IContentCreator* creator, KIV::CEngine* engine);
  ContentSource(const ContentSource&) = delete;
  ContentSource& operator=(const ContentSource&) = delete;

  virtual const ClassID& GetClassID() const;
  // Destroys the categories.
  virtual ~ContentSource();
  virtual void CountAndCreate(const CObjectId& categoryKey, ContentOperation* operation) = 0;
  virtual void Populate(const CObjectId& categoryKey, const ItemList& items, ContentOperation* operation) = 0;
  virtual void Load(const CObjectId& categoryKey, ContentItem* item, ContentOperation* operation) = 0;
  virtual void RunCustom(const CObjectId& categoryKey, ContentItem* item, ContentOperation* operation) = 0;
  // Every child "Category" becomes a category of the source's kind (a repeated key replaces the
  // earlier one).
  virtual void LoadConfig(CZL_XmlElement* element);
  virtual void RequestRefresh();
  virtual void EndOperation();
  virtual void Update(float frameTime);
  virtual void Idle() {}
  virtual bool IsBusy() const;
  virtual ContentCategory* CreateCategory() = 0;

  ContentCategory* FindCategory(const CObjectId& key) const;
  int GetCategoryCount() const { return m_Categories.Count(); }
  // The key of the category at the index, in key order.
  const CObjectId& GetCategoryKey(int index) const { return m_Categories[index].key; }
  bool IsRefreshRequested() const { return m_bRefreshRequested != 0; }

 protected:
  KIV::MapArray<CObjectId, ContentCategory*, CObjectIdLess> m_Categories;
  KIV::uint8 m_bRefreshRequested = 0;
  IContentCreator* m_pCreator;
  KIV::CEngine* m_pEngine;
  KIV::uint8 m_bBusy = 0;
};
