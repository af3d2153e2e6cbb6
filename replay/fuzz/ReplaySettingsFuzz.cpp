// libFuzzer target of the replay settings: any binary XML image is refused or read into a settings
// record, whose controller records are looked up by every mode and whose element records are asked
// for elements (without buffers) and then released.
#include <cstddef>
#include <cstdint>

#include "genericlib/xml/XmlMetadataReader.h"
#include "genericlib/MemoryHelpers.h"
#include "replay/ReplayElement.h"
#include "replay/ReplaySettings.h"
#include "xmllib/ZL_XmlDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CZL_XmlMng* mng = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = mng->OpenDocument("ReplaySettings.xml", true);
  if (doc == nullptr) return 0;
  if (doc->LoadBinaryImage(data, static_cast<int>(size)) && doc->GetRoot() != nullptr) {
    XmlMetadataReader reader;
    auto* settings = static_cast<Replay::ReplaySettings*>(
        reader.ReadElement(doc->GetRoot(), nullptr, Replay::ReplaySettings::GetMetadata()));
    if (settings != nullptr) {
      for (Replay::ControllerPropertiesMode mode :
           {Replay::FullReplay, Replay::RaceRewind, Replay::ReplayRewind, Replay::ForwardInterpolation}) {
        const Replay::ReplayControllerProperties* controller = settings->GetControllerProperties(mode);
        if (controller == nullptr) continue;
        for (Replay::ReplayElementProperties* properties : controller->ReplayElementProperties) {
          if (properties == nullptr) continue;
          Replay::ReplayElement* element = properties->CreateElement(nullptr, false);
          MemDelete(element);
        }
      }
      Replay::DeleteReplaySettings(settings);
    }
  }
  mng->Close(doc);
  return 0;
}
