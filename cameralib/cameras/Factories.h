#pragma once
// The factories that make cameras, behaviours and target providers from their records. Each record
// answers the type identifier of the object it describes (GetClassID); a factory finds the creator
// registered under that identifier. Every class registers its type where it is built: the library's
// classes into the library's tables, the game's into the game's. The program's factories are the
// game's, which look in the game's table first and then in the library's. An unknown identifier makes
// nothing (null).
//
// One program-wide instance of each role is reached through Instance(): the camera factory (sets make
// and give back their children through it), the behaviour factory and the target-provider factory
// (cameras make their behaviours and provider through them in ReloadBehaviours).
#include "cameralib/Behaviour.h"
#include "cameralib/Camera.h"
#include "cameralib/TargetProvider.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"

namespace cameralib {

// Creators by type identifier, in registration order; a second registration of an identifier is
// refused (the first stays).
template <class Object>
class FactoryTable {
 public:
  using Creator = Object* (*)();
  bool Register(const CObjectId& id, Creator creator) {
    if (creator == nullptr || Find(id) != nullptr) return false;
    return m_Entries.PushBack(Entry{id, creator});
  }
  Creator Find(const CObjectId& id) const {
    for (const Entry& entry : m_Entries) {
      if (entry.id == id) return entry.creator;
    }
    return nullptr;
  }
  int Count() const { return m_Entries.Count(); }

 private:
  struct Entry {
    CObjectId id;
    Creator creator;
  };
  KIV::CGrowableArray<Entry> m_Entries;
};

// A creator that constructs T from the engine allocator.
template <class Base, class T>
Base* CreateWithAllocator() {
  return MemNew<T>();
}

class CZL_CameraFactory {
 public:
  CZL_CameraFactory() = default;
  CZL_CameraFactory(const CZL_CameraFactory&) = delete;
  CZL_CameraFactory& operator=(const CZL_CameraFactory&) = delete;
  // The program-wide pointer is cleared when it names this factory.
  virtual ~CZL_CameraFactory();
  // A new camera holding the record, its behaviours and provider built (ReloadBehaviours); null for a
  // null record, an unknown type or when memory runs out.
  virtual CZL_Camera* Create(CZL_Camera::SZL_Params* record);
  // Destroys the camera (virtual destructor, engine allocator). Null is ignored.
  virtual void Destroy(CZL_Camera* camera);

  // The library's camera types.
  static FactoryTable<CZL_Camera>& LibraryTable();
  static bool RegisterLibraryType(const CObjectId& id, FactoryTable<CZL_Camera>::Creator creator) {
    return LibraryTable().Register(id, creator);
  }
  static CZL_CameraFactory* Instance();
  static void SetInstance(CZL_CameraFactory* factory);

 protected:
  static CZL_Camera* Build(FactoryTable<CZL_Camera>::Creator creator, CZL_Camera::SZL_Params* record);
};

class CZL_BehaviourFactory {
 public:
  CZL_BehaviourFactory() = default;
  CZL_BehaviourFactory(const CZL_BehaviourFactory&) = delete;
  CZL_BehaviourFactory& operator=(const CZL_BehaviourFactory&) = delete;
  virtual ~CZL_BehaviourFactory();
  // A new behaviour bound to the record (SetParams); null for a null record or an unknown type.
  virtual CZL_Behaviour* Create(const CZL_Behaviour::SZL_Params* record);
  virtual void Destroy(CZL_Behaviour* behaviour);

  static FactoryTable<CZL_Behaviour>& LibraryTable();
  static bool RegisterLibraryType(const CObjectId& id, FactoryTable<CZL_Behaviour>::Creator creator) {
    return LibraryTable().Register(id, creator);
  }
  static CZL_BehaviourFactory* Instance();
  static void SetInstance(CZL_BehaviourFactory* factory);

 protected:
  static CZL_Behaviour* Build(FactoryTable<CZL_Behaviour>::Creator creator, const CZL_Behaviour::SZL_Params* record);
};

// The library's provider types (the factory class itself is declared with the providers).
FactoryTable<CZL_TargetProvider>& TargetProviderLibraryTable();

}  // namespace cameralib

// The game's factories: the game's own types first, then the library's.
class CZL_GameCameraFactory : public cameralib::CZL_CameraFactory {
 public:
  cameralib::CZL_Camera* Create(cameralib::CZL_Camera::SZL_Params* record) override;
  static cameralib::FactoryTable<cameralib::CZL_Camera>& GameTable();
};

class CZL_GameCameraBehavFactory : public cameralib::CZL_BehaviourFactory {
 public:
  cameralib::CZL_Behaviour* Create(const cameralib::CZL_Behaviour::SZL_Params* record) override;
  static cameralib::FactoryTable<cameralib::CZL_Behaviour>& GameTable();
};

class CZL_GameCameraTargetFactory : public cameralib::CZL_TargetProviderFactory {
 public:
  cameralib::CZL_TargetProvider* Create(const cameralib::CZL_TargetProvider::SZL_Params* record) override;
  static cameralib::FactoryTable<cameralib::CZL_TargetProvider>& GameTable();
};

