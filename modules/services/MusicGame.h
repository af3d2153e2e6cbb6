#pragma once
// MusicGame: the menu ambience music. A track played becomes the sound manager's ambience at once;
// Stop silences it and keeps it for Resume. Created by the start-up controller, it keeps its tracks
// across the menus.
#include "modules/ModuleInterfaces.h"

class CZL_SoundManager;

class MusicGame : public IMusicGame {
 public:
  static const ClassID s_ClassID;  // "MusicGame", parent "IMusicGame"
  static constexpr int kNoTrack = -1;

  // The sound manager the music goes to (the game's one when null; nothing without any).
  explicit MusicGame(CZL_SoundManager* sounds = nullptr) : m_pSounds(sounds) {}

  const ClassID& GetClassID() const override { return s_ClassID; }
  void Play(int track) override;
  void Stop() override;
  void Resume() override;

  int GetCurrentTrack() const { return m_iCurrentTrack; }
  int GetResumeTrack() const { return m_iResumeTrack; }

 private:
  // The ambience track, applied by an update of no time.
  void Select(int track);

  CZL_SoundManager* m_pSounds;
  int m_iCurrentTrack = kNoTrack;
  int m_iResumeTrack = kNoTrack;
};
