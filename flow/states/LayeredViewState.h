#pragma once
// LayeredViewState: a menu state that shows a screen of up to 20 layers ("View" declares each, by
// slot index) in its layer group, with a main controller ("MainController") and its controller
// behaviours ("ControllerBehaviour"). Moving to another layered state of the same group keeps the
// layers both declare alike (a navigation bar, a background) unless the exit label is one of
// "ExitLayersTransitions", which closes them all first. Modal transitions show a declared layer or
// open a page at slots 17 to 19 on top; labels pick the layers' enter and exit animations.
//
// WaitPendingWorks and WaitWorkingThread: layered states that proceed once the resource work is
// over (the resources module's pending work, or the resource worker thread).
#include "flow/layers/AnimationEnterConfig.h"
#include "flow/states/SavedState.h"
#include "flow/states/StateDataPackageHandler.h"
#include "flow/states/ViewStateCommon.h"
#include "widgets/views/ViewStateStore.h"

namespace Layers {
class LayerGroup;
class ViewLayer;
}  // namespace Layers

// The pages of a LayeredViewState: the controllers (and views) of its 20 slots, then its main
// controller, save into and restore from the packages.
class LayeredViewStateDataPackageHandler : public StateDataPackageHandler, public Layers::IEnterLayeredStateListener {
 public:
  void Reset() override;
  void SetRestorePackage(DynamicMetadataClass* package) override { m_pRestore = package; }
  void FillFromControllers(DynamicMetadataClass* package) override;
  void SetInputPackage(DynamicMetadataClass* package) override { m_pInputToGive = package; }
  void FillFromControllersAndViews(DynamicMetadataClass* package) override;
  void ForgetSavedPage() override;
  void OnEntryComplete(const Layers::LayerTable& active) override;

  void SetSlots(const Layers::LayerTable* slots) { m_pSlots = slots; }

 private:
  const Layers::LayerTable* m_pSlots = nullptr;
  Widgets::ViewStateStore m_ViewStores[Layers::kLayerSlots];
  DynamicMetadataClass* m_pRestore = nullptr;
  DynamicMetadataClass* m_pInputToGive = nullptr;
};

class LayeredViewState : public SavedState, public Layers::IEnterLayeredStateListener, public Layers::ILayerStateAccess {
 public:
  static const ClassID s_ClassID;  // "LayeredViewState", parent SavedState
  using AnimationMap = KIV::MapArray<CObjectId, Layers::AnimationEnterConfig, CObjectIdLess>;

  LayeredViewState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller);
  ~LayeredViewState() override;

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnArrive(const char* label, bool isBack) override;
  void OnEnter() override;
  void UpdateEntering() override;
  void Update() override;
  void OnLeaving() override;
  void OnTransitionTaken(const char* label) override;
  void OnModalTransition(const char* label, const char* target, int mode, int depth) override;
  void OnExit() override;
  void UpdateExiting() override;
  // A declared name shows the dialog of that key.
  void HandleAction(const char* name) override;
  bool HasDataPackageHandler() override { return true; }
  StateDataPackageHandler* GetDataPackageHandler() override { return &m_Handler; }
  // Acquires the declared layers into the layer slots, once per entry.
  virtual void PrepareLayers();
  virtual void HideView();

  // Layers::IEnterLayeredStateListener: a layer's view is shown; it plays the chosen enter animation.
  void OnViewEntered(Layers::ViewLayer* layer, Widgets::View* view) override;
  // The controller behaviours of the new main controller read the state's controller parameters.
  void OnMainControllerCreated(ViewController* controller) override;
  // Layers::ILayerStateAccess.
  CObjectId GetLayerGroupId() const override { return m_View.group; }
  void PrepareLayerTable(Layers::LayerTable& incoming) override;

  // Properties.
  void DeclareLayer(const CsvStringList<128>& values);
  void SetUnfocusedLayers(const CsvStringList<64>& values);
  void SetExitLayersTransitions(const CsvStringList<64>& values);
  void SetMainController(const CObjectId& id) { m_oMainControllerClass = id; }
  const CObjectId& GetMainControllerClass() const { return m_oMainControllerClass; }
  void AddControllerBehaviour(const CObjectId& id) { m_ControllerBehaviours.PushBack(id); }
  void SetModalTransition(const CsvStringList<64>& values);
  void SetTransitionEnterAnimation(const CsvStringList<128>& values) { AddAnimations(m_EnterAnimations, values); }
  void SetTransitionExitAnimation(const CsvStringList<128>& values) { AddAnimations(m_ExitAnimations, values); }
  void SetAutoEnterAnimation(bool on) { m_bAutoEnterAnimation = on; }
  void SetAutoExitAnimation(bool on) { m_bAutoExitAnimation = on; }
  void SetGroup(const CObjectId& group) { m_View.group = group; }
  void SetViewParam(const CsvStringList<128>& values) { m_View.SetViewParam(values); }
  void AddControllerParam(const CsvStringList<128>& values) { m_View.AddControllerParam(values); }
  void SetAutoSkipTime(unsigned int millis) { m_View.SetAutoSkipTime(millis); }
  void SetDialog(const CsvStringList<64>& values);
  void SetDialogResponse(const CsvStringList<64>& values) { m_View.SetDialogResponse(values); }
  void SetDialogTransition(const CsvStringList<64>& values) { m_View.SetDialogTransition(values); }
  void SetDialogParam(const CsvStringList<64>& values) { m_View.SetDialogParam(values); }
  void SetDialogTrigger(const CsvStringList<64>& values) { m_View.SetDialogTrigger(values); }

  const KIV::CGrowableArray<Layers::LayerRecord>& GetDeclaredLayers() const { return m_DeclaredLayers; }
  const Layers::LayerTable& GetSlots() const { return m_Slots; }
  ViewController* GetMainController() const { return m_pMainController; }
  const Layers::AnimationEnterConfig* GetChosenEnterAnimation() const { return m_pChosenEnter; }
  const MenuStates::ViewStateCommon& GetView() const { return m_View; }
  DialogHelper& GetDialogs() { return m_View.dialogs; }
  bool IsClosingLayers() const { return m_bClosingLayers; }
  const KIV::CGrowableArray<Layers::ViewLayer*>& GetModalLayers() const { return m_ModalLayers; }
  bool AreLayersPrepared() const { return m_bLayersPrepared; }

 protected:
  Layers::LayerGroup* FindGroup() const;
  void FillEntryData();
  static void AddAnimations(AnimationMap& map, const CsvStringList<128>& values);
  Layers::LayerRecord* FindDeclared(int index);
  void InsertDeclared(const Layers::LayerRecord& record);
  bool IsPopupLabel(const char* label) const;
  void SetInputOfOthers(const Layers::ViewLayer* keep, bool enabled);

  KIV::CGrowableArray<Layers::LayerRecord> m_DeclaredLayers;
  bool m_bLayersPrepared = false;
  Layers::LayerStateData m_EntryData;
  CObjectId m_oMainControllerClass;
  KIV::CGrowableArray<CObjectId> m_ControllerBehaviours;
  Layers::LayerTable m_Slots;
  ViewController* m_pMainController = nullptr;
  MenuStates::ViewStateCommon m_View;
  LayeredViewStateDataPackageHandler m_Handler;
  KIV::CGrowableArray<CObjectId> m_ExitLayerLabels;
  AnimationMap m_ExitAnimations;
  AnimationMap m_EnterAnimations;
  bool m_bAutoExitAnimation = true;
  bool m_bAutoEnterAnimation = true;
  const Layers::AnimationEnterConfig* m_pChosenEnter = nullptr;
  Layers::AnimationEnterConfig m_DefaultEnter;
  bool m_bClosingLayers = false;
  KIV::CGrowableArray<Layers::ViewLayer*> m_ModalLayers;
};

class WaitPendingWorks : public LayeredViewState {
 public:
  static const ClassID s_ClassID;  // "WaitPendingWorks", parent LayeredViewState
  static constexpr KIV::int32 kCountdown = 3;

  WaitPendingWorks(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller)
      : LayeredViewState(labelHandler, name, controller) {}

  const ClassID& GetClassID() const override { return s_ClassID; }
  // The steps start over at each entry.
  void OnEnter() override;
  void Update() override;

  KIV::int32 GetStep() const { return m_iStep; }

 private:
  KIV::int32 m_iCountdown = kCountdown;
  KIV::int32 m_iStep = 0;
};

class WaitWorkingThread : public LayeredViewState {
 public:
  static const ClassID s_ClassID;  // "WaitWorkingThread", parent LayeredViewState

  WaitWorkingThread(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller)
      : LayeredViewState(labelHandler, name, controller) {}

  const ClassID& GetClassID() const override { return s_ClassID; }
  void Update() override;
};

// "/FSM/LayeredViewState".
const KIV::LogContext& LayeredViewStateLog();
