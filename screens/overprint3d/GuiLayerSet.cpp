/*
 * Groups GUI pages into layers, one for each render section, and draws them through three vertex
 * managers that all layers share. SetUp must succeed before Load accepts page list files, and
 * Update then draws the layers once per call. One set can be made the race's layers, which also
 * lets the gate selection find its pages there. Release takes everything down and also runs on
 * destruction.
 */
#include "screens/overprint3d/GuiLayerSet.h"

#include "gamelib/elements/states/GateSelectionRaceState.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "ui/pages/Page.h"
#include "ui/pages/PageManger.h"
#include "ui/render/MT_Renderer.h"
#include "ui/textures/Resources.h"
#include "ui/widgets/Skin.h"

namespace {

const KIV::LogContext& GuiLayersLog() {
  static const KIV::LogContext log("/UI/Overprint3D");
  return log;
}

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

// Defined here and held through unique_ptr, so code that destroys layers has to be in this file,
// where the type is complete.
struct GuiLayerSet::Layer {
  KIV::uint64 section = 0;
  UI::PageManger manager;
};

GuiLayerSet::GuiLayerSet() = default;

GuiLayerSet::~GuiLayerSet() { Release(); }

// The set is not owned. Passing null withdraws the gate access only if it is still the one
// installed here, so an access installed by other code stays in place.
void GuiLayerSet::SetRaceLayers(GuiLayerSet* set) {
  g_raceLayers = set;
  if (set != nullptr) {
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
  // An existing texture manager is kept, since the resources are shared beyond this set.
  if (resources != nullptr && resources->GetTextureManager() == nullptr) resources->CreateTextureManager(device);
  UI::GameSkin::Instance();
  m_bInitialised = true;
  return true;
}

// Returns the number of pages loaded, or -1 when the set is not ready or the file cannot be read.
// A list whose layer cannot be made is skipped, and the others still load.
int GuiLayerSet::Load(const char* file) {
  if (!m_bInitialised || file == nullptr) return -1;
  UI::PageManger::PageListCollection collection;
  XmlMetadataReader reader;
  if (reader.ReadFile(file, &collection, UI::PageManger::PageListCollection::GetMetadata()) == nullptr) {
    GuiLayersLog().Warning("\"%s\": page lists not read", file);
    return -1;
  }
  int pages = 0;
  for (const UI::PageManger::PageList& list : collection.Lists) {
    const char* section = list.RenderSection.IsEmpty() ? UI::PageManger::kDefaultRenderSection : list.RenderSection.c_str();
    // Lists with the same section share a layer, also across calls: sections A, B, A give two
    // layers, with A drawn first.
    const KIV::uint64 key = KIV::Hash64(section);
    Layer* layer = nullptr;
    for (const std::unique_ptr<Layer>& existing : m_Layers) {
      if (existing->section == key) layer = existing.get();
    }
    if (layer == nullptr) {
      auto made = std::make_unique<Layer>();
      made->section = key;
      if (!made->manager.Init(m_pDevice, m_VertexManagers)) {
        GuiLayersLog().Warning("\"%s\": layer \"%s\" not made", file, section);
        continue;
      }
      if (UI::MT_Renderer* renderer = made->manager.GetRenderer()) renderer->SetProperty("KIV_Category", section);
      // Taken before the move; the layer stays at the same heap address when m_Layers takes
      // ownership.
      layer = made.get();
      m_Layers.push_back(std::move(made));
    }
    KIV::CGrowableArray<CObjectId> loaded;
    layer->manager.LoadPageList(list, loaded);
    for (const CObjectId& id : loaded) m_Loaded.push_back(id);
    pages += loaded.Count();
  }
  return pages;
}

// Layers are searched in the order they were made, so the earliest one wins if an id occurs twice.
UI::Page* GuiLayerSet::FindGuiElementById(const CObjectId& id) const {
  for (const std::unique_ptr<Layer>& layer : m_Layers) {
    if (UI::Page* page = layer->manager.FindPage(id)) return page;
  }
  return nullptr;
}

UI::PageManger* GuiLayerSet::GetLayer(int index) const {
  return index >= 0 && index < GetLayerCount() ? &m_Layers[index]->manager : nullptr;
}

void GuiLayerSet::Update(float frameTime) {
  if (!m_bInitialised) return;
  // The renderer's write index picks the buffer for this frame, for example 4 % 3 = 1. The lock
  // spans all layers because they write into the same manager.
  UI::VertexManager& written = m_VertexManagers[UI::MT_Renderer::GetWriteIndex() % 3];
  written.Lock();
  for (const std::unique_ptr<Layer>& layer : m_Layers) layer->manager.UpdateAndDraw(frameTime);
  written.Unlock();
}

// The layers go first, as they were initialised with the vertex managers released after them. A
// second call finds no layers and a cleared flag, so it does nothing more.
void GuiLayerSet::Release() {
  if (g_raceLayers == this) SetRaceLayers(nullptr);
  for (const std::unique_ptr<Layer>& layer : m_Layers) layer->manager.Shutdown();
  m_Layers.clear();
  m_Loaded.clear();
  if (m_bInitialised) {
    for (UI::VertexManager& manager : m_VertexManagers) manager.Release();
  }
  m_bInitialised = false;
}
