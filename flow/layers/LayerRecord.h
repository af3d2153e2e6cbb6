#pragma once
// What a menu state hands the screen layers: the record of one layer, a table of layers, what the
// layer group is entered with, the listeners told about controllers and views, and the side of a
// state that the layer manager reads when the menu machine switches to it.
#include "flow/controllers/ViewController.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/FixedArray.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

class CMacroController;
class CZL_ZDefaultTransitionBehaviour;
class DialogHelper;
class IFSMTransitionHandler;

namespace Widgets {
class View;
}

namespace Layers {

class ViewLayer;

inline constexpr int kLayerSlots = 20;
// The slots of the modal layers of depths 0, 1 and 2, and of the pages a state opens by name.
inline constexpr int kFirstModalSlot = 17;
// A layer declared without an index: it takes no slot.
inline constexpr int kNoSlot = 20;

// One layer as a state declares it; copied as a whole.
struct LayerRecord {
  using Name = KIV::TString<char, KIV::FixedArray<char, 64>>;
  using Action = KIV::TString<char, KIV::FixedArray<char, 32>>;

  Name pageName;
  // Must match, as the page name and the slot do, for a layer to be kept.
  Name secondName;
  Name controllerName;
  Action initialAction;
  CObjectId rendererId{"DEFAULT_2D_RENDERER"};
  // 0: nothing on the page has or can take the focus.
  KIV::uint8 focus = 1;
  KIV::int32 slotIndex = 0;
  // Reloads the layer even when the next state declares it alike.
  KIV::uint8 reload = 0;

  // Page name, second name and slot.
  bool IsSameLayer(const LayerRecord& other) const;
  bool operator==(const LayerRecord& other) const;
  bool operator!=(const LayerRecord& other) const { return !(*this == other); }
};

// 20 slots of layers and the main controller of the state's layer group; an index outside the
// slots reads as empty and is not written.
struct LayerTable {
  ViewLayer* slots[kLayerSlots] = {};
  ViewController* mainController = nullptr;

  ViewLayer* Get(int index) const { return index >= 0 && index < kLayerSlots ? slots[index] : nullptr; }
  void Set(int index, ViewLayer* layer) {
    if (index >= 0 && index < kLayerSlots) slots[index] = layer;
  }
  int CountUsed() const;
  void Clear();
  // The slot of the layer, or -1.
  int IndexOf(const ViewLayer* layer) const;
};

// Told about the main controller, the views and the controllers of a layered state while its group
// enters it. Every operation does nothing unless overridden.
class IEnterLayeredStateListener {
 public:
  virtual ~IEnterLayeredStateListener() = default;
  // The group created the state's main controller (before the layers are compared).
  virtual void OnMainControllerCreated(ViewController* controller) { (void)controller; }
  // A layer's page was built.
  virtual void OnViewCreated(ViewLayer* layer, Widgets::View* view) {
    (void)layer;
    (void)view;
  }
  // A layer's controller was set up (created and entered, or kept).
  virtual void OnControllerReady(ViewLayer* layer, ViewController* controller) {
    (void)layer;
    (void)controller;
  }
  // The main controller becomes the group's (the switch step).
  virtual void OnMainControllerActive(ViewController* controller) { (void)controller; }
  // The switch is over: every layer is open and the controllers are entered.
  virtual void OnEntryComplete(const LayerTable& active) { (void)active; }
  // A view of an active layer reported that it is shown.
  virtual void OnViewEntered(ViewLayer* layer, Widgets::View* view) {
    (void)layer;
    (void)view;
  }
};

using ControllerParams = KIV::MapArray<CObjectId, KIV::CGrowableArray<KIV::GVariant>, CObjectIdLess>;

// What a state hands its layer group on each entry.
struct LayerStateData {
  IFSMTransitionHandler* actionSink = nullptr;
  CMacroController* macroController = nullptr;
  CZL_ZDefaultTransitionBehaviour* transitionBehaviour = nullptr;
  // The empty identifier: a plain ViewController.
  CObjectId mainControllerClass;
  // Created the same way and appended to the main controller's sub-controllers.
  KIV::CGrowableArray<CObjectId> subControllerClasses;
  const ViewParams* viewParams = nullptr;
  const ControllerParams* controllerParams = nullptr;
  DialogHelper* dialogHelper = nullptr;
  // The state's behaviours (its data-package handler's listener, the state itself).
  KIV::CGrowableArray<IEnterLayeredStateListener*> listeners;
  // The layered state being entered (its own table follows the layers kept), or null.
  LayerTable* stateTable = nullptr;
};

// The side of a view state that the layer manager reads when the menu machine switches to it (the
// forward or back switch is notified just before the state is entered).
class ILayerStateAccess {
 public:
  virtual ~ILayerStateAccess() = default;
  virtual CObjectId GetLayerGroupId() const = 0;
  // The state prepares its layers (acquired in the group of GetLayerGroupId) and fills the table
  // the group will enter: a one-layer state its layer in slot 0, a layered state its 20 slots and
  // main controller.
  virtual void PrepareLayerTable(LayerTable& incoming) = 0;
};

}  // namespace Layers
