// Fuzz target: request parameters of random attributes and components through every constructor of
// the game's graphic resource manager. The first byte picks the resource type; then records of
// (key, value) and (component type, key, value) up to a "#" byte; the rest is the track's scene
// descriptor (".scn", its "SceneDatabase" keys read by the track constructor), which the suit composer
// also reads as its layer file, the texture writer as its font and its settings file, and the suit
// composition as its rider models and its artwork.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gamelibs/fuzz/FuzzFiles.h"
#include "gamelibs/loading/ZE_GraphicResourceManager.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/engine/Engine.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

using namespace ResourceManagement;

// Every file path is fixed: a parameter never names a file to read.
std::string ListText(const std::string& scene) {
  return R"(<Resources MaxFilesNumber="64">
  <Resource Type="Box" CommandId="CreateBox"><File Path=")" + scene + R"(" Label="BoxWorld"/></Resource>
  <Resource Type="Track" Params="TrackName" CommandId="CreateTrack"><File Path=")" + scene + R"(" Label="TrackBin"/></Resource>
  <Resource Type="RiderGc" CommandId="LoadFiles"/>
  <Resource Type="Rider" Params="ParticipantId" CommandId="CreateRider"><Resource Type="RiderGc"/></Resource>
  <Resource Type="Bike" Params="ParticipantId" CommandId="CreateBike"/>
  <Resource Type="CustomBike" CommandId="CreateCustomBike"/>
  <Resource Type="CustomRider" CommandId="CreateCustomRider"/>
  <Resource Type="BikeAndRider" Params="ParticipantId" CommandId="LinkBikeAndRider"><Resource Type="Bike"/><Resource Type="Rider"/></Resource>
  <Resource Type="RiderWithTextures" Params="ParticipantId" CommandId="CreateRaceRider"><Resource Type="Rider"/></Resource>
  <Resource Type="MechGc" CommandId="LoadFiles"/>
  <Resource Type="Mechanic" CommandId="CreateCharacter"><Resource Type="MechGc"/></Resource>
  <Resource Type="UncompressedTexture" Params="Width,Height" CommandId="CreateUncompressedTexture"/>
  <Resource Type="CompressedSuitTexture" CommandId="CreateCompressedTexture"/>
  <Resource Type="CompressedOnlineSuitTexture" CommandId="CreateOnlineCompressedTexture"/>
  <Resource Type="SuitCopy" CommandId="CopyCompressedToSuitTexture"><Resource Type="UncompressedTexture"/></Resource>
  <Resource Type="WriterFont" CommandId="LoadFont"><File Path=")" + scene + R"(" Label="Font"/></Resource>
  <Resource Type="NickWriter" CommandId="LoadTextureWriter"><Resource Type="WriterFont"/><File Path=")" + scene + R"(" Label="WriterConfig"/></Resource>
  <Resource Type="RiderGC" CommandId="LoadFiles"><File Path=")" + scene + R"(" Label="RiderBin"/></Resource>
  <Resource Type="UncompressedNumberTexture" CommandId="LoadFiles"><Resource Type="UncompressedTexture"/></Resource>
  <Resource Type="CustomSuit" CommandId="WriteCustomTexture"><Resource Type="UncompressedTexture"/><Resource Type="UncompressedNumberTexture"/><Resource Type="SuitComposer"/><Resource Type="RiderGC"/><File Path=")" + scene + R"(" Label="SuitTexture"/></Resource>
  <Resource Type="SuitComposer" CommandId="LoadTextureComposer"><File Path=")" + scene + R"(" Label="ComposerConfig"/></Resource>
</Resources>)";
}

const char* const kTypes[] = {"Box", "Track", "Rider", "Bike", "CustomBike", "CustomRider", "BikeAndRider",
                              "RiderWithTextures", "Mechanic", "UncompressedTexture", "CompressedSuitTexture",
                              "CompressedOnlineSuitTexture", "SuitCopy", "RiderGc", "MechGc", "SuitComposer", "WriterFont", "NickWriter", "RiderGC",
                              "UncompressedNumberTexture", "CustomSuit"};
const char* const kKeys[] = {"Width", "Height", "Color", "ParticipantId", "RiderId", "TeamId", "BikeModel",
                             "CategoryId", "Number", "NumberFont", "Font", "Nickname", "TrackName", "SceneFile",
                             "Weather", "TyreCondition", "Wet", "Night", "Chassis", "LowQuality", "HelmetTextureId",
                             "SuitTextureId", "CatSuitTextureId", "Text", "custom_nick"};

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool More() const { return at < size && data[at] != '#'; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  std::string Text() {
    const size_t length = Byte() % 24;
    std::string out;
    for (size_t i = 0; i < length && at < size; ++i) out += static_cast<char>(data[at++]);
    return out;
  }
};

ZE_GraphicResourceManager* Manager() {
  static ZE_GraphicResourceManager* manager = [] {
    static KIV::CEngine engine;
    const std::string scene = fuzzfiles::WriteInput("Track.scn", nullptr, 0);
    const std::string text = ListText(scene);
    const std::string path =
        fuzzfiles::WriteInput("List.xml", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    auto* made = new ZE_GraphicResourceManager();
    CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
    // The document and its list stay for the process's life, with the manager made from them.
    static CZL_XmlDoc* doc = nullptr;
    doc = xml != nullptr ? xml->OpenDocument(path.c_str(), true) : nullptr;
    if (doc != nullptr && xml->ParseDocument(doc, false) && doc->GetRoot() != nullptr) {
      XmlMetadataReader reader;
      static ResourceListMetadata* list = nullptr;
      list = static_cast<ResourceListMetadata*>(
          reader.ReadElement(doc->GetRoot(), nullptr, ResourceListMetadata::GetMetadata()));
      if (list != nullptr) made->InitFromList(*list, &engine);
    }
    made->Initialise(path.c_str(), &engine);  // listed already: the constructors only
    return made;
  }();
  return manager;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ZE_GraphicResourceManager* manager = Manager();
  if (!manager->IsInitialised() || size == 0) return 0;
  Reader in{data, size};
  const CObjectId type(kTypes[in.Byte() % (sizeof(kTypes) / sizeof(kTypes[0]))]);
  ResourceParam param;
  for (int records = 0; in.More() && records < 32; ++records) {
    const uint8_t kind = in.Byte();
    const CObjectId key(kKeys[in.Byte() % (sizeof(kKeys) / sizeof(kKeys[0]))]);
    const std::string value = in.Text();
    if ((kind & 1) == 0) {
      param.SetAttribute(key, value.c_str());
      continue;
    }
    ResourceParam component;
    component.SetAttribute(key, value.c_str());
    const CObjectId componentType(kTypes[in.Byte() % (sizeof(kTypes) / sizeof(kTypes[0]))]);
    param.AddComponent(componentType, component, (kind & 2) != 0 ? CObjectId(value.c_str()) : CObjectId());
  }
  if (in.at < size) ++in.at;  // the "#"
  fuzzfiles::WriteInput("Track.scn", data + in.at, size - in.at);
  const CObjectId id = manager->MakeResourceId(type, &param, 0);
  if (Resource* resource = manager->CreateResourceOfType(id, type, param)) {
    resource->Release();
    manager->ReleaseResource(id);
  }
  // Dependencies left without a holder go too: every input starts from an empty manager.
  manager->ReleaseAllResources();
  return 0;
}
