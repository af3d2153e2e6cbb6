#pragma once
// The save devices: where the instances of the packages are stored.
//
// SaveSystem::PC_SaveDevice keeps them as files under "<application data>\Saves\":
//   single-slot package  one container file "<root><instance>";
//   multi-slot package   a folder "<root><instance>" holding the container "Main" (the header and the
//                        files marked IsNotSlottable) and one container per used slot, "0", "1", ...
//
// Container (little-endian): [name 256 bytes UTF-16 | description 2048 bytes UTF-16] (with header
// only), the element blocks back to back, N (uint32), N directory entries of 64 bytes, D (uint64,
// = 64 * N + 12). A container is written to "<path>.~tmp", flushed and renamed over the old file,
// so an interrupted save leaves the previous one whole. Loading checks every size and offset against
// the file before anything reaches a target.
//
// The core calls the device on its worker thread; the instance map is guarded by its own lock, so the
// main thread may ask for instance states and counts meanwhile.
#include <bitset>
#include <map>
#include <mutex>
#include <string>

#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"
#include "savesystem/SaveResult.h"
#include "savesystem/core/Operation.h"
#include "savesystem/layer/Descriptors.h"

namespace SaveSystem {

class ElementTarget;
class EnumeratedInstance;
class SaveListEntry;
class TextDeviceTarget;

// Where an enumeration running on the worker thread hands its entries, reports its progress and
// learns that it must stop.
class IEnumerationOutput {
 public:
  virtual ~IEnumerationOutput() = default;
  // Takes the entry.
  virtual void Push(SaveListEntry* entry) = 0;
  virtual void Progress() = 0;
  virtual bool IsCancelRequested() = 0;
};

struct InstanceEntry {
  static constexpr int kMaxSlots = 256;
  KIV::int32 m_iState = 1;
  InstanceName m_Name;
  std::bitset<kMaxSlots> m_UsedSlots;
};

struct ContainerEntry {
  static constexpr int kSize = 64;
  static constexpr int kNameSize = 32;
  char m_szName[kNameSize] = {};
  KIV::uint64 m_uiSize = 0;
  KIV::uint64 m_uiOffset = 0;
};

struct DeviceOperation {
  struct ElementSlot {
    const SaveFileDescriptor* m_pFile = nullptr;
    ElementTarget* m_pTarget = nullptr;  // owned
  };
  static constexpr int kNameChars = 128;
  static constexpr int kDescriptionChars = 1024;

  DeviceOperation() = default;
  ~DeviceOperation();
  DeviceOperation(const DeviceOperation&) = delete;
  DeviceOperation& operator=(const DeviceOperation&) = delete;

  KIV::int32 m_iSlot = -1;
  InstanceName m_InstanceName;
  char16_t m_DisplayName[kNameChars] = {};
  char16_t m_Description[kDescriptionChars] = {};
  TextDeviceTarget* m_pNameTarget = nullptr;         // owned
  TextDeviceTarget* m_pDescriptionTarget = nullptr;  // owned
  const PackageDescriptor* m_pPackage = nullptr;
  KIV::CGrowableArray<ElementSlot> m_Elements;
};

class BaseSaveDevice {
 public:
  using InstanceList = KIV::CGrowableArray<InstanceEntry>;

  BaseSaveDevice() = default;
  virtual ~BaseSaveDevice();
  BaseSaveDevice(const BaseSaveDevice&) = delete;
  BaseSaveDevice& operator=(const BaseSaveDevice&) = delete;
  // May adjust a name filter before instances are counted.
  virtual void FilterHook(char* /*filter*/) {}

  // Instance state, or DELETED when the package or the instance is not in the map.
  KIV::int32 GetInstanceState(const CObjectId& packageId, const char* name) const;
  // Instances whose name, without the package name, contains the filter (null: all); for a
  // multi-slot package the used slots from first (below 0: 0) to last (below 0: the last slot).
  int CountInstances(const PackageDescriptor* package, const CObjectId& packageId, const char* filter, int first,
                     int last);
  KIV::uint64 GetPackageSize(const CObjectId& packageId) const;
  // A copy of the package's instance list (empty when none).
  InstanceList GetInstances(const CObjectId& packageId) const;

 protected:
  // Adds or updates an instance; slot -1 marks none.
  void AddInstance(const PackageDescriptor& package, const char* name, KIV::int32 state, KIV::int32 slot);
  void RemoveInstance(const CObjectId& packageId, const char* name, KIV::int32 slot);
  void CreateInstanceLists(const PackageMap& packages);

  mutable std::recursive_mutex m_MapLock;
  KIV::MapArray<CObjectId, InstanceList*, CObjectIdLess> m_InstanceMap;
  KIV::MapArray<CObjectId, KIV::uint64, CObjectIdLess> m_SizeMap;
};

class PC_SaveDevice : public BaseSaveDevice {
 public:
  static constexpr int kMaxRoot = 255;
  static constexpr KIV::uint64 kHeaderBytes = 2304;
  static constexpr KIV::uint64 kNameBytes = 256;

  PC_SaveDevice() = default;
  ~PC_SaveDevice() override;

  // Opens the saves folder "<folder>\\Saves\\": the temporary files an interrupted save left there
  // and in its slot folders are removed at once, before anything lists or reads a save.
  void SetRoot(const char* folder);
  const char* GetRoot() const { return m_szRoot; }
  void SetPackages(const PackageMap* packages);
  void CreateSizeEntries();

  EResult CheckSpace(DeviceOperation& operation);
  // size: the size of the saved instance (or what it needed when space was lacking).
  EResult Save(DeviceOperation& operation, KIV::uint64& size);
  EResult Load(DeviceOperation& operation, KIV::int32 typeMask);
  EResult Delete(DeviceOperation& operation);
  EResult Count(const CObjectId& packageId, KIV::int32& count) const;
  // One entry per listed name, or per instance of the package's list from first up to the limit
  // (below 0 or past the count: the count); a multi-slot instance gives one entry per slot. With a
  // type mask the instance's containers are checked, their header texts and the elements that have
  // memory targets read into the entry; without one only the instance map is read. CANCELLED once a
  // cancel is asked for; SUCCESS whatever single instances give.
  EResult Enumerate(DeviceOperation& operation, KIV::int32 typeMask, IEnumerationOutput& output,
                    const InstanceNameList* names, int first, int limit);
  EResult FillInstanceMap();
  EResult CleanInstanceMap();
  KIV::uint64 GetFreeBytes() const;
  EResult GetFileSize(const char* path, KIV::uint64& size) const;

  // Maps a system error number to a result.
  static EResult MapError(int error);
  // The instance name an operation works on: the package name, a given name of a multi-instance
  // package that extends it, or a new name; INVALID_REQUEST for a name unfit for a path.
  static EResult MakeInstanceName(const PackageDescriptor& package, InstanceName& name);
  // The generated part of a new multi-instance name: minutes since 2000 and the random number, both
  // in base 36, from the given clock values.
  static void AppendGeneratedName(InstanceName& name, KIV::int64 minutesSince2000, KIV::uint32 seed);

 private:
  void RemoveStaleTemporaries() const;
  struct Container;
  static bool InPart(const SaveFileDescriptor* file, int part);
  std::string InstancePath(const char* name) const;
  // needed: what the container takes on the disk.
  // part: which files of the package the container holds.
  enum EPart : int { kPartAll = 0, kPartMain = 1, kPartSlot = 2 };
  EResult WriteContainer(const std::string& path, DeviceOperation& operation, bool withHeader, EPart part,
                         KIV::uint64& needed);
  // sizes: whether the stored blocks must also fit the operation's files (a load); without, only the
  // container's own layout is read.
  EResult ReadContainer(const std::string& path, const DeviceOperation& operation, bool withHeader, EPart part,
                        Container& container, bool sizes = true) const;
  EResult LoadContainer(const std::string& path, DeviceOperation& operation, const Container& container) const;
  KIV::uint64 ElementSize(const DeviceOperation::ElementSlot& element) const;
  EResult EnumerateInstance(const char* name, DeviceOperation& operation, KIV::int32 typeMask,
                            IEnumerationOutput& output);
  // Reads one instance (or one slot of it) into the entry and sets its state; SUCCESS also for a
  // missing or damaged instance, any other result ends the instance.
  EResult ExamineInstance(DeviceOperation& operation, EnumeratedInstance& item) const;
  EResult ReadIntoEntry(const std::string& path, DeviceOperation& operation, const Container& container,
                        EnumeratedInstance& item) const;
  void FillHeaderTexts(DeviceOperation& operation) const;
  // Whether the container's own layout reads (its size, directory and blocks agree), whatever
  // package it belongs to, and no load found one of its blocks damaged.
  bool ContainerLayoutReads(const std::string& path, bool withHeader) const;

  // A container found damaged in a block by a load (its own layout reads well): a save does not
  // replace it unasked, whatever the load's caller made of the refusal; a delete or a good load ends it.
  void MarkDamaged(const std::string& path, const char* block) const;
  void ForgetDamaged(const std::string& path, bool withSlots) const;
  // The block found damaged in the container, or empty.
  std::string FindDamaged(const std::string& path) const;

  char m_szRoot[kMaxRoot + 1] = {};
  const PackageMap* m_pPackages = nullptr;
  mutable std::mutex m_DamagedLock;
  mutable std::map<std::string, std::string> m_DamagedBlocks;
};

}  // namespace SaveSystem
