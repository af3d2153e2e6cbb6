/*
 * Builds unlockables from XML and unlocks them when their conditions hold. CreateUnlockable hashes
 * the element name, has the registry create the object and loads it; the manager then attaches
 * itself and takes the object over. Two paths lead to Unlock, both through Check: the passes of
 * CheckUnlocks, and the event handler when a subscribed event fires. Only the first path tells the
 * listeners. The unlocked flag keeps OnUnlocked from running again until the flag is cleared.
 */
#include "db/conditions/Unlockable.h"

#include <cstdio>
#include <cstring>

#include "db/DBLog.h"
#include "db/XmlColumns.h"
#include "db/conditions/Condition.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "net/SteamAchievementWrapper.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlReadTrace.h"

namespace dblib {

// Forwards an event to its owner's Check and ignores the event's arguments. The owner pointer is
// raw; the unlockable creates the handler and deletes it in its destructor, so the handler does
// not outlive it.
class Unlockable::EventHandler : public EventRegistry::AbstractHandler {
 public:
  explicit EventHandler(Unlockable* owner) : m_pUnlockable(owner) {}
  void OnEvent(EventRegistry::EventNode*, const KIV::Metadata::Class*, void*) override { m_pUnlockable->Check(); }
  Unlockable* m_pUnlockable;
};

namespace {

// The text of the first child element of that name, narrowed.
bool ChildText(CZL_XmlElement* element, const char16_t* name, KIV::TString<char>& out) {
  // Only the first child of that name counts. A child without text gives an empty string and true;
  // without such a child, out keeps its old value.
  for (CZL_XmlElement* child = DB::FirstChildElement(element); child != nullptr; child = DB::NextChildElement(child)) {
    if (!DB::TagIs(child, name)) continue;
    const char16_t* text = child->GetStringW();
    out = KIV::TString<char>::FromWide(text != nullptr ? text : u"");
    return true;
  }
  return false;
}

}  // namespace

// --- Unlockable

Unlockable::~Unlockable() {
  // The handler goes first: once it is gone, no event can reach Check and evaluate a freed
  // condition.
  delete m_pEventHandler;  // leaves the event registry
  delete m_pCondition;
}

const CObjectId& Unlockable::GetClassID() const {
  static const CObjectId s_id("Unlockable");
  return s_id;
}

void Unlockable::Load(CZL_XmlElement* element) {
  if (element == nullptr) return;
  m_Context = AttributeText(element, u"Context");
  SetIdByName(AttributeText(element, u"Name").c_str());
  const KIV::TString<char> event = AttributeText(element, u"Event");
  if (event.Length() > 0) {
    if (m_pEventHandler == nullptr) m_pEventHandler = new EventHandler(this);
    m_pEventHandler->Subscribe(event.c_str());
  }
  delete m_pCondition;
  // The null matters on a repeated Load: the lambda below deletes whatever the pointer holds and
  // would otherwise free the old condition twice.
  m_pCondition = nullptr;
  // The last child that makes a condition is the condition.
  DB::ForEachChild(element, [this](CZL_XmlElement* child) {
    Condition* condition = CreateCondition(child);
    if (condition == nullptr) return;
    delete m_pCondition;
    m_pCondition = condition;
  });
}

void Unlockable::OnUnlocked() {}

bool Unlockable::Check() { return Unlock(false, nullptr); }

// Force skips the evaluation altogether, so info is then not filled. OnUnlocked runs before the
// flag is set, and an override that asks IsUnlocked still sees false.
bool Unlockable::Unlock(bool force, KIV::CGrowableArray<KIV::GVariant>* info) {
  if (m_bUnlocked) return false;
  if (!force && m_pCondition != nullptr && !m_pCondition->Evaluate(info)) return false;
  OnUnlocked();
  m_bUnlocked = true;
  return true;
}

// Call this after Load: the manager is handed to the condition present now, and a later Load
// creates a new condition that has not received it.
void Unlockable::SetUnlockableMng(UnlockableMng* manager) {
  m_pManager = manager;
  if (m_pCondition != nullptr) m_pCondition->SetUnlockableMng(manager);
}

// --- Achievement

const CObjectId& Achievement::GetClassID() const {
  static const CObjectId s_id("Achievement");
  return s_id;
}

// The base class takes the id from the "Name" attribute, while the display name here comes from a
// "Name" child element.
void Achievement::Load(CZL_XmlElement* element) {
  Unlockable::Load(element);
  if (element == nullptr) return;
  KIV::TString<char> index;
  if (ChildText(element, u"PC_Achievement_ID", index)) {
    int value = 0;
    // "12" gives 12 and text that does not start with a number gives 0. Without the element the
    // index keeps its earlier value, initially -1.
    m_iPlatformIndex = std::sscanf(index.c_str(), "%d", &value) == 1 ? value : 0;
  }
  ChildText(element, u"Name", m_Name);
  ChildText(element, u"Description", m_Description);
  char summary[2048];
  // snprintf cuts the text to 2047 characters plus the terminator, so a long description shortens
  // the summary and cannot overrun the buffer.
  std::snprintf(summary, sizeof(summary), "%s(%s: %d) - %s\n", m_Name.c_str(), m_Third.c_str(), m_iPlatformIndex,
                m_Description.c_str());
  m_Summary = summary;
}

// Without a platform wrapper only the log line is written, and Unlock still marks the achievement
// as unlocked. The grant comes before StoreStats so that the store includes it.
void Achievement::OnUnlocked() {
  static const KIV::LogContext s_log("/DB/Achievements");
  s_log.Info("Achievement condition satisfied: %s", m_Summary.c_str());
  IAchievementWrapper* wrapper = STEAM_AchievementWrapper::GetInstance();
  if (wrapper == nullptr) return;
  wrapper->UnlockAchievement(m_iPlatformIndex);
  wrapper->StoreStats();
}

// --- registry

UnlockableRegistry& GetUnlockableRegistry() { return UnlockableRegistry::Instance(); }

namespace {
// The constant exists to run the registrations during static initialisation. A new kind needs an
// entry here, hashed with the same function that CreateUnlockable applies to the element name.
const bool s_unlockableKindsRegistered = [] {
  GetUnlockableRegistry().Register(KIV::Hash32("Unlockable"), []() -> Unlockable* { return new Unlockable(); });
  GetUnlockableRegistry().Register(KIV::Hash32("Achievement"), []() -> Unlockable* { return new Achievement(); });
  return true;
}();
}  // namespace

// The caller owns the result. Nodes that are not elements and names longer than 127 characters are
// turned away before the registry is asked.
Unlockable* CreateUnlockable(CZL_XmlElement* element) {
  if (element == nullptr || !element->IsElement()) return nullptr;
  const KIV::TString<char> name = KIV::TString<char>::FromWide(element->GetNameW());
  if (name.Length() > 127) return nullptr;
  Unlockable* unlockable = GetUnlockableRegistry().Create(KIV::Hash32(name.c_str()));
  if (unlockable != nullptr) {
    CZL_XmlReadTrace::TookElement(element);
    unlockable->Load(element);
  }
  return unlockable;
}

// --- manager

UnlockableMng::UnlockableMng() { m_Listeners.Reserve(16); }

// The unlockables are released, but listeners belong to others: only the array of pointers is
// freed.
UnlockableMng::~UnlockableMng() {
  ReleaseAll();
  m_Listeners.Free();
}

void UnlockableMng::Load(CZL_XmlElement* root) {
  DB::ForEachChild(root, [this](CZL_XmlElement* child) {
    Unlockable* unlockable = CreateUnlockable(child);
    if (unlockable == nullptr) return;
    unlockable->SetUnlockableMng(this);
    // A refused unlockable is still owned here and must be released.
    if (!Add(unlockable)) unlockable->Release();
  });
}

// The package is set only while the file is read. Load has to finish before the document is
// closed, because it walks the document's elements.
void UnlockableMng::LoadFile(const char* path, const CObjectId& package) {
  m_Package = package;
  CZL_XmlElement* root = nullptr;
  CZL_XmlDoc* document = DB::OpenXmlDocument(path, &root);
  if (document != nullptr) Load(root);
  DB::CloseXmlDocument(document);
  m_Package = CObjectId("");
}

void UnlockableMng::LoadFile(const char* path) { LoadFile(path, CObjectId("")); }

// Success means that the count grew: from 10 to 13 is true, while a file that adds no unlockable
// gives false.
bool UnlockableMng::LoadPackage(const char* path, const CObjectId&, const char*) {
  const int before = Count();
  LoadFile(path);
  return Count() > before;
}

void UnlockableMng::RemovePackage(const CObjectId&) { ReleaseAll(); }

// A null context counts as "", which selects only unlockables without a context. Passes repeat
// because one unlock can make another condition true: if entry 0 needs entry 1, the first pass
// unlocks 1, the second unlocks 0, and the third finds nothing and ends the loop.
void UnlockableMng::CheckUnlocks(const char* context, bool resetQueries) {
  const char* wanted = context != nullptr ? context : "";
  const int count = Count();
  bool unlockedAny = true;
  while (unlockedAny) {
    unlockedAny = false;
    // The count is taken once, so entries appended during the checks wait for the next call; the
    // test against Count() covers a list that shrinks meanwhile.
    for (int i = 0; i < count && i < Count(); ++i) {
      Unlockable* unlockable = At(i);
      if (unlockable->m_Context.Length() != 0 && std::strcmp(unlockable->m_Context.c_str(), wanted) != 0) continue;
      // Without a context and a condition there is nothing to check: such an unlockable is granted by
      // its event (Unlock with force), never by whichever check happens to run first.
      if (unlockable->m_Context.Length() == 0 && unlockable->m_pCondition == nullptr) continue;
      // Check is virtual and an override may answer true for something already unlocked. Comparing
      // with the earlier state keeps such an answer from notifying again and from looping forever.
      const bool wasUnlocked = unlockable->IsUnlocked();
      if (unlockable->Check() && !wasUnlocked) {
        unlockedAny = true;
        for (int l = 0; l < m_Listeners.Count(); ++l) m_Listeners[l]->OnUnlockableUnlocked(unlockable);
      }
      if (resetQueries && unlockable->m_pCondition != nullptr) unlockable->m_pCondition->ResetQuery();
    }
  }
}

bool UnlockableMng::IsUnlocked(const CObjectId& id) const {
  const Unlockable* unlockable = Find(id);
  return unlockable != nullptr && unlockable->IsUnlocked();
}

// Clears the flags only; platform achievements are not revoked. A later check can unlock the same
// entries and run OnUnlocked again.
void UnlockableMng::LockAll() {
  for (int i = 0; i < Count(); ++i) At(i)->SetUnlocked(false);
}

// A duplicate would be told twice of one unlock. The pointer is not owned, so a listener must be
// removed before it is destroyed.
void UnlockableMng::AddListener(UnlockableListener* listener) {
  if (listener == nullptr) return;
  for (UnlockableListener* existing : m_Listeners) {
    if (existing == listener) return;
  }
  m_Listeners.PushBack(listener);
}

void UnlockableMng::RemoveListener(UnlockableListener* listener) {
  for (int i = 0; i < m_Listeners.Count(); ++i) {
    if (m_Listeners[i] == listener) {
      // Stopping after one removal is enough, since AddListener admits no duplicates.
      m_Listeners.EraseAt(i);
      return;
    }
  }
}

}  // namespace dblib
