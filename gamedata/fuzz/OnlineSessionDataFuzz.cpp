// Fuzz target of the online session records: the first byte chooses the reader (the session data,
// the quick-race or championship common data applied to a session information, or a player's
// short statistics row), the rest is the stream. What was read is written again. Nothing may crash,
// leak or read out of bounds, and a refused statistics row keeps its thirteen values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gamedata/fuzz/OnlineFuzzDatabase.h"
#include "gamedata/online/OLPlayerStats.h"
#include "gamedata/online/OLSessionData.h"
#include "gamedata/online/OLSessionInfo.h"
#include "gamedata/options/PlayerChoice.h"
#include "net/BitStream.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  onlinefuzz::LoadSampleDatabase();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  const NET::BitStream in = NET::BitStream::BitStreamOnBuffer(data + 1, static_cast<KIV::uint32>(size - 1));
  NET::BitStream out = NET::BitStream::BitStreamSized(64 * 1024);
  switch (data[0] % 4) {
    case 0: {
      ONLINE::OLChampionshipSessionData record;
      record.Deserialize(in);
      record.Serialize(out);
      break;
    }
    case 1:
    case 2: {
      const bool championship = data[0] % 4 == 2;
      GameData::OLSessionInfo info;
      ONLINE::OLQuickRaceSessionData received;
      info.ApplyCommonData(in, received, championship);
      info.WriteCommonData(out, received, championship);
      info.StartSynchronization();
      info.GetSynchronizer().OnReceive(in, 1u);
      break;
    }
    default: {
      OLPlayerShortStats stats;
      stats.Deserialize(in);
      if (stats.GetValues().Count() != 13) std::abort();
      const OLPlayerShortStats copy(stats);
      copy.Serialize(out);
      if (out.HasFailed()) std::abort();
      break;
    }
  }
  return 0;
}
