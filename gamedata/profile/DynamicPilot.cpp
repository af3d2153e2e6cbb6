/*
 * Keeps the custom rider's derived texts and pictures in step with its editable members. A setter
 * stores its value first and then runs the refresh that reads it. Name texts, team picture and
 * number pictures are cached, while the portrait is looked up on request. Code that writes the
 * members directly must call the refresh methods itself.
 */
#include "gamedata/profile/DynamicPilot.h"

#include "db/ProfileLookups.h"
#include "db/RaceLookups.h"
#include "db/records/ProfileRecords.h"
#include "db/records/RaceRecords.h"
#include "genericlib/text/FixedText.h"

namespace GameData {

namespace {
// Callers receive a reference, so the empty string has to outlive the call.
const KIV::TString<char>& NoPilotPicture() {
  static const KIV::TString<char> empty;
  return empty;
}

bool HasPilotText(const char16_t* text) { return text[0] != u'\0'; }
}  // namespace

DynamicPilot::DynamicPilot() {
  if (const DB::NamedImage* portrait = DB::GetRiderPortraitAt(0)) Portrait = portrait->m_Key;
  if (const DB::Nation* nation = DB::GetNationAt(0)) NationKey = nation->m_Key;
  const DB::Team* team = DB::GetTeamAt(0);
  // Goes through the setter so that the bike picture is filled along with the key; Portrait needs
  // no such step.
  SetTeamKey(team != nullptr ? team->m_Key : CObjectId());
}

const CObjectId& DynamicPilot::GetNullId() const {
  static const CObjectId null;
  return null;
}

const KIV::TString<char>& DynamicPilot::GetPictureImage() const {
  const DB::NamedImage* portrait = DB::FindRiderPortrait(Portrait);
  return portrait != nullptr ? portrait->m_Image : NoPilotPicture();
}

void DynamicPilot::SetName(const char16_t* text) {
  CopyFixedText(Name, text);
  RefreshNameTexts();
}

void DynamicPilot::SetSurname(const char16_t* text) {
  CopyFixedText(Surname, text);
  RefreshNameTexts();
}

void DynamicPilot::SetNickName(const char16_t* text) {
  CopyFixedText(NickName, text);
  RefreshNameTexts();
}

void DynamicPilot::SetShortName(const char16_t* text) {
  CopyFixedText(ShortName, text);
  RefreshNameTexts();
}

void DynamicPilot::SetTeamKey(const CObjectId& id) {
  TeamKey = id;
  RefreshTeamImage();
}

void DynamicPilot::SetRaceNumber(KIV::int32 number) {
  RaceNumber = number;
  RefreshNumberImages();
}

void DynamicPilot::SetFont(const CObjectId& id) {
  Font = id;
  RefreshNumberImages();
}

void DynamicPilot::RefreshNameTexts() {
  // The complete name needs both parts; with one missing, the earlier complete text stays while
  // the single texts below may still change.
  if (HasPilotText(Name) && HasPilotText(Surname)) {
    // Name, a space, Surname: at most 63 + 1 + 63 characters and the terminator.
    char16_t complete[2 * kTextSize] = {};
    // The loops copy no terminator; the zero-filled array supplies it after the last character.
    int n = 0;
    for (int i = 0; Name[i] != u'\0'; ++i) complete[n++] = Name[i];
    complete[n++] = u' ';
    for (int i = 0; Surname[i] != u'\0'; ++i) complete[n++] = Surname[i];
    m_CompleteNameText.SetLiteral(complete);
  }
  if (HasPilotText(Name)) m_NameText.SetLiteral(Name);
  if (HasPilotText(NickName)) m_NickNameText.SetLiteral(NickName);
  if (HasPilotText(Surname)) m_SurnameText.SetLiteral(Surname);
  if (HasPilotText(ShortName)) m_ShortNameText.SetLiteral(ShortName);
}

void DynamicPilot::RefreshTeamImage() {
  // An unknown team leaves the previous team's picture in place although TeamKey has changed.
  if (const DB::Team* team = DB::FindTeam(TeamKey)) m_BikeSmallImage = team->m_BikeSmall;
}

void DynamicPilot::RefreshNumberImages() {
  // Checked before either path is built, so both number pictures keep their old values together
  // when the font is unknown.
  if (DB::FindRiderFont(Font) == nullptr) return;
  DB::FormatRiderFontImagePath(m_NumberImage, Font, RaceNumber);
  DB::FormatRiderFontSmallImagePath(m_SmallNumberImage, Font, RaceNumber);
}

// Covers pictures only; the name texts need their own RefreshNameTexts call.
void DynamicPilot::RefreshImages() {
  RefreshNumberImages();
  RefreshTeamImage();
}

}  // namespace GameData
