#pragma once
// CZL_ZSoundMng: one movie's sounds: every sound character in creation order, those playing in
// start order, and the movie's stream format (SoundStreamHead).
#include "kiv/core/Types.h"

class CZL_ZFlashFile;
class CZL_ZPlayerSndMng;
class CZL_ZSound;
class CZL_SoundTemplate;

class CZL_ZSoundMng {
 public:
  struct SStreamFormat {
    KIV::uint8 playbackRate = 3;
    KIV::uint8 playbackSampleSize = 16;
    KIV::uint8 playbackChannels = 2;
    KIV::uint8 compression = 0;
    KIV::uint8 latencySeek = 0;
    KIV::uint8 streamRate = 3;
    KIV::uint8 streamSampleSize = 16;
    KIV::uint8 streamChannels = 2;
    KIV::uint32 sampleCount = 0;
  };

  CZL_ZSoundMng(CZL_ZFlashFile* file, CZL_ZPlayerSndMng* playerSounds);
  // The sounds that still exist forget the manager.
  ~CZL_ZSoundMng();
  CZL_ZSoundMng(const CZL_ZSoundMng&) = delete;
  CZL_ZSoundMng& operator=(const CZL_ZSoundMng&) = delete;

  CZL_SoundTemplate* FindSound(const char* name) const;
  // Every frame: advances the playing sounds' voices; a sound all of whose voices fell silent
  // leaves the playing list.
  void Update(float seconds);
  // Stops every voice; with hand over, playing menu voices go on in the player's slots instead
  // (stopped and destroyed when the five are taken). The playing list is emptied.
  void StopSounds(bool handOver);

  // The lists (the sounds keep themselves in them).
  void AddSound(CZL_ZSound* sound);
  void RemoveSound(CZL_ZSound* sound);
  // Appends the sound to the playing list unless it is there already.
  void AddPlaying(CZL_ZSound* sound);
  bool IsInPlayingList(const CZL_ZSound* sound) const;
  int CountPlaying() const;
  int CountSounds() const;
  CZL_ZSound* GetFirstSound() const { return m_pFirstSound; }
  CZL_ZSound* GetFirstPlaying() const { return m_pFirstPlaying; }

  SStreamFormat& GetStreamFormat() { return m_stream; }
  CZL_ZFlashFile* GetFile() const { return m_pFile; }
  CZL_ZPlayerSndMng* GetPlayerSounds() const { return m_pPlayerSounds; }

 private:
  void RemovePlaying(CZL_ZSound* sound);

  CZL_ZFlashFile* m_pFile;
  CZL_ZPlayerSndMng* m_pPlayerSounds;
  CZL_ZSound* m_pFirstSound = nullptr;
  CZL_ZSound* m_pFirstPlaying = nullptr;
  SStreamFormat m_stream;
};
