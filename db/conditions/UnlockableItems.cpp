/*
 * Reads "Item" elements into the table of unlockable items and answers lookups by key or index
 * from the database's list. Each record owns the condition built from its children, and the
 * lookups cope with a missing database or list.
 */
#include "db/conditions/UnlockableItems.h"

#include "db/DataBaseMng.h"
#include "db/XmlColumns.h"
#include "db/conditions/Condition.h"

namespace DB {

namespace {

const CObjectId& ItemKey(const UnlockableItem& item) { return item.m_Key; }

void ReadUnlockableItem(UnlockableItem& item, CZL_XmlElement* element) {
  ReadKeyAttribute(item.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    // A "Type" child is consumed here and never offered to CreateCondition.
    if (ReadKeyElement(item.m_Type, child, u"Type")) return;
    dblib::Condition* condition = dblib::CreateCondition(child);
    if (condition == nullptr) return;
    // A later condition replaces the earlier one, which must be freed first; ReadAction in the
    // condition-action tables keeps the first instead.
    delete item.m_pCondition;
    item.m_pCondition = condition;
  });
}

}  // namespace

UnlockableItem::~UnlockableItem() { delete m_pCondition; }

// With kReplace a repeated key replaces the earlier record, unlike the kAppend tables.
UnlockableItemList::UnlockableItemList()
    : ContentList(MakeTableFormat<UnlockableItem, UnlockableItem, &ReadUnlockableItem, &ItemKey>(u"Item",
                                                                                                 RepeatRule::kReplace)) {}

const UnlockableItem* FindUnlockableItem(const CObjectId& key) {
  DataBaseMng* database = GetDataBase();
  return database != nullptr && database->m_pUnlockableItemList != nullptr ? database->m_pUnlockableItemList->Find(key)
                                                                             : nullptr;
}

// The count is 0 without a database or list, so a loop over GetUnlockableItemAt simply does not
// run.
int GetUnlockableItemCount() {
  DataBaseMng* database = GetDataBase();
  return database != nullptr && database->m_pUnlockableItemList != nullptr
             ? CountRecords(*database->m_pUnlockableItemList)
             : 0;
}

const UnlockableItem* GetUnlockableItemAt(KIV::uint32 index) {
  DataBaseMng* database = GetDataBase();
  return database != nullptr && database->m_pUnlockableItemList != nullptr ? database->m_pUnlockableItemList->GetAt(index)
                                                                             : nullptr;
}

}  // namespace DB
