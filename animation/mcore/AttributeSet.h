#pragma once
// Named values of actors, instances and motions: an ordered list of attributes, each with its
// settings, found by internal name (first match wins). Setters create an entry when asked.
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/mcore/DateTime.h"
#include "animation/mcore/Matrix.h"
#include "animation/mcore/String.h"
#include "animation/mcore/Vector.h"

namespace MCore {

class Attribute;
class AttributeSettings;
class Stream;

class AttributeSet {
 public:
  MCORE_MEMORYOBJECTCATEGORY(22)
  AttributeSet() : m_entries(22) {}
  AttributeSet(const AttributeSet& other) : m_entries(22) { CopyFrom(other); }
  AttributeSet& operator=(const AttributeSet& other) {
    CopyFrom(other);
    return *this;
  }
  ~AttributeSet() { Clear(true); }

  uint32_t GetNumAttributes() const { return m_entries.GetLength(); }
  AttributeSettings* GetSettings(uint32_t i) const { return m_entries[i].settings; }
  Attribute* GetValue(uint32_t i) const { return m_entries[i].value; }

  int32_t FindAttributeIndexByInternalName(const char* name) const;
  int32_t FindAttributeIndexByInternalNameID(uint32_t id) const;
  int32_t FindAttributeIndexByName(const char* name) const;
  int32_t FindAttributeIndexByNameID(uint32_t id) const;
  bool CheckIfHasAttributeByInternalName(const char* name) const { return FindAttributeIndexByInternalName(name) >= 0; }
  bool CheckIfHasAttributeByInternalNameID(uint32_t id) const { return FindAttributeIndexByInternalNameID(id) >= 0; }
  bool CheckIfHasAttributeByName(const char* name) const { return FindAttributeIndexByName(name) >= 0; }
  bool CheckIfHasAttributeByNameID(uint32_t id) const { return FindAttributeIndexByNameID(id) >= 0; }

  void Clear(bool deleteEntries = true);
  void CopyFrom(const AttributeSet& other);
  // Entries with the same internal-name id take the other's settings and value (skipped on a
  // type clash with sameTypeOnly); missing ones are appended as clones.
  void Merge(const AttributeSet& other, bool overwriteExisting, bool sameTypeOnly);

  // Take ownership.
  void AddAttribute(AttributeSettings* settings, Attribute* value);
  // The value is a clone of the settings' default.
  void AddAttribute(AttributeSettings* settings);
  void InsertAttribute(uint32_t index, AttributeSettings* settings, Attribute* value);
  bool RemoveAttribute(uint32_t index, bool deleteEntry = true);
  bool RemoveAttributeByInternalName(const char* name, bool deleteEntry = true);
  bool RemoveAttributeByInternalNameID(uint32_t id, bool deleteEntry = true);
  bool RemoveAttributeByName(const char* name, bool deleteEntry = true);
  bool RemoveAttributeByNameID(uint32_t id, bool deleteEntry = true);
  void Swap(uint32_t i, uint32_t j);
  void Resize(uint32_t count);
  void Reserve(uint32_t count) { m_entries.Reserve(count); }

  // Setters: an existing entry of the same type takes the value; one of another type is refused
  // with a warning; a missing one is added when asked.
  bool SetFloatAttribute(const char* name, float value, bool createIfNotExists = true);
  bool SetInt32Attribute(const char* name, int32_t value, bool createIfNotExists = true);
  bool SetBoolAttribute(const char* name, bool value, bool createIfNotExists = true);
  bool SetStringAttribute(const char* name, const char* value, bool createIfNotExists = true);
  bool SetVector2Attribute(const char* name, const Vector2& value, bool createIfNotExists = true);
  bool SetVector3Attribute(const char* name, const Vector3& value, bool createIfNotExists = true);
  bool SetVector4Attribute(const char* name, const Vector4& value, bool createIfNotExists = true);
  bool SetQuaternionAttribute(const char* name, const Quaternion& value, bool createIfNotExists = true);
  bool SetColorAttribute(const char* name, const Color& value, bool createIfNotExists = true);
  bool SetMatrixAttribute(const char* name, const Matrix& value, bool createIfNotExists = true);
  bool SetTimeAttribute(const char* name, const DateTime& value, bool createIfNotExists = true);
  // Getters: the value when the entry exists with the getter's type, else the default.
  float GetFloatAttribute(const char* name, float defaultValue) const;
  int32_t GetInt32Attribute(const char* name, int32_t defaultValue) const;
  bool GetBoolAttribute(const char* name, bool defaultValue) const;
  const char* GetStringAttribute(const char* name, const char* defaultValue) const;
  Vector2 GetVector2Attribute(const char* name, const Vector2& defaultValue) const;
  Vector3 GetVector3Attribute(const char* name, const Vector3& defaultValue) const;
  Vector4 GetVector4Attribute(const char* name, const Vector4& defaultValue) const;
  Quaternion GetQuaternionAttribute(const char* name, const Quaternion& defaultValue) const;
  Color GetColorAttribute(const char* name, const Color& defaultValue) const;
  Matrix GetMatrixAttribute(const char* name, const Matrix& defaultValue) const;
  DateTime GetTimeAttribute(const char* name, const DateTime& defaultValue) const;

  bool Write(Stream& stream, bool swapToBigEndian) const;
  // Clears first; a failed entry ends the read with the complete entries before it kept.
  bool Read(Stream& stream, uint32_t streamEndian);
  uint32_t CalcStreamSize() const;
  void Log() const;

 private:
  struct Entry {
    AttributeSettings* settings = nullptr;
    Attribute* value = nullptr;
  };
  template <typename A, typename V>
  bool Set(const char* name, const V& value, bool create, const char* setter);
  template <typename A>
  const A* Get(const char* name) const;

  Array<Entry> m_entries;
};

}  // namespace MCore
