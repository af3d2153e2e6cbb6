#pragma once
// ViewState: a menu state that shows one page (its view and view controller) as a layer of its
// layer group ("Group", "Default" unless named). It waits in its entering phases until the group
// has entered and the page is shown, and in its exiting phases until the group's layers are gone
// and no dialog of the state is pending. The page's data is kept across visits by its data-package
// handler. "AutoSkipTimeMillis" raises "PROCEED" once per entry after that time.
//
// TaskPollingViewState: a ViewState that waits for a task of its macro controller, as the task
// polling state does, while its page is shown.
#include "flow/states/SavedState.h"
#include "flow/states/StateDataPackageHandler.h"
#include "flow/states/ViewStateCommon.h"
#include "widgets/views/ViewStateStore.h"

namespace Layers {
class LayerGroup;
class ViewLayer;
}  // namespace Layers

// The page of a ViewState: its controller and view save into and restore from the packages.
class ViewStateDataPackageHandler : public StateDataPackageHandler, public Layers::IEnterLayeredStateListener {
 public:
  void Reset() override;
  void SetRestorePackage(DynamicMetadataClass* package) override { m_pRestore = package; }
  void FillFromControllers(DynamicMetadataClass* package) override;
  void SetInputPackage(DynamicMetadataClass* package) override { m_pInputToGive = package; }
  void FillFromControllersAndViews(DynamicMetadataClass* package) override;
  // The page's layers have entered: the packages are handed to the page.
  void OnEntryComplete(const Layers::LayerTable& active) override;
  void ForgetSavedPage() override;

  void SetLayer(Layers::ViewLayer* layer) { m_pLayer = layer; }
  Layers::ViewLayer* GetLayer() const { return m_pLayer; }

 private:
  Layers::ViewLayer* m_pLayer = nullptr;
  // What the page's view keeps of itself between visits.
  Widgets::ViewStateStore m_ViewStore;
  DynamicMetadataClass* m_pRestore = nullptr;
  DynamicMetadataClass* m_pInputToGive = nullptr;
};

class ViewState : public SavedState, public Layers::ILayerStateAccess {
 public:
  static const ClassID s_ClassID;  // "ViewState", parent SavedState
  // The slot of the state's one layer, the same at every entry so that its group keeps the layer.
  static constexpr int kViewSlot = 0;

  ViewState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller);
  ~ViewState() override;

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void UpdateEntering() override;
  void Update() override;
  void OnExit() override;
  void UpdateExiting() override;
  // A declared name: the page's controller processes it, or the dialog of that key is shown.
  void HandleAction(const char* name) override;
  void SetMacroController(CMacroController* controller) override;
  bool HasDataPackageHandler() override { return true; }
  StateDataPackageHandler* GetDataPackageHandler() override { return &m_Handler; }

  // Layers::ILayerStateAccess: the state's layer in slot 0 (acquired when not yet).
  CObjectId GetLayerGroupId() const override { return m_View.group; }
  void PrepareLayerTable(Layers::LayerTable& incoming) override;

  // The machine's actions: the page's controller processes them.
  void ForwardAction(const char* action);

  // Properties.
  void SetViewName(const KIV::TString<char>& name) { m_Record.pageName.Assign(name.c_str()); }
  void SetControllerName(const KIV::TString<char>& name) { m_Record.controllerName.Assign(name.c_str()); }
  void SetGroup(const CObjectId& group) { m_View.group = group; }
  void SetViewParam(const CsvStringList<128>& values) { m_View.SetViewParam(values); }
  void AddControllerParam(const CsvStringList<128>& values) { m_View.AddControllerParam(values); }
  void SetAutoSkipTime(unsigned int millis) { m_View.SetAutoSkipTime(millis); }
  void SetDialog(const CsvStringList<64>& values);
  void SetDialogResponse(const CsvStringList<64>& values) { m_View.SetDialogResponse(values); }
  void SetDialogTransition(const CsvStringList<64>& values) { m_View.SetDialogTransition(values); }
  void SetDialogParam(const CsvStringList<64>& values) { m_View.SetDialogParam(values); }
  void SetDialogTrigger(const CsvStringList<64>& values) { m_View.SetDialogTrigger(values); }
  void SetAction(const KIV::TString<char>& name) { AddDeclaredName(name.c_str()); }

  const Layers::LayerRecord& GetRecord() const { return m_Record; }
  const MenuStates::ViewStateCommon& GetView() const { return m_View; }
  DialogHelper& GetDialogs() { return m_View.dialogs; }
  Layers::ViewLayer* GetLayer() const { return m_pLayer; }
  // The page's controller, or null.
  ViewController* GetViewController() const;
  bool IsLayerCreated() const { return m_bLayerCreated; }

 protected:
  // The dialog results and the auto-skip; true when a label was raised.
  void UpdateView();
  // Acquires the layer once per entry; false without a group.
  bool AcquireViewLayer();
  Layers::LayerGroup* FindGroup() const;

  Layers::LayerRecord m_Record;
  Layers::ViewLayer* m_pLayer = nullptr;
  Layers::LayerStateData m_EntryData;
  bool m_bLayerCreated = false;
  MenuStates::ViewStateCommon m_View;
  ViewStateDataPackageHandler m_Handler;
};

class TaskPollingViewState : public ViewState {
 public:
  static const ClassID s_ClassID;  // "TaskPollingViewState", parent ViewState

  TaskPollingViewState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller);

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  // Polls the task instead of the page's dialog results and auto-skip; once the machine has left
  // the state it takes the common leaving step.
  void Update() override;
  void ReadPackageValues(DynamicMetadataClass* package) override;

  void SetTask(const KIV::TString<char>& query) { m_szTaskQuery.Assign(query.c_str()); }
  const char* GetTaskQuery() const { return m_szTaskQuery.c_str(); }
  void SetTaskId(KIV::uint32 id) { m_uTaskId = id; }
  KIV::uint32 GetTaskId() const { return m_uTaskId; }
  bool IsCompleted() const { return m_bCompleted; }

 protected:
  virtual void OnTaskComplete() {}

  FSMText128 m_szTaskQuery;
  KIV::uint32 m_uTaskId = 0;
  CMacroController* m_pTaskOwner = nullptr;
  bool m_bCompleted = false;
};

// The layer manager's current group (the group of the state the machine last switched to), or null.
Layers::LayerGroup* MenuStatesCurrentLayerGroup();

// "/FSM/ViewState".
const KIV::LogContext& ViewStateLog();
