#pragma once
// The front end's smaller page controllers and views: what each fixes of its page (the parameters it
// reads, the actions it turns into results, what it releases); the pages' lists and data are the
// screens'.
#include "db/records/RiderRecords.h"
#include "gamedata/results/EventResult.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "screens/common/PageContract.h"
#include "screens/frontend/BikeSettingsControllers.h"
#include "screens/frontend/DynamicNavBarController.h"
#include "screens/frontend/MotorhomeIntroController.h"
#include "screens/results/ChampRaceResultController.h"
#include "screens/results/ContentReportController.h"
#include "screens/results/HighlightsController.h"
#include "screens/results/ParcFermeControllers.h"

class IFreeCameraModule;
namespace GameData {
class DynamicPreset;
}
namespace KIV {
class CInputManager;
}


// The persistent backgrounds behind the menus: "MainBkgDV" shows one of its "Textures" (as "Image")
// or, for the video background, one of its "Videos" (as "Video"), drawn at random on entry. Shown
// again for the player's own area ("IsMyZE" view parameter), the picture page takes that look.
class BkgController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "BkgController"
  explicit BkgController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override { ChooseBackground("Textures", "Image"); }
  void OnReenter() override;

  // The item drawn from the list child of "MainBkgDV" written to the target; false when the list or
  // the item is missing. The seed is the clock's microseconds unless one is given.
  bool ChooseBackground(const char* list, const char* target);
  void SetSeed(KIV::int32 seed) {
    m_seed = seed;
    m_seeded = true;
  }

 protected:
  KIV::TString<char> m_text;

 private:
  KIV::int32 m_seed = 0;
  bool m_seeded = false;
  bool m_ownLook = false;  // what "IsMyZE" was last set to
};
class MenuVideoBkgController : public BkgController {
 public:
  static const ClassID& StaticClassId();  // "MenuVideoBkgController"
  explicit MenuVideoBkgController(const ViewControllerCreationArgs& args) : BkgController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override { ChooseBackground("Videos", "Video"); }
  void OnReenter() override {}
};

// The custom rider's item grids.
class CustomRiderItemGridController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "CustomRiderItemGridController"
  explicit CustomRiderItemGridController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  // "ItemType", when it is an identifier.
  void OnEnter() override;
  const CObjectId& GetItemType() const { return m_itemType; }

 private:
  CObjectId m_itemType;
};

// The custom rider's personal data: "BACK_REQUEST" goes back only while back is allowed.
class CustomRiderPersonalDataController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "CustomRiderPersonalDataController"
  explicit CustomRiderPersonalDataController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
  // A personal-data item changed: the page refreshes unless it is "AGE", "HEIGHT", "FONT" or "NUMBER".
  void OnItemChanged(const CObjectId& item);

  void SetBackAllowed(bool allowed) { m_backAllowed = allowed; }
  bool IsBackAllowed() const { return m_backAllowed; }
  bool IsBackRequested() const { return m_backRequested; }
  int GetRefreshCount() const { return m_refreshes; }

 private:
  bool m_backAllowed = true;
  bool m_backRequested = false;
  int m_refreshes = 0;
};

// The grand prix results: "IsInChamp", when it is a flag.
class GrandPrixResultController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "GrandPrixResultController"
  explicit GrandPrixResultController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  bool IsInChampionship() const { return m_inChampionship; }

 private:
  bool m_inChampionship = false;
};

// The multimedia pages: entering and coming back refresh the page.
class MyZEMainMenuController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "MyZEMainMenuController"
  explicit MyZEMainMenuController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override { Refresh(); }
  void OnReenter() override { Refresh(); }
  virtual void Refresh() { ++m_refreshes; }
  int GetRefreshCount() const { return m_refreshes; }

 private:
  int m_refreshes = 0;
};
class MyZEMultimediaController : public MyZEMainMenuController {
 public:
  static const ClassID& StaticClassId();  // "MyZEMultimediaController"
  using MyZEMainMenuController::MyZEMainMenuController;
  const ClassID& GetClassID() const override { return StaticClassId(); }
};
class MyZEVideosController : public MyZEMainMenuController {
 public:
  static const ClassID& StaticClassId();  // "MyZEVideosController"
  using MyZEMainMenuController::MyZEMainMenuController;
  const ClassID& GetClassID() const override { return StaticClassId(); }
};
class ShowPictureVideoController : public MyZEMainMenuController {
 public:
  static const ClassID& StaticClassId();  // "ShowPictureVideoController"
  using MyZEMainMenuController::MyZEMainMenuController;
  const ClassID& GetClassID() const override { return StaticClassId(); }
};

// The pictures page: both handlers leave the registry with it.
class MyZEPicturesController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "MyZEPicturesController"
  explicit MyZEPicturesController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  ~MyZEPicturesController() override {
    m_first.Leave();
    m_second.Leave();
  }
  const ClassID& GetClassID() const override { return StaticClassId(); }

 private:
  RegistryMethodHandler<MyZEPicturesController, void> m_first;
  RegistryMethodHandler<MyZEPicturesController, void> m_second;
};

// The photo page's save step: the free camera loses its control while the page is up (mode 2) and
// is left on, with control, when the page goes (mode 1).
class PhotoModeSaveController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "PhotoModeSaveController"
  explicit PhotoModeSaveController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  ~PhotoModeSaveController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;

 private:
  IFreeCameraModule* m_pFreeCamera = nullptr;
};

// A device's saved key bindings, handed back to its "GameActionMap".
struct ActionMapData {
  KIV::CGrowableArray<KIV::uint8> block;
  // False without a block or a map of that device.
  bool ApplyTo(KIV::CInputManager* input, int device) const;
};

// The names the pages trim: space, tab and line feed are blanks.
bool IsTrimmedBlank(char16_t c);
// Sets the entry's key by name (the credits page's rows).
void SetTextEntryKey(TextLib::TextEntry& entry, const char* keyName);

void RegisterMenuPageControllers(CFSMFactory* factory);
