/*
 * Swaps the render device's engine-held pointer for null at the first synchronisation and puts it
 * back on destruction. m_bDetached limits the save to once, so the saved pointer is not
 * overwritten with null.
 */
#include "gamelib/world/ThreadWorldData.h"

#include "kiv/render/RenderDevice.h"

CThreadWorldData::CThreadWorldData(KIV::CRenderDevice* device) : m_pDevice(device) { SetSyncId(kKind); }

CThreadWorldData::~CThreadWorldData() {
  if (m_bDetached && m_pDevice != nullptr) m_pDevice->SetEngineHeldPointer(m_pSavedPointer);
}

void CThreadWorldData::RunPhaseOne() { m_viewPoints[GameIndex()].set = false; }

bool CThreadWorldData::Synchronize() {
  if (!m_bDetached && m_pDevice != nullptr) {
    m_pSavedPointer = m_pDevice->GetEngineHeldPointer();
    m_pDevice->SetEngineHeldPointer(nullptr);
    m_bDetached = true;
  }
  return false;
}
