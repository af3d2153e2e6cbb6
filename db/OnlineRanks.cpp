/*
 * Fills the ranking tables from an XML file: the document is opened, its root walked section by
 * section into the tables, and the document closed again. The lists are appended to and not
 * cleared here, so a second read adds its ranks, levels, points and multipliers to the earlier
 * ones, while simple experience levels are replaced by key.
 */
#include "db/OnlineRanks.h"

#include "db/XmlColumns.h"
#include "genericlib/TextHelpers.h"
#include "xmllib/ZL_XmlDoc.h"

namespace DB {

namespace {

// Room asked for ahead of time, not a limit: AppendGrowing enlarges a list that outgrows it.
constexpr int kModeLevelRoom = 100;
constexpr int kPositionPointsRoom = 12;

// "%d" over the element's text: leading white space, an optional sign and at least one digit;
// false (out unchanged) otherwise.
bool ScanRanksInteger(CZL_XmlElement* element, KIV::int32& out) {
  const char16_t* text = element->GetStringW();
  if (text == nullptr) return false;
  const char16_t* p = text;
  while (*p == u' ' || *p == u'\t' || *p == u'\n' || *p == u'\r' || *p == u'\v' || *p == u'\f') ++p;
  if (*p == u'+' || *p == u'-') ++p;
  // Only the first digit is checked, so "12 points" passes, while a lone "-" or a blank text fails
  // before the conversion.
  if (*p < u'0' || *p > u'9') return false;
  out = WStrToInt(text);
  return true;
}

// Appends, growing to the larger of twice the count and 16 entries when full.
template <class T>
void AppendGrowing(KIV::CGrowableArray<T>& list, const T& value) {
  if (list.Count() == list.Capacity()) {
    const int grown = list.Count() * 2 > 16 ? list.Count() * 2 : 16;
    // When no room can be had, the value is dropped without a report and the list keeps what it
    // had. A full list of 16 asks for 32.
    if (!list.Reserve(grown)) return;
  }
  list.PushBack(value);
}

}  // namespace

OnlineExperienceLevel::OnlineExperienceLevel() : Name(TextLib::EmptyStringEntry), SecondName(TextLib::EmptyStringEntry) {}

bool OnlineRanks::Read(const char* fileName) {
  CZL_XmlElement* root = nullptr;
  CZL_XmlDoc* document = OpenXmlDocument(fileName, &root);
  if (document == nullptr) return false;
  // The elements belong to the document, so the root is read before the document is closed. A null
  // root reads nothing yet still counts as success.
  ReadRoot(root);
  CloseXmlDocument(document);
  return true;
}

void OnlineRanks::ReadRoot(CZL_XmlElement* root) {
  if (root == nullptr) return;
  if (CZL_XmlElement* points = root->FindChild(u"DisconnectionNegativePoints")) {
    ScanRanksInteger(points, DisconnectionNegativePoints);
  }
  if (CZL_XmlElement* minPoints = root->FindChild(u"DisconnectionNegativeMinPoints")) {
    ScanRanksInteger(minPoints, DisconnectionNegativeMinPoints);
  }
  if (PositionPoints.Capacity() < kPositionPointsRoom) PositionPoints.Reserve(kPositionPointsRoom);
  ForEachChild(root, [this](CZL_XmlElement* section) {
    if (TagIsNoCase(section, u"Mode")) {
      ReadModeCategories(section);
    } else if (TagIsNoCase(section, u"PositionToPoints")) {
      ForEachChild(section, [this](CZL_XmlElement* child) {
        if (!TagIsNoCase(child, u"Points")) return;
        PositionPointsEntry entry;
        ReadIntAttribute(entry.StagePoints, child, u"stagepoints");
        ReadIntAttribute(entry.RallyPoints, child, u"rallypoints");
        ReadIntAttribute(entry.ChampPoints, child, u"champpoints");
        AppendGrowing(PositionPoints, entry);
      });
    } else if (TagIsNoCase(section, u"LapsMultiplier")) {
      ForEachChild(section, [this](CZL_XmlElement* child) {
        if (!TagIsNoCase(child, u"LapMulti")) return;
        LapMultiplier entry;
        ReadIntAttribute(entry.Laps, child, u"laps");
        ReadFloatAttribute(entry.Multiplier, child, u"multi");
        AppendGrowing(LapMultipliers, entry);
      });
    } else if (TagIsNoCase(section, u"RankList")) {
      ForEachChild(section, [this](CZL_XmlElement* child) {
        Rank rank;
        // When the child cannot be read as a "Rank" text no rank is added; a missing icon does not
        // drop the rank.
        if (!ReadTextEntryElement(rank.Name, child, u"Rank")) return;
        KIV::TString<char> icon;
        if (ReadStringAttribute(icon, child, u"icon")) {
          // The icon has 128 characters of storage, one of them for the terminator, so a name of
          // 200 characters is cut to its first 127.
          rank.Icon.Assign(icon.c_str(), icon.Length() < 127 ? icon.Length() : 127);
        }
        AppendGrowing(RankList, rank);
      });
    } else if (TagIsNoCase(section, u"SimpleExperience")) {
      ReadSimpleExperience(section);
    }
  });
}

void OnlineRanks::ReadModeCategories(CZL_XmlElement* mode) {
  if (mode == nullptr) return;
  ForEachChild(mode, [this](CZL_XmlElement* category) {
    if (!TagIsNoCase(category, u"Category")) return;
    CObjectId key;
    ReadKeyAttribute(key, category, u"key");
    LevelList* levels = ModeTables.Find(key);
    if (levels == nullptr) {
      auto inserted = ModeTables.Insert(key, LevelList());
      if (inserted.first == nullptr) return;
      levels = &inserted.first->value;
    }
    if (levels->Capacity() < kModeLevelRoom) levels->Reserve(kModeLevelRoom);
    // The pointer leads into the map, and no category is inserted while its levels are read. Keep
    // it that way, since an insertion could move the stored lists.
    ForEachChild(category, [levels](CZL_XmlElement* level) {
      if (!TagIsNoCase(level, u"Level")) return;
      KIV::int32 points = 0;
      ReadIntAttribute(points, level, u"experiencePoints");
      AppendGrowing(*levels, points);
    });
  });
}

void OnlineRanks::ReadSimpleExperience(CZL_XmlElement* element) {
  if (element == nullptr) return;
  OnlineExperienceLevel level;
  ReadIntAttribute(level.Points, element, u"points");
  ReadKeyAttribute(level.Key, element, u"name");
  KIV::TString<char> icon;
  if (ReadStringAttribute(icon, element, u"icon")) {
    const int length = icon.Length() < 127 ? icon.Length() : 127;
    level.Icon.Assign(icon.c_str(), length);
  }
  ForEachChild(element, [&level](CZL_XmlElement* child) { ReadTextEntryElement(level.Name, child, u"Name"); });
  // Stored last, once the key and the values are known; a repeated key thus replaces the whole
  // level, not single values.
  Experience.InsertOrAssign(level.Key, level);
}

const OnlineExperienceLevel* OnlineRanks::FindExperience(const CObjectId& key) const { return Experience.Find(key); }

}  // namespace DB
