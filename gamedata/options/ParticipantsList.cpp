/*
 * Keeps a pool of participants in one array: the first used pairs are handed out, the rest are
 * free. Handing out takes the pair at used, or grows the array when none is free; taking back
 * resets the participant and moves its pair to the end, so the object and its add-ons serve again.
 * Stored creators decide which add-ons a new participant gets. The list owns the participants, and
 * they own their add-ons.
 */
#include "gamedata/options/ParticipantsList.h"

#include "genericlib/MemoryHelpers.h"

namespace GameData {

const ClassID ParticipantAddOn::s_ClassID("ParticipantAddOn", nullptr);
// The parent pointer lets FindAddOn, through IsA, accept a vehicle add-on when asked for the base
// class.
const ClassID VehicleInfoAddOn::s_ClassID("VehicleInfoAddOn", &ParticipantAddOn::s_ClassID);

KIV::uint8 VehicleInfoAddOn::GetStatusFlags() const {
  if (m_pOwner == nullptr) return 0;
  struct Bit {
    KIV::uint8 mask;
    KIV::uint8 status;
  };
  // A mask counts only when all its bits are set, and the hits are or-ed: flags 0x09 give 0x01 |
  // 0x02 = 0x03.
  static constexpr Bit kBits[] = {{0x01, 0x01}, {0x02, 0x20}, {0x08, 0x02}, {0x04, 0x40}, {0x16, 0x80}};
  KIV::uint8 status = 0;
  for (const Bit& bit : kBits) {
    if (m_pOwner->HasAllFlagBits(bit.mask)) status = static_cast<KIV::uint8>(status | bit.status);
  }
  return status;
}

Participant::~Participant() {
  for (ParticipantAddOnPairStruct& pair : ParticipantinfoAddOns) MemDelete(pair.m_pAddOn);
  ParticipantinfoAddOns.Free();
}

bool Participant::AddAddOn(ParticipantAddOn* addOn) {
  if (addOn == nullptr) return false;
  ParticipantAddOnPairStruct pair;
  pair.m_ClassID = addOn->GetClassID();
  pair.m_pAddOn = addOn;
  if (!ParticipantinfoAddOns.PushBack(pair)) {
    MemDelete(addOn);
    return false;
  }
  addOn->m_pOwner = this;
  return true;
}

ParticipantAddOn* Participant::FindAddOn(const ClassID& classId) const {
  for (const ParticipantAddOnPairStruct& pair : ParticipantinfoAddOns) {
    if (pair.m_ClassID.IsA(classId)) return pair.m_pAddOn;
  }
  return nullptr;
}

void Participant::Reset() {
  flags = 0;
  id = GetEmptyParticipant();
  for (ParticipantAddOnPairStruct& pair : ParticipantinfoAddOns) {
    if (pair.m_pAddOn != nullptr) pair.m_pAddOn->Reset();
  }
}

// No creator is stored yet, so these participants have no add-ons until AttachAddOnKind runs. If
// one cannot be made or stored, the loop stops and max holds the number kept.
ParticipantsList::ParticipantsList(int slots) {
  for (int i = 0; i < slots; ++i) {
    ParticipantPairStruct pair;
    pair.m_pParticipant = CreateParticipant();
    if (pair.m_pParticipant == nullptr || !Participants.PushBack(pair)) {
      MemDelete(pair.m_pParticipant);
      break;
    }
    ++max;
  }
}

ParticipantsList::~ParticipantsList() {
  used = 0;
  while (Participants.Count() > 0) {
    MemDelete(Participants.Back().m_pParticipant);
    Participants.PopBack();
    --max;
  }
  Participants.Free();
  m_Creators.Free();
}

Participant* ParticipantsList::CreateParticipant() const {
  Participant* participant = MemNew<Participant>();
  if (participant == nullptr) return nullptr;
  for (AddOnCreator creator : m_Creators) participant->AddAddOn(creator());
  return participant;
}

Participant* ParticipantsList::AddParticipant(const ParticipantId& id) {
  if (used >= Participants.Count()) {
    ParticipantPairStruct pair;
    pair.m_pParticipant = CreateParticipant();
    if (pair.m_pParticipant == nullptr) return nullptr;
    if (!Participants.PushBack(pair)) {
      MemDelete(pair.m_pParticipant);
      return nullptr;
    }
    ++max;
  }
  // The pair at used is the first free one: with 2 of 4 handed out, index 2 goes out and used
  // becomes 3.
  ParticipantPairStruct& pair = Participants[used++];
  pair.m_Id = id;
  pair.m_pParticipant->id = id;
  return pair.m_pParticipant;
}

bool ParticipantsList::RemoveParticipant(const ParticipantId& id) {
  // Only handed-out pairs: a free slot carries the empty identifier and is not taken back again.
  if (id == GetEmptyParticipant()) return false;
  for (int i = 0; i < used && i < Participants.Count(); ++i) {
    if (Participants[i].m_Id != id) continue;
    // Copied first, since EraseAt drops the pair and closes the gap. With A, B, C handed out and F
    // free, removing A leaves B, C, F, A and used 2, so indexes for GetParticipant shift.
    ParticipantPairStruct freed = Participants[i];
    freed.m_pParticipant->Reset();
    freed.m_Id = GetEmptyParticipant();
    Participants.EraseAt(i);
    Participants.PushBack(freed);  // the slot just freed leaves room
    --used;
    return true;
  }
  return false;
}

// The empty identifier finds the first free participant, if there is one.
Participant* ParticipantsList::FindParticipant(const ParticipantId& id) const {
  for (const ParticipantPairStruct& pair : Participants) {
    if (pair.m_Id == id) return pair.m_pParticipant;
  }
  return nullptr;
}

Participant* ParticipantsList::GetParticipant(int index) const {
  return index >= 0 && index < used && index < Participants.Count() ? Participants[index].m_pParticipant : nullptr;
}

bool ParticipantsList::Contains(const ParticipantId& id) const {
  for (int i = 0; i < used && i < Participants.Count(); ++i) {
    if (Participants[i].m_Id == id) return true;
  }
  return false;
}

bool ParticipantsList::AttachAddOnKind(AddOnCreator creator) {
  if (creator == nullptr || !m_Creators.PushBack(creator)) return false;
  // Existing participants get the add-on here; later ones get it in CreateParticipant from the
  // stored creator.
  for (ParticipantPairStruct& pair : Participants) pair.m_pParticipant->AddAddOn(creator());
  return true;
}

}  // namespace GameData
