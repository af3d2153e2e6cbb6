#include "modules/services/PlayerProfileModule.h"

#include "movieplayer/navigation/ZL_ZNavigationMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"

const ClassID PlayerProfileModule::s_ClassID("PlayerProfileModule", &IPlayerProfileModule::s_ClassID);

PlayerProfileModule::PlayerProfileModule(CZL_ZPlayer* player) : m_pPlayer(player) {
  if (m_pPlayer != nullptr) m_pPlayer->AddFileObserver(this);
}

PlayerProfileModule::~PlayerProfileModule() {
  if (m_pPlayer != nullptr) m_pPlayer->RemoveFileObserver(this);
}

void PlayerProfileModule::ResetPads(int pad) {
  m_iPadCount = 0;
  for (KIV::int32& slot : m_Pads) slot = -1;
  AddPad(pad);
}

void PlayerProfileModule::AddPad(int pad) {
  if (m_iPadCount + 1 < kPadSlots) m_Pads[m_iPadCount++] = pad;
}

void PlayerProfileModule::RemovePad(int pad) {
  for (KIV::int32& slot : m_Pads) {
    if (slot == pad) slot = -1;
  }
}

int PlayerProfileModule::GetPads(KIV::CGrowableArray<int>& pads) {
  if (pads.Count() < m_iPadCount) pads.Resize(m_iPadCount);
  for (int i = 0; i < m_iPadCount; ++i) pads[i] = m_Pads[i];
  return m_iPadCount;
}

void PlayerProfileModule::OnFileOpened(CZL_ZFlashFile* file) {
  CZL_ZNavigationMng* navigation = file != nullptr ? file->GetNavigationManager() : nullptr;
  // Until a player's pad is registered the movie keeps the pads it enabled itself: disabling every
  // pad would leave the menus deaf to all of them.
  if (navigation == nullptr || m_iPadCount == 0) return;
  navigation->DisableAllPads();
  navigation->RefreshEnabledPads();
  for (int i = 0; i < m_iPadCount; ++i) {
    // An emptied slot enables nothing.
    if (m_Pads[i] >= 0) navigation->SetPadEnabled(m_Pads[i], true);
  }
}
