#pragma once
// The options of a match to create: the set being edited and the defaults it can go back to.
#include "online/MatchData.h"

class CZL_OLMatchOptions {
 public:
  CZL_OLMatchOptions() = default;
  CZL_OLMatchOptions(const CZL_OLMatchOptions&) = delete;
  CZL_OLMatchOptions& operator=(const CZL_OLMatchOptions&) = delete;
  virtual ~CZL_OLMatchOptions() = default;

  // Current := Defaults.
  virtual void RestoreDefaults();

  // Both sets take the keys and values of a table of the online layer ("CreateMatchData").
  void LoadFromTable(const KVElement& table);

  ONLINE::MatchData& GetCurrent() { return Current; }
  const ONLINE::MatchData& GetDefaults() const { return Defaults; }

  ONLINE::MatchData Current;
  ONLINE::MatchData Defaults;
};
