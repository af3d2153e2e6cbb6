/*
 * Loading feeds one table to both sets, so restoring later drops edits.
 */
#include "gamedata/online/OLMatchOptions.h"

void CZL_OLMatchOptions::RestoreDefaults() { Current.Assign(Defaults); }

void CZL_OLMatchOptions::LoadFromTable(const KVElement& table) {
  Current.TakeValues(table);
  Defaults.TakeValues(table);
}
