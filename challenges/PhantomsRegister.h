#pragma once
// PhantomsRegister: the race's registry of ghosts ("Race.PhantomRegistry"). Each registrant enters its
// ghost with the participant it stands for and takes it out again by that participant; the registry
// never deletes a ghost.
#include "genericlib/CObjectId.h"
#include "genericlib/events/Publisher.h"
#include "kiv/core/GrowableArray.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

class Phantom;

// Told when a ghost joins or leaves the register (the graphic side starts and stops its trajectory).
class PhantomsRegisterObserver {
 public:
  virtual ~PhantomsRegisterObserver() = default;
  virtual void OnPhantomAdded(Phantom* phantom) = 0;
  virtual void OnPhantomRemoved(const CObjectId& participant) = 0;
  // The ghost drawn for participant a is handed to participant b under key.
  virtual void OnPhantomHandedOver(const CObjectId& a, const CObjectId& b, KIV::uint64 key) {
    (void)a;
    (void)b;
    (void)key;
  }
};

class PhantomsRegister {
 public:
  PhantomsRegister() = default;
  ~PhantomsRegister() { m_Entries.Free(); }
  PhantomsRegister(const PhantomsRegister&) = delete;
  PhantomsRegister& operator=(const PhantomsRegister&) = delete;

  // False for a null ghost or a participant registered already.
  bool Register(Phantom* phantom, const CObjectId& participant);
  // The ghost of the participant leaves the registry; false when there is none.
  bool Unregister(const CObjectId& participant);
  // The ghost under its configuration's participant, the observers told. True (nothing changes, no
  // one told) when that participant is listed already or the ghost is null.
  bool Add(Phantom* phantom);
  // The participant's ghost leaves (not destroyed), the observers told. True (no one told) when no
  // ghost of that participant is listed.
  bool Remove(const CObjectId& participant);
  Phantom* Find(const CObjectId& participant) const;
  // The ghost of entry index (null beyond the count).
  Phantom* GetAt(int index) const { return index >= 0 && index < m_Entries.Count() ? m_Entries[index].phantom : nullptr; }
  PublisherHelper<PhantomsRegisterObserver>& GetPublisher() { return m_Publisher; }
  int GetCount() const { return m_Entries.Count(); }

  static KIV::Metadata::Class* GetMetadata();

 private:
  struct Entry {
    Phantom* phantom;
    CObjectId participant;
  };
  int IndexOf(const CObjectId& participant) const;

  KIV::CGrowableArray<Entry> m_Entries;
  PublisherHelper<PhantomsRegisterObserver> m_Publisher;
};
