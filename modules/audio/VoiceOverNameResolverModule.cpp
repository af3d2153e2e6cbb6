/*
 * Builds the text name of a sample from a resolver's parts and hashes it into an id. ResolveName
 * checks that the resolver exists, ResolveText joins its parts, and VariableText supplies the text
 * of those that start with "$". The providers for choices, results and objective are borrowed
 * pointers that may be null; a variable that lacks its source mostly adds nothing. Because the
 * text is hashed, each underscore and the order of the parts matter.
 */
#include "modules/audio/VoiceOverNameResolverModule.h"

#include "db/ProfileLookups.h"
#include "db/RaceLookups.h"
#include "db/records/ProfileRecords.h"
#include "gamedata/GameDataIds.h"
#include "kiv/core/Hash.h"
#include "modules/audio/VoiceOverPlugins.h"

const ClassID VoiceOverNameResolverModule::s_ClassID("VoiceOverNameResolverModule",
                                                     &IVoiceOverNameResolverModule::s_ClassID);

namespace {
// The underscore comes with the code, so a missing or empty code leaves no stray separator in the
// name.
std::string CodeText(const DB::VoiceOverCode* code) {
  return code != nullptr && !code->m_Code.IsEmpty() ? std::string(code->m_Code.c_str()) + "_" : std::string();
}
}  // namespace

std::string VoiceOverNameResolverModule::VariableText(const std::string& variable, const CObjectId& context) const {
  IPlayerChoices* choices = m_pChoices;
  // This variable and the next do not need the player's choices, so they stand before the null
  // test that ends the others. The context is the reference id when the voice-over module calls.
  if (variable == "$CURRENT_GAMEMODE") return context == GameDataIds::kCareer ? "CAREER_" : "NOCAREER_";
  if (variable == "$PLAYER_RESULT") {
    static const char* const kPodium[] = {"POS1_", "POS2_", "POS3_"};
    const int position = VoiceOverPlugin::FindPlayerSessionPosition(m_pResults);
    // Place 0 gives "POS1_". Place 3 or later, and -1 for no place, fall through to the objective.
    if (position >= 0 && position < 3) return kPodium[position];
    if (m_pObjective == nullptr) return std::string();
    return m_pObjective->IsObjectiveReached() ? "OBJREACHED_" : "OBJNOTREACHED_";
  }
  if (choices == nullptr) return std::string();
  if (variable == "$CURRENT_TRACK") return CodeText(DB::FindVoiceOverTrackCode(choices->GetTrackId()));
  if (variable == "$CURRENT_SESSION") return CodeText(DB::FindVoiceOverSessionCode(choices->GetCurrentWeekendSessionId()));
  if (variable == "$CURRENT_SESSION_WC") return DB::IsARaceSession(choices->GetCurrentWeekendSessionId()) ? "RC_" : "ANYSESS_";
  if (variable == "$CURRENT_CATEGORY") {
    const CObjectId* category = choices->GetCategoryId();
    return category != nullptr ? CodeText(DB::FindVoiceOverCategoryCode(*category)) : std::string();
  }
  if (variable == "$CURRENT_DAYLIGHT") return choices->GetTrackId() == CObjectId("Losail") ? "NIGHT_" : "DAY_";
  if (variable == "$CURRENT_WEATHER") return CodeText(DB::FindVoiceOverWeatherCode(choices->GetCurrentWeather()));
  // An unknown variable adds no text and no separator.
  return std::string();
}

std::string VoiceOverNameResolverModule::ResolveText(const CObjectId& resolver, const CObjectId& context) const {
  const DB::VoiceOverNameResolver* record = DB::FindVoiceOverNameResolver(resolver);
  if (record == nullptr) return std::string();
  std::string text;
  for (const auto& component : record->m_Components) {
    const std::string part = component.c_str();
    // Parts "INTRO" and "$CURRENT_DAYLIGHT" give "INTRO_DAY_" on a track other than Losail; the
    // last underscore stays and is hashed too. An empty part adds a lone "_".
    text += !part.empty() && part[0] == '$' ? VariableText(part, context) : part + "_";
    // The cut can fall inside a part, and reaching exactly 255 characters also ends the loop.
    if (text.size() >= kMaxNameLength) {
      text.resize(kMaxNameLength);
      break;
    }
  }
  return text;
}

CObjectId VoiceOverNameResolverModule::ResolveName(const CObjectId& resolver, const CObjectId& context) {
  // An unknown resolver gives a default id, kept apart from a known one whose text comes out
  // empty.
  if (DB::FindVoiceOverNameResolver(resolver) == nullptr) return CObjectId();
  const std::string text = ResolveText(resolver, context);
  return CObjectId(text.c_str());  // the empty-name id for an empty text
}
