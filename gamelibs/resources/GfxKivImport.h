#pragma once
// The graphic XML lists' import, the constructor "ImportGfxKivXmlFiles" of the game's graphic
// resource manager: a resource whose file "GfxKivTracksXml" names the track graphics list loads it
// into the track graphics manager as the base content "DEFAULT_CONTENT", where the race
// construction looks its track up. The rider, team, vehicle and helmet lists ("GfxKivPilotsXml",
// "GfxKivTeamsXml", "GfxKivVehicleXml", "GfxKivHelmetXml") join with their list classes.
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
