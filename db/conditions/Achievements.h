#pragma once
// The database's unlockable managers. Each answers null (or does nothing) without a database.
namespace dblib {
class UnlockableMng;
}

namespace DB {

dblib::UnlockableMng* GetAchievementsMng();
// Has the achievement manager check its unlockables of the context (see UnlockableMng::CheckUnlocks).
void CheckAchievements(const char* context, bool resetQueries);
dblib::UnlockableMng* GetCareerNewsConditionsMng();

}  // namespace DB
