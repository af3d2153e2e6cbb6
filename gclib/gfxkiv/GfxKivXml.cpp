/*
 * Reads graphic definition lists from XML into layers of entities found by their "key" attribute.
 * Load empties the list and makes the main layer; LoadContent adds one layer for a package, and
 * FindEntry searches from the newest layer back, so a package can override the main content.
 * ReadDocument makes its nodes through factories chosen by tag, which must be registered before
 * loading. The list owns these nodes, so an entity pointer is good only until its layer is removed
 * or the list is cleared.
 */
#include "gclib/gfxkiv/GfxKivXml.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kiv/core/LogContext.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"

namespace {

// Applies to tags, keys, names and values alike. Two keys that differ only after the 255th
// character count as the same key.
constexpr size_t kGfxKivTextLimit = 255;

const KIV::LogContext& GfxKivXmlLog() {
  // Made on first use, so it is ready even when a list is loaded during start-up.
  static const KIV::LogContext log("/GCLIB/GFXKIV");
  return log;
}

// A wide text as narrow characters, cut to the limit.
std::string GfxKivNarrow(const char16_t* text) {
  if (text == nullptr) return std::string();
  char buffer[1024];
  // Ended before the conversion, so the buffer is a valid text whatever the conversion writes.
  buffer[0] = '\0';
  ZLXmlText::Utf16ToLatin1(text, buffer, sizeof buffer);
  std::string out(buffer);
  if (out.size() > kGfxKivTextLimit) out.resize(kGfxKivTextLimit);
  return out;
}

std::string GfxKivTagOf(CZL_XmlElement* element) { return GfxKivNarrow(element->GetNameW()); }

// ASCII case does not matter, so <entities> matches "Entities". A missing name or tag matches
// nothing.
bool GfxKivTagIs(CZL_XmlElement* element, const char16_t* tag) {
  const char16_t* name = element->GetNameW();
  return name != nullptr && tag != nullptr && ZLXmlText::EqualsNoCaseAscii(name, tag);
}

// The text of the element's first child (empty without one).
std::string GfxKivFirstText(CZL_XmlElement* element) {
  // In <Scale>2</Scale> the text 2 belongs to a child node, not to the element itself.
  CZL_XmlElement* first = element->GetFirstChild();
  return first != nullptr ? GfxKivNarrow(first->GetTextW()) : std::string();
}

bool GfxKivHasChildren(CZL_XmlElement* element) { return element->GetFirstChild() != nullptr; }

// The text of a child without children of its own whose text is not empty: the first such child.
bool GfxKivLeafText(CZL_XmlElement* element, std::string& out) {
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    // Children with content of their own are nested elements. <Colour>red</Colour> gives red,
    // while <Wheel><Size>2</Size></Wheel> gives nothing, because Size holds a child.
    if (GfxKivHasChildren(child)) continue;
    std::string text = GfxKivNarrow(child->GetTextW());
    if (text.empty()) continue;
    out = std::move(text);
    return true;
  }
  return false;
}

// Null for a missing manager or an empty path as well as for a failed opening. The caller closes a
// document it gets.
CZL_XmlDoc* GfxKivOpen(CZL_XmlMng* xml, const char* path) {
  return xml != nullptr && path != nullptr && path[0] != '\0' ? xml->OpenDocument(path, true) : nullptr;
}

// The layer's name of a package path: its part before the first ':' (empty without one: the path
// then names its files as it is).
std::string GfxKivLayerName(const char* path) {
  // For "pack:gfx/teams.xml" the name is "pack".
  const char* colon = std::strchr(path, ':');
  return colon != nullptr ? std::string(path, static_cast<size_t>(colon - path)) : std::string();
}

}  // namespace

// ---- nodes ------------------------------------------------------------------------------------------

bool GfxKivXml::Node::Read(CZL_XmlElement* element) {
  // One refused child does not stop the reading, but the false result makes ReadDocument delete
  // the whole node.
  bool all = true;
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (child->IsElement() && !ReadChild(child)) all = false;
  }
  return all;
}

// Like the other typed readers, this tells whether the tag matched, not whether the value was
// good. On a mismatch the output keeps its value, so readers for different tags can be tried in
// turn.
bool GfxKivXml::Node::ReadString(std::string& out, CZL_XmlElement* element, const char16_t* tag) {
  if (!GfxKivTagIs(element, tag)) return false;
  out = GfxKivFirstText(element);
  return true;
}

bool GfxKivXml::Node::ReadFloat(float& out, CZL_XmlElement* element, const char16_t* tag) {
  if (!GfxKivTagIs(element, tag)) return false;
  // Text that does not start with a number gives 0.
  out = static_cast<float>(std::atof(GfxKivFirstText(element).c_str()));
  return true;
}

bool GfxKivXml::Node::ReadInt(int& out, CZL_XmlElement* element, const char16_t* tag) {
  if (!GfxKivTagIs(element, tag)) return false;
  // Reading stops at the first character that is not a digit: "12.9" gives 12 and an empty text 0.
  out = std::atoi(GfxKivFirstText(element).c_str());
  return true;
}

bool GfxKivXml::Node::ReadBool(bool& out, CZL_XmlElement* element, const char16_t* tag) {
  if (!GfxKivTagIs(element, tag)) return false;
  std::string text = GfxKivFirstText(element);
  for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  // Only the word true counts, in any case. "1" and "yes" give false.
  out = text == "true";
  return true;
}

bool GfxKivXml::Node::ReadVector2(float out[2], CZL_XmlElement* element, const char16_t* tag) {
  if (!GfxKivTagIs(element, tag)) return false;
  // Numbers that are not found leave their places unchanged, so the caller should set defaults
  // first. "1.5" sets only the first value; "1.5, 2" sets both.
  std::sscanf(GfxKivFirstText(element).c_str(), "%f,%f", &out[0], &out[1]);
  return true;
}

bool GfxKivXml::Node::ReadVector3(float out[3], CZL_XmlElement* element, const char16_t* tag) {
  if (!GfxKivTagIs(element, tag)) return false;
  // As with two values, "1,2" leaves the third as it was.
  std::sscanf(GfxKivFirstText(element).c_str(), "%f,%f,%f", &out[0], &out[1], &out[2]);
  return true;
}

bool GfxKivXml::EntityNode::Read(CZL_XmlElement* element) {
  // An entity without a key could not be looked up; false makes ReadDocument drop it.
  if (!element->HasAttribute(u"key")) return false;
  m_Key = CObjectId(GfxKivNarrow(element->GetAttributeW(u"key")).c_str());
  // Has to come before the children are read, since ReadString puts this name in place of "[id]".
  if (element->HasAttribute(u"id")) m_Name = GfxKivNarrow(element->GetAttributeW(u"id"));
  return Node::Read(element);
}

bool GfxKivXml::EntityNode::ReadString(std::string& out, CZL_XmlElement* element, const char16_t* tag) {
  if (!Node::ReadString(out, element, tag)) return false;
  // With the name Blue, "teams/[id].dds" becomes "teams/Blue.dds". The search goes on after the
  // inserted name, so a name that itself contains "[id]" cannot keep the loop running.
  for (size_t at = out.find("[id]"); at != std::string::npos; at = out.find("[id]", at + m_Name.size())) {
    out.replace(at, 4, m_Name);
  }
  return true;
}

// ---- the list and its layers ------------------------------------------------------------------------

GfxKivXml::~GfxKivXml() { Clear(); }

// Deletes the layer's entities but leaves the layer in the list; RemoveContent erases it.
void GfxKivXml::DestroyLayer(ContentLayer& layer) {
  for (auto& entry : layer.entries) delete entry.second;
  layer.entries.clear();
}

// Factories stay registered, so the list can be loaded again afterwards.
void GfxKivXml::Clear() {
  while (!m_Layers.empty()) RemoveContent(m_Layers.front().package);
  for (auto& entry : m_TopLevelNodes) delete entry.second;
  m_TopLevelNodes.clear();
}

bool GfxKivXml::Load(const char* path) {
  // Done before the file is opened: a failed load leaves an empty list, not the old one.
  Clear();
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* document = GfxKivOpen(xml, path);
  if (document == nullptr) {
    GfxKivXmlLog().Warning("the graphic list %s cannot be opened", path != nullptr ? path : "");
    return false;
  }
  if (!xml->ReadOrWrite(document, false) || document->GetRoot() == nullptr) {
    GfxKivXmlLog().Warning("the graphic list %s cannot be parsed", path);
    xml->Close(document);
    return false;
  }
  // Being first is what marks the main content for IsFromExtraContent. Its layer name is empty.
  m_Layers.push_back(ContentLayer{CObjectId("MainContent"), std::string(), {}});
  const bool read = ReadDocument(document, m_Layers.back());
  // The document is gone once the list is in use, so nodes have to copy what they need while
  // reading.
  xml->Close(document);
  if (read) {
    OnContentLoaded("");
  } else {
    GfxKivXmlLog().Warning("the graphic list %s has more than one \"Entities\": nothing read", path);
  }
  return true;
}

void GfxKivXml::LoadContent(const char* path, const CObjectId& package) {
  // A package that has a layer is not read again; to reload it, call RemoveContent first.
  for (const ContentLayer& layer : m_Layers) {
    if (layer.package == package) return;
  }
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* document = GfxKivOpen(xml, path);
  // No warning and no layer here, unlike in Load: a package need not have this list.
  if (document == nullptr) return;
  const std::string name = GfxKivLayerName(path);
  m_Layers.push_back(ContentLayer{package, name, {}});
  if (xml->ReadOrWrite(document, false) && document->GetRoot() != nullptr &&
      ReadDocument(document, m_Layers.back())) {
    xml->Close(document);
    OnContentLoaded(name.c_str());
    return;
  }
  GfxKivXmlLog().Warning("the graphic list %s of a content package cannot be read", path);
  xml->Close(document);
}

void GfxKivXml::RemoveContent(const CObjectId& package) {
  for (auto it = m_Layers.begin(); it != m_Layers.end(); ++it) {
    if (it->package != package) continue;
    DestroyLayer(*it);
    // Clear passes the identifier held in this very layer, so neither it nor the iterator may be
    // used after the erase.
    m_Layers.erase(it);
    return;
  }
}

// Works in two passes. The first makes the top-level nodes and only notes where "Entities" is; the
// second makes the entities. A second "Entities" is thus found before any entity exists.
bool GfxKivXml::ReadDocument(CZL_XmlDoc* document, ContentLayer& layer) {
  CZL_XmlElement* entities = nullptr;
  for (CZL_XmlElement* child = document->GetRoot()->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    const CObjectId id(GfxKivTagOf(child).c_str());
    auto factory = m_NodeFactories.find(id);
    if (factory != m_NodeFactories.end()) {
      Node* node = factory->second();
      if (node == nullptr) continue;
      if (!node->Read(child)) {
        delete node;
        continue;
      }
      // Top-level nodes are not kept by layer: a later document's node replaces an earlier one
      // with the same tag, and RemoveContent does not bring the old one back.
      Node*& slot = m_TopLevelNodes[id];
      delete slot;
      slot = node;
    } else if (GfxKivTagIs(child, u"Entities")) {
      if (entities != nullptr) return false;
      entities = child;
    }
  }
  // A document with top-level nodes alone is valid.
  if (entities == nullptr) return true;
  for (CZL_XmlElement* child = entities->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    auto factory = m_EntityFactories.find(CObjectId(GfxKivTagOf(child).c_str()));
    // Tags without a factory are skipped, not treated as errors.
    if (factory == m_EntityFactories.end()) continue;
    EntityNode* entity = factory->second();
    if (entity == nullptr) continue;
    if (!entity->Read(child)) {
      delete entity;
      continue;
    }
    EntityNode*& slot = layer.entries[entity->m_Key];
    delete slot;  // a later entity of the same key replaces the earlier one
    slot = entity;
  }
  return true;
}

GfxKivXml::EntityNode* GfxKivXml::FindEntry(const CObjectId& key) const {
  // If the main content and a package both have a key, the package's entity is found; once the
  // package is removed, the main one is found again.
  for (auto layer = m_Layers.rbegin(); layer != m_Layers.rend(); ++layer) {
    auto found = layer->entries.find(key);
    if (found != layer->entries.end()) return found->second;
  }
  return nullptr;
}

bool GfxKivXml::IsFromExtraContent(const EntityNode* entry) const {
  if (m_Layers.empty() || entry == nullptr) return false;
  // Compares pointers, not keys, so a main entity stays main even when a package overrides it.
  // Whatever is not in the first layer counts as extra.
  for (const auto& pair : m_Layers.front().entries) {
    if (pair.second == entry) return false;
  }
  return true;
}

const std::string& GfxKivXml::GetContentLayerName(const EntityNode* entry) const {
  // A reference is returned, so the empty name must outlive the call. A layer's name is valid only
  // as long as that layer.
  static const std::string empty;
  for (const ContentLayer& layer : m_Layers) {
    for (const auto& pair : layer.entries) {
      if (pair.second == entry) return layer.name;
    }
  }
  return empty;
}

// Overridden entities are included: a key present in two layers gives two entries, the older
// layer's first. The list still owns them.
std::vector<GfxKivXml::EntityNode*> GfxKivXml::GetAllEntries() const {
  std::vector<EntityNode*> all;
  for (const ContentLayer& layer : m_Layers) {
    for (const auto& pair : layer.entries) all.push_back(pair.second);
  }
  return all;
}

const GfxKivXml::Node* GfxKivXml::FindTopLevelNode(const CObjectId& tag) const {
  auto found = m_TopLevelNodes.find(tag);
  return found != m_TopLevelNodes.end() ? found->second : nullptr;
}

// ---- generic entities -------------------------------------------------------------------------------

GenericGfxKiv::VariantNode::~VariantNode() { Clear(); }

void GenericGfxKiv::VariantNode::Clear() {
  // Deleting a child clears its own children in turn, so the whole tree goes.
  for (VariantNode* child : m_Children) delete child;
  m_Children.clear();
  m_Properties.clear();
}

void GenericGfxKiv::VariantNode::Read(CZL_XmlElement* element) {
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    CZL_XmlElement* first = child->GetFirstChild();
    if (first == nullptr) continue;  // an empty element
    const CObjectId id(GfxKivTagOf(child).c_str());
    // <Size>2</Size> becomes the property Size with the text 2. <Wheel><Size>2</Size></Wheel>
    // becomes a child node Wheel that holds that property.
    if (first->GetNext() == nullptr && !GfxKivHasChildren(first)) {
      std::string text = GfxKivNarrow(first->GetTextW());
      if (!text.empty()) {
        SetProperty(id, text);
        continue;
      }
    }
    VariantNode* node = new VariantNode(id);
    node->Read(child);
    m_Children.push_back(node);
  }
}

// A missing property and an empty one look the same to the caller.
std::string GenericGfxKiv::VariantNode::GetString(const CObjectId& property) const {
  auto found = m_Properties.find(property);
  return found != m_Properties.end() ? found->second : std::string();
}

const GenericGfxKiv::VariantNode* GenericGfxKiv::VariantNode::FindChild(const CObjectId& id) const {
  // Repeated tags are all kept as children, but only the first is found here.
  for (const VariantNode* child : m_Children) {
    if (child->m_Id == id) return child;
  }
  return nullptr;
}

bool GenericGfxKiv::GenericEntity::ReadChild(CZL_XmlElement* element) {
  const CObjectId id(GfxKivTagOf(element).c_str());
  std::string text;
  // One piece of direct text is enough to make the element a property, and nested elements beside
  // it are then ignored. Without such text it becomes a child node, even when it is empty, whereas
  // VariantNode::Read skips empty elements.
  if (GfxKivLeafText(element, text)) {
    m_Root.SetProperty(id, text);
    return true;
  }
  VariantNode* node = new VariantNode(id);
  node->Read(element);
  m_Root.m_Children.push_back(node);
  // No child is ever refused, so a generic entity is dropped only for a missing key.
  return true;
}

bool GenericGfxKiv::RegisterEntityFactory(const CObjectId& type, EntityFactory factory) {
  // Checked before the assignment, which would create the entry. False means that an earlier
  // factory was replaced.
  const bool fresh = m_EntityFactories.find(type) == m_EntityFactories.end();
  m_EntityFactories[type] = factory;
  return fresh;
}

// ---- the riders', helmets', teams' and bikes' lists -----------------------------------------------------------------

namespace {

// ReadDocument takes ownership of what these makers return.
GfxKivXml::EntityNode* GfxKivMakePilot() { return new ZE_GfxKivPilotXml::PilotEntity(); }
GfxKivXml::EntityNode* GfxKivMakeHelmet() { return new ZE_GfxKivHelmetXml::HelmetEntity(); }
GfxKivXml::EntityNode* GfxKivMakeTeam() { return new ZE_GfxKivTeamXml::TeamEntity(); }
GfxKivXml::EntityNode* GfxKivMakeVehicle() { return new ZE_GfxKivVehicleXml::VehicleEntity(); }

}  // namespace

// Registered in the constructor, so the list can read its entities as soon as GetInstance returns
// it.
ZE_GfxKivPilotXml::ZE_GfxKivPilotXml() { RegisterEntityFactory(CObjectId("Pilot"), &GfxKivMakePilot); }

ZE_GfxKivPilotXml* ZE_GfxKivPilotXml::GetInstance() {
  static ZE_GfxKivPilotXml instance;
  return &instance;
}

void ZE_GfxKivPilotXml::OnContentLoaded(const char* /*layerName*/) {
  const CObjectId category("Category");
  // Goes over all layers after each load. Categories are keyed by their text, so those already
  // known are just written again.
  for (EntityNode* entry : GetAllEntries()) {
    // The cast relies on the pilot factory making generic entities; any other factory registered
    // on this list must do so too.
    const std::string text = static_cast<GenericEntity*>(entry)->GetString(category);
    m_Categories[CObjectId(text.c_str())] = text;
  }
}

ZE_GfxKivHelmetXml::ZE_GfxKivHelmetXml() { RegisterEntityFactory(CObjectId("Helmet"), &GfxKivMakeHelmet); }

ZE_GfxKivHelmetXml* ZE_GfxKivHelmetXml::GetInstance() {
  static ZE_GfxKivHelmetXml instance;
  return &instance;
}

ZE_GfxKivTeamXml::ZE_GfxKivTeamXml() { RegisterEntityFactory(CObjectId("Team"), &GfxKivMakeTeam); }

ZE_GfxKivTeamXml* ZE_GfxKivTeamXml::GetInstance() {
  static ZE_GfxKivTeamXml instance;
  return &instance;
}

// Only entities tagged "Vehicle" have a maker here, so other tags in a bikes' document are passed
// over.
ZE_GfxKivVehicleXml::ZE_GfxKivVehicleXml() { RegisterEntityFactory(CObjectId("Vehicle"), &GfxKivMakeVehicle); }

ZE_GfxKivVehicleXml* ZE_GfxKivVehicleXml::GetInstance() {
  static ZE_GfxKivVehicleXml instance;
  return &instance;
}
