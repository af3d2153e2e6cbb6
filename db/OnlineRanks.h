#pragma once
// The online ranking tables of the database's online configuration ("Data\OnlineRanks.xml"): rank
// names and icons, the experience levels of each category, points by finishing position, lap
// multipliers and the simple experience levels.
#include "genericlib/CObjectId.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/FixedArray.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

class CZL_XmlElement;

namespace DB {

// An icon name of at most 127 characters.
using OnlineIconName = KIV::TString<char, KIV::FixedArray<char, 128>>;

// One "SimpleExperience" element.
struct OnlineExperienceLevel {
  OnlineExperienceLevel();

  KIV::int32 Points = 0;
  TextLib::TextEntry Name;
  TextLib::TextEntry SecondName;  // not read from the file
  OnlineIconName Icon;
  CObjectId Key;
  KIV::int32 Extra = 0;  // not read from the file
};

class OnlineRanks {
 public:
  struct Rank {
    TextLib::TextEntry Name;
    OnlineIconName Icon;
  };
  struct PositionPointsEntry {
    KIV::int32 StagePoints = 0;
    KIV::int32 RallyPoints = 0;
    KIV::int32 ChampPoints = 0;
  };
  struct LapMultiplier {
    KIV::int32 Laps = 0;
    float Multiplier = 0.0f;
  };
  using LevelList = KIV::CGrowableArray<KIV::int32>;

  OnlineRanks() = default;
  OnlineRanks(const OnlineRanks&) = delete;
  OnlineRanks& operator=(const OnlineRanks&) = delete;

  // Opens the file through the XML manager and reads its root (ReadRoot). A file that is missing or
  // does not parse leaves the tables as they are; false then.
  bool Read(const char* fileName);
  // The sections of the root, in any order, tags compared ignoring ASCII case; other tags are
  // ignored. Numeric attributes that are missing or no number give 0.
  void ReadRoot(CZL_XmlElement* root);
  // The "Category" children of a "Mode" element: each category's "Level" points are appended to its
  // list (a category of several modes gathers the levels of all of them, in file order).
  void ReadModeCategories(CZL_XmlElement* mode);

  // Adds the element's level under its "name" (the null id without one), replacing an earlier entry
  // of that key: "points", "icon" and the last "Name" child.
  void ReadSimpleExperience(CZL_XmlElement* element);

  // The simple experience level of the key, or null.
  const OnlineExperienceLevel* FindExperience(const CObjectId& key) const;
  int GetExperienceCount() const { return Experience.Count(); }
  // The level points of the category, or null.
  const LevelList* FindModeLevels(const CObjectId& category) const { return ModeTables.Find(category); }

  KIV::CGrowableArray<Rank> RankList;
  KIV::MapArray<CObjectId, LevelList, CObjectIdLess> ModeTables;
  KIV::CGrowableArray<PositionPointsEntry> PositionPoints;
  KIV::CGrowableArray<LapMultiplier> LapMultipliers;
  KIV::MapArray<CObjectId, OnlineExperienceLevel, CObjectIdLess> Experience;
  KIV::int32 DisconnectionNegativePoints = 0;
  KIV::int32 DisconnectionNegativeMinPoints = 0;
};

}  // namespace DB
