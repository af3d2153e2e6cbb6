#pragma once
// CFMVResourceHelper: the end of a video at the synchronisation point. Clearing the video's texture
// needs the render device, and closing the player must wait until the engine no longer draws the
// texture, so both run in a synchronisation command of the engine's thread manager.
#include "kiv/core/Types.h"
#include "kiv/render/Object.h"
#include "kiv/threads/ThreadSync.h"

namespace KIV {
class CEngine;
class CRenderDevice;
class ITexture;
}  // namespace KIV

class CFMVResourceHelper {
 public:
  // The video player as seen here: an engine object that can be closed.
  class IPlayer : public KIV::Object {
   public:
    virtual void Close() = 0;
  };

  class CThreadFMVSync : public KIV::ThreadSync {
   public:
    CThreadFMVSync() = default;
    ~CThreadFMVSync() override;
    // Run: clears the texture; result: closes the player and answers done.
    void RunPhaseTwo() override { Clear(); }
    bool Synchronize() override { return Finish(); }
    void ExecutePhaseTwo() override { Clear(); }
    bool ExecuteSynchronize() override { return Finish(); }

    void Clear();
    bool Finish();

    KIV::uint32 m_colour = 0;
    IPlayer* m_player = nullptr;      // the caller's reference
    KIV::ITexture* m_texture = nullptr;  // one reference
    KIV::CRenderDevice* m_device = nullptr;
    bool m_done = false;
  };

  // Nothing without an engine or with neither player nor texture. The player's reference passes
  // to the command; the texture gets one of its own.
  static void QueueTextureSync(KIV::CEngine* engine, IPlayer* player, KIV::ITexture* texture, KIV::uint32 colour);
  static void QueueTextureClear(KIV::CEngine* engine, KIV::ITexture* texture, KIV::uint32 colour);
};
