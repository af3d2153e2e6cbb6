/*
 * Fills the online configuration from separate files: two go into the shared XML registry, and the
 * ranks, the player colours and the timers are read into the object itself. Load runs the steps in
 * order, and a file that cannot be read is logged without stopping the ones after it. The colour
 * and timer loaders open a document, pass its root to a matching Read method and close it again.
 * Timer values go through small scan helpers that write a field only when its text starts with a
 * number.
 */
#include "db/OnlineConfig.h"

#include "db/DBLog.h"
#include "db/XmlColumns.h"
#include "gamedata/online/OLMatchOptions.h"
#include "gamelibs/data/NamedXmlDataRegistry.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/TextHelpers.h"
#include "kiv/core/LogContext.h"
#include "xmllib/ZL_XmlDoc.h"

namespace DB {

namespace {

bool IsConfigSpace(char16_t unit) {
  return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == u'\v' || unit == u'\f';
}

// The first child whose tag equals name exactly, or null.
CZL_XmlElement* FindConfigValue(CZL_XmlElement* section, const char16_t* name) {
  // The first match ends the search, so a repeated tag further on is not tried, even when the
  // first one's text turns out not to be a number.
  for (CZL_XmlElement* child = FirstChildElement(section); child != nullptr; child = NextChildElement(child)) {
    if (TagIs(child, name)) return child;
  }
  return nullptr;
}

// "%u" over the element's text: white space, an optional sign, at least one digit; false (out
// unchanged) otherwise.
bool ScanConfigUnsigned(CZL_XmlElement* element, KIV::uint32& out) {
  const char16_t* text = element != nullptr ? element->GetStringW() : nullptr;
  if (text == nullptr) return false;
  const char16_t* p = text;
  while (IsConfigSpace(*p)) ++p;
  // The digit must follow the sign directly: "-5" passes, "- 5" and a lone "+" are refused. What
  // comes after the first digit is not checked, so "12abc" passes too.
  if (*p == u'+' || *p == u'-') ++p;
  if (*p < u'0' || *p > u'9') return false;
  out = WStrToUInt(text);
  return true;
}

// "%f" over the element's text; false (out unchanged) when it does not start with a number.
bool ScanConfigFloat(CZL_XmlElement* element, float& out) {
  const char16_t* text = element != nullptr ? element->GetStringW() : nullptr;
  if (text == nullptr) return false;
  const char16_t* end = text;
  const double value = GenericLib::ZLwcstod(text, &end);
  // An end still at the start means that nothing was converted, which tells unreadable text from a
  // real 0.
  if (end == text) return false;
  out = static_cast<float>(value);
  return true;
}

// The scan's result is dropped on purpose: a missing element arrives as null and is refused like
// bad text, so the field keeps the value it had.
void ReadConfigUnsigned(CZL_XmlElement* section, const char16_t* name, KIV::uint32& out) {
  ScanConfigUnsigned(FindConfigValue(section, name), out);
}

void ReadConfigFloat(CZL_XmlElement* section, const char16_t* name, float& out) {
  ScanConfigFloat(FindConfigValue(section, name), out);
}

KIV::uint8 ColorByte(CZL_XmlElement* element, const char16_t* name) {
  KIV::int32 value = 0;
  ReadIntAttribute(value, element, name);
  // The cast keeps the low eight bits and does not clamp: 255 stays 255, 256 becomes 0 and 300
  // becomes 44.
  return static_cast<KIV::uint8>(value);
}

}  // namespace

OnlineConfig::~OnlineConfig() { ReleaseMatchOptions(); }

// Clearing the pointers lets both a repeated Load and the destructor call this without deleting an
// object twice.
void OnlineConfig::ReleaseMatchOptions() {
  MemDelete(m_pMatchOptions);
  MemDelete(m_pCreateMatchOptions);
  m_pMatchOptions = nullptr;
  m_pCreateMatchOptions = nullptr;
}

void OnlineConfig::Load() {
  NamedXmlDataRegistry& registry = NamedXmlDataRegistry::GetInstance();
  if (!registry.LoadFile(kPlatformFile)) DatabaseLog().Info("%s: not read", kPlatformFile);
  if (!registry.LoadFile(kGameToPlatformFile)) DatabaseLog().Info("%s: not read", kGameToPlatformFile);
  // A second load replaces the options of the first.
  ReleaseMatchOptions();
  m_pMatchOptions = MemNew<CZL_OLMatchOptions>();
  m_pCreateMatchOptions = MemNew<CZL_OLMatchOptions>();
  // The table is looked up by name in the registry, so this has to come after the two LoadFile
  // calls. Only the create-match options are filled from it; the other object stays as
  // constructed.
  if (m_pCreateMatchOptions != nullptr) m_pCreateMatchOptions->LoadFromTable(registry.Get("CreateMatchData"));
  if (!m_Ranks.Read(kRanksFile)) DatabaseLog().Info("%s: not read, the ranks stay empty", kRanksFile);
  if (!LoadPlayerColors(kPlayerColorsFile)) DatabaseLog().Info("%s: not read", kPlayerColorsFile);
  if (!LoadOLConfig(kTimersFile)) DatabaseLog().Info("%s: not read, the timers keep their defaults", kTimersFile);
}

// False means only that the document did not open, and the earlier colours are then kept. A
// document without colours still returns true and empties the list.
bool OnlineConfig::LoadPlayerColors(const char* path) {
  CZL_XmlElement* root = nullptr;
  CZL_XmlDoc* document = OpenXmlDocument(path, &root);
  if (document == nullptr) return false;
  ReadPlayerColors(root);
  // The root belongs to the document, so closing has to wait until the colours have been copied
  // out.
  CloseXmlDocument(document);
  return true;
}

void OnlineConfig::ReadPlayerColors(CZL_XmlElement* root) {
  // A first pass counts the entries so that the space is reserved once, before any is added.
  int count = 0;
  ForEachChild(root, [&count](CZL_XmlElement* child) {
    if (TagIsNoCase(child, u"Color")) ++count;
  });
  m_PlayerColors.Free();
  // The old list is already freed here, so no entries or a failed reservation leaves it empty.
  if (count == 0 || !m_PlayerColors.Reserve(count)) return;
  ForEachChild(root, [this](CZL_XmlElement* child) {
    if (!TagIsNoCase(child, u"Color")) return;
    OnlinePlayerColor color;
    color.A = ColorByte(child, u"A");
    color.R = ColorByte(child, u"R");
    color.G = ColorByte(child, u"G");
    color.B = ColorByte(child, u"B");
    m_PlayerColors.PushBack(color);
  });
}

bool OnlineConfig::LoadOLConfig(const char* path) {
  CZL_XmlElement* root = nullptr;
  CZL_XmlDoc* document = OpenXmlDocument(path, &root);
  if (document == nullptr) return false;
  ReadOLConfig(root);
  CloseXmlDocument(document);
  return true;
}

// Nothing is reset first: sections may come in any order, and a repeated one replaces only the
// values it holds. Section and group tags match in any case, but the value tags inside them must
// match exactly.
void OnlineConfig::ReadOLConfig(CZL_XmlElement* root) {
  OnlineTimers& t = m_Timers;
  ForEachChild(root, [&t](CZL_XmlElement* section) {
    if (TagIsNoCase(section, u"Generic")) {
      ReadConfigFloat(section, u"RallyNotFinishedOrNotPlayedTime", t.RallyNotFinishedOrNotPlayedTime);
    } else if (TagIsNoCase(section, u"Timers")) {
      ReadConfigUnsigned(section, u"LobbyTimer", t.LobbyTimer);
      ReadConfigFloat(section, u"MaxGapTimer", t.MaxGapTimer);
      ReadConfigFloat(section, u"MaxSSGapTimer", t.MaxSSGapTimer);
    } else if (TagIsNoCase(section, u"Timeouts")) {
      ForEachChild(section, [&t](CZL_XmlElement* group) {
        if (TagIsNoCase(group, u"Results")) {
          ReadConfigUnsigned(group, u"SpecialStage", t.SpecialStageResultsTimeout);
          ReadConfigUnsigned(group, u"SpecialStageLong", t.SpecialStageLongResultsTimeout);
          ReadConfigUnsigned(group, u"Rally", t.RallyResultsTimeout);
          ReadConfigUnsigned(group, u"FinalRally", t.FinalRallyResultsTimeout);
          ReadConfigUnsigned(group, u"Championship", t.ChampionshipResultsTimeout);
          ReadConfigUnsigned(group, u"FinalChampionship", t.FinalChampionshipResultsTimeout);
        } else if (TagIsNoCase(group, u"Disconnections")) {
          ReadConfigUnsigned(group, u"GoToRace", t.GoToRaceDisconnectionTimeout);
          ReadConfigUnsigned(group, u"GoToLobby", t.GoToLobbyDisconnectionTimeout);
          ReadConfigUnsigned(group, u"Box", t.BoxDisconnectionTimeout);
        }
      });
    } else if (TagIsNoCase(section, u"RTTQualityThresholds")) {
      // As many thresholds as the section has child elements, whatever an earlier section gave.
      int count = 0;
      ForEachChild(section, [&count](CZL_XmlElement*) { ++count; });
      // This return leaves only the lambda for this section; the sections after it are still read.
      if (!t.RTTQualityThresholds.Resize(count)) return;
      int index = 0;
      ForEachChild(section, [&t, &index](CZL_XmlElement* child) {
        // An unreadable child is stored as 0 and not skipped, so the later thresholds keep their
        // places: "50", "x", "200" gives 50, 0, 200. Both passes visit the same children, which
        // keeps index below count.
        KIV::uint32 value = 0;
        ScanConfigUnsigned(child, value);
        t.RTTQualityThresholds[index++] = value;
      });
    }
  });
}

}  // namespace DB
