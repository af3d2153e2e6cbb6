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
  RWStructDescription Description() const;

 private:
  std::vector<RWStructField> m_fields;
};

// A script name that names no sound: empty or "NONE" in any case.
bool SoundScriptIsNone(const char* name);

inline void CopyIfNotNegative(float& to, float from) {
  if (from >= 0.0f) to = from;
}
