#pragma once
// The graphic XML lists' import, the constructor "ImportGfxKivXmlFiles" of the game's graphic
// resource manager: the files "GfxKivPilotsXml" and "GfxKivHelmetXml" are loaded as the base files
// of the rider and helmet graphic lists; the file "GfxKivTracksXml" goes into the track graphics
// manager as the base content "DEFAULT_CONTENT", where the race construction looks its track up.
// The team and vehicle lists ("GfxKivTeamsXml", "GfxKivVehicleXml") join with their list classes.
namespace ResourceManagement {

class GraphicResourceManagerBase;
class Resource;
class ResourceFiles;
class ResourceParam;

// Always succeeds; a list already imported is not read again.
bool ImportGfxKivXmlFiles(GraphicResourceManagerBase* manager, Resource* resource, const ResourceFiles& files,
                          const ResourceParam& param);
// Registers the constructor under "ImportGfxKivXmlFiles"; false when the name is taken.
bool RegisterGfxKivImport(GraphicResourceManagerBase* manager);

}  // namespace ResourceManagement
