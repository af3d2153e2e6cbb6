/*
 * Turns track graphics XML into track objects that the manager owns, grouped by content package,
 * and answers lookups by key or by running index. One load reads the file twice: first for the
 * common definitions, which pile up in one shared array, then for the tracks. Each track fills
 * itself by reading its attributes and then its child elements. Tracks hold a raw pointer into the
 * shared array, so every load ends by setting those pointers again.
 */
#include "gclib/track/TrackGfxKivMng.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"

namespace {

const KIV::LogContext& TrackGfxLog() {
  static const KIV::LogContext log("/GCLIB/TRACKGFX");
  return log;
}

bool TrackGfxTagIs(CZL_XmlElement* element, const char16_t* name) {
  const char16_t* tag = element->GetNameW();
  return tag != nullptr && ZLXmlText::EqualsNoCaseAscii(tag, name);
}

// A missing attribute gives an empty string, because the buffer is terminated before the
// conversion is tried.
std::string TrackGfxAttribute(CZL_XmlElement* element, const char16_t* name) {
  char text[1024];
  text[0] = '\0';
  if (const char16_t* value = element->GetAttributeW(name)) ZLXmlText::Utf16ToLatin1(value, text, sizeof text);
  return text;
}

// The text of the element's first child.
std::string TrackGfxText(CZL_XmlElement* element) {
  CZL_XmlElement* content = element->GetFirstChild();
  if (content == nullptr) return std::string();
  const char16_t* text = content->GetTextW();
  if (text == nullptr) return std::string();
  std::string out;
  // Characters above Latin-1 become '?', one for each UTF-16 unit, so a surrogate pair gives two.
  for (const char16_t* c = text; *c != 0; ++c) out.push_back(*c < 0x100 ? static_cast<char>(*c) : '?');
  return out;
}

// Only the word "true", in any case, counts: "1", "yes" or " true" with a space gives false.
bool TrackGfxBool(const std::string& text) {
  std::string lower;
  for (char c : text) lower.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
  return lower == "true";
}

// The search resumes behind the inserted name, so a name that itself contains "[id]" cannot loop
// forever. With the name "SampleTrack", "Tracks\[id]\" matches at 7, becomes "Tracks\SampleTrack\"
// and is searched again from 18.
std::string TrackGfxReplaceId(std::string text, const char* name) {
  const std::string id = name != nullptr ? name : "";
  for (size_t at = text.find("[id]"); at != std::string::npos; at = text.find("[id]", at + id.size())) {
    text.replace(at, 4, id);
  }
  return text;
}

// The caller must close a document it gets. One that cannot be parsed or has no root is closed
// here and gives null.
CZL_XmlDoc* TrackGfxOpen(CZL_XmlMng* xml, const char* path) {
  CZL_XmlDoc* document = xml->OpenDocument(path, true);
  if (document == nullptr) return nullptr;
  if (!xml->ReadOrWrite(document, false) || document->GetRoot() == nullptr) {
    xml->Close(document);
    return nullptr;
  }
  return document;
}

}  // namespace

bool CBasicGfxKivObj::Read(CZL_XmlElement* element) {
  // Key and name must be set before the children are read, since ReadChild puts the name into
  // their texts.
  const std::string key = TrackGfxAttribute(element, u"key");
  m_Key = CObjectId(key.c_str());
  std::string name = TrackGfxAttribute(element, u"id");
  if (name.size() > 255) name.resize(255);
  m_Name = name.c_str();
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    // The result is ignored, so an unknown tag is skipped and does not fail the read.
    if (child->IsElement()) ReadChild(child);
  }
  return true;
}

bool CTrackGfxKiv::ReadChild(CZL_XmlElement* element) {
  struct FlagTag {
    const char16_t* tag;
    bool CTrackGfxKiv::*flag;
  };
  // Each table pairs a tag with the member it fills, so a further switch needs only a member and a
  // row.
  static const FlagTag kFlags[] = {
      {u"IsArena", &CTrackGfxKiv::m_bIsArena},
      {u"Rainy", &CTrackGfxKiv::m_bRainy},
      {u"Night", &CTrackGfxKiv::m_bNight},
      {u"PreCacheTrackPreviewStreaming", &CTrackGfxKiv::m_bPreCacheTrackPreviewStreaming},
      {u"Reflection", &CTrackGfxKiv::m_bReflection},
      {u"DisableDynShadow", &CTrackGfxKiv::m_bDisableDynShadow},
  };
  for (const FlagTag& f : kFlags) {
    if (TrackGfxTagIs(element, f.tag)) {
      this->*(f.flag) = TrackGfxBool(TrackGfxText(element));
      return true;
    }
  }
  struct TextTag {
    const char16_t* tag;
    KIV::TString<char> CTrackGfxKiv::*text;
  };
  static const TextTag kTexts[] = {
      {u"ParticlesDirectory", &CTrackGfxKiv::m_ParticlesDirectory},
      {u"DirtSet", &CTrackGfxKiv::m_DirtSet},
      {u"BasePath", &CTrackGfxKiv::m_BasePath},
      {u"TerrainType", &CTrackGfxKiv::m_TerrainType},
  };
  for (const TextTag& t : kTexts) {
    if (TrackGfxTagIs(element, t.tag)) {
      const KIV::TString<char> text = ReplaceIdTag(TrackGfxText(element).c_str());
      this->*(t.text) = text;
      // The id is made from the text after the "[id]" replacement, so it matches the stored
      // terrain type.
      if (t.text == &CTrackGfxKiv::m_TerrainType) m_TerrainTypeId = CObjectId(text.c_str());
      return true;
    }
  }
  if (TrackGfxTagIs(element, u"MaxStreamingMemory")) {
    const long long mib = std::strtoll(TrackGfxText(element).c_str(), nullptr, 10);
    // The byte count is a signed 32-bit value: 2048 MiB and more would wrap into a negative limit.
    if (mib < 0 || mib >= 2048) {
      TrackGfxLog().Warning("the track %s: \"MaxStreamingMemory\" %lld MiB is out of range (0 to 2047), no limit kept",
                            m_Name.c_str(), mib);
      return true;
    }
    // Mebibytes to bytes: 256 becomes 268435456, and the highest accepted value, 2047, becomes
    // 2146435072, which still fits.
    m_iMaxStreamingMemory = static_cast<KIV::int32>(mib << 20);
    return true;
  }
  if (TrackGfxTagIs(element, u"SceneFile")) {
    SceneFile entry;
    entry.condition = CObjectId(TrackGfxAttribute(element, u"condition").c_str());
    entry.file = TrackGfxText(element).c_str();
    m_SceneFiles.PushBack(entry);
    return true;
  }
  return false;
}

KIV::TString<char> CTrackGfxKiv::ReplaceIdTag(const char* text) const {
  return KIV::TString<char>(TrackGfxReplaceId(text != nullptr ? text : "", m_Name.c_str()).c_str());
}

// The returned pointer belongs to the entry, so it is good only as long as the track and its scene
// file list stay unchanged.
const char* CTrackGfxKiv::FindTextById(const CObjectId& condition) const {
  if (m_SceneFiles.Count() == 0) return "";
  for (const SceneFile& entry : m_SceneFiles) {
    if (entry.condition == condition) return entry.file.c_str();
  }
  return m_SceneFiles[0].file.c_str();
}

// ---- the manager ----------------------------------------------------------------------------------

CTrackGfxKivMng::~CTrackGfxKivMng() { DeleteAllObjects(); }

// The common definitions are left alone, so tracks loaded later can still be linked to them.
void CTrackGfxKivMng::DeleteAllObjects() {
  for (auto& [package, tracks] : m_Tracks) {
    for (CTrackGfxKiv*& track : tracks) {
      MemDelete(track);
      track = nullptr;
    }
    tracks.Free();
  }
  m_Tracks.clear();
}

CTrackGfxKivMng* CTrackGfxKivMng::GetInstance() {
  static CTrackGfxKivMng* instance = MemNew<CTrackGfxKivMng>();  // lives for the whole process
  return instance;
}

void CTrackGfxKivMng::ReadCommonDefinitions(const char* path) {
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* document = xml != nullptr ? TrackGfxOpen(xml, path) : nullptr;
  if (document == nullptr) return;
  CZL_XmlElement* root = document->GetRoot();
  int count = 0;
  for (CZL_XmlElement* child = root->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (child->IsElement() && TrackGfxTagIs(child, u"CommonDefinitions")) ++count;
  }
  // New definitions go behind those of earlier files. Resizing may move the array, which leaves
  // the tracks' pointers stale until RelinkCommon has run.
  const int first = m_Common.Count();
  if (count > 0 && m_Common.Resize(first + count)) {
    int next = first;
    for (CZL_XmlElement* child = root->GetFirstChild(); child != nullptr; child = child->GetNext()) {
      if (child->IsElement() && TrackGfxTagIs(child, u"CommonDefinitions")) m_Common[next++].Read(child);
    }
  }
  xml->Close(document);
}

void CTrackGfxKivMng::LoadContent(const char* path, const CObjectId& package) {
  if (path == nullptr || path[0] == '\0') return;
  ReadCommonDefinitions(path);
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* document = xml != nullptr ? TrackGfxOpen(xml, path) : nullptr;
  if (document == nullptr) {
    TrackGfxLog().Warning("the track graphics file %s cannot be read", path);
  } else {
    for (CZL_XmlElement* child = document->GetRoot()->GetFirstChild(); child != nullptr; child = child->GetNext()) {
      if (!child->IsElement() || !TrackGfxTagIs(child, u"Track")) continue;
      CTrackGfxKiv* track = MemNew<CTrackGfxKiv>();
      if (track == nullptr) break;
      track->Read(child);
      // The list owns the track only once the push succeeds; otherwise it is deleted here.
      if (!m_Tracks[package].PushBack(track)) MemDelete(track);
    }
    xml->Close(document);
  }
  RelinkCommon();
}

// Every track of every package gets the first common definition, not only those just loaded,
// because the array may have moved.
void CTrackGfxKivMng::RelinkCommon() {
  if (m_Common.Count() == 0) return;
  for (auto& [package, tracks] : m_Tracks) {
    for (CTrackGfxKiv* track : tracks) track->SetCommonDefinitions(&m_Common[0]);
  }
}

// Pointers to this package's tracks obtained from FindTrack or GetByIndex are dangling afterwards.
void CTrackGfxKivMng::RemoveContent(const CObjectId& package) {
  auto found = m_Tracks.find(package);
  if (found == m_Tracks.end()) return;
  for (CTrackGfxKiv* track : found->second) MemDelete(track);
  m_Tracks.erase(found);
}

int CTrackGfxKivMng::CountObjects() const {
  int count = 0;
  for (const auto& [package, tracks] : m_Tracks) count += tracks.Count();
  return count;
}

// With packages of 2 and 3 tracks, index 3 skips the first package and becomes index 1 of the
// second; index 5 runs past both and gives null.
CTrackGfxKiv* CTrackGfxKivMng::GetByIndex(int index) const {
  if (index < 0) return nullptr;
  for (const auto& [package, tracks] : m_Tracks) {
    if (index < tracks.Count()) return tracks[index];
    index -= tracks.Count();
  }
  return nullptr;
}

bool CTrackGfxKivMng::HasContent(const CObjectId& package) const {
  const auto found = m_Tracks.find(package);
  // The count is checked too, since a package's entry can exist with an empty list after a failed
  // push.
  return found != m_Tracks.end() && found->second.Count() > 0;
}

// If packages share a track key, the package that sorts first wins, whatever the load order.
CTrackGfxKiv* CTrackGfxKivMng::FindTrack(const CObjectId& key) const {
  for (const auto& [package, tracks] : m_Tracks) {
    for (CTrackGfxKiv* track : tracks) {
      if (track->m_Key == key) return track;
    }
  }
  return nullptr;
}
