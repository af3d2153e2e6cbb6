/*
 * Translates between match descriptions and the session formats of the online service, in both
 * directions. Creating and searching walk the match's elements, pick those whose sub-attributes
 * ask for it, rename them through the platform table and add them as attributes, while the track
 * goes out as a name instead of a number. Reading a found session uses the same table the other
 * way and fills only elements the match already has. Publishing a single changed element follows
 * the rules of creation. Bad single values are logged and skipped, so one of them does not spoil
 * the rest.
 */
#include "online/RN_MatchToSessionConverter.h"

#include <cstdio>
#include <cstring>

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "gamedata/online/GameToPlatform.h"
#include "kiv/core/LogContext.h"
#include "net/NetAttribute.h"
#include "net/session/CRN_NetHost.h"
#include "net/session/CRN_NetSessionQueryFormat.h"

namespace ONLINE {

namespace {

// Built on first use and then kept, so it does not depend on the initialisation order of other
// statics.
const KIV::LogContext& ConverterLog() {
  static const KIV::LogContext log("/GAME/ONLINE/SEARCH");
  return log;
}

constexpr const char* kMaxPlayersKey = "maxplayers";
constexpr const char* kTrackKey = "track";
constexpr const char* kGameVersionKey = "game_version";
// All bits set, which is also -1 seen as an unsigned number; it marks an element without a value.
constexpr KIV::uint32 kUnset = 0xFFFFFFFFu;

// Any kind other than an unsigned number counts as unset too, so a signed or text element never
// becomes a search term.
bool IsUnsetUInt(const KVElement& element) {
  return element.value.GetType() != KIV::kVariantUInt || element.value.GetUInt() == kUnset;
}

// A missing element and an empty one both give kUnset, which TrackName turns into "UNDEF".
KIV::uint32 ElementNumber(const MatchData& match, const char* key) {
  const KVElement* element = match.FindElement(key);
  return element != nullptr && !element->value.IsEmpty() ? element->value.GetUInt() : kUnset;
}

// Wide text as the service's narrow text (Latin-1; anything past it as '?'), cut to at most limit
// characters.
std::string NarrowName(const std::u16string& wide, size_t limit) {
  std::string out;
  for (char16_t unit : wide) {
    if (out.size() >= limit) break;
    out.push_back(unit <= 0xFF ? static_cast<char>(unit) : '?');
  }
  return out;
}

// Joins terms with " and ": an empty filter becomes "a=3", and the next call makes it "a=3 and
// b=0". A term is cut at 95 characters, the buffer less its terminator.
void AppendTerm(std::string& filter, const char* key, KIV::int32 value) {
  char term[96];
  std::snprintf(term, sizeof term, "%s=%d", key, static_cast<int>(value));
  if (!filter.empty()) filter += " and ";
  filter += term;
}

void AddTextAttribute(SessionFormat& format, const char* name, const std::string& text) {
  NET::NetAttribute attribute;
  attribute.SetText(text.c_str());
  if (!format.AddAttribute(name, attribute)) ConverterLog().Error("session format full: %s not added", name);
}

// The found session's 32-bit integer attribute; false, with a line, when it is missing or of another
// kind.
bool ReadInt32(const FoundSession& session, const char* name, KIV::int32& out, bool required) {
  const NET::NetAttribute* attribute = session.m_Attributes.Find(name);
  if (attribute == nullptr) {
    // The flag only silences a missing attribute; one of the wrong kind is logged either way. On
    // failure the output keeps the caller's value.
    if (required) ConverterLog().Warning("found session without \"%s\": refused", name);
    return false;
  }
  if (attribute->GetType() != NET::NetAttribute::kInt32) {
    ConverterLog().Warning("found session's \"%s\" is not a 32-bit number (kind %d): refused", name,
                           static_cast<int>(attribute->GetType()));
    return false;
  }
  out = attribute->GetInt32Value();
  return true;
}

}  // namespace

// The mapping does not survive a round trip for other modes: 100 gives 0, which comes back as 101.
// The query therefore treats "any mode" before calling this.
KIV::int32 RN_MatchToSessionConverter::GameModeToServiceCode(KIV::int32 mode) {
  return mode == kChampionshipMode ? 1 : mode == kSprintSeasonMode ? 2 : 0;
}

KIV::int32 RN_MatchToSessionConverter::ServiceCodeToGameMode(KIV::int32 code) {
  return code == 1 ? kChampionshipMode : code == 2 ? kSprintSeasonMode : kQuickRaceMode;
}

KIV::uint32 RN_MatchToSessionConverter::UndefinedStageNumber() { return DB::InvalidTrackId().GetHash(); }

std::string RN_MatchToSessionConverter::TrackName(KIV::uint32 track) {
  // The special numbers are settled before the database is asked for a record.
  if (track == kUnset || track == CObjectId().GetHash()) return kUndefinedTrackName;
  if (track == UndefinedStageNumber()) return kUndefinedStageName;
  const DB::Track* record = DB::FindTrackByNumber(track);
  // A number of no track (the random track among them) has no name a searcher could use.
  if (record == nullptr || record->m_OnlineServiceName.Length() == 0) return kUndefinedStageName;
  return record->m_OnlineServiceName.c_str();
}

KIV::uint32 RN_MatchToSessionConverter::TrackNumberOfName(const char* name) {
  if (name != nullptr && name[0] != '\0') {
    const int count = DB::GetTrackCount();
    for (int i = 0; i < count; ++i) {
      const DB::Track* track = DB::GetTrackAt(static_cast<KIV::uint32>(i));
      // The random and invalid tracks are passed over, so a service name on their records cannot
      // select them. Among the rest the first exact match wins, case included.
      if (track == nullptr || track->m_Key == DB::RandomTrackId() || track->m_Key == DB::InvalidTrackId()) continue;
      if (std::strcmp(track->m_OnlineServiceName.c_str(), name) == 0) return track->m_Key.GetHash();
    }
  }
  return UndefinedStageNumber();
}

std::string RN_MatchToSessionConverter::PlatformKey(const char* key) {
  if (key == nullptr) return std::string();
  for (const KVElement& entry : GetGameToPlatformMap().children) {
    // The first entry of that name decides. If its value is not a text the result is empty, just
    // as for a missing entry, and callers treat both as "no service name".
    if (entry.name == key) {
      return entry.value.GetType() == KIV::kVariantString ? std::string(entry.value.GetString().c_str()) : std::string();
    }
  }
  return std::string();
}

bool RN_MatchToSessionConverter::HasFlag(const KVElement& element, const char* flag) {
  const NamedXmlDataRegistry::Attribute* attribute = element.FindAttribute(flag);
  if (attribute == nullptr) return false;
  switch (attribute->value.GetType()) {
    case KIV::kVariantBool: return attribute->value.GetBool();
    case KIV::kVariantInt:
    // Numbers set the flag unless they are zero; other kinds, text included, leave it clear like
    // an absent attribute.
    case KIV::kVariantUInt: return attribute->value.GetUInt() != 0;
    default: return false;
  }
}

void RN_MatchToSessionConverter::MatchToCreateFormat(IOnlineMatchMakerAccess* matchMaker, const MatchData& match,
                                                     SessionFormat& create) {
  create.Clear();
  create.m_MatchType = match.m_ValueA;
  if (match.IsSetIntElement(kMaxPlayersKey)) {
    create.m_PlayerLimit = match.GetIntValue(kMaxPlayersKey);
  } else {
    ConverterLog().Warning("match to create without \"%s\": no public slots", kMaxPlayersKey);
    create.m_PlayerLimit = 0;
  }
  for (const KVElement& element : match.GetRoot().children) {
    // The track is left out of the loop because it is published below as a name under its own key.
    if (element.name == kTrackKey || !HasFlag(element, "custom")) continue;
    const std::string name = PlatformKey(element.name.c_str());
    NET::NetAttribute attribute;
    // A failed element is logged and dropped; the loop goes on, so the other settings are still
    // published.
    if (!MatchData::ApplyElementValue(element, attribute)) {
      ConverterLog().Error("match element \"%s\" holds no number: not published", element.name.c_str());
    } else if (!create.AddAttribute(name, attribute)) {
      ConverterLog().Error("match element \"%s\" has no service name (%s) or the format is full: not published",
                           element.name.c_str(), name.empty() ? "none" : name.c_str());
    }
  }
  AddTextAttribute(create, kMapNameKey, TrackName(ElementNumber(match, kTrackKey)));
  // Without a match maker or a local entry the session name is an empty text; otherwise the local
  // name is cut to 31 characters.
  const SessionPlayerEntry* local = matchMaker != nullptr ? matchMaker->GetLocalEntry() : nullptr;
  AddTextAttribute(create, kSessionNameKey, local != nullptr ? NarrowName(local->m_Name, kMaxSessionName) : std::string());
  create.m_GameModeCode = GameModeToServiceCode(match.m_ValueB);
  create.m_SearchWord = 0;
}

void RN_MatchToSessionConverter::MatchToQueryFormat(IOnlineMatchMakerAccess* matchMaker, const MatchData& match,
                                                    SessionFormat& query) {
  (void)matchMaker;
  query.Clear();
  query.m_MatchType = match.m_ValueA;
  query.m_Comparison = &NET::CNetSessionQueryFormatBase::AttributesEqual;
  // Without a limit the search takes sessions of any size.
  query.m_PlayerLimit = match.IsSetIntElement(kMaxPlayersKey) ? match.GetIntValue(kMaxPlayersKey) : 0;
  std::string filter;
  for (const KVElement& element : match.GetRoot().children) {
    // An element needs both flags and a value. An unset one is left out, so the search does not
    // narrow by it.
    if (!HasFlag(element, "custom") || !HasFlag(element, "searchable") || IsUnsetUInt(element)) continue;
    const std::string name = PlatformKey(element.name.c_str());
    const KIV::int32 value = static_cast<KIV::int32>(element.value.GetUInt());
    if (!query.AddAttribute(name, NET::NetAttribute(value))) {
      // A term without its attribute would filter on a name the service does not know.
      ConverterLog().Error("search element \"%s\" has no service name (%s) or the format is full: not searched",
                           element.name.c_str(), name.empty() ? "none" : name.c_str());
      continue;
    }
    // The filter text repeats only the flagged elements; the others travel as attributes alone.
    if (HasFlag(element, "serverfilter")) AppendTerm(filter, name.c_str(), value);
  }
  // Any mode is sent as -1 and adds no filter term. A championship search, 102, has code 1 and
  // adds "GS_SYS_KEY_GAMEMODE=1".
  if (match.m_ValueB == kAnyGameMode) {
    query.m_GameModeCode = -1;
  } else {
    query.m_GameModeCode = GameModeToServiceCode(match.m_ValueB);
    AppendTerm(filter, kGameModeKey, query.m_GameModeCode);
  }
  query.m_Filter = filter;
  // Asked for only when the match sets a track, whereas creation adds a map name in every case,
  // "UNDEF" included.
  if (match.IsSetIntElement(kTrackKey)) AddTextAttribute(query, kMapNameKey, TrackName(ElementNumber(match, kTrackKey)));
}

// A false return leaves the match untouched, because match type and game mode are both read and
// checked before the first write.
bool RN_MatchToSessionConverter::FoundSessionToMatch(const FoundSession& session, MatchData& match) {
  KIV::int32 matchType = 0;
  KIV::int32 modeCode = 0;
  if (!ReadInt32(session, kMatchTypeKey, matchType, true) || !ReadInt32(session, kGameModeCodeKey, modeCode, true)) {
    return false;
  }
  // ServiceCodeToGameMode would turn an unknown code such as 3 into a quick race, so the range is
  // tested first.
  if (modeCode < 0 || modeCode > 2) {
    ConverterLog().Warning("found session of unknown game mode %d: refused", static_cast<int>(modeCode));
    return false;
  }
  match.m_ValueA = matchType;
  match.m_ValueB = ServiceCodeToGameMode(modeCode);

  KIV::int32 slots = 0;
  if (ReadInt32(session, kTotalPublicKey, slots, false)) {
    KVElement* element = match.FindElement(kMaxPlayersKey);
    // Negative counts are caught before the cast to unsigned, where -1 would become 4294967295.
    if (slots < 0 || slots > NET::CRN_NetHost::kMaxSlots) {
      ConverterLog().Warning("found session's \"%s\" %d is no slot count: skipped", kTotalPublicKey, static_cast<int>(slots));
    } else if (element != nullptr) {
      element->value.SetUInt(static_cast<KIV::uint32>(slots));
    }
  }

  // The undefined stage stands unless a usable name is found, so the searcher's own track is
  // overwritten, not kept.
  KIV::uint32 track = UndefinedStageNumber();
  if (const NET::NetAttribute* name = session.m_Attributes.Find(kMapNameKey)) {
    const char* text = name->GetText();
    if (text == nullptr) {
      ConverterLog().Warning("found session's \"%s\" is not a text: the undefined stage", kMapNameKey);
    } else if (std::strlen(text) > kMaxTrackName) {
      ConverterLog().Warning("found session's \"%s\" is longer than %zu characters: the undefined stage", kMapNameKey,
                             kMaxTrackName);
    } else {
      track = TrackNumberOfName(text);
    }
  }
  if (KVElement* element = match.FindElement(kTrackKey)) {
    // A signed element keeps its kind; any other becomes unsigned. The 32 bits of the track number
    // are the same either way.
    if (element->value.GetType() == KIV::kVariantInt) {
      element->value.SetInt(static_cast<KIV::int32>(track));
    } else {
      element->value.SetUInt(track);
    }
  }

  for (KVElement& element : match.GetRoot().children) {
    // The track was settled above from its name, and the version element keeps the value the match
    // came with.
    if (element.name == kTrackKey || element.name == kGameVersionKey || !HasFlag(element, "custom")) continue;
    const std::string name = PlatformKey(element.name.c_str());
    const NET::NetAttribute* attribute = name.empty() ? nullptr : session.m_Attributes.Find(name.c_str());
    // A host that does not publish a setting leaves the searcher's own value.
    if (attribute == nullptr) continue;
    if (!MatchData::ReadElementValue(element, *attribute)) {
      ConverterLog().Warning("found session's \"%s\" does not fit match element \"%s\": skipped", name.c_str(),
                             element.name.c_str());
    }
  }
  return true;
}

bool RN_MatchToSessionConverter::ElementToProperty(IOnlineMatchMakerAccess* matchMaker, const KVElement& element) {
  if (matchMaker == nullptr) return false;
  // Handled before the "custom" test, so the track is published even without that flag. An empty
  // element goes out as "UNDEF".
  if (element.name == kTrackKey) {
    NET::NetAttribute name;
    const std::string text = TrackName(element.value.IsEmpty() ? kUnset : element.value.GetUInt());
    name.SetText(text.c_str());
    return matchMaker->UpdateSessionProperty(kMapNameKey, name);
  }
  if (!HasFlag(element, "custom")) return false;
  const std::string key = PlatformKey(element.name.c_str());
  NET::NetAttribute value;
  // The name is tested first, so an element without one is not converted; the same test picks the
  // reason in the log line.
  if (key.empty() || !MatchData::ApplyElementValue(element, value)) {
    ConverterLog().Error("match element \"%s\" cannot be published (%s)", element.name.c_str(),
                         key.empty() ? "no service name" : "not a number");
    return false;
  }
  return matchMaker->UpdateSessionProperty(key, value);
}

}  // namespace ONLINE
