#pragma once
// The configured records of the save system: packages and their files, the platform properties,
// the binder groups of the binders file and the behaviour flows of the flows file.
#include "genericlib/CObjectId.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Types.h"
#include "kiv/meta/GVariant.h"

namespace SaveSystem {

class SaveFileDescriptor {
 public:
  enum EType : KIV::uint32 { kTypeHeader = 1, kTypeBody = 2, kTypeInternal = 4 };
  enum EContains : KIV::int32 { kContainsSerializable = 1, kContainsMemory = 2, kContainsFile = 3 };
  static constexpr int kMaxShortText = 31;

  SaveFileDescriptor() = default;
  ~SaveFileDescriptor();
  SaveFileDescriptor(const SaveFileDescriptor&) = delete;
  SaveFileDescriptor& operator=(const SaveFileDescriptor&) = delete;

  void SetDefaultTarget(const char* path);
  const char* GetDefaultTarget() const { return m_pDefaultTarget; }

  CObjectId m_Id;
  char* m_pDefaultTarget = nullptr;  // owned; null when absent
  char m_szFileName[kMaxShortText + 1] = {};
  bool m_bIsNotSlottable = false;
  bool m_bHasDependencyGroup = false;
  bool m_bIsSecured = false;
  bool m_bHasFixedSize = false;
  bool m_bHasMaximumSize = false;
  bool m_bSkipOnLoad = false;
  bool m_bIsChuncked = false;
  KIV::int32 m_iSizeKB = 0;  // FixedSizeKB or MaximumSizeKB, whichever came last
  KIV::int32 m_iChunckSizeKB = 0;
  KIV::uint32 m_uiDependencyGroup = 0;
  KIV::uint32 m_uiType = 0;
  KIV::int32 m_iContains = 0;
};

class PackageDescriptor {
 public:
  static constexpr int kMaxShortText = 31;

  PackageDescriptor() = default;
  ~PackageDescriptor();
  PackageDescriptor(const PackageDescriptor&) = delete;
  PackageDescriptor& operator=(const PackageDescriptor&) = delete;

  // The save file of that id, or null; index (optional) receives its element index.
  const SaveFileDescriptor* FindSaveFile(const CObjectId& id, int* index = nullptr) const;

  CObjectId m_PackageId;
  bool m_bHasUserDefinedName = false;
  bool m_bHasUserDefinedDescription = false;
  TextLib::TextEntry m_UIName;
  TextLib::TextEntry m_DashBoardFixedName;
  TextLib::TextEntry m_DashBoardFixedDescription;
  bool m_bIsNecessary = false;
  bool m_bIsAutosave = false;
  bool m_bIsMultiSlot = false;
  bool m_bAllSlotsNeededOnCreation = false;
  bool m_bIsMultiInstance = false;
  KIV::int32 m_iMaxMultiInstancePackages = 0;
  KIV::int32 m_iNumSlots = 0;
  char m_szPackagePrefix[kMaxShortText + 1] = {};
  char m_szName[kMaxShortText + 1] = {};
  bool m_bIsCopyable = false;
  bool m_bIsAsync = false;
  bool m_bUseGameUI = false;
  KIV::CGrowableArray<SaveFileDescriptor*> m_SaveFiles;  // owned, in element order
};

struct PlatformProperties {
  bool m_bCanHaveStreammableFiles = false;
  bool m_bUseFilesMaxSizeOnCheckSpace = false;
  bool m_bDisableAutosaveOnError = true;
};

struct BinderGroup {
  CObjectId m_GroupId;
  KIV::CGrowableArray<CObjectId> m_FileIds;

  bool HasFile(const CObjectId& id) const;
};

struct BehaviourFlow {
  KIV::MapArray<CObjectId, KIV::GVariant, CObjectIdLess> m_Params;
  KIV::CGrowableArray<CObjectId> m_Behaviours;
};

// Package id -> owned descriptor, in ascending id order.
using PackageMap = KIV::MapArray<CObjectId, PackageDescriptor*, CObjectIdLess>;

}  // namespace SaveSystem
