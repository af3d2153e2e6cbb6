/*
 * Turns a record into a live object by looking up its type identifier in a table of creators and
 * binding the new object to the record. The tables are function-local statics that other files
 * fill during start-up, while the factories in use are reached through program-wide pointers set
 * at the end of this code. A game factory tries its own table and hands the record on to the
 * library's Create when nothing matches. Lookups that fail come back as null, so callers have to
 * test the result.
 */
#include "cameralib/cameras/Factories.h"

#include "genericlib/MemoryHelpers.h"
#include "screens/CommonHelpers.h"

namespace cameralib {

namespace {
// Main thread only; set by the static initialisers of the program's factories.
CZL_CameraFactory* g_pCameraFactory = nullptr;
CZL_BehaviourFactory* g_pBehaviourFactory = nullptr;
}  // namespace

// ---- cameras ------------------------------------------------------------------------------------

CZL_CameraFactory::~CZL_CameraFactory() {
  // The test matters when another factory has been installed in the meantime: destroying the old
  // one must not unhook its successor.
  if (g_pCameraFactory == this) g_pCameraFactory = nullptr;
}

FactoryTable<CZL_Camera>& CZL_CameraFactory::LibraryTable() {
  // Built on the first call, so a registration that runs from another file's static initialiser
  // finds a constructed table whatever order the files are initialised in.
  static FactoryTable<CZL_Camera> s_table;
  return s_table;
}

CZL_CameraFactory* CZL_CameraFactory::Instance() { return g_pCameraFactory; }
void CZL_CameraFactory::SetInstance(CZL_CameraFactory* factory) { g_pCameraFactory = factory; }

CZL_Camera* CZL_CameraFactory::Build(FactoryTable<CZL_Camera>::Creator creator, CZL_Camera::SZL_Params* record) {
  if (creator == nullptr) return nullptr;
  CZL_Camera* camera = creator();
  if (camera == nullptr) return nullptr;
  // The record goes in before ReloadBehaviours, which makes the behaviours and the provider
  // through the other program-wide factories; those must therefore be installed before a camera is
  // built.
  camera->SetParams(record);
  camera->ReloadBehaviours();
  return camera;
}

CZL_Camera* CZL_CameraFactory::Create(CZL_Camera::SZL_Params* record) {
  if (record == nullptr) return nullptr;
  // An identifier missing from the table gives a null creator, which Build turns into a null
  // camera.
  return Build(LibraryTable().Find(record->GetClassID()), record);
}

void CZL_CameraFactory::Destroy(CZL_Camera* camera) { DeleteObject(camera); }

// ---- behaviours ---------------------------------------------------------------------------------

CZL_BehaviourFactory::~CZL_BehaviourFactory() {
  if (g_pBehaviourFactory == this) g_pBehaviourFactory = nullptr;
}

FactoryTable<CZL_Behaviour>& CZL_BehaviourFactory::LibraryTable() {
  static FactoryTable<CZL_Behaviour> s_table;
  return s_table;
}

CZL_BehaviourFactory* CZL_BehaviourFactory::Instance() { return g_pBehaviourFactory; }
void CZL_BehaviourFactory::SetInstance(CZL_BehaviourFactory* factory) { g_pBehaviourFactory = factory; }

CZL_Behaviour* CZL_BehaviourFactory::Build(FactoryTable<CZL_Behaviour>::Creator creator,
                                           const CZL_Behaviour::SZL_Params* record) {
  if (creator == nullptr) return nullptr;
  CZL_Behaviour* behaviour = creator();
  // A behaviour needs no second step after binding, unlike a camera with its ReloadBehaviours.
  if (behaviour != nullptr) behaviour->SetParams(record);
  return behaviour;
}

CZL_Behaviour* CZL_BehaviourFactory::Create(const CZL_Behaviour::SZL_Params* record) {
  if (record == nullptr) return nullptr;
  return Build(LibraryTable().Find(record->GetClassID()), record);
}

void CZL_BehaviourFactory::Destroy(CZL_Behaviour* behaviour) { DeleteObject(behaviour); }

// ---- target providers ---------------------------------------------------------------------------

FactoryTable<CZL_TargetProvider>& TargetProviderLibraryTable() {
  static FactoryTable<CZL_TargetProvider> s_table;
  return s_table;
}

}  // namespace cameralib

// ---- the game's factories -----------------------------------------------------------------------

cameralib::FactoryTable<cameralib::CZL_Camera>& CZL_GameCameraFactory::GameTable() {
  static cameralib::FactoryTable<cameralib::CZL_Camera> s_table;
  return s_table;
}

cameralib::CZL_Camera* CZL_GameCameraFactory::Create(cameralib::CZL_Camera::SZL_Params* record) {
  if (record == nullptr) return nullptr;
  // Since the game's table is asked first, a game type registered under an identifier the library
  // also knows takes the library type's place, without touching the library's table.
  if (auto creator = GameTable().Find(record->GetClassID())) return Build(creator, record);
  return CZL_CameraFactory::Create(record);
}

cameralib::FactoryTable<cameralib::CZL_Behaviour>& CZL_GameCameraBehavFactory::GameTable() {
  static cameralib::FactoryTable<cameralib::CZL_Behaviour> s_table;
  return s_table;
}

cameralib::CZL_Behaviour* CZL_GameCameraBehavFactory::Create(const cameralib::CZL_Behaviour::SZL_Params* record) {
  if (record == nullptr) return nullptr;
  if (auto creator = GameTable().Find(record->GetClassID())) return Build(creator, record);
  return CZL_BehaviourFactory::Create(record);
}

cameralib::FactoryTable<cameralib::CZL_TargetProvider>& CZL_GameCameraTargetFactory::GameTable() {
  static cameralib::FactoryTable<cameralib::CZL_TargetProvider> s_table;
  return s_table;
}

cameralib::CZL_TargetProvider* CZL_GameCameraTargetFactory::Create(
    const cameralib::CZL_TargetProvider::SZL_Params* record) {
  if (record == nullptr) return nullptr;
  if (auto creator = GameTable().Find(record->GetClassID())) {
    // Creation and binding are written out here, where the camera and behaviour factories go
    // through Build.
    cameralib::CZL_TargetProvider* provider = creator();
    if (provider != nullptr) provider->SetParams(record);
    return provider;
  }
  return CZL_TargetProviderFactory::Create(record);
}

namespace {

// The program's factories, stored in the program-wide pointers before the first frame and cleared
// when they are destroyed at exit.
CZL_GameCameraFactory s_gameCameraFactory;
CZL_GameCameraBehavFactory s_gameBehaviourFactory;
CZL_GameCameraTargetFactory s_gameTargetFactory;  // its constructor registers it
// Objects in one file are initialised from top to bottom, so this has to stay below the factories
// whose addresses it stores. The target factory needs no line here.
const bool s_factoriesInstalled = [] {
  cameralib::CZL_CameraFactory::SetInstance(&s_gameCameraFactory);
  cameralib::CZL_BehaviourFactory::SetInstance(&s_gameBehaviourFactory);
  return true;
}();

}  // namespace

// The start-up check reads them.
bool g_bCameraFactoriesInstalled = s_factoriesInstalled;
