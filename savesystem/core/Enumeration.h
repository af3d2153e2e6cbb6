#pragma once
// What an enumeration of save instances produces, and the list through which it travels from the
// save core's worker thread to the main thread.
//   SaveListEntry       an entry of such a list: its state and the kind that picks its converter;
//   EnumeratedInstance  the entry the device makes for one instance (or one slot of it);
//   EnumerationList     the list; whoever empties it deletes the entries.
#include "genericlib/CObjectId.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Types.h"
#include "savesystem/core/GuardedPointerList.h"
#include "savesystem/core/Operation.h"

namespace SaveSystem {

class SaveListEntry {
 public:
  enum EState : KIV::int32 { kUnset = 0, kValid = 1, kDamaged = 2, kNotPresent = 3 };

  SaveListEntry() = default;
  SaveListEntry(const SaveListEntry&) = delete;
  SaveListEntry& operator=(const SaveListEntry&) = delete;
  virtual ~SaveListEntry() = default;
  virtual CObjectId GetKindId() const = 0;
  // The instance name and slot that choosing the entry selects.
  virtual const char* GetInstanceName() const = 0;
  virtual KIV::int32 GetSlot() const = 0;

  KIV::int32 m_iState = kUnset;
};

class EnumeratedInstance : public SaveListEntry {
 public:
  static constexpr int kNameChars = 128;
  static constexpr int kDescriptionChars = 1024;
  struct HeaderTexts {
    char16_t m_Name[kNameChars] = {};
    char16_t m_Description[kDescriptionChars] = {};
  };

  // withTexts: the entry keeps the display name and description of the instance's header.
  EnumeratedInstance(const CObjectId& packageId, bool withTexts);
  ~EnumeratedInstance() override;

  CObjectId GetKindId() const override { return m_PackageId; }
  const char* GetInstanceName() const override { return m_Name.c_str(); }
  KIV::int32 GetSlot() const override { return m_iSlot; }

  // A zeroed buffer of the size stored under the element (replacing an older one), or null for size 0.
  KIV::uint8* AllocateElementBuffer(const CObjectId& elementId, KIV::uint64 size);
  // The data and byte count of the element's buffer; null and 0 when it has none.
  const KIV::uint8* GetElementData(const CObjectId& elementId) const;
  KIV::uint64 GetElementSize(const CObjectId& elementId) const;
  int GetElementCount() const { return m_Buffers.Count(); }

  void SetName(const char* name) { m_Name = name != nullptr ? name : ""; }
  void SetSlot(KIV::int32 slot) { m_iSlot = slot; }
  HeaderTexts* GetTexts() const { return m_pTexts; }

 private:
  class ElementBuffer;

  CObjectId m_PackageId;
  InstanceName m_Name;
  KIV::int32 m_iSlot = -1;
  HeaderTexts* m_pTexts = nullptr;
  KIV::MapArray<CObjectId, ElementBuffer*, CObjectIdLess> m_Buffers;
};

// BeginStreaming, Push, MergePending and EndStreaming are the list's BeginHold, Add, FlushPending and
// EndHold.
class EnumerationList : public GuardedPointerList<SaveListEntry> {
 public:
  void BeginStreaming(int reserve) { BeginHold(reserve); }
  bool Push(SaveListEntry* entry) { return Add(entry); }
  void MergePending() { FlushPending(); }
  void EndStreaming() { EndHold(); }
  // Removes every entry, from the last to the first, and deletes it.
  void DeleteAll();
};

}  // namespace SaveSystem
