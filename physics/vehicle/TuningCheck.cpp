/*
 * Decides whether a vehicle tuning may reach the simulation, and reads one from an XML document.
 * ReadTuningFile opens the document, matches its root element against the class chain, fills a
 * scratch record, passes that to CheckTuningRecord, and only then reads the same document again
 * into the caller's record. A refusal at any of the earlier stages leaves the caller's record
 * untouched. One comparison helper, blind to ASCII case, serves both the class-name and the
 * file-name test.
 */
#include "physics/vehicle/TuningCheck.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "genericlib/meta/RecordNumbers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/Property.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/vehicle/VehicleElement.h"
#include "xmllib/ZL_XmlDoc.h"

namespace Physics {

namespace {

const KIV::LogContext& TuningFileLog() {
  static const KIV::LogContext log("/PHYSICS/VEHICLE/TUNING");
  return log;
}

}  // namespace

// The record arrives untyped, so the class test has to precede the cast to
// Vehicle::DataProperties. The checks stop at the first fault, and error then describes that one.
bool CheckTuningRecord(const void* record, const KIV::Metadata::Class* cls, std::string& error) {
  if (record == nullptr || cls == nullptr || !cls->IsA(Vehicle::DataProperties::GetMetadata())) {
    error = "the record is not a vehicle tuning";
    return false;
  }
  // The sign tests further down are false for a NaN, so they lean on this sweep having run before
  // them.
  if (!CheckRecordNumbers(record, cls, error, kTuningValueLimit, "is beyond what a vehicle value can be")) return false;
  const auto& tuning = *static_cast<const Vehicle::DataProperties*>(record);
  if (tuning.m_vehicle.fMass < 0.0f) {
    error = "\"Vehicle/fMass\" must not be negative";
    return false;
  }
  for (const Wheel::Properties* wheel : {&tuning.m_front, &tuning.m_rear}) {
    if (wheel->fMass < 0.0f) {
      error = wheel == &tuning.m_front ? "\"Front/fMass\" must not be negative" : "\"Rear/fMass\" must not be negative";
      return false;
    }
  }
  if (tuning.m_engine.fMaxTorque < 0.0f) {
    error = "\"Engine/fMaxTorque\" must not be negative";
    return false;
  }
  if (tuning.m_elements.Count() > kMaxTuningElements) {
    error = "\"VehicleElement\" holds " + std::to_string(tuning.m_elements.Count()) + " records, more than " +
            std::to_string(kMaxTuningElements);
    return false;
  }
  // Each record is compared only with those after it, so error names the later one: records 1 and
  // 4 with the same id report VehicleElement[4] as repeating record 1. Null slots and empty
  // identifiers are passed over, so several records may go without an id.
  for (int i = 0; i < tuning.m_elements.Count(); ++i) {
    const VehicleElement::Properties* a = tuning.m_elements[i];
    if (a == nullptr || a->id.IsEmpty()) continue;
    for (int j = i + 1; j < tuning.m_elements.Count(); ++j) {
      const VehicleElement::Properties* b = tuning.m_elements[j];
      if (b != nullptr && b->id == a->id) {
        error = "\"VehicleElement[" + std::to_string(j) + "]/id\" repeats the identifier of record " + std::to_string(i);
        return false;
      }
    }
  }
  return true;
}

namespace {

// The root name against name[0, length), ASCII case ignored.
bool SameName(const char16_t* rootName, const char* name, size_t length) {
  if (rootName == nullptr || name == nullptr) return false;
  size_t i = 0;
  for (; i < length; ++i) {
    char16_t a = rootName[i];
    char b = name[i];
    if (a == 0) return false;
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    // The step through unsigned char keeps a byte above 127 from being sign-extended: 0xE9
    // compares as 0x00E9, not 0xFFE9.
    if (a != static_cast<char16_t>(static_cast<unsigned char>(b))) return false;
  }
  // The root name must end here too, or "MX250F" would pass for "MX250".
  return rootName[i] == 0;
}

// The root name against the class's name after its last "::", for the class and its parents.
bool RootNamesClass(const char16_t* rootName, const KIV::Metadata::Class* cls) {
  for (; cls != nullptr; cls = cls->GetParent()) {
    const char* name = cls->GetName();
    // Leaves name after the last "::", so "Physics::Vehicle::DataProperties" is compared as
    // "DataProperties".
    for (const char* p = name; *p != '\0'; ++p) {
      if (p[0] == ':' && p[1] == ':') name = p + 2;
    }
    if (SameName(rootName, name, std::strlen(name))) return true;
  }
  return false;
}

}  // namespace

bool TuningRootMatchesFile(const char16_t* rootName, const char* path) {
  if (rootName == nullptr || path == nullptr) return false;
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '/') name = p + 1;
  }
  const char* dot = std::strrchr(name, '.');
  return SameName(rootName, name, dot != nullptr ? static_cast<size_t>(dot - name) : std::strlen(name));
}

bool ReadTuningFile(const char* path, void* record, const KIV::Metadata::Class* cls) {
  if (path == nullptr || record == nullptr || cls == nullptr || cls->GetInstancer() == nullptr) return false;
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = manager != nullptr ? manager->OpenDocument(path, true) : nullptr;
  if (doc == nullptr) return false;
  bool ok = manager->ReadOrWrite(doc, false) && doc->GetRoot() != nullptr;
  if (ok && !RootNamesClass(doc->GetRoot()->GetNameW(), cls)) {
    TuningFileLog().Error("%s: the root element is not \"DataProperties\"; the tuning stays", path);
    ok = false;
  }
  if (ok) {
    void* scratch = cls->GetInstancer()->Create();
    std::string error;
    XmlMetadataReader reader;
    // Short-circuiting matters: the check runs only on a scratch record that exists and was read.
    ok = scratch != nullptr && reader.ReadElement(doc->GetRoot(), scratch, cls) == scratch &&
         CheckTuningRecord(scratch, cls, error);
    if (scratch != nullptr) cls->GetInstancer()->Destroy(scratch);
    if (!ok) TuningFileLog().Error("%s: %s; the tuning stays", path, error.empty() ? "not read" : error.c_str());
  }
  if (ok) {
    XmlMetadataReader reader;
    ok = reader.ReadElement(doc->GetRoot(), record, cls) == record;
  }
  manager->Close(doc);
  return ok;
}

}  // namespace Physics
