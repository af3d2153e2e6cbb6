// Fuzz target: any bytes as one of a graphic component's two documents, built on a model shaped like
// the sample bike's (a level-of-detail chassis with its painted material, two wheel groups, the
// collision shape). Bit 0 of the first byte picks the document: the model-names document (with the
// sample behaviour document) or the behaviour document (with the sample model-names document); bit 1
// adds a decoration. The component is built, its textures rebound, its behaviours attached and
// updated, and it is destroyed; the caches are emptied after every input.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/ComponentBuild.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/config/GraphicConfig.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"

namespace {

// Object, material and texture names here must match those BuildModel creates, and the logical
// names must match the ones kBehaviours refers to. Changing one side alone leaves the sample
// unresolved, and a fuzzed partner document would then reach less of the build.
const char kModel[] = R"(<GraphicConfig m_uiCLassId="0x51A72CF5">
  <m_pObjsInfoList m_szObject3dName="CHASSIS" m_szObjectLogicalName="Chassis">
    <m_pTextureSetList m_szMaterialName="Paint" m_szTextureName="Plastics" m_eTextureType="sg_DiffuseMap"/>
    <m_pTextureSetList m_szTextureName="Plastics" m_bAllMaterial="true" m_eTextureType="sg_DiffuseMap"/>
  </m_pObjsInfoList>
  <m_pObjsInfoList m_szObject3dName="FRONT_WHEEL_GROUP" m_szObjectLogicalName="FrontWheel"/>
  <m_pObjsInfoList m_szObject3dName="REAR_WHEEL_GROUP" m_szObjectLogicalName="RearWheel"/>
  <m_pObjsInfoList m_szObject3dName="COLLISION_SHAPE" m_szObjectLogicalName="CollisionShape"/>
</GraphicConfig>)";

// Covers the relations a behaviour document can express: an item with two tagged objects,
// RearWheel defined only as an alias of FrontWheel, and Hidden listed in both groups, so one
// behaviour belongs to Race and Pause at once.
const char kBehaviours[] = R"(<BehaviourConfig InputClassId="0x4EB9F4EBE2DFD795">
  <m_pBehaviourEntry m_szBehaviourName="PhysicPosition" m_uiClassId="0x50EA5734"><m_pGraphicItemInfo m_szGraphicItemName="Chassis"/></m_pBehaviourEntry>
  <m_pBehaviourEntry m_szBehaviourName="Hidden" m_uiClassId="0x6EDE3FB3"><m_pGraphicItemInfo m_szGraphicItemName="Chassis"/></m_pBehaviourEntry>
  <m_pBehaviourEntry m_szBehaviourName="LodSelection" m_uiClassId="0x5DB59987"><m_pGraphicItemInfo m_szGraphicItemName="Chassis"/></m_pBehaviourEntry>
  <m_pGraphicItemEntry m_szItemName="Chassis" m_szTag="Chassis,COLLISIONSHAPE">
    <m_pObjsInfo m_szObjLogicalName="Chassis" m_szTag="BODY"/><m_pObjsInfo m_szObjLogicalName="CollisionShape" m_szTag="COLLISIONSHAPE"/>
  </m_pGraphicItemEntry>
  <m_pGraphicItemEntry m_szItemName="FrontWheel" m_szTag="WHEEL"><m_pObjsInfo m_szObjLogicalName="FrontWheel"/></m_pGraphicItemEntry>
  <m_pGraphicItemEntry m_szItemName="RearWheel" m_szTag="WHEEL">
    <m_pGraphicItemAlias m_szItemToAliasName="FrontWheel" m_szObjLogicalNameFormat="%s%n%%" m_szTagFormat="%s,%s"/>
  </m_pGraphicItemEntry>
  <m_pGroup m_szGroupName="Race"><m_pBehaviourInfo m_szBehaviourName="PhysicPosition"/><m_pBehaviourInfo m_szBehaviourName="Hidden"/></m_pGroup>
  <m_pGroup m_szGroupName="Pause"><m_pBehaviourInfo m_szBehaviourName="Hidden"/><m_pBehaviourInfo m_szBehaviourName="LodSelection" m_bBehaviourDebug="true"/></m_pGroup>
</BehaviourConfig>)";

// Made once by BuildModel and handed to every component build; nothing here rebuilds it between
// inputs.
KIV::CWorld* g_world = nullptr;

// Takes over the caller's reference: the object is released once the world, and the parent if
// there is one, has been given it. A caller that still needs the object afterwards must add a
// reference first, as BuildModel does for the chassis. Mesh and parent may be null.
void AddObject(KIV::CObject3d* object, KIV::CObject3d* parent, KIV::CMesh* mesh) {
  if (mesh != nullptr) object->SetMesh(mesh);
  if (parent != nullptr) parent->AddChild(object);
  g_world->GetObjects().Add(object);
  object->Release();
}

void BuildModel() {
  // Derived from the same name as m_eTextureType in kModel, so the material's slot and the
  // document's texture sets agree on one id.
  const KIV::uint32 diffuse = GCLib::TextureSemanticOf("sg_DiffuseMap");
  KIV::MaterialParamsRegistry::Instance()->RegisterParam(diffuse, KIV::MaterialParamsRegistry::kTypeFirstResource);
  g_world = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
  KIV::Material* paint = KIV::NewObject<KIV::Material>("Paint");
  paint->DeclareResource(diffuse);
  g_world->GetMaterials().Add(paint);
  KIV::CMesh* body = KIV::CMeshManager::Create("Body");
  body->AddMaterial(paint);
  paint->Release();
  auto* texture = KIV::NewObject<KIV::ITexture2d>("Plastics", 2, 2, 1, 0);
  g_world->GetTextures().Add(texture);
  texture->Release();
  auto* chassis = KIV::NewObject<KIV::CLODModel3d>("CHASSIS");
  // All three levels share one mesh, which the collision shape uses too; the local reference to it
  // is dropped only at the end.
  chassis->AddLevel(0.0f, body);
  chassis->AddLevel(25.0f, body);
  chassis->AddLevel(60.0f, body);
  // AddObject gives up one reference, and the chassis is still needed as parent of the next three
  // objects. This extra one keeps it valid until the Release after them.
  chassis->AddRef();
  AddObject(chassis, nullptr, nullptr);
  AddObject(KIV::NewObject<KIV::CObject3d>("FRONT_WHEEL_GROUP"), chassis, nullptr);
  AddObject(KIV::NewObject<KIV::CObject3d>("REAR_WHEEL_GROUP"), chassis, nullptr);
  AddObject(KIV::NewObject<KIV::CObject3d>("COLLISION_SHAPE"), chassis, body);
  chassis->Release();
  body->Release();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fuzzsupport::TempFolderScope inTemp("zeph_graphic_config_fuzz");
  if (!inTemp.ok()) std::abort();
  fuzzsupport::StartFileLayer();
  // The sample documents are XML text, hence the text option.
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  BuildModel();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp;
  // An empty input has no first byte to read, and size - 1 below would wrap around. Larger inputs
  // than 65536 bytes are skipped before anything is written or built.
  if (size == 0 || size > (1 << 16)) return 0;
  const bool fuzzModel = (data[0] & 1) != 0;
  // The selector byte is not part of the document. A first byte of 3 writes the rest as model.xml
  // beside the sample behaviours and asks for "Blue"; 2 writes it as behaviours.xml beside the
  // sample model, also with "Blue".
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzzsupport::WriteHostFile("model.xml", fuzzModel ? input : std::string(kModel));
  fuzzsupport::WriteHostFile("behaviours.xml", fuzzModel ? std::string(kBehaviours) : input);
  const char* decoration = (data[0] & 2) != 0 ? "Blue" : nullptr;
  // The names document is first exercised by itself, so its lookups run even when the component
  // build below yields nothing.
  if (GCLib::ModelNamesConfig* names = GCLib::ModelNamesConfig::Acquire("model.xml", decoration)) {
    GCLib::ResolvedObject object;
    for (int i = 0; i < names->GetObjectCount(); ++i) names->ResolveObject(i, object);
    // The decoration is applied to a separate object, not to the config obtained from Acquire;
    // each has its own reference to release.
    GCLib::ModelNamesConfig* copy = KIV::NewObject<GCLib::ModelNamesConfig>(*names);
    copy->ApplyDecoration();
    copy->Release();
    names->Release();
  }
  GCLib::GraphicComponentInterface* component =
      GCLib::CreateComponentFromFiles("model.xml", "behaviours.xml", nullptr, g_world, decoration);
  if (component != nullptr) {
    component->RebindTextures();
    component->AttachBehaviours();
    component->SetAllGroupsActive(0);
    GCLib::BehaviourInputVehicle input(1);
    component->Update(&input);
    // A second update without input takes the behaviours through the null case as well.
    component->Update(nullptr);
    component->GetMainObject3d();
    delete component;
  }
  // Comes after the component is deleted, since the world's objects live on into the next input
  // and changes still buffered should not be left for it.
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  // Each input reuses the same two file names, so a config left in a cache could be returned in
  // place of the newly written document. Both caches are therefore emptied even when no component
  // was built.
  GCLib::ModelNamesConfig::ClearCache();
  GCLib::BehaviourConfig::ClearCache();
  return 0;
}
