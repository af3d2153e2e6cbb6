#pragma once
// PhantomsRegister: the race's registry of ghosts ("Race.PhantomRegistry"). Each registrant enters its
// ghost with the participant it stands for and takes it out again by that participant; the registry
// never deletes a ghost.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

class Phantom;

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
  Phantom* Find(const CObjectId& participant) const;
  int GetCount() const { return m_Entries.Count(); }

  static KIV::Metadata::Class* GetMetadata();

 private:
  struct Entry {
    Phantom* phantom;
    CObjectId participant;
  };
  int IndexOf(const CObjectId& participant) const;

  KIV::CGrowableArray<Entry> m_Entries;
};
