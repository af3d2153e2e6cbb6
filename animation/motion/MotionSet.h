#pragma once
// A named list of motion entries (an id text and a file name each) that blend setups and the game
// refer to by id; the motions load on demand through the set's callback. Sets form a tree and are
// registered with the motion manager.
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/mcore/String.h"

namespace AnimKit {

class Motion;
class MotionSet;

class MotionSetEntry {
 public:
  MCORE_MEMORYOBJECTCATEGORY(311)

  MotionSetEntry() = default;
  MotionSetEntry(const char* fileName, const char* id);

  const char* GetFileName() const { return m_fileName.AsChar(); }
  void SetFileName(const char* name) { m_fileName = name; }
  Motion* GetMotion() const { return m_motion; }
  void SetMotion(Motion* motion) { m_motion = motion; }
  // The string id of the id text, -1 when there is none.
  int32_t GetId() const { return m_id; }
  const char* GetIdString() const;
  void SetId(const char* id);
  // 1 after a failed load on demand, which is not tried again.
  uint32_t GetLoadFailed() const { return m_loadFailed; }
  void SetLoadFailed(uint32_t value) { m_loadFailed = value; }

 private:
  MCore::String m_fileName;
  Motion* m_motion = nullptr;
  int32_t m_id = -1;
  uint32_t m_loadFailed = 0;
};

// Loads the motion of an entry. The default builds the file name and loads it through the kit's
// importer by its extension.
class MotionSetCallback {
 public:
  MCORE_MEMORYOBJECTCATEGORY(311)

  explicit MotionSetCallback(MotionSet* set = nullptr) : m_motionSet(set) {}
  virtual ~MotionSetCallback() = default;
  // A new (or already loaded) motion, or null.
  virtual Motion* LoadMotion(MotionSetEntry* entry);
  MotionSet* GetMotionSet() const { return m_motionSet; }
  void SetMotionSet(MotionSet* set) { m_motionSet = set; }

 protected:
  MotionSet* m_motionSet;
};

class MotionSet {
 public:
  MCORE_MEMORYOBJECTCATEGORY(311)

  // Registers itself with the motion manager.
  MotionSet(const char* name, MotionSet* parentSet);
  ~MotionSet();
  MotionSet(const MotionSet&) = delete;
  MotionSet& operator=(const MotionSet&) = delete;

  const char* GetName() const { return m_name.AsChar(); }
  void SetName(const char* name) { m_name = name; }
  const char* GetFileName() const { return m_fileName.AsChar(); }
  void SetFileName(const char* name) { m_fileName = name; }
  MotionSet* GetParentSet() const { return m_parentSet; }
  uint32_t GetID() const { return m_id; }
  bool GetAutoUnregister() const { return m_registered != 0; }
  void SetAutoUnregister(bool value) { m_registered = value ? 1 : 0; }

  // Entries and child sets are owned.
  void AddMotionEntry(MotionSetEntry* entry) { m_entries.Add(entry); }
  void RemoveMotionEntry(MotionSetEntry* entry);
  void RemoveAllMotionEntries();
  uint32_t GetNumMotionEntries() const { return m_entries.GetLength(); }
  MotionSetEntry* GetMotionEntry(uint32_t i) const { return m_entries[i]; }
  void AddChildSet(MotionSet* set) { m_childSets.Add(set); }
  // Takes the first child with the id out of the list without deleting it.
  void RemoveChildSetById(uint32_t id);
  uint32_t GetNumChildSets() const { return m_childSets.GetLength(); }
  MotionSet* GetChildSet(uint32_t i) const { return m_childSets[i]; }
  MotionSet* FindRootSet();

  // The entry's file name as is when absolute, else below the media root folder, else beside the
  // root set's file.
  MCore::String ConstructMotionFilename(const MotionSetEntry* entry);
  // The id texts of this set's entries and its ancestors', once each, empty ones left out.
  void CollectMotionIds(MCore::Array<MCore::String>& ids) const;
  // The entry whose id text equals the given one (letter case ignored), here or in the parent sets.
  MotionSetEntry* FindMotionEntryByID(const char* id) const;
  // Its motion; with loadOnDemand one not yet loaded (and not failed before) loads through the
  // callback, a failure marking the entry.
  Motion* FindMotionByID(const char* id, bool loadOnDemand);
  void SetCallback(MotionSetCallback* callback, bool deletePrevious);
  MotionSetCallback* GetCallback() const { return m_callback; }
  // Loads every entry of this set and its children that has no motion and no failed load.
  void PreloadMotions();

 private:
  void LoadEntry(MotionSetEntry* entry);

  MCore::Array<MotionSetEntry*> m_entries;
  MCore::Array<MotionSet*> m_childSets;
  MCore::String m_name;
  MCore::String m_fileName;
  MotionSet* m_parentSet;
  MotionSetCallback* m_callback;
  uint32_t m_id = 0;
  uint8_t m_registered = 1;
};

}  // namespace AnimKit
