#pragma once
// KIV::Metadata::Enum: a reflected enumeration stored in 32 bits, and its own type handler.
//
// An enumeration is identified by the 64-bit hash of its registered name and lists (name, value)
// items. Text converts by exact item name, or as a decimal or 0x-hexadecimal number; a value prints
// as the name of its first item, or as a decimal number when no item has it.
#include "kiv/core/Types.h"
#include "kiv/meta/Type.h"

namespace KIV {
namespace Metadata {

struct XmlEnumItem {
  const char* name;
  int32 value;
};

class KIV_API Enum : public Type {
 public:
  // The items are kept by pointer (a static table).
  constexpr Enum(uint64 id, const XmlEnumItem* items, int count)
      : Type(id, sizeof(int32)), m_items(items), m_count(items != nullptr && count > 0 ? count : 0) {}
  constexpr Enum(const char* name, const XmlEnumItem* items, int count)
      : Type(name, sizeof(int32)), m_items(items), m_count(items != nullptr && count > 0 ? count : 0) {}

  int GetItemCount() const { return m_count; }
  const XmlEnumItem* GetItems() const { return m_items; }
  const XmlEnumItem* FindByName(const char* name) const;
  const XmlEnumItem* FindByValue(int32 value) const;
  // The value of an item name or of a number text; false when the text is neither.
  bool ParseText(const char* text, int32* value) const;

  void* FromString(void* target, const char* text, const Property* property) const override;
  bool ToString(const void* value, char* out, int outSize, const Property* property) const override;
  int Compare(const void* a, const void* b, const Property* property) const override;
  const Enum* AsEnum() const override { return this; }

 private:
  const XmlEnumItem* m_items;
  int m_count;
};

}  // namespace Metadata
}  // namespace KIV
