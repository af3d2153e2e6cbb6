/*
 * Keeps an ordered list of settings/value pointer pairs, searches it linearly, and copies, merges,
 * edits and streams it. The set owns both objects of a pair, so copying goes through clones, and
 * removal deletes them unless the caller asks to keep them. Lookups return an index or -1, and the
 * removers, typed setters and getters build on them. Typed access compares the value's type id
 * before casting. Indices are positions, so they go stale after an insert, remove or swap.
 */
#include "animation/mcore/AttributeSet.h"

#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/mcore/Log.h"
#include "animation/mcore/Stream.h"

namespace MCore {

namespace {
// Returns the lowest index whose predicate holds, so with duplicate names the earlier entry hides
// the later one. The predicates test settings for null first, because growing the set by Resize
// leaves entries with null pointers.
template <typename Key>
int32_t FindEntry(uint32_t count, Key key) {
  for (uint32_t i = 0; i < count; ++i) {
    if (key(i)) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}
}  // namespace

int32_t AttributeSet::FindAttributeIndexByInternalName(const char* name) const {
  return FindEntry(m_entries.GetLength(), [&](uint32_t i) {
    return m_entries[i].settings && m_entries[i].settings->GetInternalNameString() == name;
  });
}
int32_t AttributeSet::FindAttributeIndexByInternalNameID(uint32_t id) const {
  return FindEntry(m_entries.GetLength(),
                   [&](uint32_t i) { return m_entries[i].settings && m_entries[i].settings->GetInternalNameID() == id; });
}
int32_t AttributeSet::FindAttributeIndexByName(const char* name) const {
  return FindEntry(m_entries.GetLength(),
                   [&](uint32_t i) { return m_entries[i].settings && m_entries[i].settings->GetNameString() == name; });
}
int32_t AttributeSet::FindAttributeIndexByNameID(uint32_t id) const {
  return FindEntry(m_entries.GetLength(),
                   [&](uint32_t i) { return m_entries[i].settings && m_entries[i].settings->GetNameID() == id; });
}

// Entries hold raw pointers and have no destructor of their own, so the objects must be deleted
// before the list is dropped. With deleteEntries false they stay alive, and whoever still holds
// the pointers has to free them.
void AttributeSet::Clear(bool deleteEntries) {
  if (deleteEntries) {
    for (Entry& e : m_entries) {
      delete e.settings;
      delete e.value;
    }
  }
  m_entries.Clear(true);
}

void AttributeSet::CopyFrom(const AttributeSet& other) {
  // Without this check a self-copy would delete its own source in Clear.
  if (&other == this) {
    return;
  }
  Clear(true);
  m_entries.Reserve(other.m_entries.GetLength());
  for (const Entry& e : other.m_entries) {
    m_entries.Add(Entry{e.settings ? e.settings->Clone() : nullptr, e.value ? e.value->Clone() : nullptr});
  }
}

void AttributeSet::Merge(const AttributeSet& other, bool overwriteExisting, bool sameTypeOnly) {
  for (const Entry& e : other.m_entries) {
    if (!e.settings) {
      continue;
    }
    // The lookup also sees entries appended earlier in this loop. If the other set holds id 7
    // twice and this one lacks it, the first is appended and the second then counts as existing,
    // so overwriteExisting decides whether it replaces the first.
    const int32_t i = FindAttributeIndexByInternalNameID(e.settings->GetInternalNameID());
    if (i < 0) {
      m_entries.Add(Entry{e.settings->Clone(), e.value ? e.value->Clone() : nullptr});
      continue;
    }
    if (!overwriteExisting) {
      continue;
    }
    Entry& mine = m_entries[static_cast<uint32_t>(i)];
    const bool sameType = mine.value && e.value && mine.value->GetType() == e.value->GetType();
    if (sameTypeOnly && !sameType) {
      continue;
    }
    // The existing objects are updated in place, so pointers obtained earlier from GetSettings or
    // GetValue remain valid. The settings can't be null here because the lookup skips entries
    // without them.
    mine.settings->InitFrom(e.settings);
    if (sameType) {
      mine.value->InitFrom(e.value);
    }
  }
}

void AttributeSet::AddAttribute(AttributeSettings* settings, Attribute* value) { m_entries.Add(Entry{settings, value}); }

void AttributeSet::AddAttribute(AttributeSettings* settings) {
  // The default still belongs to the settings, so the entry needs its own clone; sharing one
  // object would delete it twice. Null settings or a missing default give a null value.
  Attribute* def = settings ? settings->GetDefaultValue() : nullptr;
  m_entries.Add(Entry{settings, def ? def->Clone() : nullptr});
}

void AttributeSet::InsertAttribute(uint32_t index, AttributeSettings* settings, Attribute* value) {
  if (!value && settings && settings->GetDefaultValue()) {
    value = settings->GetDefaultValue()->Clone();
  }
  // An index past the end appends: index 9 in a set of 3 inserts at 3.
  m_entries.Insert(index < m_entries.GetLength() ? index : m_entries.GetLength(), Entry{settings, value});
}

bool AttributeSet::RemoveAttribute(uint32_t index, bool deleteEntry) {
  if (index >= m_entries.GetLength()) {
    return false;
  }
  // With deleteEntry false the pointers are dropped from the list, so the caller must fetch them
  // beforehand to free or reuse them.
  if (deleteEntry) {
    delete m_entries[index].settings;
    delete m_entries[index].value;
  }
  m_entries.Remove(index);
  return true;
}

// Each generated remover takes out just the first match and returns false when there is none. The
// sign test comes before the cast, since -1 would turn into 4294967295.
#define MCORE_REMOVE_BY(NAME, TYPE, FIND)                         \
  bool AttributeSet::NAME(TYPE key, bool deleteEntry) {           \
    const int32_t i = FIND(key);                                  \
    return i >= 0 && RemoveAttribute(static_cast<uint32_t>(i), deleteEntry); \
  }
MCORE_REMOVE_BY(RemoveAttributeByInternalName, const char*, FindAttributeIndexByInternalName)
MCORE_REMOVE_BY(RemoveAttributeByInternalNameID, uint32_t, FindAttributeIndexByInternalNameID)
MCORE_REMOVE_BY(RemoveAttributeByName, const char*, FindAttributeIndexByName)
MCORE_REMOVE_BY(RemoveAttributeByNameID, uint32_t, FindAttributeIndexByNameID)
#undef MCORE_REMOVE_BY

void AttributeSet::Swap(uint32_t i, uint32_t j) {
  if (i < m_entries.GetLength() && j < m_entries.GetLength()) {
    const Entry t = m_entries[i];
    m_entries[i] = m_entries[j];
    m_entries[j] = t;
  }
}

// Shrinking deletes the objects of the cut entries first, as the array itself releases just the
// pointers.
void AttributeSet::Resize(uint32_t count) {
  for (uint32_t i = count; i < m_entries.GetLength(); ++i) {
    delete m_entries[i].settings;
    delete m_entries[i].value;
  }
  m_entries.Resize(count);
}

template <typename A, typename V>
bool AttributeSet::Set(const char* name, const V& value, bool create, const char* setter) {
  const int32_t i = FindAttributeIndexByInternalName(name);
  if (i >= 0) {
    Attribute* a = m_entries[static_cast<uint32_t>(i)].value;
    // An entry without a value is refused like one of another type, whatever create says.
    if (!a || a->GetType() != A::TYPE_ID_VALUE) {
      LogWarning("MCore::AttributeSet::%s() - The existing attribute '%s' is not of the right type.", setter, name);
      return false;
    }
    static_cast<A*>(a)->SetValue(value);
    return true;
  }
  if (!create) {
    return false;
  }
  A* a = new A();
  a->SetValue(value);
  AttributeSettings* settings = new AttributeSettings(name);
  // The first value also becomes the settings' default, as a separate clone. Later calls change
  // the entry's value and leave that default alone.
  settings->SetDefaultValue(a->Clone());
  m_entries.Add(Entry{settings, a});
  return true;
}

template <typename A>
const A* AttributeSet::Get(const char* name) const {
  const int32_t i = FindAttributeIndexByInternalName(name);
  if (i < 0) {
    return nullptr;
  }
  const Attribute* a = m_entries[static_cast<uint32_t>(i)].value;
  return a && a->GetType() == A::TYPE_ID_VALUE ? static_cast<const A*>(a) : nullptr;
}

// KIND is pasted into the method names and also turned into the text that the type warning prints.
// RESULT differs from VALUE for the struct types, so getters return a copy while setters take a
// reference.
#define MCORE_SET_GET(KIND, CLASS, VALUE, RESULT, GETTER)                                         \
  bool AttributeSet::Set##KIND##Attribute(const char* name, VALUE value, bool create) {          \
    return Set<CLASS>(name, value, create, "Set" #KIND "Attribute");                               \
  }                                                                                                \
  RESULT AttributeSet::Get##KIND##Attribute(const char* name, VALUE defaultValue) const {        \
    const CLASS* a = Get<CLASS>(name);                                                             \
    return a ? a->GETTER : defaultValue;                                                           \
  }
MCORE_SET_GET(Float, AttributeFloat, float, float, GetValue())
MCORE_SET_GET(Int32, AttributeInt32, int32_t, int32_t, GetValue())
MCORE_SET_GET(Bool, AttributeBool, bool, bool, GetValue())
MCORE_SET_GET(String, AttributeString, const char*, const char*, GetValue().AsChar())
MCORE_SET_GET(Vector2, AttributeVector2, const Vector2&, Vector2, GetValue())
MCORE_SET_GET(Vector3, AttributeVector3, const Vector3&, Vector3, GetValue())
MCORE_SET_GET(Vector4, AttributeVector4, const Vector4&, Vector4, GetValue())
MCORE_SET_GET(Quaternion, AttributeQuaternion, const Quaternion&, Quaternion, GetValue())
MCORE_SET_GET(Color, AttributeColor, const Color&, Color, GetValue())
MCORE_SET_GET(Matrix, AttributeMatrix, const Matrix&, Matrix, GetValue())
MCORE_SET_GET(Time, AttributeTime, const DateTime&, DateTime, GetValue())
#undef MCORE_SET_GET

bool AttributeSet::Write(Stream& stream, bool swap) const {
  const uint8_t version = 1;
  if (!stream.WriteExact(&version, 1) || !WriteU32(stream, m_entries.GetLength(), swap)) {
    return false;
  }
  for (const Entry& e : m_entries) {
    // A failure midway leaves the bytes already written in the stream, with a count larger than
    // the entries that follow.
    if (!e.settings || !e.settings->Write(stream, swap) || !WriteAttributeWithType(stream, swap, e.value)) {
      return false;
    }
  }
  return true;
}

bool AttributeSet::Read(Stream& stream, uint32_t streamEndian) {
  uint8_t version = 0;
  uint32_t count = 0;
  // The old contents survive a failed header read, because clearing happens after it.
  if (!stream.ReadExact(&version, 1) || !ReadU32(stream, count, streamEndian == 1)) {
    return false;
  }
  Clear(true);
  // Every entry takes at least a settings record (45 bytes) and a value header (8).
  if (count > stream.GetBytesLeft() / 53) {
    return false;
  }
  // The limit above is checked before this allocation, so a corrupt count can't reserve more than
  // the stream could fill: 530 bytes left admit at most 10 entries.
  m_entries.Reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    Entry e;
    e.settings = new AttributeSettings();
    if (!e.settings->Read(stream, streamEndian) || !ReadAttributeWithType(stream, streamEndian, e.value)) {
      // An incomplete entry is dropped: lookups never meet an entry without settings.
      delete e.settings;
      delete e.value;
      return false;
    }
    m_entries.Add(e);
  }
  return true;
}

uint32_t AttributeSet::CalcStreamSize() const {
  // One version byte plus the four-byte count. An entry with 45 bytes of settings and a 4-byte
  // value adds 45 + 8 + 4, giving 62 in total.
  uint32_t size = 5;
  for (const Entry& e : m_entries) {
    size += (e.settings ? e.settings->CalcStreamSize() : 0) + 8 + (e.value ? e.value->GetStreamSize() : 0);
  }
  return size;
}

void AttributeSet::Log() const {
  String text;
  for (uint32_t i = 0; i < m_entries.GetLength(); ++i) {
    const Entry& e = m_entries[i];
    if (!e.value || !e.value->ConvertToString(text)) {
      text = "<Failed to convert attribute to string>";
    }
    LogDetailedInfo("#%d - internalName='%s' - value=%s (type=%s)", static_cast<int>(i),
                    e.settings ? e.settings->GetInternalName() : "", text.AsChar(),
                    e.value ? e.value->GetTypeString() : "");
  }
}

}  // namespace MCore
