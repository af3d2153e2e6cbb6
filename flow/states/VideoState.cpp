/*
 * Plays one movie, picked at random from a list, and leaves through a label when it ends or is
 * skipped. Entry creates the player, hides the menu world, may stop the music and starts the
 * movie; updates watch the skip action and the player's state; exit releases the player and brings
 * back what entry took away. A movie that cannot start only sets a flag, and the next update of
 * the active state raises the exit label. TrackVideoState adds the chosen track's intro to the
 * list before the same entry.
 */
#include "flow/states/VideoState.h"

#include <cstdio>

#include "app/input/InputServices.h"
#include "flow/states/FlowStateLog.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/math/Ran0Random.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/input/InputManager.h"
#include "kiv/video/VideoManager.h"
#include "app/ZL_App.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "flow/macro/MacroController.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/World.h"
#include "modules/ModuleInterfaces.h"
#include "renderlib/world/Base3dWorld.h"
#include "screens/common/CommonHelpers.h"
#include "sound/library/ZL_Mixer.h"

const ClassID VideoState::s_ClassID("VideoState", &DefaultState::s_ClassID);
const ClassID TrackVideoState::s_ClassID("TrackVideoState", &VideoState::s_ClassID);

void ComputeVideoRectangle(float videoWidth, float videoHeight, float targetWidth, float targetHeight,
                           bool halveTarget, float out[4]) {
  out[0] = 0.0f;
  out[1] = 0.0f;
  out[2] = 1.0f;
  out[3] = 1.0f;
  // Written as negated comparisons so that NaN is caught along with zero and negative sizes; the
  // full rectangle is then returned.
  if (!(videoWidth > 0.0f) || !(videoHeight > 0.0f) || !(targetWidth > 0.0f) || !(targetHeight > 0.0f)) return;
  float targetRatio = targetWidth / targetHeight;
  if (halveTarget) targetRatio *= 0.5f;
  const float r = (videoWidth / videoHeight) / targetRatio;
  if (r < 0.9999f) {
    const float margin = (1.0f - r) * 0.5f;
    out[0] = margin;
    out[2] = 1.0f - margin;
  } else if (r > 1.0001f) {
    const float margin = (1.0f - 1.0f / r) * 0.5f;
    out[1] = margin;
    out[3] = 1.0f - margin;
  }
}

VideoState::VideoState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller)
    : DefaultState(labelHandler, name, controller) {
  // A quit while the video plays lets go of the player as the exit would.
  m_QuitHandler.Bind(this, &VideoState::OnAppQuit);
  m_QuitHandler.Subscribe("App/Quit");
}

VideoState::~VideoState() {
  // The quit event is left first, so that it cannot call into a state that is being destroyed.
  m_QuitHandler.Leave();
  ReleasePlayer();
}

void VideoState::SetMovieList(const KIV::TString<char>& name) {
  if (name.IsEmpty()) return;
  // A name cut to fit would point to another file, so it is left out whole. Duplicates are kept,
  // and each one raises the movie's chance of being picked.
  if (name.Length() > FSMText32::MaxLength()) {
    FlowStateLog().Error("VideoState: movie name \"%s\" is longer than %d characters; left out", name.c_str(),
                         FSMText32::MaxLength());
    return;
  }
  m_MovieList.PushBack(FSMText32(name.c_str()));
}

static KIV::CInputManager* g_pVideoInputSource = nullptr;

void VideoState::SetInputSource(KIV::CInputManager* input) { g_pVideoInputSource = input; }

bool VideoState::IsSkipPressed() const {
  if (m_szSkipAction.IsEmpty()) return false;
  // An input source set through SetInputSource takes precedence over the application's own.
  const KIV::CInputManager* input = g_pVideoInputSource != nullptr ? g_pVideoInputSource : GetAppInputManager();
  if (input == nullptr) return false;
  const KIV::uint64 action = KIV::Hash64(m_szSkipAction.c_str());
  for (int device = 0; device < kSkipDeviceSlots; ++device) {
    const int map = input->FindActionMap("FLINX_MENU_SCRIPT", device);
    if (map < 0 || input->GetMainPhysicalDevice(map) < 0) continue;
    if (!input->ActionExist(map, action)) continue;
    const KIV::SInputAction* found = input->GetActionByHash(map, action);
    if (found != nullptr && found->m_iValue != 0) return true;
  }
  return false;
}

void VideoState::OnEnterHook() {
  m_bFinished = false;
  m_szCurrentMovie.Clear();
  m_bNoVideo = false;
  // A player still held from an earlier entry is reused, and the skip button is then not sampled
  // again.
  if (m_pPlayer == nullptr) {
    m_pPlayer = KIV::CVideoManager::Create(kVideoPlayerKind);
    // A button held from the previous screen must be let go before it skips.
    m_bSkipHeld = IsSkipPressed();
  }
  HideMenuWorld();
  if (m_bStopMusic) {
    if (IMusicGame* music = FindMusic()) {
      music->Stop();
      // Noted only when music was found and stopped, so that the exit resumes just what this state
      // silenced.
      m_bMusicStopped = true;
    }
  }
  PlayNextVideo();
}

IMusicGame* VideoState::FindMusic() const {
  CMacroController* controller = GetMacroController();
  if (controller == nullptr) return nullptr;
  IModule* module = controller->FindModule(IMusicGame::s_ClassID);
  return module != nullptr && module->GetClassID().IsA(IMusicGame::s_ClassID) ? static_cast<IMusicGame*>(module) : nullptr;
}

void VideoState::HideMenuWorld() {
  // A second call must not save the flags again: the world is already disabled, and the original
  // flags would be overwritten with zero.
  if (m_pMenuWorld != nullptr) return;
  CZL_App* app = CZL_App::GetApp();
  KIV::CEngine* engine = app != nullptr ? app->GetEngine() : nullptr;
  if (engine == nullptr) return;
  const KIV::uint64 menuWorld = KIV::Hash64("MenuWorld");
  for (int i = 0; i < engine->GetWorldCount(); ++i) {
    KIV::CWorld* world = engine->GetWorldAt(i);
    if (world == nullptr || world->GetNameId() != menuWorld) continue;
    auto* scenes = dynamic_cast<RenderLib::Base3dWorld*>(world);
    if (scenes == nullptr) return;
    m_pMenuWorld = scenes;
    m_uMenuWorldEnabled = scenes->GetEnabledFlags();
    scenes->SetEnabledAll(0);
    return;
  }
}

void VideoState::RestoreMenuWorld() {
  if (m_pMenuWorld == nullptr) return;
  // The world may have left the engine while the video played.
  CZL_App* app = CZL_App::GetApp();
  KIV::CEngine* engine = app != nullptr ? app->GetEngine() : nullptr;
  bool present = false;
  // The saved pointer is only compared here, not followed, since the world behind it may be gone.
  for (int i = 0; engine != nullptr && i < engine->GetWorldCount(); ++i) present = present || engine->GetWorldAt(i) == m_pMenuWorld;
  if (present) m_pMenuWorld->SetEnabledAll(m_uMenuWorldEnabled);
  m_pMenuWorld = nullptr;
}

void VideoState::PlayNextVideo() {
  if (m_MovieList.IsEmpty() || m_pPlayer == nullptr) {
    FlowStateLog().Warning("VideoState: %s; the state leaves", m_pPlayer == nullptr ? "no video player" : "no movie listed");
    m_bNoVideo = true;
    return;
  }
  m_iRandomState = static_cast<KIV::int32>(GetTimeMicroseconds());
  // The factor keeps even a draw of 1.0 inside the list: with three movies it gives 2.9997 and so
  // index 2, while a draw of 0.5 gives 1.49985 and index 1.
  const float pick = Ran0Random::NextFloat(m_iRandomState) * 0.9999f * static_cast<float>(m_MovieList.Count());
  int index = static_cast<int>(pick);
  if (index < 0 || index >= m_MovieList.Count()) index = 0;

  char path[300];
  std::snprintf(path, sizeof path, "movies\\%s.WMV", m_MovieList[index].c_str());
  char resolved[300];
  if (!ResolvePlatformFile(resolved, static_cast<int>(sizeof resolved), path)) {
    FlowStateLog().Warning("VideoState: video \"%s\" not found; the state leaves", path);
    m_bNoVideo = true;
    return;
  }
  if (m_pPlayer->GetState() == KIV::IVideoPlayer::kStatePlaying) m_pPlayer->Stop();
  m_oVideoId = CObjectId(resolved);

  // The headless display is the target: the video is letter-boxed into its buffer.
  float rectangle[4];
  // Video and target are given the same size, so the ratio is 1 and the rectangle stays 0, 0, 1,
  // 1.
  ComputeVideoRectangle(static_cast<float>(kVideoWidth), static_cast<float>(kVideoHeight), static_cast<float>(kVideoWidth),
                        static_cast<float>(kVideoHeight), false, rectangle);
  m_pPlayer->SetTargetTexture(m_pTargetTexture, rectangle, 0);
  if (!m_pPlayer->Open(resolved, m_bAudio, m_bLoop, nullptr)) {
    m_bNoVideo = true;
    return;
  }
  float volume = 1.0f;
  if (CZL_Mixer* mixer = CZL_Mixer::GetInstanceSlot()) {
    const CObjectId channel("FMVRef");
    // The two levels multiply: a reference of 0.5 and a channel volume of 0.8 play at 0.4. Without
    // a mixer the movie plays at full volume.
    volume = mixer->GetVolumeReference(channel) * mixer->GetVolume(channel);
  }
  m_pPlayer->SetVolume(volume);
  m_pPlayer->Play();
  // Reached only once playback has been started, so the name stays empty after a failed entry.
  m_szCurrentMovie.Assign(m_MovieList[index].c_str());
  FlowStateLog().Info("video \"%s\" plays", m_szCurrentMovie.c_str());
}

void VideoState::OnUpdateHook() {
  if (!m_bActive || m_bFinished) return;
  if (m_bNoVideo) {
    m_bFinished = true;
    RaiseLabel(m_szExitTransition.c_str());
    return;
  }
  const bool skip = IsSkipPressed();
  // An update that sees the button released clears the hold; only a press after that ends the
  // video.
  if (!skip) {
    m_bSkipHeld = false;
  } else if (!m_bSkipHeld) {
    FinishVideo();
    return;
  }
  if (m_pPlayer != nullptr && m_pPlayer->GetState() == KIV::IVideoPlayer::kStateStopped && !m_bLoop) FinishVideo();
}

void VideoState::FinishVideo() {
  if (m_pPlayer != nullptr) m_pPlayer->Stop();
  // Set before the label is raised, so that a later update cannot finish the video a second time.
  m_bFinished = true;
  // The button is read again to tell a skip from a natural end. A skip without a skip transition
  // leaves by the exit transition.
  if (IsSkipPressed() && !m_szSkipTransition.IsEmpty()) {
    FlowStateLog().Info("video \"%s\" skipped", m_szCurrentMovie.c_str());
    RaiseLabel(m_szSkipTransition.c_str());
  } else {
    FlowStateLog().Info("video \"%s\" ended", m_szCurrentMovie.c_str());
    RaiseLabel(m_szExitTransition.c_str());
  }
}

void VideoState::ReleasePlayer() {
  if (m_pPlayer == nullptr) return;
  m_pPlayer->Stop();
  m_pPlayer->Release();
  m_pPlayer = nullptr;
}

// Each step clears its own mark, so an exit that follows a quit finds nothing left to undo.
void VideoState::OnExitHook() {
  ReleasePlayer();
  if (m_bMusicStopped) {
    m_bMusicStopped = false;
    if (IMusicGame* music = FindMusic()) music->Resume();
  }
  RestoreMenuWorld();
}

void VideoState::OnAppQuit() {
  if (m_pPlayer != nullptr || m_bMusicStopped || m_pMenuWorld != nullptr) OnExitHook();
}

void TrackVideoState::OnEnterHook() {
  // The chosen track's intro video joins the list (again on every entry: the pick is among every
  // track entered since the state was made).
  CMacroController* controller = GetMacroController();
  IModule* module = controller != nullptr ? controller->FindModule(IPlayerChoices::s_ClassID) : nullptr;
  if (module != nullptr && module->GetClassID().IsA(IPlayerChoices::s_ClassID)) {
    const DB::Track* track = DB::FindTrack(static_cast<IPlayerChoices*>(module)->GetTrackId());
    if (track != nullptr) SetMovieList(track->m_IntroVideo);
  }
  // Comes last because the base entry picks and starts a movie at once; a name added afterwards
  // would miss this visit.
  VideoState::OnEnterHook();
}
