#pragma once
// CZL_JukeBox: chooses the game's music by usage from "Music\\JukeBox.xml". Each preset binds an
// album to a usage and gets its own stream player; when the usage changes the playing album fades
// out, a number of frames pass, and the new usage's album starts with a fade-in.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

class CZL_StreamPlayer;
class CZL_XmlElement;

class CZL_JukeBox {
 public:
  static constexpr int kEntryCount = 14;
  static constexpr int kPlayerCount = 12;
  static constexpr int kUsageCount = 13;
  static constexpr const char* kFileName = "Music\\JukeBox.xml";

  struct Entry {
    int m_usage = -1;
    int m_player = -1;
    int m_playStyle = 6;
    float m_fGain = 1.0f;
    bool m_bPreload = false;
    KIV::uint8 m_reserved = 0;
    CObjectId m_channelId;
  };

  CZL_JukeBox() = default;
  CZL_JukeBox(const CZL_JukeBox&) = delete;
  CZL_JukeBox& operator=(const CZL_JukeBox&) = delete;

  bool Load(const char* fileName, bool bReport);
  // Once per frame with the current usage (-1 for none); true when it started an album or switched
  // the music off.
  bool SelectMusic(int usage, float elapsedSeconds, int startIndex);

  // The usage of a text of the file ("Menu" ... "Loading", any case), -1 for another text.
  static int UsageOfText(const char* text);

  const Entry& GetEntry(int index) const { return m_entries[index]; }
  int GetEntryCount() const { return m_entryCount; }
  CZL_StreamPlayer* GetPlayer(int index) const { return index >= 0 && index < kPlayerCount ? m_players[index] : nullptr; }
  int GetSelectedEntry() const { return m_selectedEntry; }
  int GetCurrentUsage() const { return m_currentUsage; }
  int GetWaitCounter() const { return static_cast<int>(m_waitCounter); }
  bool IsFadeEnabled() const { return m_bFadeEnabled; }

 private:
  void ReadPreset(CZL_XmlElement* preset, bool bReport);
  void ReadFadePreset(CZL_XmlElement* fade);
  void StopAllPlayers(float elapsedSeconds);
  void StartSelected(int startIndex);

  Entry m_entries[kEntryCount];
  bool m_bFadeEnabled = false;
  int m_attackTime = 0;
  int m_releaseTime = 0;
  KIV::uint32 m_pauseTime = 0;
  KIV::uint32 m_waitCounter = 0;
  CZL_StreamPlayer* m_players[kPlayerCount] = {};
  int m_entryCount = 0;
  int m_selectedEntry = -1;
  int m_currentUsage = -1;
  bool m_bAudioActive = false;
  bool m_bAudioActiveBefore = false;
};
