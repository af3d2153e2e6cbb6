#pragma once
// The unlockable items (helmets, pictures, videos, teams, riders): a key, a type and the condition
// that unlocks the item. Five files fill the one table.
#include "db/ContentList.h"
#include "genericlib/CObjectId.h"

namespace dblib {
class Condition;
}

namespace DB {

// "Item": "Key" attribute, "Type" element; of the other children, the last that names a condition
// kind is the condition (owned; null without one).
struct UnlockableItem {
  UnlockableItem() = default;
  ~UnlockableItem();
  UnlockableItem(const UnlockableItem&) = delete;
  UnlockableItem& operator=(const UnlockableItem&) = delete;

  CObjectId m_Key{""};
  CObjectId m_Type{""};
  dblib::Condition* m_pCondition = nullptr;
};

class UnlockableItemList : public ContentList<UnlockableItem> {
 public:
  UnlockableItemList();
};

// The database's item with the key, or null (also without a database).
const UnlockableItem* FindUnlockableItem(const CObjectId& key);
int GetUnlockableItemCount();
const UnlockableItem* GetUnlockableItemAt(KIV::uint32 index);

}  // namespace DB
