/*
 * Reaches two unlockable managers through the database object that GetDataBase returns, giving
 * null while there is no database, and passes an achievement check on to the first manager when it
 * exists.
 */
#include "db/conditions/Achievements.h"

#include "db/DataBaseMng.h"
#include "db/conditions/Unlockable.h"

namespace DB {

dblib::UnlockableMng* GetAchievementsMng() {
  DataBaseMng* database = GetDataBase();
  return database != nullptr ? database->m_pAchievementsMng : nullptr;
}

void CheckAchievements(const char* context, bool resetQueries) {
  dblib::UnlockableMng* manager = GetAchievementsMng();
  if (manager != nullptr) manager->CheckUnlocks(context, resetQueries);
}

dblib::UnlockableMng* GetCareerNewsConditionsMng() {
  DataBaseMng* database = GetDataBase();
  return database != nullptr ? database->m_pCareerNewsConditionsMng : nullptr;
}

}  // namespace DB
