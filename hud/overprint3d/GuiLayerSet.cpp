/*
 * Keeps one page manager per render section and runs them all once a frame for the race's 3D
 * overprint. SetUp must succeed first; until then Load, Update and the making of layers do
 * nothing. Load turns a file into page lists, and each list goes to the layer its section names,
 * which is made on demand. Update refreshes the data source before the pages run, so they see the
 * current frame's vehicles. A file-wide pointer to the running race's set lets the gate selection
 * look up pages without knowing the set.
 */
#include "hud/overprint3d/GuiLayerSet.h"

#include "gamelib/elements/states/GateSelectionRaceState.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/MetadataRegistry.h"
#include "ui/pages/Page.h"
#include "ui/pages/PageManger.h"
#include "ui/render/MT_Renderer.h"
#include "ui/textures/Resources.h"
#include "ui/widgets/Skin.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace {

const KIV::LogContext& GuiLayersLog() {
  static const KIV::LogContext log("/UI/Overprint3D");
  return log;
}

// Not owned. Release clears it when it points to the set being released, so it does not outlive
// that set's layers.
GuiLayerSet* g_raceLayers = nullptr;

// The race's GUI layers as the gate selection reaches them. The gate page of the race screens sets up
// its own gates; until that page class exists no element of its class is found, so nothing is set up.
class RaceGuiLayersGateAccess : public IGateSelectionPageAccess {
 public:
  UI::Page* FindGuiElementById(CAbsRace&, const CObjectId& id) override {
    return g_raceLayers != nullptr ? g_raceLayers->FindGuiElementById(id) : nullptr;
  }
  void SetUpGates(UI::Page&, CAbsRace&, const MarkerSection&, const KIV::CBitArray&) override {}
};

RaceGuiLayersGateAccess g_gateAccess;

}  // namespace

// Held through unique_ptr so that a page manager keeps its address when m_Layers grows; pointers
// handed out by GetOrCreateGuiLayer and GetLayer stay valid until Release.
struct GuiLayerSet::Layer {
  KIV::uint64 section = 0;
  UI::PageManger manager;
};

// The data source keeps working through this set's own context. m_RaceContext is declared before
// m_DataSource, so it is constructed first and destroyed last; keep that order.
GuiLayerSet::GuiLayerSet() { m_DataSource.SetRaceContext(&m_RaceContext); }

GuiLayerSet::~GuiLayerSet() { Release(); }

void GuiLayerSet::SetRaceLayers(GuiLayerSet* set) {
  g_raceLayers = set;
  if (set != nullptr) {
    // The access object is installed with the set and withdrawn on null only if it is still the
    // one installed, so an access set by other code is left in place.
    SetGateSelectionPageAccess(&g_gateAccess);
  } else if (GetGateSelectionPageAccess() == &g_gateAccess) {
    SetGateSelectionPageAccess(nullptr);
  }
}

GuiLayerSet* GuiLayerSet::GetRaceLayers() { return g_raceLayers; }

bool GuiLayerSet::SetUp(KIV::CEngine* device) {
  m_pDevice = device;
  const KIV::uint32 counts[] = {kVertexCount};
  for (UI::VertexManager& manager : m_VertexManagers) {
    if (!manager.Init(device, kVertexManagerName, counts, 1, 1)) {
      GuiLayersLog().Error("vertex manager \"%s\" not made", kVertexManagerName);
      return false;
    }
  }
  UI::Resources* resources = UI::Resources::GetInstance();
  // The texture manager is shared by the process: the first set to arrive supplies the device, and
  // later sets find it already made.
  if (resources != nullptr && resources->GetTextureManager() == nullptr) resources->CreateTextureManager(device);
  UI::GameSkin::Instance();
  // Set last, so a vertex manager that fails above leaves the set refusing to load or update.
  m_bInitialised = true;
  return true;
}

// Layers are matched by the hash of the section name, with null read as an empty name. The search
// is linear over the layers made so far.
UI::PageManger* GuiLayerSet::GetOrCreateGuiLayer(const char* section) {
  if (!m_bInitialised) return nullptr;
  const char* name = section != nullptr ? section : "";
  const KIV::uint64 key = KIV::Hash64(name);
  for (const std::unique_ptr<Layer>& existing : m_Layers) {
    if (existing->section == key) return &existing->manager;
  }
  auto made = std::make_unique<Layer>();
  made->section = key;
  // Stored only after Init succeeds; a failed layer is freed on return and the next call for that
  // section tries again.
  if (!made->manager.Init(m_pDevice, m_VertexManagers)) {
    GuiLayersLog().Warning("layer \"%s\" not made", name);
    return nullptr;
  }
  if (UI::MT_Renderer* renderer = made->manager.GetRenderer()) renderer->SetProperty("KIV_Category", name);
  m_Layers.push_back(std::move(made));
  return &m_Layers.back()->manager;
}

// The two results differ: for a list of 5 entries of which 3 pages load, 5 is returned and 3
// identifiers are appended, both to m_Loaded and to the caller's array.
int GuiLayerSet::CollectGuiLayerElements(const UI::PageManger::PageList& list, KIV::CGrowableArray<CObjectId>* loaded) {
  const char* section = list.RenderSection.IsEmpty() ? UI::PageManger::kDefaultRenderSection : list.RenderSection.c_str();
  UI::PageManger* layer = GetOrCreateGuiLayer(section);
  if (layer == nullptr) return 0;
  KIV::CGrowableArray<CObjectId> ids;
  const int entries = layer->LoadPageList(list, ids);
  for (const CObjectId& id : ids) {
    m_Loaded.push_back(id);
    if (loaded != nullptr) loaded->PushBack(id);
  }
  return entries;
}

int GuiLayerSet::Load(const char* file) {
  if (!m_bInitialised || file == nullptr) return -1;
  UI::PageManger::PageListCollection collection;
  XmlMetadataReader reader;
  if (reader.ReadFile(file, &collection, UI::PageManger::PageListCollection::GetMetadata()) == nullptr) {
    GuiLayersLog().Warning("\"%s\": page lists not read", file);
    return -1;
  }
  // Counts identifiers rather than the entries each call returns, so a file that is read but
  // yields no page gives 0, not -1.
  KIV::CGrowableArray<CObjectId> loaded;
  for (const UI::PageManger::PageList& list : collection.Lists) CollectGuiLayerElements(list, &loaded);
  return loaded.Count();
}

// Layers are searched in the order they were made, so an identifier present in two of them
// resolves to the older layer.
UI::Page* GuiLayerSet::FindGuiElementById(const CObjectId& id) const {
  for (const std::unique_ptr<Layer>& layer : m_Layers) {
    if (UI::Page* page = layer->manager.FindPage(id)) return page;
  }
  return nullptr;
}

UI::PageManger* GuiLayerSet::GetLayer(int index) const {
  return index >= 0 && index < GetLayerCount() ? &m_Layers[index]->manager : nullptr;
}

// Compares each vehicle with the one handled last and touches the registry only on a change. A
// vehicle that becomes null has its entry removed, so queries do not keep reaching the old one.
void GuiLayerSet::PublishVehicles() {
  CZL_BaseVehicle* const vehicles[2] = {m_DataSource.GetFirstVehicle(), m_DataSource.GetSecondVehicle()};
  const char* const names[2] = {OverprintDataSource::kFirstVehicleEntry, OverprintDataSource::kSecondVehicleEntry};
  for (int i = 0; i < 2; ++i) {
    if (vehicles[i] == m_pPublished[i]) continue;
    m_pPublished[i] = vehicles[i];
    if (vehicles[i] == nullptr) {
      KIV::MetadataRegistry::RemoveEntry(names[i]);
    } else if (KIV::MetadataRegistry::AddEntry(names[i], vehicles[i], CZL_BaseVehicle::GetMetadata())) {
      CZL_BaseVehicle* camera = m_RaceContext.GetCameraVehicle();
      GuiLayersLog().Info("\"%s\" is vehicle %d, near the camera's vehicle %d", names[i], vehicles[i]->GetIndex(),
                          camera != nullptr ? camera->GetIndex() : -1);
    }
  }
}

void GuiLayerSet::LogDataSource() {
  CZL_BaseVehicle* camera = m_RaceContext.GetCameraVehicle();
  CZL_BaseVehicle* human = m_RaceContext.GetHumanVehicle();
  const int state = m_RaceContext.GetRaceState();
  const int listed = m_DataSource.GetNearVehicles().Count();
  const int cameraIndex = camera != nullptr ? camera->GetIndex() : -1;
  // Absent vehicles count as -1 while m_LoggedSource starts at -2, so the first call logs a line
  // even without a race.
  const int humanIndex = human != nullptr ? human->GetIndex() : -1;
  // A line whenever what the data source sees changes, not every frame.
  if (cameraIndex == m_LoggedSource[0] && state == m_LoggedSource[1] && listed == m_LoggedSource[2] &&
      humanIndex == m_LoggedSource[3]) {
    return;
  }
  m_LoggedSource[0] = cameraIndex;
  m_LoggedSource[1] = state;
  m_LoggedSource[2] = listed;
  m_LoggedSource[3] = humanIndex;
  GuiLayersLog().Info("overprint data source: camera's vehicle %d, race state %d, first human's vehicle %d, %d near vehicle(s)",
                      cameraIndex, state, humanIndex, listed);
}

void GuiLayerSet::Update(float frameTime) {
  if (!m_bInitialised) return;
  m_DataSource.Update(frameTime);
  LogDataSource();
  PublishVehicles();
  // The write index is reduced to one of the three managers, for example 4 to 1. All layers write
  // into that same one, hence a single lock around the whole loop.
  UI::VertexManager& written = m_VertexManagers[UI::MT_Renderer::GetWriteIndex() % 3];
  written.Lock();
  for (const std::unique_ptr<Layer>& layer : m_Layers) layer->manager.UpdateAndDraw(frameTime);
  written.Unlock();
}

void GuiLayerSet::Release() {
  // Taken out of the gate selection's reach before its pages go. The layers are then shut down
  // ahead of the vertex managers they were initialised with. A second call finds nothing left to
  // undo, which lets the destructor call it as well.
  if (g_raceLayers == this) SetRaceLayers(nullptr);
  for (const std::unique_ptr<Layer>& layer : m_Layers) layer->manager.Shutdown();
  m_Layers.clear();
  m_Loaded.clear();
  for (int i = 0; i < 2; ++i) {
    if (m_pPublished[i] != nullptr) {
      KIV::MetadataRegistry::RemoveEntry(i == 0 ? OverprintDataSource::kFirstVehicleEntry
                                                : OverprintDataSource::kSecondVehicleEntry);
    }
    m_pPublished[i] = nullptr;
  }
  m_RaceContext.SetRace(nullptr);
  if (m_bInitialised) {
    for (UI::VertexManager& manager : m_VertexManagers) manager.Release();
  }
  m_bInitialised = false;
}
