#pragma once
// Named values of actors, instances and motions, found by internal name (first match wins).
// Holds the value kinds the runtime stores so far: bool, float, 32-bit integer and text.
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/mcore/String.h"

namespace MCore {

class AttributeSet {
 public:
  enum Type : uint8_t { TYPE_FLOAT = 1, TYPE_INT32 = 2, TYPE_BOOL = 3, TYPE_STRING = 4 };

  AttributeSet() : m_entries(22) {}
  AttributeSet(const AttributeSet& other) : m_entries(22) { CopyFrom(other); }
  AttributeSet& operator=(const AttributeSet& other) {
    CopyFrom(other);
    return *this;
  }

  uint32_t GetNumAttributes() const { return m_entries.GetLength(); }
  int32_t FindAttributeIndexByInternalName(const char* name) const;
  bool CheckIfHasAttributeByInternalName(const char* name) const { return FindAttributeIndexByInternalName(name) >= 0; }
  void Clear() { m_entries.Clear(true); }
  void CopyFrom(const AttributeSet& other) { m_entries.CopyFrom(other.m_entries); }
  bool RemoveAttribute(uint32_t index);

  // Setters: an existing entry of the same type takes the value; one of another type is refused
  // with a warning; a missing one is added when asked.
  bool SetFloatAttribute(const char* name, float value, bool createIfNotExists = true);
  bool SetInt32Attribute(const char* name, int32_t value, bool createIfNotExists = true);
  bool SetBoolAttribute(const char* name, bool value, bool createIfNotExists = true);
  bool SetStringAttribute(const char* name, const char* value, bool createIfNotExists = true);
  // Getters: the value when the entry exists with the getter's type, else the default.
  float GetFloatAttribute(const char* name, float defaultValue) const;
  int32_t GetInt32Attribute(const char* name, int32_t defaultValue) const;
  bool GetBoolAttribute(const char* name, bool defaultValue) const;
  const char* GetStringAttribute(const char* name, const char* defaultValue) const;

 private:
  struct Entry {
    String name;
    Type type = TYPE_FLOAT;
    float floatValue = 0.0f;
    int32_t intValue = 0;
    String text;
  };
  Entry* Prepare(const char* name, Type type, bool create, const char* setter);
  const Entry* Get(const char* name, Type type) const;

  Array<Entry> m_entries;
};

}  // namespace MCore
