#include "sound/game/SoundScript.h"

#include <cstdio>

#include "kiv/meta/TextCodec.h"

void SoundScriptTable::Add(const char* key, int type, size_t offset, int size) {
  RWStructField field = {};
  std::snprintf(field.name, sizeof field.name, "%s", key);
  field.type = type;
  field.offset = static_cast<intptr_t>(offset);
  field.count = 1;
  field.size = size;
  m_fields.push_back(field);
}

RWStructDescription SoundScriptTable::Description() const {
  return {0, static_cast<int>(m_fields.size()), m_fields.data()};
}

bool SoundScriptIsNone(const char* name) {
  return name == nullptr || name[0] == '\0' || KIV::Metadata::TextCodec::EqualsNoCase(name, "NONE");
}
