/*
 * Builds one table that pairs text names with addresses in the game libraries: log contexts,
 * identifiers, a thread name, a texture registration and metadata classes. The table is made once,
 * on the first call of its accessor, and that call also runs the log, identifier and set operator
 * accessors its rows need. The texture row goes through a view with two callbacks, one listing the
 * registry's keys and one creating a texture to read back its class ID. The metadata rows point
 * into arrays by fixed index, so the order of those arrays and of the rows must change together.
 */
#include "Tables.h"

#include "gamelibs/GameLibraryLogs.h"
#include "gamelibs/lua/LuaLog.h"
#include "gamelibs/resources/ResourceIdentifiers.h"
#include "gamelibs/resources/ResourceSet.h"
#include "gamelibs/textures/ComposedTexture.h"
#include "kiv/core/LogContext.h"
#include "kiv/core/Registry.h"
#include "kiv/render/RenderObjects.h"
#include "gamelibs/data/CollectionHandler.h"
#include "gamelibs/data/LayeredData.h"
#include "gamelibs/data/LocatedEventParams.h"
#include "gamelibs/data/MetaProfiler.h"
#include "gamelibs/resources/ResourceFiles.h"
#include "gamelibs/resources/ResourceSet.h"
#include "genericlib/StringTokenizer.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/meta/MakeProperty.h"
#include "genericlib/text/TextReplacer.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/Instancer.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TextCodec.h"
#include "kiv/meta/TypeHandlers.h"
#include "libxml/tree.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"

// Kept pointers and forcing arrays of the resources, input, filters and layered data, defined without a header
// declaration.
extern const KIV::Metadata::Class* const g_forcedProfilerClasses[];
// The extern is needed because a const array at namespace scope otherwise has internal linkage. No
// bound is given, so the compiler cannot check an index; the table uses 0 to 2, for
// LocatedEventParams, LocatedEventRemoveParams and TunableLocatedEventParams in that order.
extern const KIV::Metadata::Class* const g_forcedLocatedEventClasses[];
namespace LayeredData {
// The enclosing namespace is part of the linked name, so moving this declaration out of it would
// refer to a different array. The table reads elements 0 to 4, from DataContent at 0 to
// DataManager::ExternalFileEntry at 4.
extern const KIV::Metadata::Class* const g_forcedLayeredDataClasses[];
}  // namespace LayeredData
namespace ResourceManagement {
// Elements 0 to 3 pair with ResourceInSetMetadata, ResourceSetMetadata, OperationMetadata and
// SetMetadata. Inserting a class in the middle of the array shifts the later pairs, and the table
// still compiles.
extern const KIV::Metadata::Class* const g_forcedSetClasses[];
// Elements 0 to 4 pair with ResourceAttribute, FileDescriptor, ResourceComponent, ResourceMetadata
// and ResourceListMetadata.
extern const KIV::Metadata::Class* const g_forcedResourceListClasses[];
}  // namespace ResourceManagement

// Declared outside Registrations so that it names the global function. It already returns a
// pointer, so its rows pass the result as it is, where other identifier rows take an address. The
// table asks for index 0 as TOGGLE_ENGRABBER, 1 as CAM_FAST and 2 as CAM_FASTER.
const CObjectId* EnGrabberCommandIds(int index);

namespace Registrations {

namespace {

// The result is a bare pointer to the first operator and carries no length. The table indexes it
// from 0 to 4, the last being the "__LAST__" entry, so at least five operators have to exist.
const ResourceManagement::SetOperator* SetOperators() { return ResourceManagement::GetSetOperators(nullptr); }

// The engine's texture registry: what a creator makes reports its engine class.
const RegistryView& TextureView() {
  using Registry = KIV::TRegistry<KIV::ITexture, unsigned int>;
  // The view is a function-local static, so its address stays the same for the rows that keep it.
  // Its callbacks go to the registry when they are run, not when the view is built, so they see
  // the registrations present at that moment.
  static const RegistryView view{
      "textures",
      [] {
        // An empty registry gives an empty vector, not an error.
        std::vector<std::uint64_t> keys;
        // The creator argument is left unnamed and is not called, so listing the keys makes no
        // textures. Each unsigned int key widens to 64 bits without loss.
        Registry::Instance().ForEach([&](unsigned int k, Registry::Creator) { keys.push_back(k); });
        return keys;
      },
      [](std::uint64_t key, std::uint64_t* reported) {
        // The cast undoes the widening done when keys are listed. A key that did not come from
        // there may lose its upper bits: with a 32-bit unsigned int, 0x100000005 would look up 5.
        KIV::ITexture* texture = Registry::Instance().Create(static_cast<unsigned int>(key));
        // On this path the output is left untouched, so a caller has to check the result before
        // reading it.
        if (texture == nullptr) return false;
        *reported = texture->GetClassID();
        // Gives up the reference held on the new texture. It has to follow the GetClassID call,
        // since the object may be gone once released.
        texture->Release();
        // True means only that a class ID was reported; comparing it with an expected one is left
        // to the caller.
        return true;
      }};
  return view;
}

}  // namespace

// Rows hold positions as well as names. Several metadata rows share the short last argument, such
// as "LayerConfig" twice and "Resource" three times, so the qualified first argument is what tells
// them apart. CComposedTexture::kClassId is passed twice to its row, because the key and the class
// ID a created texture reports are separate values in the view.
const Table& GameLibraryTable() {
  // Initialised on the first call, with concurrent first callers waiting for it to finish.
  // TextureView() runs during this step, so its static is complete before the table and is
  // destroyed after it.
  static const Table table{
      "game libraries",
      {
          LogContext("/LIBS/KIVUtils", &KivUtilsLog()),
          Identifier("TOGGLE_ENGRABBER", EnGrabberCommandIds(0)),
          Identifier("CAM_FAST", EnGrabberCommandIds(1)),
          Identifier("CAM_FASTER", EnGrabberCommandIds(2)),
          Identifier("TeamId", &ResourceManagement::Ids::kTeamId),
          Identifier("RiderId", &ResourceManagement::Ids::kRiderId),
          Identifier("BikeModel", &ResourceManagement::Ids::kBikeModel),
          Identifier("TrackName", &ResourceManagement::Ids::kTrackName),
          Identifier("ParticipantId", &ResourceManagement::Ids::kParticipantId),
          Identifier("TrackBasePath", &ResourceManagement::Ids::kTrackBasePath),
          Identifier("TyreCondition", &ResourceManagement::Ids::kTyreCondition),
          Identifier("Wet", &ResourceManagement::Ids::kWet),
          Identifier("TextureName", &ResourceManagement::Ids::kTextureName),
          Identifier("Bike", &ResourceManagement::Ids::kBike),
          Identifier("Rider", &ResourceManagement::Ids::kRider),
          Identifier("BikeAndRider", &ResourceManagement::Ids::kBikeAndRider),
          Identifier("MenuRider", &ResourceManagement::Ids::kMenuRider),
          Identifier("CustomRider", &ResourceManagement::Ids::kCustomRider),
          Identifier("Track", &ResourceManagement::Ids::kTrack),
          Identifier("Box", &ResourceManagement::Ids::kBox),
          Identifier("EventSounds", &ResourceManagement::Ids::kEventSounds),
          Identifier("ParticleGraphicComponent", &ResourceManagement::Ids::kParticleGraphicComponent),
          Identifier("MenuWorld", &ResourceManagement::Ids::kMenuWorld),
          Identifier("Cloned", &ResourceManagement::Ids::kCloned),
          Identifier("Cache", &ResourceManagement::Ids::kCache),
          Identifier("IsTexture", &ResourceManagement::Ids::kIsTexture),
          Identifier("KeepLights", &ResourceManagement::Ids::kKeepLights),
          Identifier("UseStreaming", &ResourceManagement::Ids::kUseStreaming),
          Identifier("Transfer", &ResourceManagement::Ids::kTransfer),
          Identifier("LoadTxtInSystemMemory", &ResourceManagement::Ids::kLoadTxtInSystemMemory),
          Identifier("SwitchTexture", &ResourceManagement::Ids::kSwitchTexture),
          Identifier("GraphicConfig", &ResourceManagement::Ids::kGraphicConfig),
          Identifier("BehaviourConfig", &ResourceManagement::Ids::kBehaviourConfig),
          Identifier("intersection", &SetOperators()[0].name),
          Identifier("union", &SetOperators()[1].name),
          Identifier("relative_complement", &SetOperators()[2].name),
          Identifier("symmetric_difference", &SetOperators()[3].name),
          Identifier("__LAST__", &SetOperators()[4].name),
          LogContext("/GAME3D/RESOURCES", &Game3dResourcesLog()),
          LogContext("/GAME3D/RESOURCES/RESOURCES_MANAGER", &ResourcesManagerLog()),
          LogContext("/GAME3D/RESOURCES/RESOURCES_MANAGER_CREATION_TIME", &ResourcesCreationTimeLog()),
          LogContext("/GAME3D/RESOURCES/SET_MANAGER", &SetManagerLog()),
          LogContext("/Lua", &LuaForKiv::LuaLog()),
          LogContext("/WorkingThread", &WorkingThreadLog()),
          LogContext("/ComposedTexture", &ComposedTextureLog()),
          LogContext("/LIBS/LAYERED_DATA", &LayeredDataLog()),
          LogContext("/Game/SceneTargetManager", &SceneTargetManagerLog()),
          LogContext("/UI/FONTS", &GfxFontLog()),
          String("WorkingThread", &WorkingThreadName()),
          Registration(&TextureView(), "CComposedTexture", CComposedTexture::kClassId, CComposedTexture::kClassId),
          ForcedMetadata("MetaProfiler::ProfileItem", &g_forcedProfilerClasses[0], &MetaProfiler::ProfileItem::GetMetadata),
          ForcedMetadata("MetaProfiler", &g_forcedProfilerClasses[1], &MetaProfiler::GetMetadata),
          ForcedMetadata("LayeredData::DataContent", &LayeredData::g_forcedLayeredDataClasses[0], &LayeredData::DataContent::GetMetadata,
                         nullptr, "DataContent"),
          ForcedMetadata("LayeredData::DataContent::ApplyOptions", &LayeredData::g_forcedLayeredDataClasses[1], &LayeredData::DataContent::ApplyOptions::GetMetadata,
                         nullptr, "DataContentApplyOptions"),
          ForcedMetadata("LayeredData::DataLayer::Config", &LayeredData::g_forcedLayeredDataClasses[2], &LayeredData::DataLayer::Config::GetMetadata,
                         nullptr, "LayerConfig"),
          ForcedMetadata("LayeredData::DataManager::LayerConfig", &LayeredData::g_forcedLayeredDataClasses[3], &LayeredData::DataManager::LayerConfig::GetMetadata,
                         nullptr, "LayerConfig"),
          ForcedMetadata("LayeredData::DataManager::ExternalFileEntry", &LayeredData::g_forcedLayeredDataClasses[4], &LayeredData::DataManager::ExternalFileEntry::GetMetadata,
                         nullptr, "ExternalFileEntry"),
          ForcedMetadata("LocatedEventParams", &g_forcedLocatedEventClasses[0], &LocatedEventParams::GetMetadata),
          ForcedMetadata("LocatedEventRemoveParams", &g_forcedLocatedEventClasses[1], &LocatedEventRemoveParams::GetMetadata),
          ForcedMetadata("TunableLocatedEventParams", &g_forcedLocatedEventClasses[2], &TunableLocatedEventParams::GetMetadata),
          ForcedMetadata("ResourceManagement::ResourceInSetMetadata", &ResourceManagement::g_forcedSetClasses[0], &ResourceManagement::ResourceInSetMetadata::GetMetadata,
                         nullptr, "Resource"),
          ForcedMetadata("ResourceManagement::ResourceSetMetadata", &ResourceManagement::g_forcedSetClasses[1], &ResourceManagement::ResourceSetMetadata::GetMetadata,
                         nullptr, "ResourceSet"),
          ForcedMetadata("ResourceManagement::OperationMetadata", &ResourceManagement::g_forcedSetClasses[2], &ResourceManagement::OperationMetadata::GetMetadata,
                         nullptr, "Operation"),
          ForcedMetadata("ResourceManagement::SetMetadata", &ResourceManagement::g_forcedSetClasses[3], &ResourceManagement::SetMetadata::GetMetadata,
                         nullptr, "SetData"),
          ForcedMetadata("ResourceManagement::ResourceAttribute", &ResourceManagement::g_forcedResourceListClasses[0], &ResourceManagement::ResourceAttribute::GetMetadata,
                         nullptr, "Attribute"),
          ForcedMetadata("ResourceManagement::FileDescriptor", &ResourceManagement::g_forcedResourceListClasses[1], &ResourceManagement::FileDescriptor::GetMetadata,
                         nullptr, "FileDescriptor"),
          ForcedMetadata("ResourceManagement::ResourceComponent", &ResourceManagement::g_forcedResourceListClasses[2], &ResourceManagement::ResourceComponent::GetMetadata,
                         nullptr, "Resource"),
          ForcedMetadata("ResourceManagement::ResourceMetadata", &ResourceManagement::g_forcedResourceListClasses[3], &ResourceManagement::ResourceMetadata::GetMetadata,
                         nullptr, "Resource"),
          ForcedMetadata("ResourceManagement::ResourceListMetadata", &ResourceManagement::g_forcedResourceListClasses[4], &ResourceManagement::ResourceListMetadata::GetMetadata,
                         nullptr, "Resources"),
      }};
  // The reference stays valid until static destruction at program exit, so callers need no copy.
  return table;
}

}  // namespace Registrations
