// libFuzzer target of the online tables: any bytes, taken as XML text or as a binary image, read as
// the online ranks file (and each child of the root as a "SimpleExperience" element), the players'
// colours file, the online timers file and the match-parameter configuration table with its lobby
// modes, then looked up. Nothing may crash or read out of bounds.
#include <cstddef>
#include <cstdint>

#include "db/DataBaseMng.h"
#include "db/OnlineConfig.h"
#include "db/OnlineLookups.h"
#include "db/OnlineRanks.h"
#include "db/Tables.h"
#include "db/fuzz/DbFuzzDocument.h"

namespace {

void DbFuzzOnlineConfig(CZL_XmlElement* root) {
  DB::OnlineConfig config;
  DB::OnlineRanks& ranks = config.m_Ranks;
  ranks.ReadRoot(root);
  for (CZL_XmlElement* child = root->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    ranks.ReadSimpleExperience(child);
    ranks.ReadModeCategories(child);
  }
  volatile int sum = ranks.PositionPoints.Count() + ranks.RankList.Count();
  for (const auto& entry : ranks.Experience) sum = sum + entry.value.Points + entry.value.Icon.Length();
  for (const auto& entry : ranks.ModeTables) sum = sum + entry.value.Count();
  config.ReadPlayerColors(root);
  config.ReadPlayerColors(root);
  for (const DB::OnlinePlayerColor& color : config.GetPlayerColors()) sum = sum + color.A + color.B;
  config.ReadOLConfig(root);
  config.ReadOLConfig(root);
  for (KIV::uint32 threshold : config.GetTimers().RTTQualityThresholds) sum = sum + static_cast<int>(threshold);
  (void)sum;
}

void DbFuzzMatchParams(CZL_XmlElement* root) {
  DB::DataBaseMng* database = DB::CreateDataBase("Data\\DB\\");
  if (database == nullptr) return;
  const CObjectId package("DEFAULT_CONTENT");
  database->m_pOLMatchParamsConfigList->LoadElement(root, package);
  database->m_pOLLobbyModeList->LoadElement(root, package);
  database->m_pOLLeaderboardBindingList->LoadElement(root, package);
  const int count = database->m_pOLMatchParamsConfigList->CountRecords();
  for (int i = 0; i <= count; ++i) {
    const DB::OLMatchParamsConfig* config = database->m_pOLMatchParamsConfigList->GetAt(static_cast<KIV::uint32>(i));
    if (config == nullptr) continue;
    const int entries = DB::GetOLMatchParamsConfigItemCount(config->m_Key);
    for (int e = 0; e <= entries; ++e) {
      DB::GetOLMatchParamsConfigLobbyModeAt(config->m_Key, static_cast<KIV::uint32>(e));
      if (e == entries) break;
      const CObjectId& lobbyMode = config->m_LobbyModes.m_Entries[e]->m_Key;
      const int options = DB::GetMatchParamsOptionCount(config->m_Key, lobbyMode);
      for (int o = 0; o <= options; ++o) DB::GetMatchParamsOption(config->m_Key, lobbyMode, static_cast<KIV::uint32>(o));
    }
  }
  DB::FindSprintSeasonLeaderboardBinding();
  DB::DestroyDataBase();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CZL_XmlDoc* doc = DbFuzzDocument(data, size);
  if (doc == nullptr) return 0;
  CZL_XmlElement* root = doc->GetRoot();
  DbFuzzOnlineConfig(root);
  DbFuzzMatchParams(root);
  CZL_XmlMng::GetInstance()->Close(doc);
  return 0;
}
