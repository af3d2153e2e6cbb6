#pragma once
// VideoState: a menu state that plays one full-screen video picked at random from its list
// ("movies\<name>.WMV") and leaves with its exit transition when the video ends, or with its skip
// transition when the skip action is pressed. A button already held when the state is entered does
// not skip: it must be released and pressed again. A list whose video cannot be found leaves with
// the exit transition at the first update.
//
// TrackVideoState plays the intro video of the chosen track (added to the list on each entry).
//
// Properties: "MovieList" (each entry appended), "ExitTransition", "SkipTransition", "SkipAction"
// (an action of the menu action map "FLINX_MENU_SCRIPT"), "Loop", "Audio" (on by default),
// "StopMusic" (the menu music pauses while the video plays).
#include "flow/states/DefaultState.h"
#include "genericlib/events/RegistryMethodHandler.h"

class IMusicGame;

namespace KIV {
class CInputManager;
class IVideoPlayer;
}
namespace RenderLib {
class Base3dWorld;
}

// The part (left, top, right, bottom in 0..1) of a target of that size that shows a video of the
// given size whole, with its aspect kept: side margins for a narrower video, top and bottom margins
// for a wider one. With halveTarget the target's own ratio counts half (interlaced targets).
void ComputeVideoRectangle(float videoWidth, float videoHeight, float targetWidth, float targetHeight,
                           bool halveTarget, float out[4]);

class VideoState : public DefaultState {
 public:
  static const ClassID s_ClassID;  // "VideoState", parent DefaultState
  // The kind of player the engine makes for the menus' videos.
  static constexpr KIV::uint32 kVideoPlayerKind = 0xF4E1974A;
  static constexpr int kVideoWidth = 1280;
  static constexpr int kVideoHeight = 720;
  static constexpr int kSkipDeviceSlots = 7;

  VideoState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller);
  ~VideoState() override;
  const ClassID& GetClassID() const override { return s_ClassID; }

  void SetMovieList(const KIV::TString<char>& name);
  void SetExitTransition(const KIV::TString<char>& label) { m_szExitTransition.Assign(label.c_str()); }
  void SetSkipTransition(const KIV::TString<char>& label) { m_szSkipTransition.Assign(label.c_str()); }
  void SetSkipAction(const KIV::TString<char>& action) { m_szSkipAction.Assign(action.c_str()); }
  void SetLoop(bool loop) { m_bLoop = loop; }
  void SetAudio(bool audio) { m_bAudio = audio; }
  void SetStopMusic(bool stop) { m_bStopMusic = stop; }

  const KIV::CGrowableArray<FSMText32>& GetMovieList() const { return m_MovieList; }
  KIV::IVideoPlayer* GetPlayer() const { return m_pPlayer; }
  bool HasNoVideo() const { return m_bNoVideo; }
  bool IsSkipHeld() const { return m_bSkipHeld; }
  bool IsMenuWorldHidden() const { return m_pMenuWorld != nullptr; }
  const CObjectId& GetVideoId() const { return m_oVideoId; }
  const char* GetExitTransition() const { return m_szExitTransition.c_str(); }

  // Whether the skip action is down on any connected device that has it.
  bool IsSkipPressed() const;
  // The input manager the skip action is read from: the application's unless one is set here (null
  // goes back to the application's).
  static void SetInputSource(KIV::CInputManager* input);

 protected:
  void OnEnterHook() override;
  void OnExitHook() override;
  void OnUpdateHook() override;

 private:
  void PlayNextVideo();
  void FinishVideo();
  void ReleasePlayer();
  void OnAppQuit();
  // The menu music module of the controller chain, or null.
  IMusicGame* FindMusic() const;
  // The menu world is switched off while a video covers it, and given its state back after.
  void HideMenuWorld();
  void RestoreMenuWorld();

  KIV::IVideoPlayer* m_pPlayer = nullptr;
  void* m_pTargetTexture = nullptr;
  KIV::CGrowableArray<FSMText32> m_MovieList;
  FSMText64 m_szExitTransition;
  FSMText32 m_szSkipTransition;
  FSMText32 m_szSkipAction;
  FSMText32 m_szCurrentMovie;
  CObjectId m_oVideoId;
  KIV::int32 m_iRandomState = 0;
  RenderLib::Base3dWorld* m_pMenuWorld = nullptr;
  KIV::uint32 m_uMenuWorldEnabled = 0;
  bool m_bMusicStopped = false;
  bool m_bSkipHeld = false;
  bool m_bNoVideo = false;
  bool m_bLoop = false;
  bool m_bAudio = true;
  bool m_bStopMusic = false;
  bool m_bFinished = false;
  RegistryMethodHandler<VideoState, void> m_QuitHandler;
};

class TrackVideoState : public VideoState {
 public:
  static const ClassID s_ClassID;  // "TrackVideoState", parent VideoState

  TrackVideoState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller)
      : VideoState(labelHandler, name, controller) {}
  const ClassID& GetClassID() const override { return s_ClassID; }

 protected:
  void OnEnterHook() override;
};
