#pragma once
// GuiLayerSet: the GUI layers of a race that carry the 3D overprint pages: one page manager per render
// section named by the page lists of "Data/Overprint3d/Overprints.xml", drawn through three vertex
// managers "Overprint3DVertices" of 4096 vertices each. Race states find a page by identifier
// (FindGuiElementById). The current race's set answers the gate selection's page lookups. The set
// owns the race's overprint data source (published as "OverprintDataSource" while the set lives): run
// before the pages each frame, it publishes the riders next to the camera's rider as
// "OverprintDataSource.FirstVehicle" and "OverprintDataSource.SecondVehicle".
#include <memory>
#include <vector>

#include "genericlib/CObjectId.h"
#include "hud/overprint3d/OverprintRaceContext.h"
#include "screens/race/ZE_OverprintDataSource.h"
#include "ui/pages/PageManger.h"
#include "ui/render/VertexManager.h"

class CAbsRace;
class CZL_BaseVehicle;
namespace KIV {
class CEngine;
}
namespace UI {
class Page;
}  // namespace UI

class GuiLayerSet {
 public:
  static constexpr const char* kVertexManagerName = "Overprint3DVertices";
  static constexpr unsigned kVertexCount = 4096;
  static constexpr const char* kOverprintsFile = "Data/Overprint3d/Overprints.xml";

  GuiLayerSet();
  ~GuiLayerSet();
  GuiLayerSet(const GuiLayerSet&) = delete;
  GuiLayerSet& operator=(const GuiLayerSet&) = delete;

  // Keeps the device, makes the three vertex managers, lets the UI texture manager take the device
  // (once per process) and makes sure the game's skin exists. False when a vertex manager fails.
  bool SetUp(KIV::CEngine* device);
  // The layer of a render section, made (and named after it) on first use; null before the set-up
  // or when it cannot be made.
  UI::PageManger* GetOrCreateGuiLayer(const char* section);
  // Loads the list's pages on the layer of its render section ("GUI_NO_ZBUFFER" when it names none);
  // the ID of each page that loads is appended to loaded (when given). Answers the number of entries.
  int CollectGuiLayerElements(const UI::PageManger::PageList& list, KIV::CGrowableArray<CObjectId>* loaded);
  // Reads the page lists of the file and loads each list on the layer of its render section. Answers
  // the number of pages loaded, -1 when the set is not set up or the file is not read.
  int Load(const char* file);
  // The first page of that identifier in any layer, or null.
  UI::Page* FindGuiElementById(const CObjectId& id) const;
  // The race the data source reads (null: it finds nothing).
  void SetRace(CAbsRace* race) { m_RaceContext.SetRace(race); }
  // One frame: the data source, its two vehicles published, then every layer into the vertex manager
  // being written.
  void Update(float frameTime);
  void Release();

  bool IsInitialised() const { return m_bInitialised; }
  int GetLayerCount() const { return static_cast<int>(m_Layers.size()); }
  UI::PageManger* GetLayer(int index) const;
  const std::vector<CObjectId>& GetLoadedPages() const { return m_Loaded; }
  UI::VertexManager& GetVertexManager(int index) { return m_VertexManagers[index]; }
  ZE_OverprintDataSource& GetDataSource() { return m_DataSource; }

  // The set of the running race (null outside a race); the gate selection finds its page through it.
  static void SetRaceLayers(GuiLayerSet* set);
  static GuiLayerSet* GetRaceLayers();

 private:
  struct Layer;

  void PublishVehicles();
  void LogDataSource();

  KIV::CEngine* m_pDevice = nullptr;
  OverprintRaceContext m_RaceContext;
  ZE_OverprintDataSource m_DataSource;
  CZL_BaseVehicle* m_pPublished[2] = {};
  int m_LoggedSource[4] = {-2, -2, -2, -2};
  UI::VertexManager m_VertexManagers[3];
  std::vector<std::unique_ptr<Layer>> m_Layers;
  std::vector<CObjectId> m_Loaded;
  bool m_bInitialised = false;
};
