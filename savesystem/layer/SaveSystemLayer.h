#pragma once
// SaveSystem::SaveSystemLayer: the one object through which the game reaches the save system. It
// owns the save state, the core, the flow runner and the binder registry and reads their
// configuration at start-up:
//   GetInstance; SetDialogManager; SetSavePath(application-data folder); Init(0);
//   Load("Data/Saves/SaveSystemLayer.xml"); PrepareState.
// The game then runs flows with a requester (RunFlow) and polls the requester's result, which reads
// NOT_STARTED until the flow ends; Update steps the running flow once per frame. Main thread only.
#include "genericlib/CObjectId.h"
#include "kiv/core/Singleton.h"
#include "kiv/core/Types.h"
#include "savesystem/core/Operation.h"

class DialogManager;

namespace SaveSystem {

class BaseTargetBinder;
class BinderRegistry;
class FlowRunner;
class IItemSelectionUI;
class PackageDescriptor;
class SaveState;
class SaveSystemCore;
class SerializerRegistry;
struct BinderGroup;

class SaveSystemLayer : public KIV::TSingleton<SaveSystemLayer> {
 public:
  static constexpr const char* kLayerFile = "Data/Saves/SaveSystemLayer.xml";

  SaveSystemLayer();
  virtual ~SaveSystemLayer();
  SaveSystemLayer(const SaveSystemLayer&) = delete;
  SaveSystemLayer& operator=(const SaveSystemLayer&) = delete;

  void SetDialogManager(DialogManager* manager) { m_pDialogManager = manager; }
  DialogManager* GetDialogManager() const { return m_pDialogManager; }
  // The screen of the selection behaviours, for the flows started from now on.
  void SetItemSelectionUI(IItemSelectionUI* ui);
  IItemSelectionUI* GetItemSelectionUI() const { return m_pItemSelectionUI; }

  // The device's root becomes the folder followed by "\Saves\".
  void SetSavePath(const char* folder);
  void Init(int platform);
  // Reads the layer file and the files it names; false only when the layer file cannot be opened.
  bool Load(const char* path);
  // The first file the layer file names that could not be read by the last Load ("" when none).
  const char* GetUnreadFile() const { return m_szUnreadFile; }
  bool PrepareState();

  bool IsAutosaveEnabled() const;
  void SetAutosaveEnabled(bool enable, bool force);
  bool IsAutosaveDisabledOnError() const;
  // The slot the selection behaviours last chose for the package; -1 when none was.
  KIV::int32 GetSelectedSlot(const CObjectId& packageId) const;

  int GetPackageCount() const;
  const PackageDescriptor* GetPackageDescriptor(int index) const;
  int GetGroupCount(const CObjectId& packageId) const;
  const BinderGroup* GetGroup(int index, const CObjectId& packageId) const;
  // Package name followed by the suffix (multi-instance packages only); true when the name is made
  // of letters, digits, '-' and '_'. out has room for outSize bytes.
  bool MakeInstanceName(char* out, int outSize, const CObjectId& packageId, const char* suffix) const;
  void SetPackageNecessary(const CObjectId& packageId, bool necessary);
  // An inactive package's flows do not run while autosave decides (a package the configuration
  // does not know stays unknown).
  void SetPackageActive(const CObjectId& packageId, bool active);

  bool IsFlowRunning() const;
  // Nothing while a flow runs; a flow that cannot start gives the requester UNAVAILABLE (or DISABLED
  // when saving is off). instanceName may be null (the current name stays).
  void RunFlow(Requester* requester, const CObjectId& packageId, const CObjectId& groupId, const CObjectId& flowId,
               const char* instanceName);
  void RunPackageFlow(Requester* requester, const CObjectId& packageId, const CObjectId& flowId,
                      const char* instanceName);
  void Update();
  // The state as after PrepareState, autosave on; a running flow is aborted (its requester reads
  // ABORTED). An operation still on the worker thread ends by itself.
  void Reset();
  int CountInstances(const CObjectId& packageId) const;
  // Waits for an operation still running on the worker thread (at exit).
  void WaitForOperation();

  bool RegisterBinder(const CObjectId& packageId, const CObjectId& elementId, BaseTargetBinder* binder);
  BaseTargetBinder* GetBinder(const CObjectId& packageId, const CObjectId& elementId) const;
  void UnregisterBinder(BaseTargetBinder* binder);

  SerializerRegistry* GetSerializerRegistry() const;
  SaveState* GetState() const { return m_pState; }
  SaveSystemCore* GetCore() const { return m_pCore; }
  FlowRunner* GetFlowRunner() const { return m_pFlowRunner; }
  BinderRegistry* GetBinderRegistry() const { return m_pBinderRegistry; }
  int GetPlatform() const { return m_iPlatform; }

 private:
  DialogManager* m_pDialogManager = nullptr;
  IItemSelectionUI* m_pItemSelectionUI = nullptr;
  SaveState* m_pState = nullptr;
  FlowRunner* m_pFlowRunner = nullptr;
  BinderRegistry* m_pBinderRegistry = nullptr;
  char m_szUnreadFile[256] = {};  // as long as a named file may be
  SaveSystemCore* m_pCore = nullptr;
  int m_iPlatform = 0;
};

// The platform properties of the layer's core (null before Init).
const struct PlatformProperties* GetPlatformProperties();

}  // namespace SaveSystem
