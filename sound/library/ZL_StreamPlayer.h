#pragma once
// CZL_StreamPlayer: plays the songs of one album, one at a time, on one sound stream. The play style
// picks the next song; a song's end is followed by the next one about 5 seconds later. Starts and
// stops can fade; the player's gain and the song's gain apply, and the player follows its channel.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"
#include "sound/library/ZL_Album.h"

class CZL_SoundStream;

class CZL_StreamPlayer : public CZL_Album {
 public:
  static constexpr int kMaxStyle = 6;
  static constexpr int kAdvanceDelayMs = 5000;

  explicit CZL_StreamPlayer(int slot);
  ~CZL_StreamPlayer() override;

  // alternate: 1 plays alternate files from now on, 0 the main ones, -1 keeps the last choice.
  void Play(int index, int alternate);
  void Stop(bool bRelease);
  void SetPlayStyle(int style);
  int GetPlayStyle() const { return m_playStyle; }
  void SetGain(float gain);
  float GetGain() const { return m_fGain; }
  void EnableFade(bool bEnable);
  bool IsFading() const { return m_bFading; }
  void SetfadeTime(int ms);
  int GetState() const;
  bool IsPlaying() const;
  void GetSongName(char* buffer, int size) const;
  int SelectNextSong(bool atEnd);
  void Update(KIV::uint32 elapsedMs);

  int GetSlot() const { return m_slot; }
  int GetCurrentSong() const { return m_currentSong; }
  CZL_SoundStream* GetStream() const { return m_pStream; }
  bool IsSongPlayed(int index) const { return index >= 0 && index < m_songCount && m_songs[index].m_bPlayed; }

  // Written by the jukebox before Play, handed to the stream on every Play.
  CObjectId m_channelId;

 private:
  int RandomUnplayedSong() const;
  void EndCycle();
  void ClearPlayed();

  CZL_SoundStream* m_pStream = nullptr;
  float m_fTargetGain = 1.0f;
  int m_slot;
  int m_playStyle = 0;
  bool m_bFading = false;
  bool m_bStopAtFadeEnd = false;
  bool m_bAutoAdvance = false;
  int m_fadeElapsed = 0;
  int m_fadeTime = 0;
  bool m_bEndHandled = false;
  int m_silenceTimer = 0;
  int m_playedCount = 0;
  bool m_bRandomChosen = false;
  bool m_bUseAlternate = false;
  bool m_bSelectionMade = false;
};
