/*
 * Answers both clip counts with 0 and success, and accepts a null pointer for the count.
 */
#include "net/CRN_GameClipHelperImpl.h"

namespace NET {

bool CRN_GameClipHelperImpl::GetPendingClipCount(uint32_t* count) const {
  if (count != nullptr) *count = 0;
  return true;
}

bool CRN_GameClipHelperImpl::GetSavedClipCount(uint32_t* count) const {
  if (count != nullptr) *count = 0;
  return true;
}

}  // namespace NET
