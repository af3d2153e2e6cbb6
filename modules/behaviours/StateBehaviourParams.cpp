/*
 * Fetches a named descriptor value as text and converts it to a fixed-size string, an identifier
 * or an integer. The output is written only once the text has passed its checks, so a caller can
 * preset a default and ignore the result.
 */
#include "modules/behaviours/StateBehaviourParams.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace StateBehaviourParams {

bool GetParamText32(const StateBehaviour& behaviour, const char* name, Text32& out) {
  const char* text = nullptr;
  if (!behaviour.GetDescriptorValue(name, &text) || text == nullptr) return false;
  out.Assign(text);
  return true;
}

bool GetParamText64(const StateBehaviour& behaviour, const char* name, Text64& out) {
  const char* text = nullptr;
  if (!behaviour.GetDescriptorValue(name, &text) || text == nullptr) return false;
  out.Assign(text);
  return true;
}

bool GetParamId(const StateBehaviour& behaviour, const char* name, CObjectId& out) {
  const char* text = nullptr;
  if (!behaviour.GetDescriptorValue(name, &text) || text == nullptr) return false;
  out = CObjectId(text);
  return true;
}

bool GetParamInt(const StateBehaviour& behaviour, const char* name, KIV::int32& out) {
  const char* text = nullptr;
  if (!behaviour.GetDescriptorValue(name, &text) || text == nullptr) return false;
  // A value that is no number (or out of range) is refused rather than read as 0.
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would refuse
  // a good number.
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  // "12" gives 12, while "12a" stops at the a and "" converts nothing, so both are refused.
  // "3000000000" fails the INT_MAX test where long has 64 bits and sets ERANGE where it has 32.
  if (end == text || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
  out = static_cast<KIV::int32>(value);
  return true;
}

}  // namespace StateBehaviourParams
