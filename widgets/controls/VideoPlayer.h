#pragma once
// VideoPlayer: a bitmap whose texture is a playing video. The engine player draws into a render
// texture of the quality size, registered with the movie's texture manager; commands arrive as
// notifications ("Play", "Pause", "Stop", "Rewind", "Mute") and are answered with "...Finish".
#include "genericlib/events/RegistryMethodHandler.h"
#include "widgets/controls/Image.h"

namespace KIV {
class IVideoPlayer;
class ITexture;
}  // namespace KIV

namespace Widgets {

class VideoPlayer : public Bitmap {
 public:
  VideoPlayer(const char* name, View* ownerView);
  ~VideoPlayer() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }
  DataView::IModelBinder* CreateProperty(const CObjectId& id) override;

  // The texture rectangle (left, top, right, bottom) that keeps the quality's aspect on a texture
  // of that size: the sides or the top and bottom are cropped.
  static void ComputeTextureRect(float qualityWidth, float qualityHeight, float textureWidth, float textureHeight,
                                 float out[4]);

  void SetVideoFileName(const char* name);
  void SetLoop(bool on);
  void SetQualityWidth(int width);
  void SetQualityHeight(int height);
  void SetBackgroundColor(const KIV::GVector4& color);
  void SetPlayAudio(bool on);
  void SetVolume(float volume);

  void OnPlacedObjInit() override;
  void OnFrame(float dt) override;
  bool WantsFrameCalls() override { return true; }
  // "App/Quit": the player and its texture go.
  void ReleaseVideo();

  bool Play();
  bool Pause();
  bool Stop();
  bool Rewind();
  bool Mute();

  bool IsReady() const { return m_player != nullptr && m_texture != nullptr; }
  bool IsOpened() const { return m_opened; }
  bool IsMuted() const { return m_muted; }
  KIV::uint32 GetBackgroundColor() const { return m_background; }
  KIV::IVideoPlayer* GetPlayer() const { return m_player; }

 protected:
  void AfterDelivery(const CObjectId& id, const KIV::GVariant& value, const CObjectId& sender) override;

 private:
  bool Create();
  bool Open();
  void Reopen();

  RegistryMethodHandler<VideoPlayer, void> m_quitHandler;
  KIV::IVideoPlayer* m_player = nullptr;
  KIV::ITexture* m_texture = nullptr;
  CObjectId m_textureName;
  KIV::TString<char> m_fileName;
  bool m_ended = false;
  bool m_endReported = false;
  bool m_opened = false;
  bool m_muted = false;
  bool m_playAudio = true;
  bool m_loop = true;
  int m_qualityWidth = 1280;
  int m_qualityHeight = 720;
  KIV::uint32 m_background = 0;
  float m_volume = 1.0f;
};

const ClassID& VideoPlayerClassId();
const CObjectId& VideoEndId();

}  // namespace Widgets
