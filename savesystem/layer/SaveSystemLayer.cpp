/*
 * Builds the save state, the core, the flow runner and the binder registry, wires them together
 * and passes the game's calls on to them. Configuration runs one way: Init connects the parts,
 * Load fills core, runner and registry from XML files, and PrepareState enters the loaded packages
 * into the state. After that RunFlow writes the current ids into the state and starts the runner,
 * which Update steps and which answers through the requester. Most calls tolerate a part that is
 * null and then do nothing or return a neutral value.
 */
#include "savesystem/layer/SaveSystemLayer.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"
#include "savesystem/SaveSystemIds.h"
#include "savesystem/behaviours/BaseBehaviour.h"
#include "savesystem/binders/BinderRegistry.h"
#include "savesystem/layer/ConfigReaders.h"
#include "savesystem/layer/SaveState.h"
#include "savesystem/layer/SaveSystemCore.h"
#include "db/XmlColumns.h"
#include "genericlib/TextHelpers.h"
#include "xmllib/ZL_XmlDoc.h"

namespace SaveSystem {

namespace {

// Borrowed from the core of the layer that ran Init last; nothing is owned here, so the destructor
// has to take it back.
const PlatformProperties* g_pPlatformProperties = nullptr;

// With its terminator a named path fills 256 bytes, the size of m_szUnreadFile, so a name read in
// Load is copied there whole.
constexpr int kMaxLayerPath = 255;

}  // namespace

const PlatformProperties* GetPlatformProperties() { return g_pPlatformProperties; }

// The results of the two factory calls are dropped: they are made for their side effect alone. The
// four parts stay unconnected until Init.
SaveSystemLayer::SaveSystemLayer() {
  m_pState = MemNew<SaveState>();
  m_pCore = MemNew<SaveSystemCore>();
  m_pFlowRunner = MemNew<FlowRunner>();
  m_pBinderRegistry = MemNew<BinderRegistry>();
  BehaviourFactory::GetInstance();
  TemplateBinderFactory::GetInstance();
}

SaveSystemLayer::~SaveSystemLayer() {
  // Compared first, because another layer may have run Init since; its pointer must survive this
  // destructor.
  if (m_pCore != nullptr && g_pPlatformProperties == &m_pCore->GetPlatformProperties()) g_pPlatformProperties = nullptr;
  // The runner goes first: its behaviour lets go of a running operation while the core still exists,
  // and no requester (the game's, perhaps gone already) is written to.
  MemDelete(m_pFlowRunner);
  // Comes after the runner is gone, so no flow can start further work, and before the state and
  // the core are freed, so no operation on the worker outlives them.
  if (m_pCore != nullptr) m_pCore->WaitForWorker();
  MemDelete(m_pState);
  // The binders go before the core whose packages they name.
  MemDelete(m_pBinderRegistry);
  MemDelete(m_pCore);
}

// Kept here as well as passed on, because Init hands the stored pointer to the runner again. The
// call therefore works before and after Init.
void SaveSystemLayer::SetItemSelectionUI(IItemSelectionUI* ui) {
  m_pItemSelectionUI = ui;
  if (m_pFlowRunner != nullptr) m_pFlowRunner->SetItemSelectionUI(ui);
}

void SaveSystemLayer::SetSavePath(const char* folder) {
  if (m_pCore != nullptr) m_pCore->SetSaveRoot(folder);
}

// A platform of 0 keeps the current value. The dialog manager reaches the runner only through this
// call, so SetDialogManager has to come first; setting it later changes just the layer's own
// field.
void SaveSystemLayer::Init(int platform) {
  if (platform != 0) m_iPlatform = platform;
  if (m_pCore == nullptr || m_pFlowRunner == nullptr || m_pBinderRegistry == nullptr) return;
  g_pPlatformProperties = &m_pCore->GetPlatformProperties();
  m_pFlowRunner->Init(m_pCore, m_pState, m_pBinderRegistry, m_pDialogManager, m_pItemSelectionUI);
  m_pBinderRegistry->SetCore(m_pCore);
  m_pBinderRegistry->Reserve(32);
}

// Children of the root are handled in document order, and a tag other than the three known ones is
// skipped. A named file that cannot be read does not stop the loop: the rest are still read and
// the result stays true, so a caller has to ask GetUnreadFile as well.
bool SaveSystemLayer::Load(const char* path) {
  // Cleared ahead of the null check, so a Load that fails early does not leave the name from a
  // previous one.
  m_szUnreadFile[0] = '\0';
  if (m_pCore == nullptr || m_pFlowRunner == nullptr || m_pBinderRegistry == nullptr) return false;
  const bool opened = ReadConfigFile(path, [this](CZL_XmlElement* root) {
    for (CZL_XmlElement* child = DB::FirstChildElement(root); child != nullptr; child = DB::NextChildElement(child)) {
      char file[kMaxLayerPath + 1] = {};
      if (const char16_t* text = ElementText(child)) WStrToMultiByte(text, file, sizeof(file));
      bool read = true;
      if (DB::TagIsNoCase(child, u"CoreFile")) {
        read = ReadConfigFile(file, [this](CZL_XmlElement* core) { ReadCoreFile(*m_pCore, core); });
        if (!read) SaveSystemLog().Warning("the core file \"%s\" cannot be read", file);
      } else if (DB::TagIsNoCase(child, u"FlowsFile")) {
        read = ReadConfigFile(file, [this](CZL_XmlElement* flows) { ReadFlowsFile(*m_pFlowRunner, flows); });
      } else if (DB::TagIsNoCase(child, u"BindersFile")) {
        read = ReadConfigFile(file, [this](CZL_XmlElement* binders) { ReadBindersFile(*m_pBinderRegistry, *m_pCore, binders); });
      }
      // The empty test keeps the first failure: if the flows file and then the binders file fail,
      // the flows file's name stays.
      if (!read && m_szUnreadFile[0] == '\0') std::snprintf(m_szUnreadFile, sizeof m_szUnreadFile, "%s", file);
    }
  });
  if (!opened) {
    SaveSystemLog().Error("the save system's layer file \"%s\" cannot be read", path != nullptr ? path : "");
    return false;
  }
  // Both steps wait until the whole layer file has been walked, so they see the packages and
  // binders whatever order the files were named in.
  m_pBinderRegistry->CreatePackageMaps();
  m_pCore->GetDevice().SetPackages(&m_pCore->GetPackages());
  return true;
}

// Needs a Load before it, since it walks the packages the core has by then. Calling it again
// overwrites: a package switched off by SetPackageActive becomes active and its selection starts
// afresh.
bool SaveSystemLayer::PrepareState() {
  if (m_pState == nullptr || m_pCore == nullptr) return true;
  for (const auto& package : m_pCore->GetPackages()) {
    m_pState->m_KnownPackages.InsertOrAssign(package.key, true);
    m_pState->m_Selections.InsertOrAssign(package.key, PackageSelection{});
  }
  m_pCore->GetDevice().CreateSizeEntries();
  return true;
}

bool SaveSystemLayer::IsFlowRunning() const { return m_pFlowRunner != nullptr && m_pFlowRunner->IsRunning(); }

// While a flow runs the call returns without touching the requester, so the caller gets no answer
// at all; check IsFlowRunning first, as SaveSystemModule does. The ids go into the state before
// StartFlow, and they stay there even if the start fails.
void SaveSystemLayer::RunFlow(Requester* requester, const CObjectId& packageId, const CObjectId& groupId,
                              const CObjectId& flowId, const char* instanceName) {
  if (IsFlowRunning() || m_pState == nullptr || m_pFlowRunner == nullptr) return;
  m_pState->m_CurrentPackageId = packageId;
  m_pState->m_CurrentGroupId = groupId;
  if (instanceName != nullptr) m_pState->m_CurrentInstanceName = instanceName;
  if (!m_pFlowRunner->StartFlow(flowId, requester) && requester != nullptr) requester->m_eFlowResult = UNAVAILABLE;
}

void SaveSystemLayer::RunPackageFlow(Requester* requester, const CObjectId& packageId, const CObjectId& flowId,
                                     const char* instanceName) {
  RunFlow(requester, packageId, CObjectId(), flowId, instanceName);
}

void SaveSystemLayer::Update() {
  if (m_pFlowRunner != nullptr) m_pFlowRunner->Update();
}

void SaveSystemLayer::Reset() {
  if (m_pState != nullptr) m_pState->Reset();
  // The busy flag belongs to the worker: an operation still running keeps the core busy until it ends.
  if (m_pFlowRunner != nullptr && m_pFlowRunner->IsRunning()) m_pFlowRunner->Abort();
}

int SaveSystemLayer::CountInstances(const CObjectId& packageId) const {
  if (m_pCore == nullptr) return 0;
  return m_pCore->GetDevice().CountInstances(m_pCore->FindPackage(packageId), packageId, nullptr, -1, -1);
}

void SaveSystemLayer::WaitForOperation() {
  if (m_pCore != nullptr) m_pCore->WaitForWorker();
}

bool SaveSystemLayer::IsAutosaveEnabled() const { return m_pState != nullptr && m_pState->m_bAutosaveEnabled; }

KIV::int32 SaveSystemLayer::GetSelectedSlot(const CObjectId& packageId) const {
  const PackageSelection* selection = m_pState != nullptr ? m_pState->m_Selections.Find(packageId) : nullptr;
  return selection != nullptr ? selection->m_iSlot : -1;
}

// Switching on is unconditional and ignores force. Switching off without force works only where
// the platform properties ask for it: after an aborted batch the module passes (false, false),
// which changes nothing if m_bDisableAutosaveOnError is not set.
void SaveSystemLayer::SetAutosaveEnabled(bool enable, bool force) {
  if (m_pState == nullptr) return;
  if (enable) {
    m_pState->m_bAutosaveEnabled = true;
  } else if (force || IsAutosaveDisabledOnError()) {
    m_pState->m_bAutosaveEnabled = false;
  }
}

bool SaveSystemLayer::IsAutosaveDisabledOnError() const {
  return m_pCore != nullptr && m_pCore->GetPlatformProperties().m_bDisableAutosaveOnError;
}

int SaveSystemLayer::GetPackageCount() const { return m_pCore != nullptr ? m_pCore->GetPackages().Count() : 0; }

const PackageDescriptor* SaveSystemLayer::GetPackageDescriptor(int index) const {
  // GetPackageCount is 0 without a core, so this test also guards the use of m_pCore below.
  if (index < 0 || index >= GetPackageCount()) return nullptr;
  return m_pCore->GetPackages()[index].value;
}

int SaveSystemLayer::GetGroupCount(const CObjectId& packageId) const {
  return m_pBinderRegistry != nullptr ? m_pBinderRegistry->GetGroupCount(packageId) : 0;
}

const BinderGroup* SaveSystemLayer::GetGroup(int index, const CObjectId& packageId) const {
  return m_pBinderRegistry != nullptr ? m_pBinderRegistry->GetGroup(packageId, index) : nullptr;
}

// With package name "Career", suffix "_2" gives "Career_2" and true, while "_a b" gives false
// because of the space, with the text left in out. An unknown package, an empty suffix or a suffix
// for a single-instance package gives false and an empty out. outSize must cover name, suffix and
// terminator, as snprintf cuts what does not fit.
bool SaveSystemLayer::MakeInstanceName(char* out, int outSize, const CObjectId& packageId, const char* suffix) const {
  if (out == nullptr || outSize <= 0) return false;
  out[0] = '\0';
  const PackageDescriptor* package = m_pCore != nullptr ? m_pCore->FindPackage(packageId) : nullptr;
  if (package == nullptr) return false;
  if (suffix != nullptr) {
    if (!package->m_bIsMultiInstance || suffix[0] == '\0') return false;
    std::snprintf(out, static_cast<size_t>(outSize), "%s%s", package->m_szName, suffix);
  } else {
    std::snprintf(out, static_cast<size_t>(outSize), "%s", package->m_szName);
  }
  for (const char* c = out; *c != '\0'; ++c) {
    // The cast is required: isalnum is undefined for negative values, which a plain char above 127
    // can have.
    if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '-' && *c != '_') return false;
  }
  return true;
}

// Changes the core's descriptor itself, unlike SetPackageActive, which changes an entry of the
// state.
void SaveSystemLayer::SetPackageNecessary(const CObjectId& packageId, bool necessary) {
  PackageDescriptor* package = m_pCore != nullptr ? m_pCore->FindPackage(packageId) : nullptr;
  if (package != nullptr) package->m_bIsNecessary = necessary;
}

void SaveSystemLayer::SetPackageActive(const CObjectId& packageId, bool active) {
  if (m_pState == nullptr) return;
  // Writes through the found entry and never inserts, so it has an effect only once PrepareState
  // has entered the package.
  if (bool* known = m_pState->m_KnownPackages.Find(packageId)) *known = active;
}

bool SaveSystemLayer::RegisterBinder(const CObjectId& packageId, const CObjectId& elementId, BaseTargetBinder* binder) {
  return m_pBinderRegistry != nullptr && m_pBinderRegistry->Register(packageId, elementId, binder);
}

BaseTargetBinder* SaveSystemLayer::GetBinder(const CObjectId& packageId, const CObjectId& elementId) const {
  return m_pBinderRegistry != nullptr ? m_pBinderRegistry->Find(packageId, elementId) : nullptr;
}

void SaveSystemLayer::UnregisterBinder(BaseTargetBinder* binder) {
  if (m_pBinderRegistry != nullptr) m_pBinderRegistry->Unregister(binder);
}

SerializerRegistry* SaveSystemLayer::GetSerializerRegistry() const {
  return m_pCore != nullptr ? &m_pCore->GetSerializerRegistry() : nullptr;
}

}  // namespace SaveSystem
