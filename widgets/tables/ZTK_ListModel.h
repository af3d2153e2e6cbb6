#pragma once
// ZTK_ListModel: the list a table of movie rows shows. Per item it gives the row's state and, per
// column, whether the column's widget is shown, its text, its image and a nested list for nested
// rows. Observers hear kChanged when the list changed (a table refreshes on it) and kGone when the
// list is being destroyed (a table forgets it: it may go before or after its tables).
#include <string>

#include "genericlib/CObjectId.h"
#include "genericlib/IObject.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/Types.h"

class ListIterationInterface {
 public:
  virtual ~ListIterationInterface() = default;
  virtual int GetFirstIndex() const = 0;
  // -1 for an empty list.
  virtual int GetLastIndex() const = 0;
  virtual int GetNextIndex(int index) const = 0;
  virtual int GetPrevIndex(int index) const = 0;
};

class TextProvider {
 public:
  virtual ~TextProvider() = default;
  // True when the item shows a text in that column.
  virtual bool GetText(int item, int column, TextLib::TextEntry* out) = 0;
};

class ZTK_ListModel : public IObject, public ListIterationInterface, public TextProvider {
 public:
  // The notification code of a changed list.
  static constexpr int kChanged = 0xABCABC;
  // The notification of a list being destroyed; observers must not call it any more.
  static constexpr int kGone = 0xABCABD;

  ~ZTK_ListModel() override { Notify(kGone, 0); }

  virtual int GetItemState(int item) = 0;
  // A state the item gives by name ("Player_", "Out_", ...) rather than by number: the look its row
  // takes; false when the item's state is a number only.
  virtual bool GetItemStateName(int item, std::string* name) {
    (void)item;
    (void)name;
    return false;
  }
  bool IsValidItem(int item) const { return item >= GetFirstIndex() && item <= GetLastIndex(); }
  // Column -1 is no column: false.
  virtual bool GetWidgetColumn(int item, int column) = 0;
  virtual bool GetImageColumn(int item, int column, CObjectId* image) = 0;
  // False when the list has no answer for that widget or text of the item (a value it should read
  // is missing): the table leaves the element as it is instead of hiding it.
  virtual bool AnswersWidgetColumn(int item, int column) {
    (void)item;
    (void)column;
    return true;
  }
  virtual bool AnswersText(int item, int column) {
    (void)item;
    (void)column;
    return true;
  }
  virtual ZTK_ListModel* GetNestedModel(int item, int index) {
    (void)item;
    (void)index;
    return nullptr;
  }
  void NotifyChanged() { Notify(kChanged, 0); }
  // Whether the next index after the last is the first (and the reverse); lists that cannot wrap
  // ignore it.
  virtual void SetCircular(bool on) { (void)on; }
};

// The list models known by a type name (a switch's "ModelType" makes its model by name).
namespace ZTK_ListModelRegistry {
using Creator = ZTK_ListModel* (*)();
// A later creator of the same name replaces the earlier one.
void Register(const char* typeName, Creator creator);
// A new model of that type, owned by the caller; null for an unknown name.
ZTK_ListModel* Create(const char* typeName);
}  // namespace ZTK_ListModelRegistry
