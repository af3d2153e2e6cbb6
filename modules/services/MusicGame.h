#pragma once
// MusicGame: the menu ambience music. A track played becomes the sound manager's ambience at once;
// Stop silences it and keeps it for Resume. Created by the start-up controller, it keeps its tracks
// across the menus. The menu states' music tags change the ambience without it: a track found playing
// that it did not select is taken as the current one, so Stop keeps what the player hears.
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
  CZL_SoundManager* Sounds() const;
  // The ambience track, applied by an update of no time.
  void Select(int track);
  // The current track becomes the one playing when another caller changed the ambience.
  void FollowAmbience();

  CZL_SoundManager* m_pSounds;
  int m_iCurrentTrack = kNoTrack;
  int m_iResumeTrack = kNoTrack;
  // The ambience track last selected here.
  int m_iSelectedTrack = kNoTrack;
};
