/*
 * Gives the base type its neutral answers, which derived types override where they can do better,
 * and holds the bounded text copy that printing code shares.
 */
#include "kiv/meta/Type.h"

#include <cstring>

namespace KIV {
namespace Metadata {

Type::~Type() = default;

void* Type::FromString(void*, const char*, const Property*) const { return nullptr; }

bool Type::ToString(const void*, char* out, int outSize, const Property*) const { return NoText(out, outSize); }

int Type::Compare(const void*, const void*, const Property*) const { return kCompareEqual; }

const Action* Type::GetAction(const char*) const { return nullptr; }

// With "hello" and outSize 4, room is 3, so out gets "hel" and the result is false.
bool CopyText(const char* text, char* out, int outSize) {
  if (out == nullptr || outSize <= 0) return false;
  if (text == nullptr) text = "";
  const size_t length = std::strlen(text);
  const size_t room = static_cast<size_t>(outSize) - 1;
  const size_t n = length < room ? length : room;
  std::memcpy(out, text, n);
  out[n] = '\0';
  return n == length;
}

}  // namespace Metadata
}  // namespace KIV
