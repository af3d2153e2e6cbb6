#pragma once
// What sessions a search looks for: the attributes a found row must carry with equal values, the
// match type, game mode and player limit, and the filter text the online layer writes.
#include <cstdint>

#include "kiv/core/TString.h"
#include "net/NetAttribute.h"
#include "net/session/CRN_NetSessionCreateFormat.h"
#include "net/session/NetAttributeContainer.h"

namespace NET {

class CNetSessionQueryFormatBase : public NetAttributeContainer<NetAttributeKey, NetAttribute> {
 public:
  using Comparator = bool (*)(const NetAttribute& a, const NetAttribute& b);

  // Equal only for the same kind among 32-bit and 64-bit integers, floats (NaN equals nothing) and
  // texts (bytes up to and including the terminator); 8-bit integers and empty values never are.
  static bool AttributesEqual(const NetAttribute& a, const NetAttribute& b);

  void SetComparator(Comparator comparator) { m_comparator = comparator; }
  bool Matches(const NetAttribute& a, const NetAttribute& b) const { return m_comparator(a, b); }

  int32_t m_matchType = 2;
  int32_t m_modeValue = -1;
  int32_t m_gameMode = -1;  // -1: any
  int32_t m_reserved = -1;
  uint32_t m_maxPlayers = 0;  // 0: any
  uint8_t m_flagA = 0;
  uint8_t m_flagB = 0;
  Comparator m_comparator = &DefaultComparator;
  uint8_t m_reservedBytes[16] = {};
  KIV::TString<char> m_filterText;

 private:
  static bool DefaultComparator(const NetAttribute& a, const NetAttribute& b) { return AttributesEqual(b, a); }
};

class CRN_NetSessionQueryFormat : public CNetSessionQueryFormatBase {};

}  // namespace NET
