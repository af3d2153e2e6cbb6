#pragma once
// ViewStateStore: what a page keeps of itself while it is away (the focused button of a menu bar, a
// scrolled row). The elements of a view declare their keys, with the type of value each holds, then
// write and read them by name: the view passes the store to its child views and its plug-ins in each
// of the three steps. A key is declared once with one type; a value of another type is refused, and
// reading a key that was declared but never written finds nothing.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/meta/GVariant.h"

namespace Widgets {

class ViewStateStore {
 public:
  // False when the key is declared already with another type (the first declaration stays); a
  // second declaration with the same type keeps the key's value.
  bool Declare(const CObjectId& key, KIV::eVariantType type);
  bool Declare(const char* key, KIV::eVariantType type) { return Declare(KeyOf(key), type); }
  bool IsDeclared(const CObjectId& key) const { return Find(key) >= 0; }

  // False, and nothing written, for an undeclared key or a value of another type than declared.
  bool Write(const CObjectId& key, const KIV::GVariant& value);
  bool WriteUInt(const char* key, KIV::uint32 value);
  // The value written under the key; null when the key is undeclared or was never written.
  const KIV::GVariant* Read(const CObjectId& key) const;
  bool ReadUInt(const char* key, KIV::uint32* value) const;

  int Count() const { return m_entries.Count(); }
  // Every key and value goes (a page that is left for good).
  void Clear() { m_entries.Free(); }

  static CObjectId KeyOf(const char* key);

 private:
  struct Entry {
    CObjectId key;
    KIV::eVariantType type;
    KIV::GVariant value;
    bool written = false;
  };
  int Find(const CObjectId& key) const;

  KIV::CGrowableArray<Entry> m_entries;
};

}  // namespace Widgets
