/*
 * Files items under group keys and tells each group's observers what happens to them. Groups sit
 * in an unsorted vector searched from the front, while the items inside a group stay sorted so
 * that one binary search serves insertion, lookup and removal. Adding an item or an observer
 * creates a missing group; removals and queries never do. Changes are stored first and announced
 * afterwards over a copy of the observer list, so callbacks may call back into the organizer. No
 * lock is taken, so callers on several threads must serialise their calls.
 */
#pragma once
// ResourceManagement::GroupOrganizer: items filed by group (a resource type), each group a sorted
// map from item key to item, with observers told of added, removed and failed items. Groups live
// until the organizer goes; an empty group keeps its observers.
#include <algorithm>
#include <vector>

namespace ResourceManagement {

template <class GroupKey, class ItemKey, class Item>
class GroupOrganizer {
 public:
  // Observers are held as bare pointers and never deleted here, so their lifetime stays with
  // whoever registered them.
  class GroupObserver {
   public:
    virtual ~GroupObserver() = default;
    virtual void OnItemAdded(const GroupKey& groupKey, const ItemKey& itemKey) = 0;
    virtual void OnItemRemoved(const GroupKey& groupKey, const ItemKey& itemKey) = 0;
    // Never raised by the organizer.
    virtual void OnItemChanged(const GroupKey&, const ItemKey&) {}
    virtual void OnItemFailed(const GroupKey& groupKey, const ItemKey& itemKey) = 0;
  };

  bool AddGroup(const GroupKey& key) {
    if (FindGroup(key) != nullptr) return false;
    m_groups.push_back(Group{key, {}, {}});
    return true;
  }

  // False when the observer is not registered with that group. An observer that goes away before
  // the organizer must leave its groups first.
  bool RemoveGroupObserver(const GroupKey& key, GroupObserver* observer) {
    Group* group = FindGroup(key);
    if (group == nullptr) return false;
    for (auto it = group->observers.begin(); it != group->observers.end(); ++it) {
      if (*it == observer) {
        group->observers.erase(it);
        return true;
      }
    }
    return false;
  }

  // Registering twice is refused, so an observer gets one call per event; a group created by this
  // call starts without items.
  bool AddGroupObserver(const GroupKey& key, GroupObserver* observer) {
    Group& group = GetOrAddGroup(key);
    if (std::find(group.observers.begin(), group.observers.end(), observer) != group.observers.end()) return false;
    group.observers.push_back(observer);
    return true;
  }

  // An existing key has its item overwritten in place, and observers then get OnItemAdded again
  // with no OnItemRemoved before it.
  void AddItem(const GroupKey& groupKey, const ItemKey& itemKey, const Item& item) {
    Group& group = GetOrAddGroup(groupKey);
    auto it = LowerBound(group, itemKey);
    if (it != group.items.end() && it->first == itemKey) {
      it->second = item;
    } else {
      group.items.insert(it, Entry(itemKey, item));
    }
    // Iterating over the copy keeps the loop valid when a callback adds or removes observers. The
    // group reference must not be used after this point, since a callback that creates a group can
    // reallocate m_groups.
    const std::vector<GroupObserver*> observers = group.observers;
    for (GroupObserver* observer : observers) observer->OnItemAdded(groupKey, itemKey);
  }

  bool RemoveItem(const GroupKey& groupKey, const ItemKey& itemKey) {
    Group* group = FindGroup(groupKey);
    if (group == nullptr) return false;
    auto it = LowerBound(*group, itemKey);
    if (it == group->items.end() || !(it->first == itemKey)) return false;
    group->items.erase(it);
    const std::vector<GroupObserver*> observers = group->observers;
    for (GroupObserver* observer : observers) observer->OnItemRemoved(groupKey, itemKey);
    return true;
  }

  bool Contains(const GroupKey& groupKey, const ItemKey& itemKey) const { return FindItem(groupKey, itemKey) != nullptr; }

  // The pointer leads into the group's vector, so use or copy the item before the organizer is
  // changed again.
  const Item* FindItem(const GroupKey& groupKey, const ItemKey& itemKey) const {
    const Group* group = const_cast<GroupOrganizer*>(this)->FindGroup(groupKey);
    if (group == nullptr) return nullptr;
    auto it = const_cast<GroupOrganizer*>(this)->LowerBound(*const_cast<Group*>(group), itemKey);
    return it != group->items.end() && it->first == itemKey ? &it->second : nullptr;
  }

  unsigned Count(const GroupKey& groupKey) const {
    const Group* group = const_cast<GroupOrganizer*>(this)->FindGroup(groupKey);
    return group != nullptr ? static_cast<unsigned>(group->items.size()) : 0u;
  }

  // Appends in key order without clearing out, and returns only the group's own size: with 2
  // elements already in out and 3 in the group, out ends with 5 and the result is 3.
  template <class Out>
  unsigned GetItems(const GroupKey& groupKey, Out& out) const {
    const Group* group = const_cast<GroupOrganizer*>(this)->FindGroup(groupKey);
    if (group == nullptr) return 0;
    for (const Entry& entry : group->items) out.push_back(entry.second);
    return static_cast<unsigned>(group->items.size());
  }

  template <class Out>
  void GetNonEmptyGroupKeys(Out& out) const {
    for (const Group& group : m_groups) {
      if (!group.items.empty()) out.push_back(group.key);
    }
  }

  // Touches no items, so the key need not be filed; without a group there is nobody to tell.
  void NotifyFailure(const GroupKey& groupKey, const ItemKey& itemKey) {
    Group* group = FindGroup(groupKey);
    if (group == nullptr) return;
    const std::vector<GroupObserver*> observers = group->observers;
    for (GroupObserver* observer : observers) observer->OnItemFailed(groupKey, itemKey);
  }

 private:
  using Entry = std::pair<ItemKey, Item>;
  struct Group {
    GroupKey key;
    std::vector<Entry> items;  // ascending by key
    std::vector<GroupObserver*> observers;
  };

  Group* FindGroup(const GroupKey& key) {
    for (Group& group : m_groups) {
      if (group.key == key) return &group;
    }
    return nullptr;
  }
  // The reference holds only until another group is added.
  Group& GetOrAddGroup(const GroupKey& key) {
    if (Group* group = FindGroup(key)) return *group;
    m_groups.push_back(Group{key, {}, {}});
    return m_groups.back();
  }
  static bool KeyLess(const ItemKey& a, const ItemKey& b) { return a.ToUInt64() < b.ToUInt64(); }
  // Gives the first entry whose key is not less than the one sought, which is also where a new key
  // belongs. With keys 10, 20 and 30, seeking 25 yields the entry of 30, so callers must still
  // compare keys and check for the end.
  typename std::vector<Entry>::iterator LowerBound(Group& group, const ItemKey& key) {
    return std::lower_bound(group.items.begin(), group.items.end(), key,
                            [](const Entry& e, const ItemKey& k) { return KeyLess(e.first, k); });
  }

  std::vector<Group> m_groups;
};

}  // namespace ResourceManagement
