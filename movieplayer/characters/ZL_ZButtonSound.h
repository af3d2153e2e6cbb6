#pragma once
// CZL_ZButtonSound: the sounds of a button (DefineButtonSound), one slot per state change: over-up
// to idle, idle to over-up, over-up to over-down, over-down to over-up.
#include "kiv/core/Types.h"
#include "movieplayer/format/KzfFormat.h"
#include "movieplayer/sound/ZL_ZSoundInfo.h"

class CZL_ZCharacter;
class CZL_ZCharacterMng;

class CZL_ZButtonSound {
 public:
  static constexpr int kSlotCount = 4;
  struct Slot {
    KIV::uint16 soundId = 0;
    CZL_ZCharacter* sound = nullptr;
    Kzf::SoundInfo info;
    CZL_ZSoundInfo soundInfo;  // the record decoded, played with the sound
  };

  // Reads the tag's body: the button id, then four sound ids, each but 0 followed by its sound-info
  // record; the characters come from the movie's dictionary. False (nothing kept) for a body too
  // short for its fields.
  bool Read(const Kzf::TagView& tag, CZL_ZCharacterMng* characters);

  KIV::uint16 GetButtonId() const { return m_uButtonId; }
  CZL_ZCharacter* GetButton() const { return m_pButton; }
  const Slot& GetSlot(int index) const { return m_slots[index]; }
  Slot& GetSlot(int index) { return m_slots[index]; }

 private:
  KIV::uint16 m_uButtonId = 0;
  CZL_ZCharacter* m_pButton = nullptr;
  Slot m_slots[kSlotCount];
};
