#pragma once
// What the vehicle sound scripts share: text-struct key tables built from a record's member offsets,
// the "no sound" names and the rule that only values of 0 or more replace a default.
#include <cstddef>
#include <vector>

#include "genericlib/textstruct/RWStruct.h"

class SoundScriptTable {
 public:
  // One key; strings give their room (terminator included).
  void Add(const char* key, int type, size_t offset, int size = 0);
  // Every key of another table, moved by offset (a record nested in a larger one).
  void Append(const RWStructDescription& other, size_t offset);
  RWStructDescription Description() const;

 private:
  std::vector<RWStructField> m_fields;
};

// A script name that names no sound: empty or "NONE" in any case.
bool SoundScriptIsNone(const char* name);

class CZL_Sound;
class CZL_Sound3D;
class CZL_WaveForm;

// A layer's frequency points from pitch ratios into hertz at the rate (at most twice the rate).
void SoundScaleFrequencyPoints(CZL_WaveForm& layer, float rate);

class CZL_SoundTemplate;
// The resource name of a template's wave ("" for none).
const char* SoundTemplateName(const CZL_SoundTemplate* source);

// The sound as a 3D sound, null when it is none (or no sound).
CZL_Sound3D* SoundAs3D(CZL_Sound* sound);

// A script or file name into a fixed room, cut to fit; null gives "".
void SoundCopyName(char* to, size_t size, const char* from);
template <size_t N>
void SoundCopyName(char (&to)[N], const char* from) {
  SoundCopyName(to, N, from);
}

inline void CopyIfNotNegative(float& to, float from) {
  if (from >= 0.0f) to = from;
}
