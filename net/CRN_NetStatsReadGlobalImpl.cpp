/*
 * Sends one search for the page at the request's offset, then turns its reply into rows; 1 means
 * waiting, 2 failed, 0 done.
 */
#include "net/CRN_NetStatsReadGlobalImpl.h"

#include <jansson.h>

namespace NET {

int CRN_NetStatsReadGlobalImpl::Start() {
  return Transmit(PageExpression(m_offset), PageLimitFields()) ? 1 : 2;
}

int CRN_NetStatsReadGlobalImpl::Poll() {
  json_t* document = nullptr;
  switch (PollReply(&document)) {
    case EReply::kWaiting: return 1;
    case EReply::kFailed: return 2;
    case EReply::kNoBody: return 0;
    case EReply::kBody: break;
  }
  const bool read = ParseRows(document);
  // ParseRows has copied what it needs, so the document is released on success and failure alike.
  json_decref(document);
  return read ? 0 : 2;
}

}  // namespace NET
