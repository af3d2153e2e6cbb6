/*
 * The flag is stored before the null check, so it survives without a clip.
 */
#include "movieplayer/views/ZL_ZMovieInterface.h"

bool CZL_ZMovieInterface::SetVisible(bool on) {
  SetFlag(kVisible, on);
  if (m_pPlacedObj == nullptr) return false;
  if (m_pPlacedObj->IsOwnVisible() != on) m_pPlacedObj->SetVisible(on);
  return true;
}
