/*
 * Resolves id texts to motions, loading them when asked. A lookup goes from a set up through its
 * parents to an entry, and LoadEntry passes an entry without a motion to the callback, which
 * builds a path and picks the importer call by extension. The result, or the failure, is stored in
 * the entry, so later lookups do not load again. A set owns its entries, child sets and callback,
 * but not the motions its entries point to.
 */
#include "animation/motion/MotionSet.h"

#include <strings.h>

#include "animation/importer/Importer.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Core.h"
#include "animation/mcore/Log.h"
#include "animation/motion/Motion.h"
#include "animation/motion/MotionManager.h"
#include "animation/motion/PMorphMotion.h"
#include "animation/motion/SkeletalMotion.h"

namespace AnimKit {
namespace {

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

// The text after the last dot when no path separator follows it.
const char* FileExtension(const MCore::String& name) {
  const char* text = name.AsChar();
  // Walks backwards, testing i before lowering it, so an empty name is handled too. For "walk.xsm"
  // the dot is at 4 and the result starts at 5; "pack.v2/walk" meets the separator first and has
  // no extension. The result points into the given string, which must outlive it and stay
  // unchanged.
  for (uint32_t i = name.GetLength(); i-- > 0;) {
    if (IsPathSeparator(text[i])) {
      return "";
    }
    if (text[i] == '.') {
      return text + i + 1;
    }
  }
  return "";
}

}  // namespace

// --- Entries and the default loader ------------------------------------------------------------

MotionSetEntry::MotionSetEntry(const char* fileName, const char* id) : m_fileName(fileName) { SetId(id); }

void MotionSetEntry::SetId(const char* id) { m_id = id && id[0] ? MCore::GenerateStringId(id) : -1; }

// An entry without an id has -1, which is not a valid argument here, so string id 0 is looked up
// instead.
const char* MotionSetEntry::GetIdString() const { return MCore::GetStringById(m_id < 0 ? 0 : m_id); }

Motion* MotionSetCallback::LoadMotion(MotionSetEntry* entry) {
  if (!m_motionSet) {
    return nullptr;
  }
  MCore::String name = m_motionSet->ConstructMotionFilename(entry);
  // Done before the extension is taken, since that pointer refers to this string's buffer.
  name.Replace('/', '\\');
  const char* extension = FileExtension(name);
  Importer* importer = GetImporter();
  Motion* motion = nullptr;
  if (strcasecmp(extension, "xsm") == 0) {
    motion = importer ? importer->LoadSkeletalMotionFromFile(name.AsChar()) : nullptr;
  } else if (strcasecmp(extension, "xpm") == 0) {
    motion = importer ? importer->LoadProgressiveMorphMotionFromFile(name.AsChar()) : nullptr;
  } else {
    MCore::LogError("MotionSet - Loading motion '%s' (id=%s) failed as the file extension isn't known.", name.AsChar(),
                    entry->GetIdString());
    return nullptr;
  }
  if (motion) {
    // The motion is named by its full path with backslashes, so MotionManager's exact name search
    // needs that same spelling.
    motion->SetName(name.AsChar());
  }
  return motion;
}

// --- Set ---------------------------------------------------------------------------------------

MotionSet::MotionSet(const char* name, MotionSet* parentSet)
    : m_entries(311), m_childSets(311), m_name(name), m_parentSet(parentSet), m_callback(new MotionSetCallback(this)) {
  if (MCore::UniqueIdGenerator* ids = MCore::GetIdGenerator()) {
    m_id = ids->GenerateUniqueId();
  }
  if (MotionManager* manager = GetMotionManager()) {
    manager->AddMotionSet(this);
  }
}

MotionSet::~MotionSet() {
  // Unregistering comes first, while the set is still whole, because RemoveMotionSet reads its id
  // and parent and makes blend-setup instances let go of it. That call takes the set lock, not the
  // motion lock held around it, so the two do not collide.
  if (m_registered) {
    if (MotionManager* manager = GetMotionManager()) {
      manager->Lock();
      manager->RemoveMotionSet(this, false);
      manager->Unlock();
    }
  }
  RemoveAllMotionEntries();
  delete m_callback;
  m_callback = nullptr;
  while (!m_childSets.IsEmpty()) {
    MotionSet* child = m_childSets[0];
    const uint32_t before = m_childSets.GetLength();
    delete child;  // a registered child leaves the list itself
    if (m_childSets.GetLength() == before) {
      m_childSets.Remove(0);
    }
  }
  m_childSets.Free();
}

void MotionSet::RemoveMotionEntry(MotionSetEntry* entry) {
  if (m_entries.RemoveValue(entry)) {
    delete entry;
  }
}

// Deletes the entries but not their motions, which an entry merely points to.
void MotionSet::RemoveAllMotionEntries() {
  for (MotionSetEntry* e : m_entries) {
    delete e;
  }
  m_entries.Free();
}

void MotionSet::RemoveChildSetById(uint32_t id) {
  for (uint32_t i = 0; i < m_childSets.GetLength(); ++i) {
    if (m_childSets[i]->GetID() == id) {
      m_childSets.Remove(i);
      return;
    }
  }
}

MotionSet* MotionSet::FindRootSet() {
  MotionSet* set = this;
  while (set->m_parentSet) {
    set = set->m_parentSet;
  }
  return set;
}

MCore::String MotionSet::ConstructMotionFilename(const MotionSetEntry* entry) {
  const MCore::String fileName(entry->GetFileName());
  // A leading separator or a colon anywhere, as in a drive prefix, counts as absolute.
  if ((!fileName.IsEmpty() && IsPathSeparator(fileName[0])) || fileName.Contains(":")) {
    return fileName;
  }
  const AnimKitManager* kit = GetAnimKitManager();
  const char* mediaRoot = kit ? kit->GetMediaRootFolder() : "";
  if (mediaRoot[0] != '\0') {
    MCore::String result(mediaRoot);
    // Joined without adding a separator, so the media root has to end with one: "data/" and
    // "walk.xsm" give "data/walk.xsm".
    result.Append(fileName.AsChar());
    return result;
  }
  MCore::LogWarning("Media root folder is not set. Trying to automatically locate and load file for motion entry '%s'.",
                    fileName.AsChar());
  const MCore::String& rootFile = FindRootSet()->m_fileName;
  uint32_t folderLength = 0;
  // Finds the length of the folder part, last separator included: "sets/hero" has it at 4, giving
  // 5 and the prefix "sets/". Without a separator the length stays 0.
  for (uint32_t i = 0; i < rootFile.GetLength(); ++i) {
    if (IsPathSeparator(rootFile[i])) {
      folderLength = i + 1;
    }
  }
  MCore::String result(rootFile.AsChar(), folderLength);
  result.Append(fileName.AsChar());
  return result;
}

// The array is not cleared first: texts the caller already put there stay and count as known.
void MotionSet::CollectMotionIds(MCore::Array<MCore::String>& ids) const {
  for (const MotionSet* set = this; set; set = set->m_parentSet) {
    for (const MotionSetEntry* e : set->m_entries) {
      const char* id = e->GetId() < 0 ? "" : e->GetIdString();
      if (id[0] == '\0') {
        continue;
      }
      bool known = false;
      for (const MCore::String& s : ids) {
        known = known || s == id;
      }
      if (!known) {
        ids.Add(MCore::String(id));
      }
    }
  }
}

// The search starts at this set, so its own entry hides one with the same id in a parent.
MotionSetEntry* MotionSet::FindMotionEntryByID(const char* id) const {
  for (const MotionSet* set = this; set; set = set->m_parentSet) {
    for (MotionSetEntry* e : set->m_entries) {
      if (e->GetId() >= 0 && strcasecmp(e->GetIdString(), id ? id : "") == 0) {
        return e;
      }
    }
  }
  return nullptr;
}

void MotionSet::LoadEntry(MotionSetEntry* entry) {
  // Without a callback the entry is left unmarked, so it can still load once one is set.
  if (entry->GetMotion() || entry->GetLoadFailed() || !m_callback) {
    return;
  }
  Motion* motion = m_callback->LoadMotion(entry);
  entry->SetMotion(motion);
  entry->SetLoadFailed(motion ? 0 : 1);
}

Motion* MotionSet::FindMotionByID(const char* id, bool loadOnDemand) {
  MotionSetEntry* entry = FindMotionEntryByID(id);
  if (!entry) {
    return nullptr;
  }
  if (loadOnDemand) {
    LoadEntry(entry);
  }
  return entry->GetMotion();
}

// The set takes over the new callback and deletes it in its destructor. A previous one that is not
// deleted here becomes the caller's to free; passing the current callback again keeps it alive.
void MotionSet::SetCallback(MotionSetCallback* callback, bool deletePrevious) {
  if (deletePrevious && callback != m_callback) {
    delete m_callback;
  }
  m_callback = callback;
  if (m_callback) {
    m_callback->SetMotionSet(this);
  }
}

void MotionSet::PreloadMotions() {
  for (MotionSetEntry* e : m_entries) {
    LoadEntry(e);
  }
  for (MotionSet* child : m_childSets) {
    child->PreloadMotions();
  }
}

}  // namespace AnimKit
