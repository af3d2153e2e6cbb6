/*
 * Generates the key, index and count lookups of the profile and voice-over tables from three
 * macros that name a table by its member in the database, and adds the few lookups that do more:
 * available numbers, font paths, colours and voice lines by test group. The handwritten ones build
 * on the generated ones or fetch their table themselves. Those that fill a parameter leave it
 * alone when the record is missing.
 */
#include "db/ProfileLookups.h"

#include "db/LookupSupport.h"
#include "db/ProfileTables.h"
#include "db/records/MyRQDefaults.h"

#include <cstdio>

namespace DB {

using namespace lookup;

// With Helmet as Name this defines FindHelmet. Type has to agree with the header's declaration,
// and Member is a table pointer of DataBaseMng.
#define DB_PROFILE_FIND(Type, Name, Member) \
  const Type* Find##Name(const CObjectId& key) { return Find(&DataBaseMng::Member, key); }
// The index lookup and the count come as a pair on one member, so a loop from 0 to below the count
// stays inside the same table.
#define DB_PROFILE_AT_COUNT(Type, Name, Member)                                                  \
  const Type* Get##Name##At(KIV::uint32 index) { return At(&DataBaseMng::Member, index); } \
  int Get##Name##Count() { return Count(&DataBaseMng::Member); }
#define DB_PROFILE_INDEX(Name, Member) \
  int Get##Name##Index(const CObjectId& key) { return IndexOf(&DataBaseMng::Member, key); }

// A table gets just the lookups listed for it: experience levels are reached by index only,
// voice-over codes by key only.
DB_PROFILE_FIND(NamedImage, Helmet, m_pHelmetList)
DB_PROFILE_AT_COUNT(NamedImage, Helmet, m_pHelmetList)
DB_PROFILE_INDEX(Helmet, m_pHelmetList)
DB_PROFILE_FIND(NamedImage, RiderFont, m_pRiderFontList)
DB_PROFILE_AT_COUNT(NamedImage, RiderFont, m_pRiderFontList)
DB_PROFILE_INDEX(RiderFont, m_pRiderFontList)
DB_PROFILE_FIND(RidingStyle, RidingStyle, m_pRidingStyleList)
DB_PROFILE_AT_COUNT(RidingStyle, RidingStyle, m_pRidingStyleList)
DB_PROFILE_INDEX(RidingStyle, m_pRidingStyleList)
DB_PROFILE_FIND(Color, Color, m_pColorList)
DB_PROFILE_AT_COUNT(Color, Color, m_pColorList)
DB_PROFILE_INDEX(Color, m_pColorList)
DB_PROFILE_FIND(NamedMedia, Picture, m_pPictureList)
DB_PROFILE_AT_COUNT(NamedMedia, Picture, m_pPictureList)
DB_PROFILE_FIND(NamedMedia, Video, m_pVideoList)
DB_PROFILE_AT_COUNT(NamedMedia, Video, m_pVideoList)
DB_PROFILE_FIND(NamedImage, RiderPortrait, m_pRiderPortraitList)
DB_PROFILE_AT_COUNT(NamedImage, RiderPortrait, m_pRiderPortraitList)
DB_PROFILE_FIND(PersonalManager, PersonalManager, m_pPersonalManagerList)
DB_PROFILE_AT_COUNT(PersonalManager, PersonalManager, m_pPersonalManagerList)
DB_PROFILE_AT_COUNT(XPLevel, XPLevel, m_pXPLevelList)
DB_PROFILE_FIND(VoiceOver, VoiceOver, m_pVoiceOverList)
DB_PROFILE_AT_COUNT(VoiceOver, VoiceOver, m_pVoiceOverList)
DB_PROFILE_FIND(VoiceOverCode, VoiceOverCategoryCode, m_pVoiceOverCategoryCodeList)
DB_PROFILE_FIND(VoiceOverCode, VoiceOverSessionCode, m_pVoiceOverSessionCodeList)
DB_PROFILE_FIND(VoiceOverCode, VoiceOverTrackCode, m_pVoiceOverTrackCodeList)
DB_PROFILE_FIND(VoiceOverCode, VoiceOverWeatherCode, m_pVoiceOverWeatherCodeList)
DB_PROFILE_FIND(VoiceOverInstanceCounter, VoiceOverInstanceCounter, m_pVoiceOverInstanceCounterList)
DB_PROFILE_FIND(VoiceOverNameResolver, VoiceOverNameResolver, m_pVoiceOverNameResolverList)
DB_PROFILE_FIND(VoiceOverSequence, VoiceOverSequence, m_pVoiceOverSequenceList)
DB_PROFILE_FIND(LoadingContext, LoadingContext, m_pLoadingContextList)
DB_PROFILE_FIND(TechMeetingConversation, TechMeetingConversation, m_pTechMeetingConversationList)
DB_PROFILE_FIND(TechMeetingConclusion, TechMeetingConclusion, m_pTechMeetingConclusionList)

#undef DB_PROFILE_FIND
#undef DB_PROFILE_AT_COUNT
#undef DB_PROFILE_INDEX

const MyRQDefaults* GetMyRQDefaults() { return TableOf(&DataBaseMng::m_pMyRQDefaults); }

int GetAvailableNumberCount() {
  const MyRQDefaults* defaults = GetMyRQDefaults();
  return defaults != nullptr ? defaults->m_AvailableNumbers.Count() : 0;
}

KIV::int32 GetAvailableNumberAt(KIV::uint32 index) {
  // The count is 0 without defaults, so this test also guards the dereference below.
  if (index >= static_cast<KIV::uint32>(GetAvailableNumberCount())) return -1;
  return GetMyRQDefaults()->m_AvailableNumbers[static_cast<int>(index)];
}

int FindAvailableNumberIndex(KIV::int32 number) {
  const int count = GetAvailableNumberCount();
  for (int i = 0; i < count; ++i) {
    if (GetMyRQDefaults()->m_AvailableNumbers[i] == number) return i;
  }
  // 0 is also the position of the first number, so a caller that must tell absence apart compares
  // GetAvailableNumberAt(0) with the number.
  return 0;
}

namespace {
// The format must take two strings and an integer, in that order: font root, image name, number.
// Root "Fonts", image "Bold" and number 7 give "Fonts/Bold_07.dds", or
// "FontsSmall/Bold_07_small.dds" with the small format; a number of three digits is written in
// full. snprintf cuts the path at 511 characters.
void FormatFontPath(KIV::TString<char>& out, const char* format, const CObjectId& fontKey, KIV::int32 number) {
  const NamedImage* font = FindRiderFont(fontKey);
  const MyRQDefaults* defaults = GetMyRQDefaults();
  if (font == nullptr || defaults == nullptr) return;
  char path[512];
  std::snprintf(path, sizeof path, format, defaults->m_FontRoot.c_str(), font->m_Image.c_str(), number);
  out = path;
}
}  // namespace

void FormatRiderFontImagePath(KIV::TString<char>& out, const CObjectId& fontKey, KIV::int32 number) {
  FormatFontPath(out, "%s/%s_%02d.dds", fontKey, number);
}
void FormatRiderFontSmallImagePath(KIV::TString<char>& out, const CObjectId& fontKey, KIV::int32 number) {
  FormatFontPath(out, "%sSmall/%s_%02d_small.dds", fontKey, number);
}

float GetVoiceOverListValue() {
  const VoiceOverList* list = TableOf(&DataBaseMng::m_pVoiceOverList);
  // 0 stands for no table at all; a table that has read no delay answers with its own default of
  // 0.5.
  return list != nullptr ? list->GetDelay() : 0.0f;
}

void CollectVoiceOversOfTestGroup(const CObjectId& testGroupKey, KIV::CGrowableArray<CObjectId>& out) {
  const int count = GetVoiceOverCount();
  for (int i = 0; i < count; ++i) {
    const VoiceOver* entry = GetVoiceOverAt(static_cast<KIV::uint32>(i));
    for (const CObjectId& group : entry->m_TestGroups) {
      if (group == testGroupKey) {
        // Voice lines are appended even under a repeated key, so one key can come up more than
        // once and is added only if missing. The break ends the search of this line's groups.
        AppendIfMissing(out, entry->m_Key);
        break;
      }
    }
  }
}

void GetColorValue(KIV::int32 (&out)[4], const CObjectId& colorKey) {
  const Color* color = FindColor(colorKey);
  if (color == nullptr) return;
  out[0] = color->m_R;
  out[1] = color->m_G;
  out[2] = color->m_B;
  out[3] = 255;
}

void GetColorBytes(KIV::uint8 (&out)[4], const CObjectId& colorKey) {
  KIV::int32 value[4];
  // Checked first because GetColorValue leaves its output untouched for an unknown colour, and
  // value would then be copied uninitialised.
  if (FindColor(colorKey) == nullptr) return;
  GetColorValue(value, colorKey);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<KIV::uint8>(value[i]);
}

}  // namespace DB
