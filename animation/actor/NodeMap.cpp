/*
 * Implements node groups and the name pairs of a node map, with loading the map's source actor and
 * writing the map to disk. Pairs are held as string ids, but lookups compare the text behind the
 * ids, and the edit and remove calls by first name go through that lookup. A map may own its
 * source actor: the destructor deletes it when m_deleteSourceActor is set, while SetSourceActor
 * follows its own argument instead. Save writes lengths before contents, so its size sum and its
 * write calls must stay in step.
 */
#include "animation/actor/NodeMap.h"

#include <cstring>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/NodeGroup.h"
#include "animation/importer/Importer.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Core.h"
#include "animation/mcore/Log.h"
#include "animation/mcore/Stream.h"

#include <string>

namespace AnimKit {

// The caller owns the copy, which has its own node list; a field added to the class must be copied
// here too.
NodeGroup* NodeGroup::Clone() const {
  NodeGroup* g = new NodeGroup(m_name.AsChar(), m_enabledOnDefault);
  g->m_nodes.CopyFrom(m_nodes);
  g->m_value = m_value;
  return g;
}

void NodeGroup::EnableNodes(ActorInstance* instance) const {
  for (uint16_t n : m_nodes) {
    instance->EnableNode(n);
  }
}

void NodeGroup::DisableNodes(ActorInstance* instance) const {
  for (uint16_t n : m_nodes) {
    instance->DisableNode(n);
  }
}

// ---------------------------------------------------------------------------------------------

NodeMap::~NodeMap() {
  if (m_deleteSourceActor) {
    delete m_sourceActor;
  }
}

void NodeMap::SetSourceActor(Actor* actor, bool deleteCurrent) {
  // Setting the actor that is already held must not delete it, or m_sourceActor would dangle.
  // Without deleteCurrent the old actor stays alive and the map forgets it, so the caller must
  // still hold it.
  if (deleteCurrent && m_sourceActor != actor) {
    delete m_sourceActor;
  }
  m_sourceActor = actor;
}

void NodeMap::AddEntry(const char* firstName, const char* secondName) {
  m_entries.Add(Entry{MCore::GenerateStringId(firstName), MCore::GenerateStringId(secondName)});
}

// A linear search in which a null name counts as the empty text. AddEntry accepts duplicates, and
// then the lowest index wins.
int32_t NodeMap::FindEntryIndexByFirstName(const char* name) const {
  for (uint32_t i = 0; i < m_entries.GetLength(); ++i) {
    if (std::strcmp(MCore::GetStringById(m_entries[i].firstNameId), name ? name : "") == 0) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

int32_t NodeMap::SetEntry(const char* firstName, const char* secondName, bool addIfMissing) {
  const int32_t i = FindEntryIndexByFirstName(firstName);
  if (i >= 0) {
    m_entries[static_cast<uint32_t>(i)].secondNameId = MCore::GenerateStringId(secondName);
    return i;
  }
  if (!addIfMissing) {
    return -1;
  }
  AddEntry(firstName, secondName);
  return static_cast<int32_t>(m_entries.GetLength() - 1);
}

void NodeMap::SetEntry(uint32_t index, const char* firstName, const char* secondName) {
  m_entries[index] = Entry{MCore::GenerateStringId(firstName), MCore::GenerateStringId(secondName)};
}

void NodeMap::SetFirstName(uint32_t index, const char* name) { m_entries[index].firstNameId = MCore::GenerateStringId(name); }

void NodeMap::SetSecondName(uint32_t index, const char* name) { m_entries[index].secondNameId = MCore::GenerateStringId(name); }

int32_t NodeMap::RemoveEntryByFirstName(const char* name) {
  const int32_t i = FindEntryIndexByFirstName(name);
  if (i >= 0) {
    m_entries.Remove(static_cast<uint32_t>(i));
  }
  // The index tells where the entry stood before removal, so it must not be used to reach that
  // entry afterwards.
  return i;
}

const char* NodeMap::GetFirstName(uint32_t i) const { return MCore::GetStringById(m_entries[i].firstNameId); }

const char* NodeMap::GetSecondName(uint32_t i) const { return MCore::GetStringById(m_entries[i].secondNameId); }

bool NodeMap::LoadSourceActor() {
  if (m_sourceActorFileName.IsEmpty()) {
    MCore::LogInfo("AnimKit::NodeMap::LoadSourceActor() - The source actor filename is not set, so there is nothing to load for nodemap '%s'...",
                   m_fileName.AsChar());
    return true;
  }
  // Deletes the old actor whatever m_deleteSourceActor says, so pointers taken from GetSourceActor
  // end here. If the importer is absent or the load fails, the map is left with no source actor.
  SetSourceActor(nullptr, true);
  std::string path(m_sourceActorFileName.AsChar());
  MCore::ConvertToBackslashPath(path.data());
  const AnimKitManager* kit = GetAnimKitManager();
  const std::string root = kit ? kit->GetMediaRootFolder() : "";
  static const std::string kMediaRoot = "$(MEDIAROOT)";
  // The search resumes behind the inserted root, so a root that itself contains the marker cannot
  // cause an endless loop. No separator is added: root "D:\m\" turns "$(MEDIAROOT)x" into
  // "D:\m\x". Without a kit the marker is replaced by nothing.
  for (size_t at = path.find(kMediaRoot); at != std::string::npos; at = path.find(kMediaRoot, at + root.size())) {
    path.replace(at, kMediaRoot.size(), root);
  }
  Importer* importer = GetImporter();
  if (!importer) {
    return false;
  }
  ActorSettings settings;
  settings.loadMeshes = false;
  settings.loadCollisionMeshes = false;
  settings.loadStandardMaterialLayers = false;
  settings.loadSkinningInfo = false;
  settings.loadGeometryLODs = false;
  settings.loadMorphTargets = false;
  Actor* actor = importer->LoadActorFromFile(path.c_str(), &settings);
  m_sourceActor = actor;
  return actor != nullptr;
}

namespace {

// Counts and lengths in the file's byte order; characters as they are.
class NodeMapFileWriter {
 public:
  NodeMapFileWriter(MCore::Stream& out, bool big) : m_out(out), m_big(big) {}
  bool U32(uint32_t v) {
    uint8_t b[4];
    for (int i = 0; i < 4; ++i) {
      // Shifting makes the result independent of the machine's own byte order: 258 is stored as 2,
      // 1, 0, 0, or as 0, 0, 1, 2 when big.
      b[m_big ? 3 - i : i] = static_cast<uint8_t>(v >> (8 * i));
    }
    return m_out.WriteExact(b, 4);
  }
  // No terminator is written, so a reader depends on the length; an empty text is just four zero
  // bytes.
  bool String(const char* text) {
    const uint32_t n = static_cast<uint32_t>(std::strlen(text));
    return U32(n) && (n == 0 || m_out.WriteExact(text, n));
  }

 private:
  MCore::Stream& m_out;
  bool m_big;
};

}  // namespace

bool NodeMap::Save(const char* fileName, bool bigEndian) const {
  const char* name = fileName ? fileName : "";
  MCore::DiskStream file;
  if (!file.Open(name, MCore::DiskStream::WRITE)) {
    MCore::LogError("NodeMap::Save() - Cannot write to file '%s', is the file maybe in use by another application?", name);
    return false;
  }
  auto fail = [&](const char* text, const char* what) {
    MCore::LogError(text, what);
    file.Close();
    return false;
  };
  // Written as single bytes, so a reader can learn the byte order from the last one before it
  // meets a multi-byte number.
  const uint8_t header[7] = {'N', 'O', 'M', 'P', 1, 0, static_cast<uint8_t>(bigEndian ? 1 : 0)};
  if (!file.WriteExact(header, 7)) {
    return fail("NodeMap::Save() - Cannot write the header to file '%s', is the file maybe in use by another application?",
                name);
  }
  // The size precedes the data, so it is summed first: four bytes for the entry count, four for
  // the source name's length, then eight per entry for two lengths, plus the characters. Source
  // name "a.x" and the one pair "hip", "pelvis" give 8 + 3 + 8 + 3 + 6 = 28. Any change to the
  // writes below must be matched here.
  uint64_t body = 4 + 4 + std::strlen(GetSourceActorFileName());
  for (uint32_t i = 0; i < GetNumEntries(); ++i) {
    body += 8 + std::strlen(GetFirstName(i)) + std::strlen(GetSecondName(i));
  }
  NodeMapFileWriter w(file, bigEndian);
  if (!w.U32(600) || !w.U32(static_cast<uint32_t>(body)) || !w.U32(1)) {
    return fail("NodeMap::Save() - Cannot write the chunk header to file '%s', is the file maybe in use by another application?",
                name);
  }
  if (!w.U32(GetNumEntries())) {
    return fail("NodeMap::Save() - Cannot write the node map chunk to file '%s', is the file maybe in use by another application?",
                name);
  }
  if (!w.String(GetSourceActorFileName())) {
    return fail("NodeMap::Save() - Cannot write the source actor filename string '%s' to node map file.",
                GetSourceActorFileName());
  }
  for (uint32_t i = 0; i < GetNumEntries(); ++i) {
    if (!w.String(GetFirstName(i))) {
      return fail("NodeMap::Save() - Cannot write the first string to file '%s', is the file maybe in use by another application?",
                  name);
    }
    if (!w.String(GetSecondName(i))) {
      return fail("NodeMap::Save() - Cannot write the second string to file '%s', is the file maybe in use by another application?",
                  name);
    }
  }
  file.Close();
  return true;
}

}  // namespace AnimKit
