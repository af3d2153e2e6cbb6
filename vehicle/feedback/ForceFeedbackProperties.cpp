/*
 * Builds the steering force records from an XML file and looks them up by product name, maker or
 * connected device. Each lookup ends in the CObjectId overload of FindProperties, which falls back
 * to the record under the empty name and then to a static built-in one. A file entry is layered
 * from the struct's defaults, the file's default element and its own values. The metadata
 * describes the record's fields by offset, and the XML reader fills them through it.
 */
#include "vehicle/feedback/ForceFeedbackProperties.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "genericlib/meta/MapProperty.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/input/InputManager.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/MetadataRegistry.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"

namespace {

constexpr const char* kForceFeedbackRegistryName = "Input.ForceFeedback";

// The identifier of an entry's "deviceId" attribute; the empty name when it is missing or empty.
CObjectId DeviceIdOf(CZL_XmlElement* element) {
  // Converted to Latin-1 just as FindDeviceProperties converts a reported product name, so that
  // both produce the same identifier.
  const char16_t* wide = element->GetAttributeW(u"deviceId");
  if (wide == nullptr || wide[0] == 0) return CObjectId();
  char name[512] = {};
  ZLXmlText::Utf16ToLatin1(wide, name, static_cast<int>(sizeof(name)));
  return CObjectId(name);
}

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ForceFeedbackProperties::GetMetadata() {
  using R = ForceFeedbackProperties;
  // The template argument 14 equals the number of properties added below: deviceId, twelve floats
  // and one array of three. Change both together.
  return DescribeClass<R, 14>({"ForceFeedbackProperties"}, [](ClassProperties& p) {
    p.Add<CObjectId>("deviceId", offsetof(R, deviceId), sizeof(CObjectId));
// The macro turns the member's name into the property name, so renaming a member also renames what
// the XML has to say.
#define ZEPH_FF(name) p.Add<GReal>(#name, offsetof(R, name), sizeof(float))
    ZEPH_FF(wheelsGripForcePercentage);
    ZEPH_FF(terrainVibrationForcePercentage);
    ZEPH_FF(wheelGripFromRealPhysicsPercentage);
    ZEPH_FF(terrainVibrationExponent);
    ZEPH_FF(terrainVibrationIntensity);
    ZEPH_FF(terrainVibrationDamping);
    p.Add<GReal[3]>("wheelAligningTorqueCoefficients", offsetof(R, wheelAligningTorqueCoefficients),
                    sizeof(R::wheelAligningTorqueCoefficients));
    ZEPH_FF(aligningTorqueLimit);
    ZEPH_FF(aligningTorqueExponential);
    ZEPH_FF(collisionFeedbackEventDuration);
    ZEPH_FF(maxSpeedForDamping);
    ZEPH_FF(minSpeedForDamping);
    ZEPH_FF(maxSpeedForDampingReverse);
#undef ZEPH_FF
  });
}

KIV::Metadata::Class* ForceFeedbackPropertiesManager::GetMetadata() {
  using M = ForceFeedbackPropertiesManager;
  return DescribeClass<M, 2, kNotCreatable>({"ForceFeedbackPropertiesManager"}, [](ClassProperties& p) {
    p.Add<GString>("m_currentProductName", offsetof(M, m_currentProductName), sizeof(GString));
    MakeMapProperty<PropertiesMap>(p.Next(), "m_properties", offsetof(M, m_properties), false);
  });
}

#pragma GCC diagnostic pop

ForceFeedbackPropertiesManager::ForceFeedbackPropertiesManager() {
  KIV::MetadataRegistry::AddEntry(kForceFeedbackRegistryName, this, GetMetadata());
  // With this entry in place, a lookup before any Load finds a record with the struct's defaults.
  m_properties.Insert(CObjectId(), ForceFeedbackProperties());
}

ForceFeedbackPropertiesManager::~ForceFeedbackPropertiesManager() {
  const auto* entry = KIV::MetadataRegistry::GetEntry(kForceFeedbackRegistryName);
  // The entry is removed only while it still points at this object, so another manager registered
  // under the name keeps its own.
  if (entry != nullptr && entry->m_pObject == this) KIV::MetadataRegistry::RemoveEntry(kForceFeedbackRegistryName);
  m_properties.Free();
}

const ForceFeedbackProperties& ForceFeedbackPropertiesManager::GetBuiltInProperties() {
  // Created on first use and kept until the program ends, which makes it a dependable last
  // fallback.
  static const ForceFeedbackProperties s_builtIn;
  return s_builtIn;
}

bool ForceFeedbackPropertiesManager::Load(const char* path) {
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  if (manager == nullptr || path == nullptr) return false;
  CZL_XmlDoc* doc = manager->OpenDocument(path, true);
  if (doc == nullptr) return false;
  // LoadElement runs only after a successful read, and the document is closed only afterwards
  // because the elements belong to it. Both outcomes reach the Close below.
  const bool read = manager->ReadOrWrite(doc, false) && LoadElement(doc->GetRoot());
  manager->Close(doc);
  return read;
}

bool ForceFeedbackPropertiesManager::LoadElement(CZL_XmlElement* root) {
  if (root == nullptr) return false;
  CZL_XmlElement* defaults = nullptr;
  // A separate first pass, so that the default element also applies to device entries listed ahead
  // of it. The last child without an id wins.
  for (CZL_XmlElement* child = root->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (child->IsElement() && DeviceIdOf(child).IsEmpty()) defaults = child;
  }
  for (CZL_XmlElement* child = root->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    const CObjectId key = DeviceIdOf(child);
    // A repeated id gets the same record, which is reset below, so the later entry replaces the
    // earlier one completely. Records whose ids are not in this file stay as they were.
    ForceFeedbackProperties* record = m_properties.GetOrInsert(key);
    if (record == nullptr) return false;
    *record = ForceFeedbackProperties();
    // The order gives the entry the last word: if the default element sets aligningTorqueLimit to
    // 9000 and the device sets only terrainVibrationIntensity to 4, the device ends with 9000, 4
    // and struct defaults elsewhere.
    if (defaults != nullptr) XmlMetadataReader().ReadElement(defaults, record, ForceFeedbackProperties::GetMetadata());
    XmlMetadataReader().ReadElement(child, record, ForceFeedbackProperties::GetMetadata());
    // The key is the entry's identity, whatever the reader took for it.
    record->deviceId = key;
  }
  return true;
}

const ForceFeedbackProperties* ForceFeedbackPropertiesManager::FindProperties(const CObjectId& deviceId) const {
  if (const ForceFeedbackProperties* found = m_properties.Find(deviceId)) return found;
  if (const ForceFeedbackProperties* fallback = m_properties.Find(CObjectId())) return fallback;
  return &GetBuiltInProperties();
}

const ForceFeedbackProperties* ForceFeedbackPropertiesManager::FindProperties(
    KIV::eEngineInputManufacturer manufacturer) const {
  char name[512] = {};
  const KIV::Metadata::Enum* type = KIV::InputManufacturerType();
  const KIV::int32 value = manufacturer;
  // A maker without a printable name leaves the buffer empty, which leads to the default entry
  // below.
  if (type == nullptr || !type->ToString(&value, name, static_cast<int>(sizeof(name)), nullptr)) name[0] = 0;
  return FindProperties(name[0] != 0 ? CObjectId(name) : CObjectId());
}

const ForceFeedbackProperties* ForceFeedbackPropertiesManager::FindProperties(const char* productName) const {
  return FindProperties(CObjectId(productName));
}

const ForceFeedbackProperties* ForceFeedbackPropertiesManager::FindDeviceProperties(const KIV::CInputManager& input,
                                                                                    int device) const {
  KIV::SInputDeviceInfos infos;
  // A device the input manager cannot describe gets the default entry rather than a failure.
  if (!input.GetDeviceInfos(device, infos)) return FindProperties(CObjectId());
  char name[KIV::kInputDeviceNameSize * 2] = {};
  ZLXmlText::Utf16ToLatin1(infos.m_szName, name, static_cast<int>(sizeof(name)));
  return FindProperties(name);
}

// Start-up objects: these records exist before the first file that names them is read.
extern const KIV::Metadata::Class* const g_forcedForceFeedbackPropertiesClasses[];
// A const array at namespace scope would have internal linkage; the extern declaration above makes
// this one visible to other translation units.
const KIV::Metadata::Class* const g_forcedForceFeedbackPropertiesClasses[] = {
    ForceFeedbackProperties::GetMetadata(),
    ForceFeedbackPropertiesManager::GetMetadata()};
