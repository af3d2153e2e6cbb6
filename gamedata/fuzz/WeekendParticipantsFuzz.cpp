// Fuzz target of a weekend's participants on the wire: any bytes read as the participants list and
// the coming session's riders, then written again and used (local players kept, qualifying links
// cleared). Nothing may crash or read out of bounds, and the set never holds more than its 32.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gamedata/events/WeekendContainer.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "gamedata/options/ParticipantsList.h"
#include "net/BitStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace GameData;
  if (size > (1u << 16)) return 0;
  ParticipantsList participants(4);
  participants.AttachDefaultVehicleInfoAddOns();
  participants.AttachParticipantInfoAddOns();
  WeekendContainer weekend;
  weekend.SetAllParticipantsList(&participants);

  const NET::BitStream in = NET::BitStream::BitStreamOnBuffer(data, static_cast<KIV::uint32>(size));
  weekend.DeserializeParticipants(in);
  if (weekend.m_SubEventParticipants.Size > WeekendContainer::kMaxSubEventParticipants) std::abort();

  NET::BitStream out = NET::BitStream::BitStreamSized(64 * 1024);
  weekend.SerializeParticipants(out);
  weekend.EnsureLocalPlayers(true);
  weekend.ClearQualifyingLinks();
  weekend.Reset();
  return 0;
}
