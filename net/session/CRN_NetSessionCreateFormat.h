#pragma once
// What a session to create is: its attributes (published in its row) and its match type, game mode
// and slot counts, filled by the online layer and handed to the match-maker.
#include <cstdint>

#include "kiv/core/FixedArray.h"
#include "kiv/core/TString.h"
#include "net/NetAttribute.h"
#include "net/session/NetAttributeContainer.h"

namespace NET {

using NetAttributeKey = KIV::TString<char, KIV::FixedArray<char, 32>>;

class CNetSessionCreateFormatBase : public NetAttributeContainer<NetAttributeKey, NetAttribute> {
 public:
  int32_t m_matchType = 2;
  int32_t m_reserved = -1;
  int32_t m_gameMode = -1;  // -1: none
  uint8_t m_reservedByte = 0;
  uint8_t m_joinInProgress = 0;
  uint8_t m_flagB = 1;
  uint8_t m_flagC = 0;
  uint8_t m_hostPrivateSlot = 0;
  int32_t m_totalPublic = 0;
  int32_t m_totalPrivate = 0;
};

class CRN_NetSessionCreateFormat : public CNetSessionCreateFormatBase {
 public:
  uint8_t m_secondCreateFlag = 0;
};

}  // namespace NET
