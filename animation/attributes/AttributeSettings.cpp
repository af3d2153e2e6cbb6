/*
 * Keeps descriptions of attributes and ordered sets of them, and stores both in a stream. Names
 * and choices are held as ids of the string pool but written as text, so NameToId and IdToName
 * stand between memory and stream. A settings object owns its default, minimum and maximum
 * attributes, and a set owns its settings, so copying clones and destruction deletes. Set entries
 * may be null after a Resize or a failed Read, which is why the loops over a set test for null.
 * Each CalcStreamSize has to follow the layout of its Write field by field.
 */
#include "animation/attributes/AttributeSettings.h"

#include <cstring>

#include "animation/attributes/Attribute.h"
#include "animation/mcore/Core.h"
#include "animation/mcore/Log.h"
#include "animation/mcore/Stream.h"

namespace MCore {

uint32_t NameToId(const char* text) { return static_cast<uint32_t>(GenerateStringId(text)); }

const String& IdToName(uint32_t id) {
  // The function returns a reference, so the text used when there is no pool must outlive the
  // call.
  static const String empty;
  const StringIdPool* pool = GetStringIdPool();
  return pool ? pool->GetString(id) : empty;
}

bool ReadNameId(Stream& stream, uint32_t& id, bool swap) {
  String text;
  if (!ReadText(stream, text, swap)) {
    return false;
  }
  // Reached only when the whole text was read, so a failure leaves the caller's id unchanged.
  id = NameToId(text.AsChar());
  return true;
}

bool WriteNameId(Stream& stream, uint32_t id, bool swap) {
  const String& text = IdToName(id);
  return WriteText(stream, text.AsChar(), text.GetLength(), swap);
}

// ---------------------------------------------------------------------------------------------

AttributeSettings::AttributeSettings(const char* name) : m_comboValues(22) {
  SetInternalName(name);
  SetName(name);
}

AttributeSettings::~AttributeSettings() {
  // The three values are owned here, and deleting a null one does nothing.
  delete m_default;
  delete m_min;
  delete m_max;
}

void AttributeSettings::SetInternalName(const char* text) { m_internalName = NameToId(text); }
void AttributeSettings::SetName(const char* text) { m_name = NameToId(text); }
const char* AttributeSettings::GetInternalName() const { return IdToName(m_internalName).AsChar(); }
const char* AttributeSettings::GetName() const { return IdToName(m_name).AsChar(); }
const String& AttributeSettings::GetInternalNameString() const { return IdToName(m_internalName); }
const String& AttributeSettings::GetNameString() const { return IdToName(m_name); }

void AttributeSettings::SetNumComboValues(uint32_t count) {
  const uint32_t old = m_comboValues.GetLength();
  m_comboValues.Resize(count);
  // Gives added choices the id that reads as an empty text. Growing from 2 to 4 fills indexes 2
  // and 3 and keeps the first two.
  for (uint32_t i = old; i < count; ++i) {
    m_comboValues[i] = 0xFFFFFFFFu;
  }
}

void AttributeSettings::SetComboValue(uint32_t index, const char* text) {
  if (index < m_comboValues.GetLength()) {
    m_comboValues[index] = NameToId(text);
  }
}

void AttributeSettings::AddComboValue(const char* text) { m_comboValues.Add(NameToId(text)); }

const char* AttributeSettings::GetComboValue(uint32_t index) const { return GetComboValueString(index).AsChar(); }

const String& AttributeSettings::GetComboValueString(uint32_t index) const {
  // An index past the end takes the same id as an unset choice, so callers get an empty text
  // rather than a read outside the array.
  return IdToName(index < m_comboValues.GetLength() ? m_comboValues[index] : 0xFFFFFFFFu);
}

void AttributeSettings::SetFlag(uint32_t index, bool on) {
  if (index > 7) {
    return;
  }
  // Flag 0 maps to bit 8 and flag 7 to bit 15, so index 3 gives the mask 0x0800. A higher index
  // would fall outside the 16 bits and is ignored above.
  const uint16_t bit = static_cast<uint16_t>(1u << (index + 8));
  m_flags = static_cast<uint16_t>(on ? (m_flags | bit) : (m_flags & ~bit));
}

AttributeSettings* AttributeSettings::Clone() const {
  AttributeSettings* c = new AttributeSettings();
  c->m_name = m_name;
  c->m_internalName = m_internalName;
  c->m_interfaceType = m_interfaceType;
  c->m_comboValues.CopyFrom(m_comboValues);
  c->m_description = m_description;
  c->m_flags = m_flags;
  // The values are cloned, not shared, since both objects delete theirs. Unlike InitFrom, a clone
  // also keeps the flags.
  c->m_default = m_default ? m_default->Clone() : nullptr;
  c->m_min = m_min ? m_min->Clone() : nullptr;
  c->m_max = m_max ? m_max->Clone() : nullptr;
  return c;
}

void AttributeSettings::InitFrom(const AttributeSettings* other) {
  if (!other || other == this) {
    return;
  }
  m_name = other->m_name;
  m_internalName = other->m_internalName;
  m_interfaceType = other->m_interfaceType;
  m_comboValues.CopyFrom(other->m_comboValues);
  m_description = other->m_description;
  m_flags = 0;
  struct Pair {
    // A reference to the member pointer, so assigning a clone through the pair in the loop below
    // sets the member itself.
    Attribute*& mine;
    const Attribute* theirs;
    const char* word;
  };
  Pair pairs[3] = {{m_default, other->m_default, "default"},
                   {m_min, other->m_min, "minimum"},
                   {m_max, other->m_max, "maximum"}};
  for (Pair& p : pairs) {
    if (!p.mine) {
      // When both sides are null the value simply stays null.
      p.mine = p.theirs ? p.theirs->Clone() : nullptr;
    } else if (!p.theirs) {
      LogWarning("AttributeSettings::InitFrom() - Trying to init %s attribute value '%s' (type=%s) from a NULL valued "
                 "attribute (%s).",
                 p.word, GetInternalName(), p.mine->GetTypeString(), other->GetInternalName());
    } else if (p.mine->GetType() == p.theirs->GetType()) {
      p.mine->InitFrom(p.theirs);
    } else {
      LogWarning("AttributeSettings::InitFrom() - Trying to init %s attribute value '%s' (type=%s) from an attribute "
                 "'%s' (type=%s) who has another type. The types are incompatible.",
                 p.word, GetInternalName(), p.mine->GetTypeString(), other->GetInternalName(),
                 p.theirs->GetTypeString());
    }
  }
}

bool AttributeSettings::Write(Stream& stream, bool swap) const {
  const uint8_t version = 1;
  if (!stream.WriteExact(&version, 1) || !WriteNameId(stream, m_internalName, swap) ||
      !WriteNameId(stream, m_name, swap) ||
      !WriteText(stream, m_description.AsChar(), m_description.GetLength(), swap) ||
      !WriteU32(stream, m_interfaceType, swap) || !WriteU32(stream, m_comboValues.GetLength(), swap)) {
    return false;
  }
  for (uint32_t id : m_comboValues) {
    if (!WriteNameId(stream, id, swap)) {
      return false;
    }
  }
  // Null values are written too, as an 8-byte empty record, so Read can always expect three
  // records in this order.
  return WriteAttributeWithType(stream, swap, m_default) && WriteAttributeWithType(stream, swap, m_min) &&
         WriteAttributeWithType(stream, swap, m_max);
}

bool AttributeSettings::Read(Stream& stream, uint32_t streamEndian) {
  const bool swap = streamEndian == 1;
  uint8_t version = 0;
  uint32_t count = 0;
  if (!stream.ReadExact(&version, 1) || !ReadNameId(stream, m_internalName, swap) ||
      !ReadNameId(stream, m_name, swap) || !ReadText(stream, m_description, swap) ||
      !ReadU32(stream, m_interfaceType, swap) || !ReadU32(stream, count, swap)) {
    return false;
  }
  // Each choice takes at least its 4-byte length. With 40 bytes left, a count above 10 cannot be
  // true and fails before memory is reserved.
  if (count > stream.GetBytesLeft() / 4) {
    return false;
  }
  // The object may already hold choices, and the loop below only adds.
  m_comboValues.Clear(false);
  m_comboValues.Reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t id = 0;
    if (!ReadNameId(stream, id, swap)) {
      return false;
    }
    m_comboValues.Add(id);
  }
  // Existing values of the same type are read in place, and an empty record deletes the value held
  // before. On failure the fields read so far keep their new contents.
  return ReadAttributeWithType(stream, streamEndian, m_default) && ReadAttributeWithType(stream, streamEndian, m_min) &&
         ReadAttributeWithType(stream, streamEndian, m_max);
}

uint32_t AttributeSettings::CalcStreamSize() const {
  // The 21 bytes are the version byte and five 4-byte numbers: three text lengths, the interface
  // type and the choice count. With both names "a", no description, no choices and only a float
  // default, the total is 21 + 2 + 13 + 8 + 8 = 52.
  uint32_t size = 21 + GetInternalNameString().GetLength() + GetNameString().GetLength() + m_description.GetLength();
  for (uint32_t id : m_comboValues) {
    size += 4 + IdToName(id).GetLength();
  }
  for (const Attribute* a : {m_default, m_min, m_max}) {
    size += a ? a->GetStreamSize() + 8 : 8;
  }
  return size;
}

// ---------------------------------------------------------------------------------------------

namespace {
template <typename Key>
int32_t FindIn(const Array<AttributeSettings*>& list, Key key) {
  // Null entries are skipped before the key test reads them, and the lowest matching index wins
  // when names repeat.
  for (uint32_t i = 0; i < list.GetLength(); ++i) {
    if (list[i] && key(*list[i])) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}
}  // namespace

int32_t AttributeSettingsSet::FindIndexByInternalName(const char* text) const {
  return FindIn(m_settings, [&](const AttributeSettings& s) { return s.GetInternalNameString() == text; });
}
int32_t AttributeSettingsSet::FindIndexByInternalNameID(uint32_t id) const {
  return FindIn(m_settings, [&](const AttributeSettings& s) { return s.GetInternalNameID() == id; });
}
int32_t AttributeSettingsSet::FindIndexByName(const char* text) const {
  return FindIn(m_settings, [&](const AttributeSettings& s) { return s.GetNameString() == text; });
}
int32_t AttributeSettingsSet::FindIndexByNameID(uint32_t id) const {
  return FindIn(m_settings, [&](const AttributeSettings& s) { return s.GetNameID() == id; });
}

void AttributeSettingsSet::Resize(uint32_t count) {
  // Entries beyond the new length are deleted while the array still holds their pointers.
  for (uint32_t i = count; i < m_settings.GetLength(); ++i) {
    delete m_settings[i];
  }
  const uint32_t old = m_settings.GetLength();
  m_settings.Resize(count);
  // Null lets the destructor and the loops over the set handle slots that were never filled.
  for (uint32_t i = old; i < count; ++i) {
    m_settings[i] = nullptr;
  }
}

void AttributeSettingsSet::Swap(uint32_t i, uint32_t j) {
  if (i < m_settings.GetLength() && j < m_settings.GetLength()) {
    AttributeSettings* t = m_settings[i];
    m_settings[i] = m_settings[j];
    m_settings[j] = t;
  }
}

bool AttributeSettingsSet::Remove(uint32_t index, bool deleteSettings) {
  if (index >= m_settings.GetLength()) {
    return false;
  }
  if (deleteSettings) {
    // Without the delete the object lives on, and the caller must already hold its pointer,
    // because only the slot is removed.
    delete m_settings[index];
  }
  m_settings.Remove(index);
  return true;
}

// Makes a remover from a finder: the first match is removed, and a result of -1 returns false
// before the cast could turn it into a huge index.
#define MCORE_REMOVE_BY(NAME, TYPE, FIND)                                    \
  bool AttributeSettingsSet::NAME(TYPE key, bool deleteSettings) {          \
    const int32_t i = FIND(key);                                             \
    return i >= 0 && Remove(static_cast<uint32_t>(i), deleteSettings);      \
  }
MCORE_REMOVE_BY(RemoveByInternalName, const char*, FindIndexByInternalName)
MCORE_REMOVE_BY(RemoveByInternalNameID, uint32_t, FindIndexByInternalNameID)
MCORE_REMOVE_BY(RemoveByName, const char*, FindIndexByName)
MCORE_REMOVE_BY(RemoveByNameID, uint32_t, FindIndexByNameID)
#undef MCORE_REMOVE_BY

void AttributeSettingsSet::Clear(bool deleteSettings) {
  if (deleteSettings) {
    for (AttributeSettings* s : m_settings) {
      delete s;
    }
  }
  m_settings.Clear(true);
}

void AttributeSettingsSet::Merge(const AttributeSettingsSet& other, bool overwriteExisting) {
  for (const AttributeSettings* s : other.m_settings) {
    if (!s) {
      continue;
    }
    // Entries are matched by internal name, not by display name. The search covers clones added
    // earlier in this loop, so a name repeated in the other set is added once.
    const int32_t i = FindIndexByInternalNameID(s->GetInternalNameID());
    if (i < 0) {
      Add(s->Clone());
    } else if (overwriteExisting) {
      // InitFrom clears the flags of the entry it overwrites, while an entry added as a clone
      // keeps those of its source.
      m_settings[static_cast<uint32_t>(i)]->InitFrom(s);
    }
  }
}

void AttributeSettingsSet::CopyFrom(const AttributeSettingsSet& other) {
  // Clearing below would otherwise delete the very entries that are to be copied.
  if (&other == this) {
    return;
  }
  Clear(true);
  for (const AttributeSettings* s : other.m_settings) {
    // Null entries are copied as null, so every index means the same in both sets.
    Add(s ? s->Clone() : nullptr);
  }
}

bool AttributeSettingsSet::Write(Stream& stream, bool swap) const {
  const uint8_t version = 1;
  if (!stream.WriteExact(&version, 1) || !WriteU32(stream, m_settings.GetLength(), swap)) {
    return false;
  }
  for (const AttributeSettings* s : m_settings) {
    // A null entry has no stored form and fails the write, by which time the count and the earlier
    // entries are already in the stream.
    if (!s || !s->Write(stream, swap)) {
      return false;
    }
  }
  return true;
}

bool AttributeSettingsSet::Read(Stream& stream, uint32_t streamEndian) {
  Clear(true);
  uint8_t version = 0;
  uint32_t count = 0;
  if (!stream.ReadExact(&version, 1) || !ReadU32(stream, count, streamEndian == 1)) {
    return false;
  }
  // Every stored settings record takes at least 45 bytes.
  if (count > stream.GetBytesLeft() / 45) {
    return false;
  }
  // All slots are null before the first record is read. If record 2 of 5 fails, entry 0 stays
  // valid and entries 1 to 4 stay null.
  Resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    AttributeSettings* s = new AttributeSettings();
    if (!s->Read(stream, streamEndian)) {
      // The record is not in the set yet, so nothing else would delete it.
      delete s;
      return false;
    }
    m_settings[i] = s;
  }
  return true;
}

uint32_t AttributeSettingsSet::CalcStreamSize() const {
  // One version byte and the 4-byte count.
  uint32_t size = 5;
  for (const AttributeSettings* s : m_settings) {
    size += s ? s->CalcStreamSize() : 0;
  }
  return size;
}

void AttributeSettingsSet::Log() const {
  for (uint32_t i = 0; i < m_settings.GetLength(); ++i) {
    const AttributeSettings* s = m_settings[i];
    if (s) {
      LogDetailedInfo("#%d - internalName='%s' - name='%s' - interfaceType=%d", static_cast<int>(i),
                      s->GetInternalName(), s->GetName(), static_cast<int>(s->GetInterfaceType()));
    }
  }
}

}  // namespace MCore
