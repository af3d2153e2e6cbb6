/*
 * Loads the game constants and the vehicle records from two XML files. Both loads go through
 * ParseTagged, which walks the children of the document's root and hands each one with the wanted
 * tag to a callback: the configuration object reads itself, while ReadVehicle fills an entry of
 * m_Vehicles. Reading adds to or overwrites what is already there, since nothing is cleared first.
 */
#include "gclib/ZL_GameFileMng.h"

#include <cstdio>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/xml/XMLParser.h"
#include "genericlib/xml/XmlChildReaders.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlReadTrace.h"
#include "xmllib/ZL_XmlText.h"

namespace {

const KIV::LogContext& GameFileLog() {
  static const KIV::LogContext log("/GAME/GAMEFILES");
  return log;
}

// Hands every child of the root whose tag matches (ignoring case) to read.
template <class Read>
class TaggedChildParser : public XMLParser {
 public:
  TaggedChildParser(const char* tag, Read read) : m_read(read) {
    // The tag is converted once, into a fixed buffer of 64 UTF-16 units, because element names are
    // compared in that form.
    ZLXmlText::Latin1ToUtf16(tag != nullptr ? tag : "", m_tag, kTagUnits);
  }
  bool Parse(CZL_XmlElement* root) override {
    // Names are fetched with GetNameW below, so a document that is not wide is refused before any
    // child is read.
    if (root->GetDocument() == nullptr || !root->GetDocument()->IsWide()) return false;
    for (CZL_XmlElement* child = root->GetFirstChild(); child != nullptr; child = child->GetNext()) {
      if (!child->IsElement()) continue;
      const char16_t* name = child->GetNameW();
      if (name != nullptr && ZLXmlText::EqualsNoCaseAscii(name, m_tag)) {
        CZL_XmlReadTrace::TookElement(child);
        m_read(child);
      }
    }
    // Finding no matching child is still a success; only the document itself can fail here.
    return true;
  }

 private:
  static constexpr int kTagUnits = 64;
  char16_t m_tag[kTagUnits] = {};
  Read m_read;
};

template <class Read>
bool ParseTagged(const char* path, const char* tag, Read read) {
  TaggedChildParser<Read> parser(tag, read);
  if (parser.ParseFile(XMLParser::PathText(path != nullptr ? path : ""))) return true;
  GameFileLog().Warning("%s could not be read", path != nullptr ? path : "(null)");
  return false;
}

}  // namespace

CZL_GameFileMng::CZL_GameFileMng() : m_pGameConfig(MemNew<CZL_GameConfig>()) {}

CZL_GameFileMng::~CZL_GameFileMng() { MemDelete(m_pGameConfig); }

bool CZL_GameFileMng::LoadGameFiles() {
  // Both results are stored before they are combined; with the calls written inside the && a
  // failed configuration would keep the vehicles from being read.
  const bool config = ReadGameConfig(kGameConfigFile, "GameConfig");
  const bool vehicles = ReadVehicles(kVehiclesFile, "Vehicle");
  return config && vehicles;
}

bool CZL_GameFileMng::ReadGameConfig(const char* path, const char* tag) {
  if (m_pGameConfig == nullptr) return false;
  CZL_GameConfig* config = m_pGameConfig;
  const bool read = ParseTagged(path, tag, [config](CZL_XmlElement* element) { config->Read(element); });
  // The race keeps its defaults (as with no file), but a file that is there and does not read back
  // is a broken install the player should hear of, once (a reboot of the game's content reads it again).
  static bool s_said = false;
  if (!read && !s_said && path != nullptr && DocumentFileExists(path)) {
    s_said = true;
    std::fprintf(stderr,
                 "zeph: the game configuration \"%s\" is damaged: the file is there but does not read back as a "
                 "document; the game goes on with its default constants\n",
                 path);
  }
  return read;
}

bool CZL_GameFileMng::ReadVehicles(const char* path, const char* tag) {
  return ParseTagged(path, tag, [this](CZL_XmlElement* element) { ReadVehicle(element); });
}

void CZL_GameFileMng::ReadVehicle(CZL_XmlElement* element) {
  if (element == nullptr || element->GetDocument() == nullptr || !element->GetDocument()->IsWide()) return;
  KIV::TString<char> keyText;
  XmlReadAttributeString(keyText, element, u"key");
  char key[256];
  // Cuts the key to 255 characters. The id and m_KeyHash are both made from this buffer, so they
  // agree even for a longer key.
  std::snprintf(key, sizeof key, "%s", keyText.c_str());
  const CObjectId id(key);
  // A key met a second time, in the same file or on a reload, updates its existing record instead
  // of adding another.
  CZL_GameConfig::VehicleRecord* record = m_Vehicles.Find(id);
  if (record == nullptr) {
    // A new record starts with the cockpit defaults.
    record = m_Vehicles.GetOrInsert(id);
    if (record == nullptr) return;
  }
  record->m_KeyHash = KIV::Hash32(key);
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    const char16_t* name = child->GetNameW();
    if (name != nullptr && ZLXmlText::EqualsNoCaseAscii(name, u"Cockpit")) {
      CZL_XmlReadTrace::TookElement(child);
      // Several Cockpit children are read in document order into the same m_Cockpit.
      record->m_Cockpit.Read(child);
    }
  }
}
