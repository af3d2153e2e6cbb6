/*
 * Collects text-struct fields in a vector and lends them out as a description, which another table
 * can append at a shifted offset to nest one record in another. The free functions keep no state.
 */
#include "sound/game/SoundScript.h"

#include <algorithm>
#include <cstdio>

#include "kiv/meta/TextCodec.h"
#include "sound/library/WavePack.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_SoundLib.h"
#include "sound/library/ZL_WaveForm.h"

void SoundScriptTable::Add(const char* key, int type, size_t offset, int size) {
  RWStructField field = {};
  std::snprintf(field.name, sizeof field.name, "%s", key);
  field.type = type;
  field.offset = static_cast<intptr_t>(offset);
  field.count = 1;
  field.size = size;
  m_fields.push_back(field);
}

// The other description must not be this table's own, as push_back may move the fields being read.
void SoundScriptTable::Append(const RWStructDescription& other, size_t offset) {
  for (int i = 0; i < other.fieldCount; ++i) {
    RWStructField field = other.fields[i];
    field.offset += static_cast<intptr_t>(offset);
    m_fields.push_back(field);
  }
}

// The result points into m_fields: a later Add or Append can leave it dangling, and it must not
// outlive the table.
RWStructDescription SoundScriptTable::Description() const {
  return {0, static_cast<int>(m_fields.size()), m_fields.data()};
}

bool SoundScriptIsNone(const char* name) {
  return name == nullptr || name[0] == '\0' || KIV::Metadata::TextCodec::EqualsNoCase(name, "NONE");
}

const char* SoundTemplateName(const CZL_SoundTemplate* source) {
  const CWave* wave = source != nullptr ? source->GetWave() : nullptr;
  return wave != nullptr ? wave->m_resourceName.c_str() : "";
}

CZL_Sound3D* SoundAs3D(CZL_Sound* sound) {
  return sound != nullptr && sound->GetKind() == CZL_Sound3D::kKind ? static_cast<CZL_Sound3D*>(sound) : nullptr;
}

void SoundCopyName(char* to, size_t size, const char* from) {
  if (size == 0) return;
  std::snprintf(to, size, "%s", from != nullptr ? from : "");
}

void SoundScaleFrequencyPoints(CZL_WaveForm& layer, float rate) {
  for (int n = CZL_WaveForm::kPointCount - 1; n >= 0; --n) {
    const CZL_WaveForm::Point p = layer.GetFreqPoint(n);
    // At a rate of 44100, a ratio of 1.5 becomes 66150 and a ratio of 3 is held to 88200.
    layer.SetFreqPoint(n, p.x, std::min(p.y * rate, 2.0f * rate), true, false);
  }
}
