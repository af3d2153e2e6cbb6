/*
 * Queues the end of a video as a command for the engine's thread manager. The command first clears
 * the texture to a colour and drops its reference, then closes and releases the player and reports
 * whether the clearing step has run.
 */
#include "gamelibs/textures/FMVResourceHelper.h"

#include "gamelibs/textures/RenderAccess.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/RenderContexts.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/threads/ThreadManager.h"

CFMVResourceHelper::CThreadFMVSync::~CThreadFMVSync() {
  KIV::SafeRelease(m_texture);
  KIV::SafeRelease(m_player);
}

void CFMVResourceHelper::CThreadFMVSync::Clear() {
  if (m_texture != nullptr && m_device != nullptr) {
    m_device->BeginScene("Target Rendering");
    KIV::CRenderDeviceTargetContext targets(m_device);
    targets.SetOnlyTarget(m_texture);
    m_device->ClearRenderTarget(1, m_colour, 1.0f, 0);
    m_device->Resolve(31);
    targets.Close();
    m_device->EndScene();
  }
  // Reached without a device too: the texture is then released uncleared, and a command with only
  // a player still counts as done.
  KIV::SafeRelease(m_texture);
  m_done = true;
}

bool CFMVResourceHelper::CThreadFMVSync::Finish() {
  if (m_player != nullptr) {
    m_player->Close();
    KIV::SafeRelease(m_player);
  }
  return m_done;
}

void CFMVResourceHelper::QueueTextureSync(KIV::CEngine* engine, IPlayer* player, KIV::ITexture* texture,
                                          KIV::uint32 colour) {
  if (engine == nullptr || (player == nullptr && texture == nullptr)) return;
  KIV::CThreadManager* threads = engine->GetThreadManager();
  if (threads == nullptr) return;
  CThreadFMVSync* sync = threads->CreateSync<CThreadFMVSync>();
  if (sync == nullptr) return;
  sync->m_colour = colour;
  sync->m_device = EngineRenderDevice(engine);
  // The command releases this reference itself, so the caller may drop its own at once.
  if (texture != nullptr) texture->AddRef();
  sync->m_texture = texture;
  sync->m_player = player;
  sync->m_done = false;
  // Added last, so the command cannot run with fields still unset.
  threads->Add(sync);
}

void CFMVResourceHelper::QueueTextureClear(KIV::CEngine* engine, KIV::ITexture* texture, KIV::uint32 colour) {
  if (texture == nullptr) return;
  QueueTextureSync(engine, nullptr, texture, colour);
}
