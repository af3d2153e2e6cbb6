#pragma once
// The lookups of the profile, voice-over, loading-context and tech-meeting tables. Absent records
// give null, counts and indices 0.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

namespace DB {

struct Color;
struct LoadingContext;
struct MyRQDefaults;
struct NamedImage;
struct NamedMedia;
struct PersonalManager;
struct RidingStyle;
struct TechMeetingConclusion;
struct TechMeetingConversation;
struct VoiceOver;
struct VoiceOverCode;
struct VoiceOverInstanceCounter;
struct VoiceOverNameResolver;
struct VoiceOverSequence;
struct XPLevel;

const NamedImage* FindHelmet(const CObjectId& key);
const NamedImage* GetHelmetAt(KIV::uint32 index);
int GetHelmetCount();
int GetHelmetIndex(const CObjectId& key);
const NamedImage* FindRiderFont(const CObjectId& key);
const NamedImage* GetRiderFontAt(KIV::uint32 index);
int GetRiderFontCount();
int GetRiderFontIndex(const CObjectId& key);
const RidingStyle* FindRidingStyle(const CObjectId& key);
const RidingStyle* GetRidingStyleAt(KIV::uint32 index);
int GetRidingStyleCount();
int GetRidingStyleIndex(const CObjectId& key);
const Color* FindColor(const CObjectId& key);
const Color* GetColorAt(KIV::uint32 index);
int GetColorCount();
int GetColorIndex(const CObjectId& key);

const NamedMedia* FindPicture(const CObjectId& key);
const NamedMedia* GetPictureAt(KIV::uint32 index);
int GetPictureCount();
const NamedMedia* FindVideo(const CObjectId& key);
const NamedMedia* GetVideoAt(KIV::uint32 index);
int GetVideoCount();
const NamedImage* FindRiderPortrait(const CObjectId& key);
const NamedImage* GetRiderPortraitAt(KIV::uint32 index);
int GetRiderPortraitCount();
const PersonalManager* FindPersonalManager(const CObjectId& key);
const PersonalManager* GetPersonalManagerAt(KIV::uint32 index);
int GetPersonalManagerCount();
const XPLevel* GetXPLevelAt(KIV::uint32 index);
int GetXPLevelCount();

const VoiceOver* FindVoiceOver(const CObjectId& key);
const VoiceOver* GetVoiceOverAt(KIV::uint32 index);
int GetVoiceOverCount();
// The delay between voice lines (0.5 without a file).
float GetVoiceOverListValue();
const VoiceOverCode* FindVoiceOverCategoryCode(const CObjectId& categoryKey);
const VoiceOverCode* FindVoiceOverSessionCode(const CObjectId& sessionKey);
const VoiceOverCode* FindVoiceOverTrackCode(const CObjectId& trackKey);
const VoiceOverCode* FindVoiceOverWeatherCode(const CObjectId& weatherKey);
const VoiceOverInstanceCounter* FindVoiceOverInstanceCounter(const CObjectId& eventKey);
const VoiceOverNameResolver* FindVoiceOverNameResolver(const CObjectId& key);
const VoiceOverSequence* FindVoiceOverSequence(const CObjectId& key);
// Appends, once each, the keys of the voice lines that list the test group (out is not cleared).
void CollectVoiceOversOfTestGroup(const CObjectId& testGroupKey, KIV::CGrowableArray<CObjectId>& out);

const LoadingContext* FindLoadingContext(const CObjectId& key);
const TechMeetingConversation* FindTechMeetingConversation(const CObjectId& key);
const TechMeetingConclusion* FindTechMeetingConclusion(const CObjectId& key);

const MyRQDefaults* GetMyRQDefaults();
int GetAvailableNumberCount();
// -1 past the end.
KIV::int32 GetAvailableNumberAt(KIV::uint32 index);
// The position of the number in the list; 0 when absent.
int FindAvailableNumberIndex(KIV::int32 number);
// "FontRoot/TextureName_NN.dds" and "FontRootSmall/TextureName_NN_small.dds" of the font; out is left
// alone when there is no such font.
void FormatRiderFontImagePath(KIV::TString<char>& out, const CObjectId& fontKey, KIV::int32 number);
void FormatRiderFontSmallImagePath(KIV::TString<char>& out, const CObjectId& fontKey, KIV::int32 number);

// The colour's R, G, B and an alpha of 255; out is left alone when there is no such colour.
void GetColorValue(KIV::int32 (&out)[4], const CObjectId& colorKey);
void GetColorBytes(KIV::uint8 (&out)[4], const CObjectId& colorKey);

}  // namespace DB
