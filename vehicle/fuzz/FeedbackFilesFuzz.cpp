// Fuzz target: any bytes as "Data/Physics/ForceFeedback.xml" (even first byte) or
// "Data/Physics/Rumble.xml" (odd), read into the force-feedback manager or registered as the rumble
// settings. Every look-up answers a record; nothing crashes or leaks.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "vehicle/feedback/ForceFeedbackProperties.h"
#include "vehicle/feedback/RumbleProperties.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

void IgnoreFeedbackIOError(const char*) {}

bool WriteFeedbackFile(const char* path, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(data, 1, size, file) == size;
  // An input counts as written only if the flush in fclose succeeded too.
  return std::fclose(file) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fuzzsupport::TempFolderScope inTemp("zeph_feedback_files_fuzz");
  // mkdir makes one level only, so Data comes before Data/Physics.
  if (!inTemp.ok() || ::mkdir("Data", 0700) != 0 ||
      ::mkdir("Data/Physics", 0700) != 0) {
    std::abort();
  }
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  SetPatchRoot("");
  SetLocalisationFolder("");
  SetIOErrorCallback(IgnoreFeedbackIOError);
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp;
  if (size == 0 || size > (1 << 16)) return 0;
  // The first byte only picks the target and is not written to the file: 0x01 followed by XML
  // tests Rumble.xml. A one-byte input gives an empty file.
  const bool rumble = (data[0] & 1) != 0;
  const char* path = rumble ? "Data/Physics/Rumble.xml" : "Data/Physics/ForceFeedback.xml";
  if (!WriteFeedbackFile(path, data + 1, size - 1)) return 0;
  if (rumble) {
    // The result is ignored because a failed read still registers a record with defaults, which
    // the next line relies on.
    RegisterRumbleSettings(path);
    if (GetRumbleSettings() == nullptr) std::abort();
    // Frees the record so that each input starts without one and a leak checker sees none left.
    UnregisterRumbleSettings();
  } else {
    ForceFeedbackPropertiesManager manager;
    manager.Load(path);
    for (const char* name : {"", "Headless Racing Wheel", "Wheel A"}) {
      // Each of these names, even the empty one, has to give a record, whatever the file held.
      if (manager.FindProperties(name) == nullptr) std::abort();
    }
  }
  return 0;
}
