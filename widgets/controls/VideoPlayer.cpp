/*
 * Plays a video file into a texture that the bitmap shows as its image. OnPlacedObjInit creates
 * the player and the texture, registers the texture with the movie and opens the file. Command
 * notifications reach AfterDelivery, which calls the matching method and raises the finish
 * notification. OnFrame polls the player and raises "VideoEnd" once when it finds it stopped.
 * Play, Pause, Stop, Rewind and Mute open the file themselves if that has not happened yet, and
 * return false when it cannot be opened.
 */
#include "widgets/controls/VideoPlayer.h"

#include <cstdio>

#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/video/VideoManager.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "ui/textures/TextureManager.h"
#include "widgets/dataview/UIProperty.h"

namespace Widgets {

namespace {
int g_videoTextureCounter = 0;

const CObjectId& CommandId(int which) {
  static const CObjectId s_ids[] = {CObjectId("Play"), CObjectId("Pause"), CObjectId("Stop"), CObjectId("Rewind"),
                                    CObjectId("Mute")};
  return s_ids[which];
}
const CObjectId& FinishId(int which) {
  static const CObjectId s_ids[] = {CObjectId("PlayFinish"), CObjectId("PauseFinish"), CObjectId("StopFinish"),
                                    CObjectId("RewindFinish"), CObjectId("MuteFinish")};
  return s_ids[which];
}
// Scales a colour component to 0..255. The factor is a little over 255 because the cast cuts:
// 128/255 gives 128.005 and so 128, not 127 after a rounding error. The negated test sends NaN to
// 0 along with zero and negative input.
KIV::uint32 ColorByte(float component) {
  const float v = component * 255.01f;
  if (!(v > 0.0f)) return 0;
  return v >= 255.0f ? 255u : static_cast<KIV::uint32>(v);
}
}  // namespace

const ClassID& VideoPlayerClassId() {
  static const ClassID s_id("VideoPlayer", &BitmapClassId());
  return s_id;
}
const CObjectId& VideoEndId() {
  static const CObjectId s_id("VideoEnd");
  return s_id;
}
const ClassID& VideoPlayer::StaticClassId() { return VideoPlayerClassId(); }

VideoPlayer::VideoPlayer(const char* name, View* ownerView) : Bitmap(name, ownerView) {
  m_quitHandler.Bind(this, &VideoPlayer::ReleaseVideo);
  m_quitHandler.Subscribe("App/Quit");
}

VideoPlayer::~VideoPlayer() {
  m_quitHandler.Leave();
  // "App/Quit" may have released everything already. ReleaseVideo sets both pointers to null, so a
  // second call does not release them twice.
  ReleaseVideo();
}

DataView::IModelBinder* VideoPlayer::CreateProperty(const CObjectId& id) {
  static const CObjectId s_file("VideoFileName"), s_volume("Volume");
  if (id == s_file) {
    auto* p = new DataView::UIInterfaceProperty<const char*>("VideoFileName");
    p->BindSetter(this, &VideoPlayer::SetVideoFileName);
    return p;
  }
  if (id == s_volume) {
    auto* p = new DataView::UIInterfaceProperty<float>("Volume");
    p->BindSetter(this, &VideoPlayer::SetVolume);
    return p;
  }
  return Bitmap::CreateProperty(id);
}

void VideoPlayer::ComputeTextureRect(float qw, float qh, float tw, float th, float out[4]) {
  out[0] = 0.0f;
  out[1] = 0.0f;
  out[2] = 1.0f;
  out[3] = 1.0f;
  // Written as negated comparisons so that NaN, like zero or a negative size, leaves the full
  // rectangle and never reaches the divisions.
  if (!(qh > 0.0f) || !(th > 0.0f) || !(tw > 0.0f) || !(qw > 0.0f)) return;
  // r compares the two aspects. A 4:3 quality on a 16:9 texture gives 0.75, so left and right
  // become 0.125 and 0.875. The reverse case gives 1.333, and top and bottom become 0.125 and
  // 0.875. Differences within about 0.0001 count as equal.
  const float r = (qw / qh) / (tw / th);
  if (r < 0.9999f) {
    out[0] = (1.0f - r) / 2.0f;
    out[2] = 1.0f - (1.0f - r) / 2.0f;
  } else if (r > 1.0001f) {
    out[1] = (1.0f - 1.0f / r) / 2.0f;
    out[3] = 1.0f - (1.0f - 1.0f / r) / 2.0f;
  }
}

void VideoPlayer::SetVideoFileName(const char* name) {
  if (m_fileName.Equals(name != nullptr ? name : "")) return;
  m_fileName = name != nullptr ? name : "";
  Reopen();
}
void VideoPlayer::SetLoop(bool on) {
  if (m_loop == on) return;
  m_loop = on;
  Reopen();
}
void VideoPlayer::SetQualityWidth(int width) {
  if (m_qualityWidth == width) return;
  m_qualityWidth = width;
  Reopen();
}
void VideoPlayer::SetQualityHeight(int height) {
  if (m_qualityHeight == height) return;
  m_qualityHeight = height;
  Reopen();
}
void VideoPlayer::SetBackgroundColor(const KIV::GVector4& c) {
  // x goes into the lowest byte and w into the highest, so (1, 0, 0, 1) packs to 0xFF0000FF.
  // Colours that differ by less than a byte step can pack alike and then count as unchanged.
  const KIV::uint32 packed = ColorByte(c.x) | (ColorByte(c.y) << 8) | (ColorByte(c.z) << 16) | (ColorByte(c.w) << 24);
  if (packed == m_background) return;
  m_background = packed;
  Reopen();
}
void VideoPlayer::SetPlayAudio(bool on) {
  if (m_playAudio == on) return;
  m_playAudio = on;
  Reopen();
}
void VideoPlayer::SetVolume(float volume) {
  m_volume = volume;
  // While muted the volume is just stored; Mute applies it when the sound comes back.
  if (m_player != nullptr && !m_muted) m_player->SetVolume(volume);
}

void VideoPlayer::Reopen() {
  // Before the player and texture exist the setters just store their values, and OnPlacedObjInit
  // opens the file with them later. The setters return early on an unchanged value because opening
  // again stops a running video.
  if (IsReady()) Open();
}

bool VideoPlayer::Create() {
  if (IsReady()) return true;
  if (m_player == nullptr) m_player = KIV::CVideoManager::Create(0);
  if (m_texture == nullptr) {
    KIV::CRenderDevice* device = KIV::CRenderDevice::GetDefault();
    char name[48];
    // The counter gives players separate texture names, such as "videoplayertexture_0" and
    // "videoplayertexture_1", as several may register with the same manager.
    std::snprintf(name, sizeof(name), "videoplayertexture_%d", g_videoTextureCounter++);
    if (device != nullptr && m_qualityWidth > 0 && m_qualityHeight > 0) {
      m_texture = device->CreateTexture(0, name, static_cast<KIV::uint32>(m_qualityWidth),
                                        static_cast<KIV::uint32>(m_qualityHeight), 1, 0, 1);
    }
    if (m_texture != nullptr) {
      m_textureName = CObjectId(name);
      CZL_ZFlashFile* movie = GetMovie();
      if (movie != nullptr && movie->GetTextureManager() != nullptr) {
        // This second reference is for the manager and is given back when registration fails. The
        // first one stays with m_texture until ReleaseVideo.
        m_texture->AddRef();
        if (!movie->GetTextureManager()->RegisterTexture(m_texture, m_textureName)) m_texture->Release();
      }
    }
  }
  return IsReady();
}

void VideoPlayer::OnPlacedObjInit() {
  // The texture has to be created and registered first, since SetImageById below looks it up by
  // m_textureName.
  Create();
  Bitmap::OnPlacedObjInit();
  if (IsReady()) {
    SetImageById(m_textureName);
    Open();
  }
}

bool VideoPlayer::Open() {
  if (m_player == nullptr) m_player = KIV::CVideoManager::Create(0);
  if (m_player == nullptr || m_fileName.IsEmpty()) return false;
  if (m_player->GetState() != KIV::IVideoPlayer::kStateStopped) m_player->Stop();
  float rect[4];
  const float tw = m_texture != nullptr ? static_cast<float>(m_texture->GetWidth()) : static_cast<float>(m_qualityWidth);
  const float th = m_texture != nullptr ? static_cast<float>(m_texture->GetHeight()) : static_cast<float>(m_qualityHeight);
  // An existing texture keeps the size it was created with, so a later change of quality alters
  // this rectangle and not the texture.
  ComputeTextureRect(static_cast<float>(m_qualityWidth), static_cast<float>(m_qualityHeight), tw, th, rect);
  m_player->SetTargetTexture(m_texture, rect, 0);
  char path[300];
  // The name is given without folder or extension: "intro" opens "movies\intro.WMV".
  std::snprintf(path, sizeof(path), "movies\\%s.WMV", m_fileName.c_str());
  m_opened = m_player->Open(path, m_playAudio, m_loop, nullptr);
  m_endReported = false;
  return m_opened;
}

bool VideoPlayer::Play() {
  if (!m_opened && !Open()) return false;
  // Set again here because SetVolume may have been called before there was a player.
  m_player->SetVolume(m_muted ? 0.0f : m_volume);
  // A paused video goes on from where it stands; in another state, even while playing, it starts
  // again from the beginning.
  if (m_player->GetState() == KIV::IVideoPlayer::kStatePaused) {
    m_player->Resume();
  } else {
    m_player->Rewind();
    m_player->Play();
  }
  m_ended = false;
  m_endReported = false;
  return true;
}

bool VideoPlayer::Pause() {
  if (!m_opened && !Open()) return false;
  if (m_player->GetState() == KIV::IVideoPlayer::kStatePlaying) m_player->Pause();
  return true;
}

bool VideoPlayer::Stop() {
  if (!m_opened && !Open()) return false;
  if (m_player->GetState() != KIV::IVideoPlayer::kStateStopped) {
    m_player->Rewind();
    m_player->Stop();
  }
  m_ended = true;
  // Marks the end as already reported, so OnFrame does not raise "VideoEnd" for a stop that was
  // asked for.
  m_endReported = true;
  return true;
}

bool VideoPlayer::Rewind() {
  if (!m_opened && !Open()) return false;
  m_player->SetVolume(m_muted ? 0.0f : m_volume);
  m_player->Rewind();
  return true;
}

bool VideoPlayer::Mute() {
  if (!m_opened && !Open()) return false;
  m_muted = !m_muted;
  m_player->SetVolume(m_muted ? 0.0f : m_volume);
  return true;
}

void VideoPlayer::AfterDelivery(const CObjectId& id, const KIV::GVariant&, const CObjectId&) {
  for (int i = 0; i < 5; ++i) {
    if (id != CommandId(i)) continue;
    switch (i) {
      case 0: Play(); break;
      case 1: Pause(); break;
      case 2: Stop(); break;
      case 3: Rewind(); break;
      default: Mute(); break;
    }
    // The answer is raised whether or not the command succeeded, as the results above are not
    // looked at.
    RaiseNotification(FinishId(i));
    return;
  }
}

void VideoPlayer::OnFrame(float) {
  if (!m_opened || m_player == nullptr || m_endReported) return;
  if (m_player->GetState() == KIV::IVideoPlayer::kStateStopped) {
    // Both flags are set before the notification, so a listener that calls Play in response keeps
    // the flags Play has cleared.
    m_endReported = true;
    m_ended = true;
    RaiseNotification(VideoEndId());
  }
}

void VideoPlayer::ReleaseVideo() {
  // The player goes before the texture it draws into. The manager's entry is then released by
  // name, and our own reference last.
  if (m_player != nullptr) {
    m_player->Release();
    m_player = nullptr;
  }
  if (m_texture != nullptr) {
    CZL_ZFlashFile* movie = GetMovie();
    if (movie != nullptr && movie->GetTextureManager() != nullptr) movie->GetTextureManager()->ReleaseTexture(m_textureName);
    m_texture->Release();
    m_texture = nullptr;
  }
  m_opened = false;
}

namespace {
// Start-up objects: the identifiers exist before the program runs.
[[maybe_unused]] const bool g_videoplayerIdsBuilt = (VideoPlayerClassId(), VideoEndId(), true);
}  // namespace

}  // namespace Widgets
