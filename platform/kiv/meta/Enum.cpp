/*
 * Converts 32-bit enumeration values to and from text by scanning the item table in order. Reading
 * goes from FromString to ParseText, which tries names before numbers. ToString goes the other way
 * through FindByValue, and Compare orders values by number without using the table.
 */
#include "kiv/meta/Enum.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "kiv/meta/TextCodec.h"

namespace KIV {
namespace Metadata {

const XmlEnumItem* Enum::FindByName(const char* name) const {
  if (name == nullptr) return nullptr;
  for (int i = 0; i < m_count; ++i) {
    if (m_items[i].name != nullptr && std::strcmp(m_items[i].name, name) == 0) return &m_items[i];
  }
  return nullptr;
}

const XmlEnumItem* Enum::FindByValue(int32 value) const {
  for (int i = 0; i < m_count; ++i) {
    if (m_items[i].value == value) return &m_items[i];
  }
  return nullptr;
}

bool Enum::ParseText(const char* text, int32* value) const {
  // A name wins over a number: an item named "5" with value 9 makes "5" read as 9.
  if (const XmlEnumItem* item = FindByName(text != nullptr ? text : "")) {
    *value = item->value;
    return true;
  }
  int64 number = 0;
  if (!TextCodec::ParseInteger(text, INT32_MIN, INT32_MAX, 32, &number)) return false;
  *value = static_cast<int32>(number);
  return true;
}

void* Enum::FromString(void* target, const char* text, const Property*) const {
  int32 value = 0;
  // The target is written only after a successful parse, so a failure leaves it unchanged.
  if (target == nullptr || !ParseText(text, &value)) return nullptr;
  std::memcpy(target, &value, sizeof(value));
  return target;
}

bool Enum::ToString(const void* value, char* out, int outSize, const Property*) const {
  if (value == nullptr) return NoText(out, outSize);
  int32 v = 0;
  std::memcpy(&v, value, sizeof(v));
  if (const XmlEnumItem* item = FindByValue(v)) return CopyText(item->name, out, outSize);
  // The longest text, "-2147483648", needs 12 bytes with its terminator.
  char number[16];
  std::snprintf(number, sizeof(number), "%d", static_cast<int>(v));
  return CopyText(number, out, outSize);
}

// A null operand counts as 0.
int Enum::Compare(const void* a, const void* b, const Property*) const {
  int32 x = 0;
  int32 y = 0;
  if (a != nullptr) std::memcpy(&x, a, sizeof(x));
  if (b != nullptr) std::memcpy(&y, b, sizeof(y));
  return x == y ? kCompareEqual : (x > y ? kCompareGreater : kCompareLess);
}

}  // namespace Metadata
}  // namespace KIV
