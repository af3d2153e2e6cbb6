#pragma once
// The sample database, loaded once for the online fuzz targets so that the readers' lookups
// (teams, riders and nations by number, tracks and modes by hash) find records.
#include <unistd.h>

#include "db/DataBaseMng.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "xmllib/ZL_XmlDoc.h"

namespace onlinefuzz {

// The working folder is put back afterwards, so that the fuzzer's artifacts land where it was run.
inline void LoadSampleDatabase() {
  fuzzsupport::StartFileLayer();
  SetPatchRoot("");
  SetLocalisationFolder("");
  char home[4096];
  if (getcwd(home, sizeof home) == nullptr || chdir(ZEPH_SAMPLE_DATA "/..") != 0) return;
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  if (DB::CreateDataBase("Data\\DB\\") != nullptr) {
    DB::LoadDataContents();
    DB::Load();
    DB::InitServices();
  }
  if (chdir(home) != 0) return;
}

}  // namespace onlinefuzz
