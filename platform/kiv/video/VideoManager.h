#pragma once
// The engine's full-screen video players, headless.
//
// A video file of this engine is a small text: its first word is "frames" and its second the number
// of frames the video lasts ("frames 90"); the rest of the file is ignored. Any other file (an encoded
// video: nothing is decoded) lasts kDefaultLengthFrames. A playing video advances
// one frame per engine frame (CVideoManager::AdvanceFrame, called by the frame loop) and stops at its
// end unless it loops. Nothing is decoded or drawn: what the game asked for (file, rectangle, target,
// volume, audio, loop) is kept so that tests can read it back.
//
// Players are made by CVideoManager::Create and given back with Release; every call runs on the
// game's main thread.
#include <mutex>
#include <string>
#include <vector>

#include "kiv/core/Types.h"

namespace KIV {

class KIV_API IVideoPlayer {
 public:
  enum EPlaybackState : int32 { kStateStopped = 0, kStatePaused = 1, kStatePlaying = 2 };
  // The length of a video whose file gives none: five seconds of frames at 60 per second.
  static constexpr uint32 kDefaultLengthFrames = 300;

  // Opens the video file (read through the current file system). False, with an error naming the
  // file, when it cannot be read, is empty or has a damaged length header; the player is then stopped and
  // holds no video. The shared buffer is the allocator the frames would be decoded into (kept only).
  virtual bool Open(const char* path, bool audio, bool loop, void* sharedBuffer) = 0;
  // From the start (or from where Pause left it).
  virtual void Play() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void Stop() = 0;
  virtual void Rewind() = 0;
  // 0 silent .. 1 full.
  virtual void SetVolume(float volume) = 0;
  // The texture the video is drawn into, the normalised rectangle (left, top, right, bottom) and the
  // render device's frame counter when it was bound.
  virtual void SetTargetTexture(void* texture, const float rectangle[4], uint32 frameCounter) = 0;
  virtual int32 GetState() const = 0;
  // Hands the player back to its manager; the object is gone afterwards.
  virtual void Release() = 0;

  // What the game set, for inspection.
  virtual const std::string& GetPath() const = 0;
  virtual uint32 GetLengthFrames() const = 0;
  virtual uint32 GetPosition() const = 0;
  virtual bool IsLooping() const = 0;
  virtual bool HasAudio() const = 0;
  virtual float GetVolume() const = 0;
  virtual void GetRectangle(float out[4]) const = 0;
  virtual void* GetTargetTexture() const = 0;

 protected:
  virtual ~IVideoPlayer() = default;
};

class KIV_API CVideoManager {
 public:
  static CVideoManager& Instance();

  // A new player of the kind (the game passes one fixed kind); null when none can be made.
  static IVideoPlayer* Create(uint32 kind);

  // One engine frame: every playing video moves on by one frame.
  void AdvanceFrame();

  // Inspection: players alive now, players made and videos started since the process began, the
  // path of the last video opened.
  int GetPlayerCount() const;
  uint32 GetCreatedCount() const;
  uint32 GetPlayedCount() const;
  std::string GetLastOpenedPath() const;

 private:
  friend class CHeadlessVideoPlayer;
  CVideoManager() = default;

  IVideoPlayer* CreatePlayer(uint32 kind);
  void Forget(IVideoPlayer* player);
  void NotePlayed();
  void NoteOpened(const std::string& path);

  mutable std::recursive_mutex m_lock;
  std::vector<IVideoPlayer*> m_players;
  uint32 m_created = 0;
  uint32 m_played = 0;
  std::string m_lastOpened;
};

}  // namespace KIV
