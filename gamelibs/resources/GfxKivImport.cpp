#include "gamelibs/resources/GfxKivImport.h"

#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gclib/track/TrackGfxKivMng.h"
#include "kiv/core/LogContext.h"

namespace ResourceManagement {

namespace {

const KIV::LogContext& GfxKivImportLog() {
  static const KIV::LogContext log("/GAME/RESOURCES/GFXKIV");
  return log;
}

}  // namespace

bool ImportGfxKivXmlFiles(GraphicResourceManagerBase* /*manager*/, Resource* /*resource*/, const ResourceFiles& files,
                          const ResourceParam& /*param*/) {
  const char* tracks = files.GetPath("GfxKivTracksXml");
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
