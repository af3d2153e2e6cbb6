#pragma once
// CZL_AmbientSoundsManager: the background ambience of a race, one song of "music\\ambience.alb"
// looped by a stream player on the environment channel while the ambience is wanted.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

class CZL_StreamPlayer;

class CZL_AmbientSoundsManager {
 public:
  static constexpr const char* kAlbumFile = "music\\ambience.alb";
  // Manager updates waited for at most for a stopped stream.
  static constexpr int kMaxStopUpdates = 10000;

  explicit CZL_AmbientSoundsManager(int songIndex);
  ~CZL_AmbientSoundsManager();
  CZL_AmbientSoundsManager(const CZL_AmbientSoundsManager&) = delete;
  CZL_AmbientSoundsManager& operator=(const CZL_AmbientSoundsManager&) = delete;

  void ReadScript();
  void SetChannel(const CObjectId& channelId);
  void Update(KIV::uint32 elapsedMs);
  void Release();

  CZL_StreamPlayer* GetPlayer() const { return m_pPlayer; }
  int GetSongIndex() const { return m_songIndex; }

  // Written by the sound manager, which arbitrates ambience and music.
  bool m_bPlaying = false;
  bool m_bActive = true;

 private:
  CZL_StreamPlayer* m_pPlayer = nullptr;
  int m_songIndex;
};
