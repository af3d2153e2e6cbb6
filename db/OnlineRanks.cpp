#include "db/OnlineRanks.h"

#include "db/XmlColumns.h"

namespace DB {

OnlineExperienceLevel::OnlineExperienceLevel() : Name(TextLib::EmptyStringEntry), SecondName(TextLib::EmptyStringEntry) {}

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
  Experience.InsertOrAssign(level.Key, level);
}

const OnlineExperienceLevel* OnlineRanks::FindExperience(const CObjectId& key) const { return Experience.Find(key); }

}  // namespace DB
