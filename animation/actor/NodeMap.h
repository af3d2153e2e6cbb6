#pragma once
// Pairs of node names that map the nodes of one actor onto those of a source actor.
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/mcore/String.h"

namespace AnimKit {

class Actor;

class NodeMap {
 public:
  MCORE_MEMORYOBJECTCATEGORY(405)

  struct Entry {
    int32_t firstNameId = -1;
    int32_t secondNameId = -1;
  };

  NodeMap() : m_entries(405) {}
  ~NodeMap();
  NodeMap(const NodeMap&) = delete;
  NodeMap& operator=(const NodeMap&) = delete;

  void SetFileName(const char* name) { m_fileName = name; }
  const char* GetFileName() const { return m_fileName.AsChar(); }
  void SetSourceActorFileName(const char* name) { m_sourceActorFileName = name; }
  const char* GetSourceActorFileName() const { return m_sourceActorFileName.AsChar(); }
  void SetSourceActor(Actor* actor, bool deleteCurrent);
  Actor* GetSourceActor() const { return m_sourceActor; }
  void SetDeleteSourceActor(bool value) { m_deleteSourceActor = value; }
  bool GetDeleteSourceActor() const { return m_deleteSourceActor; }

  void Reserve(uint32_t count) { m_entries.Reserve(count); }
  void Resize(uint32_t count) { m_entries.Resize(count); }
  uint32_t GetNumEntries() const { return m_entries.GetLength(); }
  const Entry& GetEntry(uint32_t i) const { return m_entries[i]; }
  void AddEntry(const char* firstName, const char* secondName);
  // The entry whose first name matches gets the second name; a missing one is added when asked.
  // The entry's index, or -1.
  int32_t SetEntry(const char* firstName, const char* secondName, bool addIfMissing);
  void SetEntry(uint32_t index, const char* firstName, const char* secondName);
  void SetFirstName(uint32_t index, const char* name);
  void SetSecondName(uint32_t index, const char* name);
  void RemoveEntry(uint32_t index) { m_entries.Remove(index); }
  int32_t RemoveEntryByFirstName(const char* name);
  // First entry whose first name equals the text (letter case significant), or -1.
  int32_t FindEntryIndexByFirstName(const char* name) const;
  const char* GetFirstName(uint32_t i) const;
  const char* GetSecondName(uint32_t i) const;

  // Loads the source actor file (skeleton and node data only) through the kit's importer, with
  // "$(MEDIAROOT)" standing for the kit's media root folder. True without a file name to load.
  bool LoadSourceActor();
  // Writes the node map file, little- or big-endian; failures are logged.
  bool Save(const char* fileName, bool bigEndian) const;

 private:
  MCore::Array<Entry> m_entries;
  MCore::String m_fileName;
  MCore::String m_sourceActorFileName;
  Actor* m_sourceActor = nullptr;
  bool m_deleteSourceActor = true;
};

}  // namespace AnimKit
