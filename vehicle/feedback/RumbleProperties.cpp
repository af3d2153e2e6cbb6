/*
 * Keeps one heap record of rumble tuning and publishes it in the metadata registry, where readers
 * find it by name. Registering first drops the previous record, then fills a new one from XML
 * through the reflected field table and enters it even when reading failed. The look-up and the
 * removal both compare the registry entry with the module's own pointer, so a foreign object under
 * the same name is neither returned nor removed.
 */
#include "vehicle/feedback/RumbleProperties.h"

#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/MetadataRegistry.h"

namespace {
constexpr const char* kRumbleRegistryName = "Physics.Rumble";
RumbleProperties* g_rumbleSettings = nullptr;
}  // namespace

KIV::Metadata::Class* RumbleProperties::GetMetadata() {
  using R = RumbleProperties;
  // The 7 equals the number of fields added below, so change both together.
  return DescribeClass<R, 7>({"RumbleProperties"}, [](ClassProperties& p) {
#define ZEPH_RUMBLE(name) p.Add<GReal>(#name, offsetof(R, name), sizeof(float))
    ZEPH_RUMBLE(terrainVibrationExponent);
    ZEPH_RUMBLE(terrainVibrationIntensity);
    ZEPH_RUMBLE(terrainVibrationIncreaseDamping);
    ZEPH_RUMBLE(terrainVibrationDecreaseDamping);
    ZEPH_RUMBLE(gearChangeDuration);
    ZEPH_RUMBLE(gearChangeIntensity);
    ZEPH_RUMBLE(skidVibrationIntensity);
#undef ZEPH_RUMBLE
  });
}

void UnregisterRumbleSettings() {
  if (g_rumbleSettings == nullptr) return;
  KIV::MetadataRegistryContext* registry = KIV::MetadataRegistry::GetInstance();
  const auto* entry = registry->GetEntry(kRumbleRegistryName);
  // The entry goes before the memory is freed, so that the registry does not keep a dangling
  // pointer.
  if (entry != nullptr && entry->m_pObject == g_rumbleSettings) registry->RemoveEntry(kRumbleRegistryName);
  MemDeleteTagged(g_rumbleSettings, 0, __FILE__, __LINE__, __func__);
  g_rumbleSettings = nullptr;
}

bool RegisterRumbleSettings(const char* path) {
  UnregisterRumbleSettings();
  g_rumbleSettings = MemNew<RumbleProperties>();
  if (g_rumbleSettings == nullptr) return false;
  XmlMetadataReader reader;
  const bool read = path != nullptr && reader.ReadFile(path, g_rumbleSettings, RumbleProperties::GetMetadata()) != nullptr;
  // Reached after a failed read too: the caller gets false, yet the record with its in-class
  // defaults is registered.
  KIV::MetadataRegistry::GetInstance()->AddEntry(kRumbleRegistryName, g_rumbleSettings, RumbleProperties::GetMetadata());
  return read;
}

const RumbleProperties* GetRumbleSettings() {
  const auto* entry = KIV::MetadataRegistry::GetInstance()->GetEntry(kRumbleRegistryName);
  return entry != nullptr && entry->m_pObject == g_rumbleSettings ? g_rumbleSettings : nullptr;
}

// Start-up objects: these records exist before the first file that names them is read.
extern const KIV::Metadata::Class* const g_forcedRumblePropertiesClasses[];
const KIV::Metadata::Class* const g_forcedRumblePropertiesClasses[] = {
    RumbleProperties::GetMetadata()};
