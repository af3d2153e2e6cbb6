#include "animation/mcore/AttributeSet.h"

#include "animation/mcore/Log.h"

namespace MCore {

int32_t AttributeSet::FindAttributeIndexByInternalName(const char* name) const {
  for (uint32_t i = 0; i < m_entries.GetLength(); ++i) {
    if (m_entries[i].name == name) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

bool AttributeSet::RemoveAttribute(uint32_t index) {
  if (index >= m_entries.GetLength()) {
    return false;
  }
  m_entries.Remove(index);
  return true;
}

AttributeSet::Entry* AttributeSet::Prepare(const char* name, Type type, bool create, const char* setter) {
  const int32_t i = FindAttributeIndexByInternalName(name);
  if (i >= 0) {
    Entry& e = m_entries[static_cast<uint32_t>(i)];
    if (e.type != type) {
      LogWarning("MCore::AttributeSet::%s() - The existing attribute '%s' is not of the right type.", setter, name);
      return nullptr;
    }
    return &e;
  }
  if (!create) {
    return nullptr;
  }
  Entry e;
  e.name = name;
  e.type = type;
  m_entries.Add(e);
  return &m_entries.GetLast();
}

const AttributeSet::Entry* AttributeSet::Get(const char* name, Type type) const {
  const int32_t i = FindAttributeIndexByInternalName(name);
  if (i < 0 || m_entries[static_cast<uint32_t>(i)].type != type) {
    return nullptr;
  }
  return &m_entries[static_cast<uint32_t>(i)];
}

bool AttributeSet::SetFloatAttribute(const char* name, float value, bool create) {
  Entry* e = Prepare(name, TYPE_FLOAT, create, "SetFloatAttribute");
  return e ? (e->floatValue = value, true) : false;
}
bool AttributeSet::SetInt32Attribute(const char* name, int32_t value, bool create) {
  Entry* e = Prepare(name, TYPE_INT32, create, "SetInt32Attribute");
  return e ? (e->intValue = value, true) : false;
}
bool AttributeSet::SetBoolAttribute(const char* name, bool value, bool create) {
  Entry* e = Prepare(name, TYPE_BOOL, create, "SetBoolAttribute");
  return e ? (e->intValue = value ? 1 : 0, true) : false;
}
bool AttributeSet::SetStringAttribute(const char* name, const char* value, bool create) {
  Entry* e = Prepare(name, TYPE_STRING, create, "SetStringAttribute");
  return e ? (e->text = value, true) : false;
}

float AttributeSet::GetFloatAttribute(const char* name, float defaultValue) const {
  const Entry* e = Get(name, TYPE_FLOAT);
  return e ? e->floatValue : defaultValue;
}
int32_t AttributeSet::GetInt32Attribute(const char* name, int32_t defaultValue) const {
  const Entry* e = Get(name, TYPE_INT32);
  return e ? e->intValue : defaultValue;
}
bool AttributeSet::GetBoolAttribute(const char* name, bool defaultValue) const {
  const Entry* e = Get(name, TYPE_BOOL);
  return e ? e->intValue != 0 : defaultValue;
}
const char* AttributeSet::GetStringAttribute(const char* name, const char* defaultValue) const {
  const Entry* e = Get(name, TYPE_STRING);
  return e ? e->text.AsChar() : defaultValue;
}

}  // namespace MCore
