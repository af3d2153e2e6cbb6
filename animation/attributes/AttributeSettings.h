#pragma once
// The description of one attribute (names, description, editor interface type, default, minimum
// and maximum values, choice names) and ordered sets of them with a stored form.
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/mcore/Memory.h"
#include "animation/mcore/String.h"

namespace MCore {

class Attribute;
class Stream;

class AttributeSettings {
 public:
  MCORE_MEMORYOBJECTCATEGORY(22)
  AttributeSettings() : m_comboValues(22) {}
  // Internal and display name both set to the text.
  explicit AttributeSettings(const char* name);
  ~AttributeSettings();
  AttributeSettings(const AttributeSettings&) = delete;
  AttributeSettings& operator=(const AttributeSettings&) = delete;

  void SetInternalName(const char* text);
  void SetName(const char* text);
  void SetDescription(const char* text) { m_description = text; }
  void SetInterfaceType(uint32_t type) { m_interfaceType = type; }
  const char* GetInternalName() const;
  const char* GetName() const;
  const char* GetDescription() const { return m_description.AsChar(); }
  uint32_t GetInternalNameID() const { return m_internalName; }
  uint32_t GetNameID() const { return m_name; }
  uint32_t GetInterfaceType() const { return m_interfaceType; }
  const String& GetInternalNameString() const;
  const String& GetNameString() const;

  // Take ownership; used once right after creation, so a previous value is not deleted.
  void SetDefaultValue(Attribute* value) { m_default = value; }
  void SetMinValue(Attribute* value) { m_min = value; }
  void SetMaxValue(Attribute* value) { m_max = value; }
  Attribute* GetDefaultValue() const { return m_default; }
  Attribute* GetMinValue() const { return m_min; }
  Attribute* GetMaxValue() const { return m_max; }

  void SetNumComboValues(uint32_t count);
  void SetComboValue(uint32_t index, const char* text);
  void AddComboValue(const char* text);
  uint32_t GetNumComboValues() const { return m_comboValues.GetLength(); }
  const char* GetComboValue(uint32_t index) const;
  const String& GetComboValueString(uint32_t index) const;

  // Numbered flags 0..7 live in bits 8..15; bit 0 is a flag of its own. Flags are not stored.
  void SetFlag(uint32_t index, bool on);
  bool GetFlag(uint32_t index) const { return (m_flags & (1u << (index + 8))) != 0; }
  void SetBaseFlag(bool on) { m_flags = static_cast<uint16_t>(on ? (m_flags | 1u) : (m_flags & ~1u)); }
  bool GetBaseFlag() const { return (m_flags & 1u) != 0; }
  uint16_t GetFlags() const { return m_flags; }

  AttributeSettings* Clone() const;
  // Names, description, interface type and choices copied, flags cleared; values of the same type
  // take the other's value, missing ones a clone, and clashing ones stay and are logged.
  void InitFrom(const AttributeSettings* other);

  bool Write(Stream& stream, bool swapToBigEndian) const;
  bool Read(Stream& stream, uint32_t streamEndian);
  uint32_t CalcStreamSize() const;

 private:
  Attribute* m_min = nullptr;
  Attribute* m_max = nullptr;
  Attribute* m_default = nullptr;
  Array<uint32_t> m_comboValues;
  String m_description;
  uint32_t m_name = 0xFFFFFFFFu;
  uint32_t m_internalName = 0xFFFFFFFFu;
  uint32_t m_interfaceType = 0xFFFFFFFFu;
  uint16_t m_flags = 0;
};

class AttributeSettingsSet {
 public:
  MCORE_MEMORYOBJECTCATEGORY(22)
  AttributeSettingsSet() : m_settings(22) {}
  ~AttributeSettingsSet() { Clear(true); }
  AttributeSettingsSet(const AttributeSettingsSet&) = delete;
  AttributeSettingsSet& operator=(const AttributeSettingsSet&) = delete;

  uint32_t GetNumSettings() const { return m_settings.GetLength(); }
  AttributeSettings* GetSettings(uint32_t i) const { return m_settings[i]; }

  // First index or -1; texts compared exactly.
  int32_t FindIndexByInternalName(const char* text) const;
  int32_t FindIndexByInternalNameID(uint32_t id) const;
  int32_t FindIndexByName(const char* text) const;
  int32_t FindIndexByNameID(uint32_t id) const;
  bool CheckIfHasInternalName(const char* text) const { return FindIndexByInternalName(text) >= 0; }
  bool CheckIfHasInternalNameID(uint32_t id) const { return FindIndexByInternalNameID(id) >= 0; }
  bool CheckIfHasName(const char* text) const { return FindIndexByName(text) >= 0; }
  bool CheckIfHasNameID(uint32_t id) const { return FindIndexByNameID(id) >= 0; }

  void Add(AttributeSettings* settings) { m_settings.Add(settings); }
  void Insert(uint32_t index, AttributeSettings* settings) { m_settings.Insert(index, settings); }
  // New entries are empty (null).
  void Resize(uint32_t count);
  void Reserve(uint32_t count) { m_settings.Reserve(count); }
  void Swap(uint32_t i, uint32_t j);
  bool Remove(uint32_t index, bool deleteSettings);
  bool RemoveByInternalName(const char* text, bool deleteSettings);
  bool RemoveByInternalNameID(uint32_t id, bool deleteSettings);
  bool RemoveByName(const char* text, bool deleteSettings);
  bool RemoveByNameID(uint32_t id, bool deleteSettings);
  void Clear(bool deleteSettings);

  void Merge(const AttributeSettingsSet& other, bool overwriteExisting);
  void CopyFrom(const AttributeSettingsSet& other);

  bool Write(Stream& stream, bool swapToBigEndian) const;
  // Deletes every entry first; an entry that fails to read leaves its slot null.
  bool Read(Stream& stream, uint32_t streamEndian);
  uint32_t CalcStreamSize() const;
  void Log() const;

 private:
  Array<AttributeSettings*> m_settings;
};

// Helpers over the string-id pool for names kept as ids (0xFFFFFFFF reads as "").
uint32_t NameToId(const char* text);
const String& IdToName(uint32_t id);
// The id of a name read from a stream: u32 length, bytes.
bool ReadNameId(Stream& stream, uint32_t& id, bool swap);
bool WriteNameId(Stream& stream, uint32_t id, bool swap);

}  // namespace MCore
