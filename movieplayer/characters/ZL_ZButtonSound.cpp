#include "movieplayer/characters/ZL_ZButtonSound.h"

#include "movieplayer/parser/ZL_ZCharacterMng.h"

bool CZL_ZButtonSound::Read(const Kzf::TagView& tag, CZL_ZCharacterMng* characters) {
  Kzf::Reader r(tag);
  const KIV::uint16 button = r.U16();
  Slot slots[kSlotCount];
  for (Slot& slot : slots) {
    slot.soundId = r.U16();
    if (slot.soundId != 0) Kzf::ReadSoundInfo(r, &slot.info);
  }
  if (!r.Ok()) return false;
  m_uButtonId = button;
  m_pButton = characters != nullptr ? characters->GetCharacter(button) : nullptr;
  for (int i = 0; i < kSlotCount; ++i) {
    m_slots[i] = slots[i];
    // Decoded only once the whole body was read: an envelope that leaves the body is never touched.
    if (slots[i].soundId != 0) m_slots[i].soundInfo = CZL_ZSoundInfo::FromRecord(slots[i].info);
    if (slots[i].soundId != 0 && characters != nullptr) m_slots[i].sound = characters->GetCharacter(slots[i].soundId);
  }
  return true;
}
