// Building a graphic component from its documents on a model world: decorated object and material
// names, texture slots (Init versus RebindTextures), items with aliases, groups and scene records.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gclib/behaviours/GraphicBehaviour.h"
#include "gclib/behaviours/SimpleBehaviours.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/ComponentBuild.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/config/GraphicConfig.h"
#include "kiv/core/Hash.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

// Component and world lookups take this 64-bit hash of a name, not the text.
KIV::uint64 Id(const std::string& name) { return KIV::Hash64(name.c_str()); }
// The first letter is left out of the hash, so "sDiffuse" and "xDiffuse" yield the same semantic.
const KIV::uint32 kDiffuse = GCLib::TextureSemanticOf("sDiffuse");

// A test fills the world with objects, materials and textures, writes model.xml and perhaps
// behaviours.xml, and calls Build, which matches the names in the documents to what the world
// holds. The world must therefore be filled before Build. What the tests then read back is the
// component's objects, items, behaviours, groups and texture slots, and the resources bound on the
// materials.
class ComponentBuildTest : public xmltest::XmlFolderTest {
 protected:
  // The tests reuse the same file names with different contents, so the config caches are cleared
  // first; a cached model.xml from an earlier test would otherwise stand in for the new one. The
  // diffuse semantic is registered here because a texture set with an unregistered semantic gets a
  // slot but reaches no material.
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    GCLib::ModelNamesConfig::ClearCache();
    GCLib::BehaviourConfig::ClearCache();
    KIV::MaterialParamsRegistry::Instance()->RegisterParam(kDiffuse, KIV::MaterialParamsRegistry::kTypeFirstResource);
    world = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
  }
  // The component goes first because it was built from objects of the world, and the world is
  // emptied before its last reference is released. The base class, set up first, is torn down
  // last.
  void TearDown() override {
    component.reset();
    world->RemoveAll();
    world->Release();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    GCLib::ModelNamesConfig::ClearCache();
    GCLib::BehaviourConfig::ClearCache();
    xmltest::XmlFolderTest::TearDown();
  }
  // An object of the world with one mesh and a material that takes a diffuse texture.
  KIV::Material* AddObject(const char* name, const char* materialName, KIV::uint32 classId = KIV::kClassObject3d) {
    KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>(name, classId);
    KIV::Material* material = nullptr;
    if (materialName != nullptr) {
      material = KIV::NewObject<KIV::Material>(materialName);
      material->DeclareResource(kDiffuse);
      KIV::CMesh* mesh = KIV::CMeshManager::Create(name);
      mesh->AddMaterial(material);
      object->SetMesh(mesh);
      world->GetMeshes().Add(mesh);
      world->GetMaterials().Add(material);
      // The world's lists hold their own references, so the creating reference is given up at
      // once. The returned material stays usable until TearDown empties the world.
      mesh->Release();
      material->Release();
    }
    world->GetObjects().Add(object);
    object->Release();
    // This is null when no material name was given; such an object has no mesh either.
    return material;
  }
  // The pointer returned is borrowed from the world's texture list, so callers must not release
  // it.
  KIV::ITexture* AddTexture(const char* name) {
    auto* texture = KIV::NewObject<KIV::ITexture2d>(name, 2, 2, 1, 0);
    world->GetTextures().Add(texture);
    texture->Release();
    return texture;
  }
  GCLib::GraphicComponent* Build(const char* behaviourFile, const char* decoration,
                                 const std::vector<GCLib::SceneRecord>* scenes = nullptr) {
    // The new component is created before reset deletes the previous one, so for a moment both
    // exist. Null comes back when nothing could be built; otherwise the fixture owns the component
    // and callers only borrow it.
    component.reset(static_cast<GCLib::GraphicComponent*>(
        GCLib::CreateComponentFromFiles("model.xml", behaviourFile, scenes, world, decoration)));
    return component.get();
  }

  KIV::CWorld* world = nullptr;
  std::unique_ptr<GCLib::GraphicComponent> component;
};

TEST_F(ComponentBuildTest, DecoratedObjectsAndMaterialsAreFoundAndRebindFallsBackToThePlainTextureName) {
  Write("model.xml", R"(<M m_uiCLassId="0xAEDF2B08">
    <m_pObjsInfoList m_szObject3dName="Body" m_szObjectLogicalName="Chassis">
      <m_pTextureSetList m_szMaterialName="Paint" m_szTextureName="Tex@X" m_eTextureType="sDiffuse"/>
    </m_pObjsInfoList>
    <m_pObjsInfoList m_szObject3dName="Missing"/>
  </M>)");
  AddObject("Body", "Paint");  // the undecorated one is not the component's
  // The decoration is joined to the document's name with "@": "Body" and "Blue" give "Body@Blue",
  // and the material name "Paint" becomes "Paint@Blue" in the same way.
  KIV::Material* paint = AddObject("Body@Blue", "Paint@Blue");
  KIV::ITexture* plain = AddTexture("Tex");
  ASSERT_NE(Build(nullptr, "Blue"), nullptr);
  // The entry for "Missing" finds nothing in the world and is passed over without failing the
  // build.
  EXPECT_EQ(component->GetObject3dCount(), 1);
  KIV::CObject3d* chassis = component->FindObject3d(Id("Chassis"));
  ASSERT_NE(chassis, nullptr);
  EXPECT_STREQ(chassis->GetName(), "Body@Blue");
  // Init looks for "Tex@X" only: the slot exists, with no texture.
  EXPECT_EQ(component->GetTexture(Id("Tex@X")), nullptr);
  EXPECT_EQ(paint->GetResourceByIndex(paint->GetResourceIndex(kDiffuse)), nullptr);
  // With no "Tex@X" in the world, the part before the "@" is tried and "Tex" is found. The slot
  // keeps its full name as key, so the lookup below still asks for "Tex@X".
  component->RebindTextures();
  EXPECT_EQ(component->GetTexture(Id("Tex@X")), plain);
  // The slot lists the decorated material once: a texture set through it reaches that material.
  ASSERT_TRUE(component->SetTexture(Id("Tex@X"), plain));
  EXPECT_EQ(paint->GetResourceByIndex(paint->GetResourceIndex(kDiffuse)), plain);
  paint->SetResourceByIndex(paint->GetResourceIndex(kDiffuse), nullptr);
}

TEST_F(ComponentBuildTest, InitBindsAFoundTextureAndAllMaterialsTakesEveryMeshMaterialOfTheSemantic) {
  Write("model.xml", R"(<M m_uiCLassId="0xAEDF2B08">
    <m_pObjsInfoList m_szObject3dName="Body" m_bUseObjNameDecorated="false">
      <m_pTextureSetList m_szTextureName="Skin" m_bAllMaterial="true" m_eTextureType="xDiffuse"/>
      <m_pTextureSetList m_szTextureName="NoType" m_bAllMaterial="true"/>
    </m_pObjsInfoList>
  </M>)");
  // The entry turns decoration off, so the plain "Body" is found although the build is given
  // "Blue".
  KIV::Material* paint = AddObject("Body", "Paint");
  KIV::ITexture* skin = AddTexture("Skin");
  AddTexture("NoType");
  ASSERT_NE(Build(nullptr, "Blue"), nullptr);
  EXPECT_EQ(paint->GetResourceByIndex(paint->GetResourceIndex(kDiffuse)), skin) << "the first letter of the type is not hashed";
  EXPECT_EQ(component->GetTexture(Id("Skin")), skin);
  // The default semantic is not registered here: its slot gets the texture but no material.
  EXPECT_EQ(component->GetTexture(Id("NoType")), world->GetTextures().Find(Id("NoType")));
  // This is the value a texture set gets when it names no type, as "NoType" does above.
  EXPECT_EQ(GCLib::TextureSemanticOf(nullptr), 0x264084FEu);
  paint->SetResourceByIndex(paint->GetResourceIndex(kDiffuse), nullptr);
}

TEST_F(ComponentBuildTest, BehaviourDocumentGivesItemsAndABehaviourSharedByTwoGroupsOnce) {
  Write("model.xml", R"(<M m_uiCLassId="0xAEDF2B08">
    <m_pObjsInfoList m_szObject3dName="Front"/><m_pObjsInfoList m_szObject3dName="Front_L"/>
    <m_pObjsInfoList m_szObject3dName="Rear"/>
  </M>)");
  Write("behaviours.xml", R"(<B InputClassId="Vehicle">
    <m_pBehaviourEntry m_szBehaviourName="Show" m_uiClassId="0x40B7A55D" m_bActive="false">
      <m_pGraphicItemInfo m_szGraphicItemName="Wheels"/>
    </m_pBehaviourEntry>
    <m_pGraphicItemEntry m_szItemName="Wheels" m_szTag="WHEEL">
      <m_pObjsInfo m_szObjLogicalName="Front"/><m_pObjsInfo m_szObjLogicalName="Rear"/>
    </m_pGraphicItemEntry>
    <m_pGraphicItemEntry m_szItemName="Odd" m_szClassId="NoSuchItemClass"/>
    <m_pGroup m_szGroupName="Race"><m_pBehaviourInfo m_szBehaviourName="Show"/></m_pGroup>
    <m_pGroup m_szGroupName="Pause"><m_pBehaviourInfo m_szBehaviourName="Show"/></m_pGroup>
  </B>)");
  // Items and behaviours need only the objects themselves, so these have no mesh or material.
  for (const char* name : {"Front", "Front_L", "Rear"}) AddObject(name, nullptr);
  // The entry with the unknown item class is left out, and the rest of the document is still
  // built.
  ASSERT_NE(Build("behaviours.xml", nullptr), nullptr);
  EXPECT_EQ(component->GetInputClassId(), KIV::Hash64("Vehicle"));
  GCLib::GraphicItem* wheels = component->FindGraphicItem(Id("Wheels"));
  ASSERT_NE(wheels, nullptr);
  // The model gives no logical names, so the object names serve as such. They are matched whole:
  // "Front" does not also bring in "Front_L".
  EXPECT_EQ(wheels->GetObjectCount(), 2);
  EXPECT_TRUE(wheels->HasTag(Id("WHEEL")));
  EXPECT_EQ(component->FindGraphicItem(Id("Odd")), nullptr) << "an item class without a creator makes no item";
  // Both groups refer to "Show" by name and share one instance, so its item is also attached once
  // and not once per group.
  EXPECT_EQ(component->GetBehaviourCount(), 1);
  GCLib::GraphicBehaviourInterface* show = component->FindBehaviour(Id("Show"));
  ASSERT_NE(show, nullptr);
  EXPECT_FALSE(show->IsActive());
  ASSERT_EQ(component->GetGroupCount(), 2);
  // Membership in a group is separate from being active: "Show" is enabled in both groups although
  // the document makes it start inactive.
  EXPECT_TRUE(component->IsBehaviourEnabledInGroup(Id("Race"), Id("Show")));
  EXPECT_TRUE(component->IsBehaviourEnabledInGroup(Id("Pause"), Id("Show")));
  EXPECT_EQ(show->GetGraphicItemCount(), 1);
}

TEST_F(ComponentBuildTest, AnAliasAddsOneObjectPerAliasedObjectInOrder) {
  Write("model.xml", R"(<M m_uiCLassId="0xAEDF2B08">
    <m_pObjsInfoList m_szObject3dName="A"/><m_pObjsInfoList m_szObject3dName="B"/>
    <m_pObjsInfoList m_szObject3dName="A_L"/><m_pObjsInfoList m_szObject3dName="B_L"/>
  </M>)");
  Write("behaviours.xml", R"(<B>
    <m_pGraphicItemEntry m_szItemName="Pair"><m_pObjsInfo m_szObjLogicalName="A"/><m_pObjsInfo m_szObjLogicalName="B"/></m_pGraphicItemEntry>
    <m_pGraphicItemEntry m_szItemName="Left"><m_pGraphicItemAlias m_szItemToAliasName="Pair" m_szObjLogicalNameFormat="%s_L"/></m_pGraphicItemEntry>
  </B>)");
  for (const char* name : {"A", "B", "A_L", "B_L"}) AddObject(name, nullptr);
  ASSERT_NE(Build("behaviours.xml", nullptr), nullptr);
  // The format is applied to each logical name in "Pair": "%s_L" turns "A" into "A_L" and "B" into
  // "B_L". Those objects must be in the model as well, which is why it lists all four.
  GCLib::GraphicItem* left = component->FindGraphicItem(Id("Left"));
  ASSERT_NE(left, nullptr);
  ASSERT_EQ(left->GetObjectCount(), 2);
  EXPECT_STREQ(left->GetObject(0)->GetName(), "A_L");
  EXPECT_STREQ(left->GetObject(1)->GetName(), "B_L");
}

TEST_F(ComponentBuildTest, UnreadableDocumentsOrUnknownClassesBuildNothing) {
  // This test has not written model.xml yet, so there is no document to read. The second build
  // does have one, but its class id has no component class.
  EXPECT_EQ(Build(nullptr, nullptr), nullptr);
  Write("model.xml", R"(<M m_uiCLassId="0x12345678"/>)");
  EXPECT_EQ(Build(nullptr, nullptr), nullptr);
}

TEST_F(ComponentBuildTest, SceneRecordsAddTheirNodesAndObjectToAnItemNamedAfterTheFile) {
  Write("model.xml", R"(<M m_uiCLassId="0xAEDF2B08"><m_pObjsInfoList m_szObject3dName="Body"/></M>)");
  AddObject("Body", nullptr);
  // Scene objects and scene nodes are created with their own class ids, unlike "Body", which has
  // the default one.
  AddObject("Smoke", nullptr, GCLib::kSceneObjectClass);
  AddObject("Emitter", nullptr, GCLib::kSceneNodeClass);
  AddObject("Spark", nullptr, GCLib::kSceneNodeClass);
  GCLib::SceneRecord scene;
  scene.path = "Data/Fx/Exhaust.scene";
  // "Nobody" is not in the world and is skipped, so three of the four names reach the item. Nodes
  // come first in their listed order, followed by the object that owns them.
  scene.objects.push_back({"Smoke", {{"Emitter", "Body", {{"GameTags", "EXHAUST"}}}, {"Spark", "", {}}, {"Nobody", "", {}}}});
  const std::vector<GCLib::SceneRecord> scenes{scene};
  ASSERT_NE(Build(nullptr, nullptr, &scenes), nullptr);
  // The item's name is the file name without folders and extension: "Data/Fx/Exhaust.scene"
  // becomes "Exhaust".
  GCLib::GraphicItem* item = component->FindGraphicItem(Id("Exhaust"));
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->GetObjectCount(), 3);
  EXPECT_STREQ(item->GetObject(0)->GetName(), "Emitter");
  EXPECT_STREQ(item->GetObject(1)->GetName(), "Spark");
  EXPECT_STREQ(item->GetObject(2)->GetName(), "Smoke");
  EXPECT_EQ(item->GetObject(0)->GetParent(), component->FindObject3d(Id("Body")));
  EXPECT_EQ(item->GetObject(1)->GetParent(), nullptr);
  EXPECT_NE(component->FindObject3d(Id("Smoke")), nullptr);
  // The build hung "Emitter" under "Body"; the link is undone here, before TearDown takes the
  // component and the world apart.
  component->FindObject3d(Id("Body"))->RemoveAllChildren();
}

}  // namespace
