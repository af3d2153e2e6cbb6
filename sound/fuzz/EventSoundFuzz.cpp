// Fuzz target: the event sounds. Bit 0 of the first byte picks what the input is:
//   0  an event-sound settings document ("Fuzz.xml": bit 3 of the first byte makes the rest its
//      text, otherwise its binary image), registered with the sound manager and built into the
//      menu's and a race's managers, whose start and stop events are then raised with and without
//      a vehicle record, updated, stopped and destroyed
//   1  parameter records: the rest of the input fills records of several classes whose "Index" and
//      "Where" are of other types than the bindings read, or missing, and raises them on the start
//      events of bindings that read a vehicle index and a position
// The audio manager runs without an engine device, so no sound library binds: the bindings get
// empty handlers, which still run their conditions, modifiers and parameters.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "genericlib/events/EventRegistry.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "sound/game/EventSoundManager.h"
#include "sound/game/EventSoundSettings.h"
#include "sound/game/ZL_SoundComponent.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_AudioManager.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

// Records whose members have the names the bindings read, with other types.
struct FloatIndex {
  GReal Index = 0.0f;
  GReal Where = 0.0f;
  static KIV::Metadata::Class* GetMetadata() {
    return DescribeClass<FloatIndex, 2>({"EventSoundFuzz::FloatIndex"}, [](ClassProperties& p) {
      p.Add<GReal>("Index", offsetof(FloatIndex, Index), sizeof(GReal));
      p.Add<GReal>("Where", offsetof(FloatIndex, Where), sizeof(GReal));
    });
  }
};
struct ShortIndex {
  GInt16 Index = 0;
  KIV::GVector2 Where;
  static KIV::Metadata::Class* GetMetadata() {
    return DescribeClass<ShortIndex, 2>({"EventSoundFuzz::ShortIndex"}, [](ClassProperties& p) {
      p.Add<GInt16>("Index", offsetof(ShortIndex, Index), sizeof(GInt16));
      p.Add<GVector2>("Where", offsetof(ShortIndex, Where), sizeof(KIV::GVector2));
    });
  }
};
struct ArrayIndex {
  GInt Index[2] = {0, 0};
  KIV::GVector3 Where;
  static KIV::Metadata::Class* GetMetadata() {
    return DescribeClass<ArrayIndex, 2>({"EventSoundFuzz::ArrayIndex"}, [](ClassProperties& p) {
      p.Add<GInt[2]>("Index", offsetof(ArrayIndex, Index), sizeof(ArrayIndex::Index));
      p.Add<GVector3>("Where", offsetof(ArrayIndex, Where), sizeof(KIV::GVector3));
    });
  }
};
struct RightKinds {
  GInt Index = 0;
  KIV::GVector3 Where;
  static KIV::Metadata::Class* GetMetadata() {
    return DescribeClass<RightKinds, 2>({"EventSoundFuzz::RightKinds"}, [](ClassProperties& p) {
      p.Add<GInt>("Index", offsetof(RightKinds, Index), sizeof(GInt));
      p.Add<GVector3>("Where", offsetof(RightKinds, Where), sizeof(KIV::GVector3));
    });
  }
};
struct NoMembers {
  GInt Other = 0;
  static KIV::Metadata::Class* GetMetadata() {
    return DescribeClass<NoMembers, 1>({"EventSoundFuzz::NoMembers"}, [](ClassProperties& p) {
      p.Add<GInt>("Other", offsetof(NoMembers, Other), sizeof(GInt));
    });
  }
};

const char* const kParamBindings =
    "<EventSoundManagerSettings>"
    "<Section><SoundEventSettings SoundName=\"A\" StartEventName=\"Fuzz/Vehicle\" VehicleIndexParamName=\"Index\"/>"
    "<SoundEventSettings SoundName=\"B\" StartEventName=\"Fuzz/Vehicle\" StartEventPositionParamName=\"Where\"/>"
    "<SoundEventSettings SoundName=\"C\" StartEventName=\"Fuzz/Vehicle/Both\" VehicleIndexParamName=\"Index\" "
    "StartEventPositionParamName=\"Where\" VehicleScriptId=\"Fuzz\"><SoundModifier type=\"EngineFade\"/>"
    "</SoundEventSettings></Section></EventSoundManagerSettings>";

template <class R>
void RaiseWith(const char* path, const uint8_t* bytes, size_t size) {
  R record;
  std::memcpy(static_cast<void*>(&record), bytes, size < sizeof record ? size : sizeof record);
  EventRegistry::GetInstance()->RaiseEvent(path, R::GetMetadata(), &record);
}

void RaiseAll(const char* path, const uint8_t* bytes, size_t size) {
  RaiseWith<FloatIndex>(path, bytes, size);
  RaiseWith<ShortIndex>(path, bytes, size);
  RaiseWith<ArrayIndex>(path, bytes, size);
  RaiseWith<RightKinds>(path, bytes, size);
  RaiseWith<NoMembers>(path, bytes, size);
  EventRegistry::GetInstance()->RaiseEvent(path, RightKinds::GetMetadata(), nullptr);
  EventRegistry::GetInstance()->RaiseEvent(path, nullptr, nullptr);
}

// The event paths the document's bindings name, read the way the sound manager reads them.
std::vector<std::string> BindingPaths() {
  std::vector<std::string> paths;
  EventSoundManagerSettings settings;
  XmlMetadataReader reader;
  if (reader.ReadFile("Fuzz.xml", &settings, EventSoundManagerSettings::GetMetadata()) == nullptr) return paths;
  for (EventSoundSection& section : settings.Section) {
    for (const SoundEventSettings& binding : section.Settings) {
      for (const auto* text : {&binding.StartEventName, &binding.StopEventName, &binding.EventToRaiseOnStop}) {
        if (!text->IsEmpty() && paths.size() < 64) paths.emplace_back(text->c_str());
      }
    }
    ReleaseSectionSettings(section);
  }
  return paths;
}

void Drive(const CObjectId& track, const std::vector<std::string>& paths, const uint8_t* bytes, size_t size) {
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  EventSoundManager* events = sound->CreateEventSoundManager(track, CObjectId("OtherRace"));
  if (events == nullptr) return;
  sound->SetEventSoundManager(events);
  for (int round = 0; round < 3; ++round) {
    for (const std::string& path : paths) RaiseAll(path.c_str(), bytes, size);
    for (int frame = 0; frame < 3; ++frame) events->Update(0.4f, true);
  }
  sound->ResetSounds();
  MemDelete(events);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fuzzsupport::TempFolderScope inTemp;
  fuzzsupport::StartFileLayer();
  CZL_AudioManager::InitManager(nullptr, false);
  g_bAudioDisabled = false;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp;
  if (size == 0 || size > (1u << 20)) return 0;
  const bool records = (data[0] & 1) != 0;
  const bool served = records ? fuzzsupport::ServeFromRam("Fuzz.xml", kParamBindings, std::strlen(kParamBindings))
                              : fuzzsupport::ServeDocumentInput(data, size);
  if (records) {
    CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
    xml->SetOptions(xml->GetOptions() | CZL_AbsXmlMng::kOptionParseText);
  }
  if (served) {
    CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
    CZL_SoundComponent* first = sound->CreateSoundComponent(2);
    sound->CreateSoundComponent(2);
    if (first != nullptr) first->SetCarScriptFile("Fuzz");
    sound->AddEventSoundSettingsFile("Fuzz.xml", CObjectId("DEFAULT_CONTENT"));
    const std::vector<std::string> paths =
        records ? std::vector<std::string>{"Fuzz/Vehicle", "Fuzz/Vehicle/Both"} : BindingPaths();
    Drive(EventSoundManager::kMenuContextId, paths, data + 1, size - 1);
    Drive(CObjectId("SampleTrack"), paths, data + 1, size - 1);
    sound->ReleaseVehicleSounds();
    CZL_SoundManager::DestroyInstance();
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
