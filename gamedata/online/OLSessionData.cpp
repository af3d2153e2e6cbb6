/*
 * Moves the session step to and from a bit stream; reading goes through a local so a failed read
 * never reaches SessionStep.
 */
#include "gamedata/online/OLSessionData.h"

#include "net/BitStream.h"

namespace ONLINE {

OLCommonRaceSessionData::~OLCommonRaceSessionData() = default;

void OLCommonRaceSessionData::WriteBody(NET::BitStream& stream) const { stream.WriteUInt8(SessionStep); }

void OLCommonRaceSessionData::ReadBody(const NET::BitStream& stream) {
  const KIV::uint8 step = stream.ReadUInt8();
  if (!stream.HasFailed()) SessionStep = step;
}

}  // namespace ONLINE
