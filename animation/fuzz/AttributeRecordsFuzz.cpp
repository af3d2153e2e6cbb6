// Fuzz target: stored attribute records read into a slot of every prototype, settings sets and
// attribute sets, from random bytes in both byte orders.
#include <cstdint>

#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/mcore/AttributeSet.h"
#include "animation/mcore/Core.h"
#include "animation/mcore/Log.h"
#include "animation/mcore/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) {
    return 0;
  }
  MCore::Initialize();
  MCore::GetLogManager()->SetLevelMask(0);
  MCore::AttributeFactory* factory = MCore::GetAttributeFactory();
  AnimKit::RegisterBlendAttributeTypes(*factory);
  AnimKit::AttributeStateFilterLocal filter;
  const uint32_t endian = data[0] & 1u;
  const uint32_t mode = data[0] >> 1;
  MCore::MemoryStream stream(const_cast<uint8_t*>(data + 1), static_cast<uint32_t>(size - 1));
  if (mode % 3 == 0) {
    // Every prototype (and the unregistered filter) as the slot's former occupant, records in a row.
    const uint32_t n = factory->GetNumRegistered() + 1;
    MCore::Attribute* slot = nullptr;
    const uint32_t pick = data[1] % n;
    slot = pick + 1 < n ? factory->GetRegistered(pick)->Clone() : filter.Clone();
    while (!stream.IsEOF() && MCore::ReadAttributeWithType(stream, endian, slot)) {
    }
    MCore::String text;
    if (slot) {
      slot->ConvertToString(text);
    }
    delete slot;
  } else if (mode % 3 == 1) {
    MCore::AttributeSettingsSet set;
    if (set.Read(stream, endian)) {
      MCore::MemoryStream out;
      set.Write(out, endian == 1);
    }
  } else {
    MCore::AttributeSet set;
    if (set.Read(stream, endian)) {
      MCore::MemoryStream out;
      set.Write(out, endian == 1);
      set.Log();
    }
  }
  MCore::Shutdown();
  return 0;
}
