#pragma once
// VehicleTuningCatalog: the tuning records of the vehicles, one per tuning file (base entries) and one
// per pair of a base file and an override file read on top of it (layered entries). Records are read
// once and kept until the catalogue is destroyed (by the vehicle manager), so they survive between
// races; callers keep plain pointers to them.
//
// A tuning file is read key by key into a record reset to its defaults: "Vehicle", "Wheels", "Front",
// "Rear", "Engine", "InputFilter", "VehicleElement" and the game values at the top level. Unknown keys
// are skipped; a file that cannot be read leaves the record as it was. Paths are matched without
// regard to case; a path longer than kMaxPath characters is refused.
//
// Main thread only.
#include "vehicle/physics/GameVehicleProperties.h"

class CZL_XmlElement;

struct VehicleTuningEntry {
  static constexpr int kPathSize = 260;

  GameVehicleProperties properties;
  VehicleTuningEntry* next = nullptr;
  char path[kPathSize] = {};
  char overridePath[kPathSize] = {};  // empty for base entries
};

class VehicleTuningCatalog {
 public:
  static constexpr int kMaxPath = VehicleTuningEntry::kPathSize - 1;

  // Created empty on the first call.
  static VehicleTuningCatalog& GetInstance();
  // Frees the singleton with every entry (the next GetInstance makes a new one).
  static void DestroyInstance();

  // The entry of path: read on first use, returned unchanged afterwards, or reset and read again with
  // reload (a file refused then leaves the entry as it was). A refused path gives a record at its
  // defaults that no file fills.
  GameVehicleProperties* GetBaseRecord(const char* path, bool reload);
  // The entry of the pair: a copy of the base record with the override file read on top. With reload
  // the entry is rebuilt (the base reloaded too). A refused path gives the base record.
  GameVehicleProperties* GetLayeredRecord(const char* basePath, const char* overridePath, bool reload);
  // Frees every entry of both lists.
  void Destroy();

  // The first tuning file that is there but was not read (it does not read back as a document or
  // gives what ReadFile refuses): its record stayed at what it held. "" when none.
  const char* GetDamagedFile() const { return m_szDamagedFile; }

  int GetBaseCount() const { return Count(m_base); }
  int GetLayeredCount() const { return Count(m_layered); }

  // Reads one tuning file into record on top of what it holds; false (record unchanged, an error
  // naming the file and the field) when the file cannot be opened or parsed, its root element is not
  // the vehicle it is named after, or what it gives is refused (a value that is not finite or beyond
  // any vehicle's, a negative mass or torque, too many element records, an element identifier
  // repeated under another class).
  // refused (optional) tells a refused file from one that cannot be opened or parsed.
  static bool ReadFile(const char* path, GameVehicleProperties& record, bool* refused = nullptr);
  // Applies the children of a tuning document's root element.
  static void ReadRoot(CZL_XmlElement* root, GameVehicleProperties& record);

  // The path "Data\Physics\Vehicles\<folder>\<name>.xml" into out; false when it does not fit.
  static bool MakeTuningPath(char (&out)[VehicleTuningEntry::kPathSize], const char* folder, const char* name);

  // Use GetInstance; public for the engine allocator.
  VehicleTuningCatalog() = default;
  ~VehicleTuningCatalog() { Destroy(); }
  VehicleTuningCatalog(const VehicleTuningCatalog&) = delete;
  VehicleTuningCatalog& operator=(const VehicleTuningCatalog&) = delete;

 private:

  static int Count(const VehicleTuningEntry* head);
  static bool Fits(const char* path);
  void BuildLayered(VehicleTuningEntry& entry, bool reload);
  // Reads path into record; a file there that is not read is kept as the damaged one.
  void ReadKept(const char* path, GameVehicleProperties& record);

  VehicleTuningEntry* m_base = nullptr;
  VehicleTuningEntry* m_layered = nullptr;
  VehicleTuningEntry* m_refused = nullptr;  // the defaults handed out for refused paths
  char m_szDamagedFile[VehicleTuningEntry::kPathSize] = {};
};
