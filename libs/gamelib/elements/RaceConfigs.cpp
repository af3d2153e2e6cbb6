/*
 * Reads race configurations from an XML document into a RaceConfSet and finds them by mode. Load
 * opens the document, has XmlMetadataReader build the set from the classes described at the end,
 * and passes it to RefuseBrokenConfigs, which marks each configuration whose state machine refers
 * to a state it lacks. FindRaceConfig passes over marked ones, but they stay in the set until
 * RaceConfSet::Destroy frees it with the records its pointer arrays own.
 */
#include "gamelib/elements/RaceConfigs.h"

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"

namespace {

// Created on first use, so it does not depend on the order of static initialization.
const KIV::LogContext& RaceConfigsLog() {
  static const KIV::LogContext log("/GAME/RACE/CONFIGS");
  return log;
}

// Frees the records and then empties the array, so that no dangling pointers are left in it.
void DeleteRaceElementConfigs(KIV::CGrowableArray<RaceElement::Config*>& configs) {
  for (RaceElement::Config* config : configs) MemDelete(config);
  configs.Clear();
}

void DeletePlayElementParams(KIV::CGrowableArray<PlayElement::Params*>& params) {
  for (PlayElement::Params* record : params) MemDelete(record);
  params.Clear();
}

// A linear search by identifier; null entries in the state list are skipped.
bool HasState(const RaceFsm::Config& fsm, const CObjectId& name) {
  for (const RaceState::Config* state : fsm.State) {
    if (state != nullptr && state->Name == name) return true;
  }
  return false;
}

// The "NextState" a state or an element configuration changes to, or null when its class has none.
const CObjectId* NextStateOf(const RaceElement::Config& config) {
  // The configuration's real class is found by its identifier, so any described class with a
  // "NextState" property is checked without being named here.
  const KIV::Metadata::Class* cls = RaceElement::Config::GetMetadata()->FindInFamily(config.GetClassID());
  const KIV::Metadata::Property* property = cls != nullptr ? cls->GetProperty("NextState") : nullptr;
  // The size test guards the cast below: a property of that name but of another size is treated as
  // absent.
  if (property == nullptr || property->GetElementSize() != sizeof(CObjectId)) return nullptr;
  return static_cast<const CObjectId*>(property->GetDataPtr(const_cast<RaceElement::Config*>(&config), 0));
}

// Why the state machine of the configuration could never run, or null when it can.
const char* BrokenReason(const ::RaceConfig& config, CObjectId& missing) {
  // Checks the initial state, then each state followed by its own elements, then the machine's
  // elements. The first failure ends the search and puts the state's identifier in missing.
  const RaceFsm::Config& fsm = config.FSM;
  if (!HasState(fsm, fsm.InitialState)) {
    missing = fsm.InitialState;
    return "its InitialState names no state";
  }
  auto check = [&](const RaceElement::Config* element) {
    const CObjectId* next = element != nullptr ? NextStateOf(*element) : nullptr;
    // No "NextState" property, or an empty identifier in it, means no change of state and passes.
    if (next == nullptr || *next == CObjectId() || HasState(fsm, *next)) return true;
    missing = *next;
    return false;
  };
  for (const RaceState::Config* state : fsm.State) {
    if (!check(state)) return "a state changes to a state it does not have";
    // A null state passes the check above, so it has to be skipped before its element list is
    // read.
    if (state == nullptr) continue;
    for (const RaceElement::Config* element : state->Element) {
      if (!check(element)) return "an element changes to a state it does not have";
    }
  }
  for (const RaceElement::Config* element : fsm.Element) {
    if (!check(element)) return "an element changes to a state it does not have";
  }
  return nullptr;
}

// Names the errors print: the identifiers the document spells, by value.
void CollectNames(CZL_XmlElement* element, std::map<KIV::uint64, std::string>& names, int depth) {
  // The root is depth 0, so 17 levels are read and anything deeper is ignored. A name lost that
  // way only makes an error print the number instead.
  if (element == nullptr || depth > 16) return;
  for (const char16_t* attribute : {u"Mode", u"Name", u"InitialState", u"NextState"}) {
    const char16_t* value = element->GetAttributeW(attribute);
    if (value == nullptr || value[0] == 0) continue;
    char text[128];
    ZLXmlText::Utf16ToLatin1(value, text, sizeof text);
    // The key is the identifier built from the text, and emplace keeps the first spelling found
    // for it.
    names.emplace(CObjectId(text).ToUInt64(), text);
  }
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    CollectNames(child, names, depth + 1);
  }
}

}  // namespace

// Marks broken configurations instead of removing them, logs one error for each and returns their
// number.
int RaceConfigManager::RefuseBrokenConfigs(RaceConfSet& set, const char* fileName, CZL_XmlElement* document) {
  std::map<KIV::uint64, std::string> names;
  CollectNames(document, names, 0);
  auto nameOf = [&names](const CObjectId& id) {
    const auto found = names.find(id.ToUInt64());
    if (found != names.end()) return found->second;
    char hex[24];
    // An identifier the document does not spell is printed as 16 hexadecimal digits: 26 becomes
    // 000000000000001a.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(id.ToUInt64()));
    return std::string(hex);
  };
  int refused = 0;
  for (::RaceConfig& config : set.Configs) {
    CObjectId missing;
    const char* reason = BrokenReason(config, missing);
    if (reason == nullptr) continue;
    config.Refused = true;
    ++refused;
    RaceConfigsLog().Error("%s: the race configuration \"%s\" is refused: %s (\"%s\"), so its race could never start",
                           fileName != nullptr ? fileName : "(race configurations)", nameOf(config.Mode).c_str(),
                           reason, nameOf(missing).c_str());
  }
  return refused;
}

// Works from the inside out: a state's elements before the state, and the pointer lists before the
// set. The configurations are held by value and go with the set itself.
void RaceConfSet::Destroy(RaceConfSet* set) {
  if (set == nullptr) return;
  for (::RaceConfig& config : set->Configs) {
    for (RaceState::Config* state : config.FSM.State) {
      if (state != nullptr) DeleteRaceElementConfigs(state->Element);
      MemDelete(state);
    }
    config.FSM.State.Clear();
    DeleteRaceElementConfigs(config.FSM.Element);
    DeletePlayElementParams(config.PlayElement);
  }
  DeletePlayElementParams(set->GlobalPlayElement);
  MemDelete(set);
}

// True once a set has been read, even if some or all of its configurations are refused.
bool RaceConfigManager::Load(const char* fileName) {
  m_pSet = nullptr;
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = fileName != nullptr && manager != nullptr ? manager->OpenDocument(fileName, true) : nullptr;
  void* read = nullptr;
  if (doc != nullptr && manager->ReadOrWrite(doc, false) && doc->GetRoot() != nullptr) {
    CZL_XmlElement* root = doc->GetRoot();
    const char16_t* tag = root->GetNameW();
    // The tag is compared without regard to case; any other root leaves read null, so the general
    // error below is logged as well.
    if (tag != nullptr && ZLXmlText::EqualsNoCaseAscii(tag, u"RaceConfSet")) {
      XmlMetadataReader reader;
      read = reader.ReadElement(root, nullptr, RaceConfSet::GetMetadata());
    } else {
      RaceConfigsLog().Error("%s: the root element is not \"RaceConfSet\"", fileName);
    }
  }
  m_pSet = static_cast<RaceConfSet*>(read);
  // Has to run before the document is closed, because the names for the errors are collected from
  // its elements. A set exists only if the document was opened, so doc is not null here.
  if (m_pSet != nullptr) RefuseBrokenConfigs(*m_pSet, fileName, doc->GetRoot());
  if (doc != nullptr) manager->Close(doc);
  if (m_pSet == nullptr) {
    RaceConfigsLog().Error("the race configurations %s cannot be read", fileName != nullptr ? fileName : "(none)");
    return false;
  }
  // The count includes the refused configurations.
  RaceConfigsLog().Info("%d race configurations read from %s", m_pSet->Configs.Count(), fileName);
  return true;
}

::RaceConfig* RaceConfigManager::FindRaceConfig(const CObjectId& mode) const {
  if (m_pSet == nullptr) return nullptr;
  for (::RaceConfig& config : m_pSet->Configs) {
    if (config.Mode == mode && !config.Refused) return &config;
  }
  return nullptr;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* RaceConfig::GetMetadata() {
  using C = ::RaceConfig;
  return DescribeClass<C, 3>({"RaceConfig"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Mode", offsetof(C, Mode), sizeof(CObjectId));
    p.Add<RaceFsm::Config>("FSM", offsetof(C, FSM), sizeof(RaceFsm::Config));
    // The array holds pointers, so the property is flagged as owned; the matching release is in
    // RaceConfSet::Destroy.
    p.AddArray<PlayElement::Params*>("PlayElement", offsetof(C, PlayElement), sizeof(C::PlayElement))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
  });
}

KIV::Metadata::Class* RaceConfSet::GetMetadata() {
  using S = RaceConfSet;
  return DescribeClass<S, 2>({"RaceConfSet"}, [](ClassProperties& p) {
    // Configurations are stored by value, so unlike the parameter list below this array carries no
    // owned flag.
    p.AddArray<::RaceConfig>("RaceConfig", offsetof(S, Configs), sizeof(S::Configs));
    p.AddArray<PlayElement::Params*>("GlobalPlayElement", offsetof(S, GlobalPlayElement), sizeof(S::GlobalPlayElement))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
  });
}

#pragma GCC diagnostic pop
