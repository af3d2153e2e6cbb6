#pragma once
// CPropertiesRegister: turns a (class, property name, value text) triple into a setter call.
//
// Objects built from descriptor files (menu states, behaviours, views, automation items, widgets)
// receive their settings as name/value texts. For every class, by the identifier of its ClassID, the
// register keeps a map from the identifier of a property name to a setter and the property's default
// text. Both the class table and the maps are arrays sorted by CObjectIdLess and searched by halving.
//
// Derived classes answer to their ancestors' properties because the setters are copied down once:
// either explicitly (Inherit) or for a group of classes (ClearTargets, AddTarget for each class of the
// group, ApplyTargets when the group is complete), which walks each class's single-parent chain from
// the farthest ancestor towards the class. A copied entry replaces an entry of the same name that the
// class registered itself.
//
// The register owns its setters (engine allocator, see SetFunctor.h) and default texts. A setter
// displaced by a later registration or copy under the same key is destroyed: nothing refers to it
// any more. Game thread only; no lock.
#include <type_traits>

#include "genericlib/ClassID.h"
#include "genericlib/CObjectId.h"
#include "genericlib/properties/SetFunctor.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"

// The member a property's setter is: a member of C taking T (a constant reference for the class types).
template <class C, class T>
struct PropertySetterOf {
  using Argument = std::conditional_t<std::is_scalar_v<T>, T, const T&>;
  using type = void (C::*)(Argument);
};

class CPropertiesRegister {
 public:
  // The reserved value texts: the first is replaced by the registered default, the second (also
  // when it comes from the default) means "no value" and sets nothing.
  static constexpr const char* kUseDefault = "USE_DEFAULT";
  static constexpr const char* kNullValue = "%NULL_VALUE%";

  struct PropertyEntry {
    CObjectId key;                  // identifier of the property name
    GSetFunctor* setter = nullptr;  // owned
    KIV::TString<char> defaultText;
  };

  class PropertyMap {
   public:
    struct InsertResult {
      int position;   // index of the entry with the key; -1 when the map could not grow
      bool inserted;  // false when an entry with the key was there already and was updated
    };

    PropertyMap() = default;
    PropertyMap(const PropertyMap&) = delete;
    PropertyMap& operator=(const PropertyMap&) = delete;
    // Destroys every setter.
    ~PropertyMap();

    // Takes ownership of entry.setter. An existing entry with the same key keeps its place and takes
    // the new setter and default text; the setter it held is destroyed. When the map cannot grow the
    // new setter is destroyed and the map is unchanged.
    InsertResult insert(PropertyEntry&& entry);

    // Index of the entry with the key, or -1.
    int Find(const CObjectId& key) const;
    int Count() const { return m_Entries.Count(); }
    const PropertyEntry& operator[](int index) const { return m_Entries[index]; }
    PropertyEntry& operator[](int index) { return m_Entries[index]; }

   private:
    // First index whose key is not less than key.
    int LowerBound(const CObjectId& key) const;

    KIV::CGrowableArray<PropertyEntry> m_Entries;
  };

  struct ClassEntry {
    CObjectId id;
    PropertyMap* map = nullptr;  // owned, engine allocator
  };

  // The classes of a group waiting for ApplyTargets, in the order they were added.
  struct PendingList {
    CPropertiesRegister* owner = nullptr;
    KIV::CGrowableArray<ClassID> classes;
  };

  CPropertiesRegister();
  CPropertiesRegister(const CPropertiesRegister&) = delete;
  CPropertiesRegister& operator=(const CPropertiesRegister&) = delete;
  virtual ~CPropertiesRegister();

  // Adds or replaces the property of that name (null or "" is the empty-name key) for the class,
  // creating the class's map when missing. Takes ownership of setter, which may be null (an entry
  // without setter behaves as an unregistered property). The typed registration of the data-binding
  // layer builds the setter and calls this.
  void InsertProperty(const CObjectId& classId, const char* name, GSetFunctor* setter, const char* defaultText);

  // Adds or replaces the property of that name for Class (its ClassID: Class::s_ClassID, else
  // Class::StaticClassId()) with a setter of Class taking T and its default text. The class's map
  // exists afterwards whatever happens; a setter that could not be made leaves an entry without one.
  // Defined with the setter functors (flow/properties/SetPropertyFunctor.h), which callers include.
  template <class Class, class T>
  void RegisterProperty(const char* name, typename PropertySetterOf<Class, T>::type setter, const char* defaultText);

  // Copies every property of the base class into the derived class (clones of the setters, copies of
  // the default texts), replacing entries with the same key. Nothing when the base has no entry.
  void Inherit(const ClassID& derived, const ClassID& base);

  void ClearTargets();
  // Adds a copy of the class to the pending group; a class with two or more parents is ignored.
  void AddTarget(const ClassID& classId);
  // Copies the setters down the ancestor chains of the pending classes; the group is empty afterwards.
  void ApplyTargets();

  // Applies a value text to target through the setter registered for the class and key. "USE_DEFAULT"
  // takes the registered default text. False, and nothing set, when the class or the property has no
  // setter, target or text is null, or the text (after the default) is "%NULL_VALUE%".
  bool SetProperty(const CObjectId& classId, void* target, const CObjectId& key, const char* text);

  // Read access for the factories and for checks.
  const PropertyMap* FindMap(const CObjectId& classId) const;
  int GetClassCount() const { return m_Classes.Count(); }
  const ClassEntry& GetClassEntry(int index) const { return m_Classes[index]; }
  const PendingList& GetPending() const { return m_Pending; }

 private:
  int FindClass(const CObjectId& classId) const;
  int ClassLowerBound(const CObjectId& classId) const;
  // The class's map, created (empty) when missing; null only when memory ran out.
  PropertyMap* FindOrCreateMap(const CObjectId& classId);
  bool IsPending(const CObjectId& classId) const;
  void RemovePending(const CObjectId& classId);

  PendingList m_Pending;
  KIV::CGrowableArray<ClassEntry> m_Classes;
};
