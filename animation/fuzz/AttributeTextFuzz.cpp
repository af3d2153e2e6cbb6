// Fuzz target: random texts through every attribute type's text parser and printer, and through
// the command-line initialisation of a test blend setup object, whose records are then read back.
#include <cstdint>
#include <string>

#include "animation/mcore/Core.h"
#include "animation/mcore/Log.h"
#include "animation/mcore/Stream.h"
#include "animation/tests/support/TestBlendObject.h"

// The first byte picks the mode and the rest is the payload: below 128 the attribute types,
// otherwise the test object. Setup and shutdown happen for each input, so no registration carries
// over.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) {
    return 0;
  }
  MCore::Initialize();
  MCore::GetLogManager()->SetLevelMask(0);
  MCore::AttributeFactory* factory = MCore::GetAttributeFactory();
  AnimKit::RegisterBlendAttributeTypes(*factory);
  // The copy adds the terminating zero that the raw input lacks. A zero byte inside the payload
  // ends the text early for the parsers.
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const uint8_t mode = data[0];
  if (mode < 128) {
    // Two types tested in addition to the registered ones. With 10 registered, i = 10 and 11 pick
    // these, and the loop deletes each once.
    MCore::Attribute* extra[] = {new MCore::AttributeTime(), new AnimKit::AttributeStateFilterLocal()};
    for (uint32_t i = 0; i < factory->GetNumRegistered() + 2; ++i) {
      MCore::Attribute* a = i < factory->GetNumRegistered() ? factory->GetRegistered(i)->Clone()
                                                            : extra[i - factory->GetNumRegistered()];
      MCore::String printed;
      // Text that parses is printed and parsed again, so the printer's output also reaches the
      // parser.
      if (a->InitFromString(text.c_str()) && a->ConvertToString(printed)) {
        a->InitFromString(printed.AsChar());
      }
      delete a;
    }
  } else {
    {
      // The inner scope destroys the object before the attribute registry is cleared.
      AnimKitSamples::TestObject object(mode & 1);
      if (mode & 2) {
        object.InitAttributesFromCommandLine(text.c_str());
        object.InitAttributesFromCommandLine(object.CreateParameterString().AsChar());
      } else {
        MCore::MemoryStream stream(const_cast<char*>(text.data()), static_cast<uint32_t>(text.size()));
        object.ReadAttributes(stream, mode & 0x3C, 1, (mode >> 6) & 1);
        object.LogAttributeInfo();
      }
    }
    AnimKit::BlendSetupObject::ClearAttributeRegistry();
  }
  MCore::Shutdown();
  return 0;
}
