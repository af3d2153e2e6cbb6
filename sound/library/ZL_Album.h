#pragma once
// CZL_Album: the songs of an album script (".alb", text-struct records: one album record, then one
// record per song) and the wave bank of the album's name, whose streams the songs play from when it
// holds them. The stream player plays an album's songs.
#include "genericlib/textstruct/RWStruct.h"

namespace KIV {
class CXWaveBank;
}

class CZL_Album {
 public:
  static constexpr int kMaxSongs = 30;
  static constexpr int kTextSize = 256;
  static constexpr const char* kInvalid = "INVALID";

  struct Song {
    char m_szFile[kTextSize] = {};
    char m_szFileAlt[kTextSize] = {};
    char m_szTitle[kTextSize] = {};
    char m_szAuthor[kTextSize] = {};
    int m_multichannel = 1;
    bool m_bPlayed = false;
    float m_fGain = 1.0f;
    int m_bankStreamIndex = 0;
    int m_altBankStreamIndex = 0;
    bool HasAlternate() const;
  };

  CZL_Album();
  virtual ~CZL_Album();
  CZL_Album(const CZL_Album&) = delete;
  CZL_Album& operator=(const CZL_Album&) = delete;

  // Reads the script's songs (kept whatever happens next) and the album's bank; true when the bank
  // loaded. With bReport, problems are reported and loading goes on.
  bool LoadAlbum(const char* albumFile, bool bReport);

  int GetSongCount() const { return m_songCount; }
  const Song* GetSong(int index) const { return index >= 0 && index < m_songCount ? &m_songs[index] : nullptr; }
  KIV::CXWaveBank* GetWaveBank() const { return m_pWaveBank; }

 protected:
  void ReleaseBank();

  KIV::CXWaveBank* m_pWaveBank = nullptr;
  int m_currentSong = -1;
  Song m_songs[kMaxSongs];
  CRWStruct m_reader;
  float m_fGain = 1.0f;
  int m_songCount = 0;
};
