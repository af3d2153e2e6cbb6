/*
 * Creates a fixed set of vertex buffers and hands out runs of vertices from them, one buffer after
 * another. Init makes the buffers and their shared declaration, Lock starts again at buffer 0, and
 * Allocate advances through the locked buffer and steps to the next when a request does not fit.
 * The lock pointer, current index, capacity and used count move together, so callers must Lock
 * before allocating and Unlock before the buffers are drawn from.
 */
#include "ui/render/VertexManager.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "genericlib/math/HalfFloat.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/VertexBuffer.h"

namespace UI {

namespace {

// Must agree with kVertexSize and with the bytes StoreVertex writes: 12 for the position, 4 for
// the two halves and 4 for the colour, 20 in all.
constexpr KIV::VertexElement kLayout[] = {
    {KIV::kVertexTypeFloat3, 0, 0}, {KIV::kVertexTypeHalf2, 6, 0}, {KIV::kVertexTypeColor, 5, 0}, KIV::kVertexElementEnd};

KIV::CRenderDevice* DeviceOf(KIV::CEngine* engine) {
  KIV::CRenderDevice* device = engine != nullptr ? engine->GetRenderDevice() : nullptr;
  return device != nullptr ? device : KIV::CRenderDevice::GetDefault();
}

}  // namespace

KIV::Metadata::Class* VertexManager::VertexBufferConfig::GetMetadata() {
  return DescribeClass<VertexBufferConfig, 1, kNotCreatable>(
      {"VertexBufferConfig", nullptr, CObjectId::ValueOfName("VertexBufferConfig")}, [](ClassProperties& p) {
        p.Add<GInt>("uiVertexCount", offsetof(VertexBufferConfig, uiVertexCount), sizeof(KIV::uint32));
      });
}

KIV::Metadata::Class* VertexManager::Config::GetMetadata() {
  return DescribeClass<Config, 3, kNotCreatable>(
      {"VertexManagerConfig", nullptr, CObjectId::ValueOfName("VertexManagerConfig")}, [](ClassProperties& p) {
        p.Add<GBool>("Vertices2d", offsetof(Config, Vertices2d), sizeof(bool));
        p.Add<GBool>("Growable", offsetof(Config, Growable), sizeof(bool));
        p.AddArray<VertexBufferConfig>("VertexBuffers", offsetof(Config, VertexBuffers),
                                       sizeof(KIV::CGrowableArray<VertexBufferConfig>));
      });
}

// Forced metadata: both records exist before the program's entry runs.
KIV::Metadata::Class* const g_pVertexBufferConfigMetadata = VertexManager::VertexBufferConfig::GetMetadata();
KIV::Metadata::Class* const g_pVertexManagerConfigMetadata = VertexManager::Config::GetMetadata();

VertexManager::~VertexManager() { Release(); }

// A null counts array or a number of 0 makes no buffers and returns false.
bool VertexManager::Init(KIV::CEngine* engine, const char*, const KIV::uint32* counts, KIV::uint32 number, int mode) {
  Release();
  m_mode = mode;
  KIV::CRenderDevice* device = DeviceOf(engine);
  for (KIV::uint32 i = 0; i < number && counts != nullptr; ++i) {
    KIV::IVertexBuffer* buffer = device->CreateVertexBuffer(kBufferCreationValue, counts[i], kLayout, 0);
    if (buffer == nullptr) return false;
    m_buffers.PushBack(buffer);
  }
  if (m_buffers.Count() == 0) return false;
  // One declaration serves all buffers, because each is created with kLayout.
  KIV::IVertexBuffer* first = m_buffers[0];
  m_declaration = device->CreateVertexDeclaration(&first, 1, nullptr, nullptr);
  return m_declaration != nullptr;
}

void VertexManager::Release() {
  // Comes first, because unlocking still needs the buffer list and the current index.
  Unlock();
  KIV::SafeRelease(m_declaration);
  for (KIV::IVertexBuffer* buffer : m_buffers) buffer->Release();
  m_buffers.Free();
  m_current = 0;
  m_capacity = 0;
  m_used = 0;
}

KIV::IVertexBuffer* VertexManager::GetBuffer(int index) const {
  return index >= 0 && index < m_buffers.Count() ? m_buffers[index] : nullptr;
}

// The caller must have checked that m_current is a valid index. A failed lock leaves the capacity
// at 0, so nothing fits.
bool VertexManager::LockCurrent() {
  KIV::IVertexBuffer* buffer = m_buffers[static_cast<int>(m_current)];
  m_locked = static_cast<KIV::uint8*>(buffer->LockData(kLockMode));
  m_capacity = m_locked != nullptr ? buffer->GetNumElements() : 0;
  // The headless device reads vertex bytes only into its draw log; without logs nothing reads them.
  m_bytesRead = KIV::CRenderDevice::LogsKept();
  return m_locked != nullptr;
}

KIV::uint32 VertexManager::Lock() {
  Unlock();
  m_current = 0;
  m_used = 0;
  m_capacity = 0;
  if (m_buffers.Count() == 0) return 0;  // nothing to lock: every allocation fails
  LockCurrent();
  return m_capacity;
}

void VertexManager::Unlock() {
  if (HasLockedCurrent()) m_buffers[static_cast<int>(m_current)]->UnlockData();
  m_locked = nullptr;
}

// With capacity 100 and 60 used, a request for 39 gets index 60, while one for 40 moves on to the
// next buffer and gets index 0. The space left behind is not used again before the next Lock.
bool VertexManager::Allocate(KIV::uint32 n, KIV::IVertexBuffer** buffer, KIV::uint32* first) {
  if (buffer != nullptr) *buffer = nullptr;
  if (first != nullptr) *first = kNoIndex;
  const KIV::uint32 count = static_cast<KIV::uint32>(m_buffers.Count());
  if (FitsCurrent(n)) {
    if (buffer != nullptr) *buffer = m_buffers[static_cast<int>(m_current)];
    if (first != nullptr) *first = m_used;
    m_used += n;
    return true;
  }
  if (!HasLockedCurrent()) return false;
  Unlock();
  ++m_current;
  if (m_current >= count || !LockCurrent()) return false;
  // Set before the size check, so a request too large for a fresh buffer uses that buffer up: the
  // call fails and the next one steps on to the following buffer.
  m_used = n;
  if (m_capacity < n) return false;
  if (buffer != nullptr) *buffer = m_buffers[static_cast<int>(m_current)];
  if (first != nullptr) *first = 0;
  return true;
}

}  // namespace UI
