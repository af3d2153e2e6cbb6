#pragma once
// The sound tag reader: DefineSound makes a sound character, StartSound plays one (not while the
// timeline is seeking: frames passed over make no sound), SoundStreamHead sets the movie's stream
// format. Each checks its fields against the body and ignores a tag too short for them.
#include "movieplayer/parser/ZL_ZBinParser.h"

class CZL_ZSoundMng;

class CZL_ZBinSound : public CZL_ZBinBaseParserObj {
 public:
  CZL_ZBinSound(CZL_ZBinParser* parser, CZL_ZFlashFile* file, CZL_ZSoundMng* sounds)
      : CZL_ZBinBaseParserObj(parser, file), m_pSounds(sounds) {}
  bool ParseTag(const Kzf::TagView& tag) override;

  void SetStartSounds(bool on) { m_bStartSounds = on ? 1 : 0; }
  bool IsStartingSounds() const { return m_bStartSounds != 0; }

 private:
  void DefineSound(const Kzf::TagView& tag);
  void StartSound(const Kzf::TagView& tag);
  void SoundStreamHead(const Kzf::TagView& tag);

  CZL_ZSoundMng* m_pSounds;
  KIV::uint8 m_bStartSounds = 1;
};
