/*
 * Keeps ghosts in a flat list searched from the front by participant, at most one entry for each.
 * Add and Remove wrap Register and Unregister and tell the observers once the list has changed.
 * Their answers run the other way round: Register returns true on success, Add returns true when
 * nothing was added.
 */
#include "challenges/PhantomsRegister.h"

#include "challenges/Phantom.h"
#include "genericlib/meta/DescribeClass.h"

int PhantomsRegister::IndexOf(const CObjectId& participant) const {
  for (int i = 0; i < m_Entries.Count(); ++i) {
    if (m_Entries[i].participant == participant) return i;
  }
  return -1;
}

bool PhantomsRegister::Register(Phantom* phantom, const CObjectId& participant) {
  if (phantom == nullptr || IndexOf(participant) >= 0) return false;
  return m_Entries.PushBack(Entry{phantom, participant});
}

bool PhantomsRegister::Unregister(const CObjectId& participant) {
  const int index = IndexOf(participant);
  return index >= 0 && m_Entries.EraseAt(index);
}

bool PhantomsRegister::Add(Phantom* phantom) {
  if (phantom == nullptr) return true;
  const CObjectId participant = phantom->GetParticipantObjId();
  // A PushBack that fails inside Register ends here too, so no observer hears of a ghost that is
  // not listed.
  if (IndexOf(participant) >= 0 || !Register(phantom, participant)) return true;
  m_Publisher.Notify([phantom](PhantomsRegisterObserver& o) { o.OnPhantomAdded(phantom); });
  return false;
}

bool PhantomsRegister::Remove(const CObjectId& participant) {
  if (!Unregister(participant)) return true;
  // The entry is already gone, so Find called from an observer no longer returns this ghost.
  m_Publisher.Notify([&participant](PhantomsRegisterObserver& o) { o.OnPhantomRemoved(participant); });
  return false;
}

Phantom* PhantomsRegister::Find(const CObjectId& participant) const {
  const int index = IndexOf(participant);
  return index >= 0 ? m_Entries[index].phantom : nullptr;
}

KIV::Metadata::Class* PhantomsRegister::GetMetadata() {
  return DescribeClass<PhantomsRegister, kNotCreatable>({"PhantomsRegister"});
}
