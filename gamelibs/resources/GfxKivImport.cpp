/*
 * Fills the shared XML graphic lists of riders, teams, bikes and helmets and the track graphics
 * manager from the files of one resource, and registers that import as a constructor by name. The
 * targets are reached through GetInstance, so what was read is not tied to the resource and later
 * calls skip it. A list that cannot be read leaves a warning and does not make the resource fail.
 */
#include "gamelibs/resources/GfxKivImport.h"

#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gclib/gfxkiv/GfxKivXml.h"
#include "gclib/track/TrackGfxKivMng.h"
#include "kiv/core/LogContext.h"

namespace ResourceManagement {

namespace {

const KIV::LogContext& GfxKivImportLog() {
  static const KIV::LogContext log("/GAME/RESOURCES/GFXKIV");
  return log;
}

// The list's base file, once: the resource is made again with every set that holds it.
void ImportGfxKivList(GfxKivXml* list, const ResourceFiles& files, const char* label, const char* what) {
  const char* path = files.GetPath(label);
  // An empty path means the resource gives no file for this label, and a layer count above zero
  // marks a list already filled.
  if (path[0] == '\0' || list->GetLayerCount() > 0) return;
  if (list->Load(path)) {
    GfxKivImportLog().Info("%s graphics from %s: %d entr%s", what, path, static_cast<int>(list->GetAllEntries().size()),
                           list->GetAllEntries().size() == 1 ? "y" : "ies");
  } else {
    GfxKivImportLog().Warning("the %s graphics list %s cannot be read", what, path);
  }
}

}  // namespace

bool ImportGfxKivXmlFiles(GraphicResourceManagerBase* /*manager*/, Resource* /*resource*/, const ResourceFiles& files,
                          const ResourceParam& /*param*/) {
  ImportGfxKivList(ZE_GfxKivPilotXml::GetInstance(), files, "GfxKivPilotsXml", "rider");
  ImportGfxKivList(ZE_GfxKivTeamXml::GetInstance(), files, "GfxKivTeamsXml", "team");
  ImportGfxKivList(ZE_GfxKivVehicleXml::GetInstance(), files, "GfxKivVehicleXml", "bike");
  ImportGfxKivList(ZE_GfxKivHelmetXml::GetInstance(), files, "GfxKivHelmetXml", "helmet");
  const char* tracks = files.GetPath("GfxKivTracksXml");
  // Without a track file the four lists above count as the whole import, hence success.
  if (tracks[0] == '\0') return true;
  const CObjectId package("DEFAULT_CONTENT");
  CTrackGfxKivMng* manager = CTrackGfxKivMng::GetInstance();
  // The resource is made again with every set that holds it: the base content is read once.
  if (manager->HasContent(package)) return true;
  manager->LoadContent(tracks, package);
  GfxKivImportLog().Info("track graphics from %s: %d track(s)", tracks, manager->CountObjects());
  return true;
}

bool RegisterGfxKivImport(GraphicResourceManagerBase* manager) {
  if (manager == nullptr) return false;
  return manager->RegisterConstructor(CObjectId("ImportGfxKivXmlFiles"), &ImportGfxKivXmlFiles);
}

}  // namespace ResourceManagement
