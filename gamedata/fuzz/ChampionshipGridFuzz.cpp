// Fuzz target of the championship's saved grid: random reserve-buffer contents read by the
// configuration's after-load step into a grid of a random size (the first two bytes), then written
// back and read again. Nothing may read or write past the buffer, the grid keeps its size, and a
// grid that fits comes back as it was read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "gamedata/options/GameModeConfigs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace GameData;
  if (size < 2 || size > ChampionshipConfig::kSafeBufferSize + 2) return 0;
  static ChampionshipConfig* config = new ChampionshipConfig();
  const int slots = (data[0] | data[1] << 8) % 1024;
  StartingGrid grid;
  for (int i = 0; i < slots; ++i) grid.PushBack({CObjectId(), i});
  config->m_PlayerChoice.SetStartingGrid(grid);
  std::memset(config->SafeBuffer, 0, sizeof config->SafeBuffer);
  std::memcpy(config->SafeBuffer, data + 2, size - 2);
  config->OnPostLoad();
  const StartingGrid& read = config->m_PlayerChoice.GetStartingGrid();
  if (read.Count() != slots) std::abort();

  StartingGrid first = read;
  config->OnPreSave();
  config->OnPostLoad();
  const StartingGrid& again = config->m_PlayerChoice.GetStartingGrid();
  if (again.Count() != slots) std::abort();
  const bool fits = slots <= (ChampionshipConfig::kSafeBufferSize - 4) / 12;
  for (int i = 0; fits && i < slots; ++i) {
    if (again[i].Partecipant != first[i].Partecipant || again[i].Pos != first[i].Pos) std::abort();
  }
  return 0;
}
