#pragma once
// Unlockables and achievements: named goals with a condition that, once it holds, are unlocked for
// good (until LockAll). An achievement also unlocks the platform achievement of its number.
// dblib::UnlockableMng reads them from an XML file, checks them by context or through the events they
// name, and tells its listeners about each unlock found by CheckUnlocks.
#include "genericlib/CObjectId.h"
#include "genericlib/modules/ModuleInterfaces.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Object.h"
#include "kiv/core/Registry.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

class CZL_XmlElement;

namespace KIV {
class GVariant;
}

namespace dblib {

class Condition;
class UnlockableMng;

class Unlockable : public KIV::IdNamedObject {
 public:
  class EventHandler;

  Unlockable() = default;
  ~Unlockable() override;

  // "Unlockable" (an achievement answers "Achievement").
  virtual const CObjectId& GetClassID() const;
  virtual void Load(CZL_XmlElement* element);
  // Runs once, when the unlockable becomes unlocked.
  virtual void OnUnlocked();
  // Unlock(false, null): whether this call unlocked it.
  virtual bool Check();
  virtual bool IsUnlocked() const { return m_bUnlocked; }
  virtual const char* GetText() const { return ""; }
  virtual void Refresh() {}

  // False when already unlocked, or (not forced) when the condition is false; otherwise OnUnlocked
  // runs, the flag is set and the answer is true. Without a condition it unlocks at its first check.
  bool Unlock(bool force, KIV::CGrowableArray<KIV::GVariant>* info);
  void SetUnlockableMng(UnlockableMng* manager);
  void SetUnlocked(bool unlocked) { m_bUnlocked = unlocked; }

  KIV::TString<char> m_Context;
  bool m_bUnlocked = false;
  Condition* m_pCondition = nullptr;
  EventHandler* m_pEventHandler = nullptr;
  UnlockableMng* m_pManager = nullptr;
};

class Achievement : public Unlockable {
 public:
  const CObjectId& GetClassID() const override;
  void Load(CZL_XmlElement* element) override;
  // Logs the summary, grants the platform achievement and has the platform store it.
  void OnUnlocked() override;

  KIV::TString<char> m_Name;
  KIV::TString<char> m_Description;
  KIV::TString<char> m_Third;
  KIV::TString<char> m_Summary;
  KIV::int32 m_iPlatformIndex = -1;
};

using UnlockableRegistry = KIV::TRegistry<Unlockable, unsigned int>;
// Creators keyed by KIV::Hash32 of the element name: "Unlockable" and "Achievement".
UnlockableRegistry& GetUnlockableRegistry();
// A new, loaded unlockable for the element, or null for an unregistered name.
Unlockable* CreateUnlockable(CZL_XmlElement* element);

// Told of each unlock that CheckUnlocks finds.
class UnlockableListener {
 public:
  virtual ~UnlockableListener() = default;
  virtual void OnUnlockableUnlocked(Unlockable* unlockable) = 0;
};

class UnlockableMng : public KIV::TIdManager<Unlockable>, public IDataContentList {
 public:
  UnlockableMng();
  ~UnlockableMng() override;

  // Every child element of root that names an unlockable kind, in order.
  virtual void Load(CZL_XmlElement* root);
  // Reads one file; a missing file or one that does not parse adds nothing.
  void LoadFile(const char* path, const CObjectId& package);
  void LoadFile(const char* path);

  // IDataContentList: the file is read whatever package and element name are given; removing any
  // package empties the manager (unlockables carry no package).
  bool LoadPackage(const char* path, const CObjectId& package, const char* elementName) override;
  void RemovePackage(const CObjectId& package) override;

  // Checks the unlockables of the context (and those without one), in passes, until a pass unlocks
  // nothing; each new unlock goes to the listeners. With resetQueries the conditions' queries are
  // reset after their check.
  void CheckUnlocks(const char* context, bool resetQueries);
  bool IsUnlocked(const CObjectId& id) const;
  void LockAll();

  // A listener joins once; removing one that is not listening does nothing.
  void AddListener(UnlockableListener* listener);
  void RemoveListener(UnlockableListener* listener);

  KIV::CGrowableArray<UnlockableListener*> m_Listeners;
  CObjectId m_Package{""};
};

}  // namespace dblib
