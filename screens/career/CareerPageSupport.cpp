/*
 * Small helpers shared by the career pages: composed texts, log output, rider lookups and a file
 * name test. They hold no career state; the only statics are the log context and a constant id.
 */
#include "screens/career/CareerPageSupport.h"

#include "db/RaceLookups.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "screens/common/SmallHelpers.h"

namespace CareerPages {

const KIV::LogContext& Log() {
  static const KIV::LogContext log("/UI/CAREER");
  return log;
}

TextLib::TextEntry TwoParams(const TextLib::TextEntry& first, const TextLib::TextEntry& second) {
  TextLib::TextEntry text = TextLib::TextEntry::FromKey("TWO_PARAMS_STRING", 0);
  text.SetParamEntry(TextLib::TextEntry::ParamName(u"par1"), first);
  text.SetParamEntry(TextLib::TextEntry::ParamName(u"par2"), second);
  return text;
}

TextLib::TextEntry TeamObjective(KIV::uint32 points) {
  TextLib::TextEntry text = TextLib::TextEntry::FromKey("CALENDAR_TEAM_OBJECTIVE", 0);
  text.SetParamUInt(TextLib::TextEntry::ParamName(u"points"), points);
  return text;
}

TextLib::TextEntry Literal(const char16_t* text) {
  TextLib::TextEntry entry;
  // A null pointer becomes an empty literal, so callers can pass profile names on without checking
  // them.
  entry.SetLiteral(text != nullptr ? text : u"");
  return entry;
}

std::string ForLog(const TextLib::TextEntry& text) {
  std::string shown = Screens::ShownTextUtf8(text);
  return shown.empty() ? std::string("?") : shown;
}

ParticipantId LocalPlayer() { return ParticipantId::ParticipantIdFromId(GameData::GetPlayerId(0)); }

const DB::IPilot* CustomRider() {
  // Only the id is kept between calls; the rider is looked up each time, so callers get the
  // current record.
  static const CObjectId id("CUSTOM_PILOT");
  return GameData::FindPilot(id);
}

bool IsDdsName(const KIV::TString<char>& name) {
  const KIV::uint32 length = name.Length();
  // Shorter names must be turned away before the pointer below is formed, or it would lie before
  // the start of the string. For "a.DDS" the length is 5, so tail starts at offset 1 and reads
  // ".DDS".
  if (length < 4) return false;
  const char* tail = name.c_str() + length - 4;
  // Folds ASCII letters only, so the result does not depend on the locale.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return tail[0] == '.' && lower(tail[1]) == 'd' && lower(tail[2]) == 'd' && lower(tail[3]) == 's';
}

}  // namespace CareerPages
