// The render stand-in: counted objects and managers, archives written and read back (and refused
// when damaged), ".dds" headers, particle files, world transfers and hierarchy clones.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kiv/core/Hash.h"
#include "kiv/render/Archive.h"
#include "kiv/render/ArchiveFormat.h"
#include "kiv/render/Particle.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/World.h"

namespace {

using namespace KIV;

ArchiveContent SampleContent() {
  ArchiveContent c;
  c.textures.push_back({"Tex", 1024, 512, 11, MakeFourCC('D', 'X', 'T', '1')});
  ArchiveMaterialRecord m;
  m.name = "Mat";
  m.textures.push_back({0x11u, "Tex"});
  m.parameters.push_back({0x22u, {1.0f, 0.5f, 0.25f, 1.0f}});
  c.materials.push_back(m);
  c.meshes.push_back({"Mesh", 24, {"Mat"}});
  ArchiveObjectRecord root;
  root.name = "Root";
  root.classId = kClassObject3d;
  root.mesh = "Mesh";
  root.matrix[12] = 3.0f;
  root.properties.push_back({"Kind", "Gate"});
  c.objects.push_back(root);
  ArchiveObjectRecord lamp;
  lamp.name = "Lamp";
  lamp.classId = kLightClasses[2];
  lamp.parent = 0;
  c.objects.push_back(lamp);
  c.animations.push_back({"Spin", 2.5f, 10});
  c.animators.push_back({"Spinner", "Spin", "Root", CAnimator::kPlayLoop});
  return c;
}

TEST(RenderObjects, ReferencesKeepSharedObjectsAliveUntilTheLastHolderLetsGo) {
  ITexture2d* texture = NewObject<ITexture2d>("T", 4, 4, 1, 0u);
  Material* material = NewObject<Material>("M");
  material->SetTexture(1, texture);
  TManager<ITexture> textures;
  EXPECT_TRUE(textures.Add(texture));
  EXPECT_FALSE(textures.Add(texture)) << "an object is listed once";
  EXPECT_EQ(texture->GetRefCount(), 3);
  texture->Release();
  textures.RemoveAll();
  EXPECT_EQ(texture->GetRefCount(), 1) << "the material still holds it";
  EXPECT_EQ(material->GetTexture(1), texture);
  material->Release();
}

TEST(RenderObjects, AManagerRefusesObjectsOfAnotherType) {
  CMesh* mesh = NewObject<CMesh>("M", 3);
  TManager<ITexture> textures;
  EXPECT_FALSE(textures.AddObject(mesh));
  EXPECT_EQ(mesh->GetRefCount(), 1);
  mesh->Release();
}

TEST(ArchiveFormat, ContentSurvivesAWriteAndARead) {
  std::vector<uint8> bytes;
  ASSERT_TRUE(WriteArchive(SampleContent(), bytes));
  ArchiveContent back;
  ASSERT_EQ(ParseArchive(bytes.data(), bytes.size(), back), kArchiveOk);
  EXPECT_EQ(DumpArchive(back), DumpArchive(SampleContent()));
  ASSERT_EQ(back.objects.size(), 2u);
  EXPECT_EQ(back.objects[1].classId, kLightClasses[2]);
  EXPECT_EQ(back.objects[1].parent, 0);
}

TEST(ArchiveFormat, AReferenceToSomethingNotWrittenBeforeIsRefused) {
  ArchiveContent c = SampleContent();
  c.meshes[0].materials = {"Missing"};
  std::vector<uint8> bytes;
  EXPECT_FALSE(WriteArchive(c, bytes));
  c = SampleContent();
  c.objects[0].parent = 5;
  EXPECT_FALSE(WriteArchive(c, bytes));
}

TEST(ArchiveFormat, DamagedArchivesAreRefusedWithoutReadingPastTheData) {
  std::vector<uint8> good;
  ASSERT_TRUE(WriteArchive(SampleContent(), good));
  // Every cut of a valid archive is refused.
  for (size_t n = 0; n < good.size(); ++n) {
    std::vector<uint8> cut(good.begin(), good.begin() + static_cast<long>(n));
    ArchiveContent out;
    EXPECT_NE(ParseArchive(cut.data(), cut.size(), out), kArchiveOk) << "cut at " << n;
  }
  struct Case {
    const char* what;
    size_t offset;
    uint8 value;
    eArchiveResult expected;
  };
  const Case cases[] = {
      {"magic", 0, 'X', kArchiveBadFormat},
      {"version", 4, 9, kArchiveBadVersion},
      {"record count far beyond the data", 11, 0x7F, kArchiveBadFormat},
      {"first record's size beyond the data", 16, 0x7F, kArchiveBadFormat},
  };
  for (const Case& c : cases) {
    std::vector<uint8> bad = good;
    bad[c.offset] = c.value;
    ArchiveContent out;
    EXPECT_EQ(ParseArchive(bad.data(), bad.size(), out), c.expected) << c.what;
  }
}

TEST(ArchiveFormat, RecordsOfALaterVersionAreSkipped) {
  std::vector<uint8> bytes;
  ASSERT_TRUE(WriteArchive(SampleContent(), bytes));
  // Append a record of type 99 with three bytes and count it.
  const uint8 extra[] = {99, 3, 0, 0, 0, 1, 2, 3};
  bytes.insert(bytes.end(), std::begin(extra), std::end(extra));
  bytes[8] = static_cast<uint8>(bytes[8] + 1);
  ArchiveContent out;
  EXPECT_EQ(ParseArchive(bytes.data(), bytes.size(), out), kArchiveOk);
  EXPECT_EQ(out.textures.size(), 1u);
}

TEST(Archive, BuildsAPackWithItsHierarchyAndAppliesTheLoadOptions) {
  std::vector<uint8> bytes;
  ASSERT_TRUE(WriteArchive(SampleContent(), bytes));
  Archive archive;
  ArchiveLoadHelper helper;
  helper.SetTexture2dSizeThreshold(256);
  helper.SetLoadTexturesInSystemMemory(true);
  ASSERT_EQ(archive.BeginLoad(bytes.data(), bytes.size(), &helper), kArchiveOk);
  auto* pack = dynamic_cast<CResourcePack*>(archive.GetDynamicObject(CResourcePack::kClassId));
  ASSERT_NE(pack, nullptr);
  EXPECT_EQ(archive.EndLoad(), kArchiveOk);

  CObject3d* root = pack->GetObjects().Find(Hash64("Root"));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetLocalMatrix()[12], 3.0f);
  EXPECT_STREQ(root->GetProperty("Kind"), "Gate");
  ASSERT_EQ(root->GetChildCount(), 1);
  EXPECT_TRUE(root->GetChildAt(0)->IsLight());
  ASSERT_NE(root->GetMesh(), nullptr);
  Material* material = root->GetMesh()->GetMaterialAt(0);
  ASSERT_NE(material, nullptr);
  ITexture* texture = material->GetTexture(0x11u);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetWidth(), 256u);
  EXPECT_EQ(texture->GetHeight(), 128u);
  EXPECT_EQ(texture->GetLevelCount(), 9u);
  EXPECT_TRUE(texture->IsInSystemMemory());
  ASSERT_EQ(pack->GetAnimators().GetCount(), 1);
  EXPECT_EQ(pack->GetAnimators().GetAt(0)->GetAnimation(), pack->GetAnimations().GetAt(0));
  pack->Release();
}

TEST(Archive, TheTestSwitchAnswersItsResultForTheNextLoadsOnly) {
  std::vector<uint8> bytes;
  ASSERT_TRUE(WriteArchive(SampleContent(), bytes));
  Archive::SetForcedResult(kArchiveDeviceBusy, 1);
  Archive archive;
  EXPECT_EQ(archive.BeginLoad(bytes.data(), bytes.size(), nullptr), kArchiveDeviceBusy);
  EXPECT_EQ(archive.GetDynamicObject(CResourcePack::kClassId), nullptr);
  EXPECT_EQ(archive.BeginLoad(bytes.data(), bytes.size(), nullptr), kArchiveOk);
}

TEST(Dds, HeadersAreReadAndDamagedOnesRefused) {
  std::vector<uint8> bytes;
  WriteDds({64, 32, 7, MakeFourCC('D', 'X', 'T', '5')}, bytes, 16);
  DdsInfo info;
  ASSERT_TRUE(ReadDdsHeader(bytes.data(), bytes.size(), info));
  EXPECT_EQ(info.width, 64u);
  EXPECT_EQ(info.height, 32u);
  EXPECT_EQ(info.levels, 7u);
  EXPECT_EQ(info.format, MakeFourCC('D', 'X', 'T', '5'));

  struct Case {
    const char* what;
    DdsInfo info;
  };
  const Case bad[] = {{"zero width", {0, 4, 1, 0}}, {"huge side", {kMaxTextureSide * 2, 4, 1, 0}},
                      {"more levels than the sides allow", {4, 4, 4, 0}}};
  for (const Case& c : bad) {
    WriteDds(c.info, bytes, 0);
    EXPECT_FALSE(ReadDdsHeader(bytes.data(), bytes.size(), info)) << c.what;
  }
  WriteDds({4, 4, 1, 0}, bytes, 0);
  EXPECT_FALSE(ReadDdsHeader(bytes.data(), bytes.size() - 1, info)) << "short header";
  bytes[0] = 'X';
  EXPECT_FALSE(ReadDdsHeader(bytes.data(), bytes.size(), info)) << "magic";
}

TEST(Particles, AFileBuildsOneSystemPerDescriptionAndBadFilesAreRefused) {
  const std::string good =
      "<ParticleFile><System Name=\"Dust\" MaxParticles=\"200\" EmitRate=\"4\"/>"
      "<System Name=\"Mud\"/></ParticleFile>";
  Particle::XMLDescriptor descriptor;
  ASSERT_TRUE(Particle::Factory::ParseXmlText(good.data(), good.size(), descriptor));
  ASSERT_EQ(descriptor.systems.size(), 2u);
  CWorld* world = CWorldManager::Create(CWorld::kContainerClassId);
  ASSERT_NE(world, nullptr);
  Particle::CreationParam param;
  param.scale = 0.5f;
  ASSERT_TRUE(Particle::Factory::ImportFromDescriptor(descriptor, world, param));
  ASSERT_EQ(world->GetObjects().GetCount(), 2);
  auto* dust = dynamic_cast<Particle::CParticleSystem*>(world->GetObjects().GetAt(0));
  ASSERT_NE(dust, nullptr);
  EXPECT_EQ(dust->GetBudget(), 100u);
  world->Release();

  const char* bad[] = {"<Other/>", "<ParticleFile><System/></ParticleFile>",
                       "<ParticleFile><System Name=\"A\" MaxParticles=\"0\"/></ParticleFile>",
                       "<ParticleFile><System Name=\"A\" EmitRate=\"-1\"/></ParticleFile>",
                       "<ParticleFile><System Name=\"A\" Life=\"nan\"/></ParticleFile>", "<ParticleFile>"};
  for (const char* text : bad) {
    EXPECT_FALSE(Particle::Factory::ParseXmlText(text, std::strlen(text), descriptor)) << text;
    EXPECT_TRUE(descriptor.systems.empty());
  }
}

TEST(World, TransferAndRemovalShareTheManagersObjects) {
  std::vector<uint8> bytes;
  ASSERT_TRUE(WriteArchive(SampleContent(), bytes));
  Archive archive;
  ASSERT_EQ(archive.BeginLoad(bytes.data(), bytes.size(), nullptr), kArchiveOk);
  auto* pack = static_cast<CResourcePack*>(archive.GetDynamicObject(CResourcePack::kClassId));
  CWorld* world = CWorldManager::Create(CPVSWorld::kClassId);
  ASSERT_NE(dynamic_cast<CPVSWorld*>(world), nullptr);
  world->TransferResources(nullptr, nullptr, nullptr, nullptr, pack->GetManager(kPackTextures), nullptr, nullptr,
                           nullptr);
  EXPECT_EQ(world->GetTextures().GetCount(), 1);
  EXPECT_EQ(world->GetObjects().GetCount(), 0);
  EXPECT_EQ(pack->GetTextures().GetCount(), 1) << "the pack keeps its objects";
  world->RemoveResources(nullptr, nullptr, nullptr, nullptr, pack->GetManager(kPackTextures), nullptr, nullptr,
                         nullptr);
  EXPECT_TRUE(world->IsEmpty());
  EXPECT_EQ(CWorldManager::Create(0x1234u), nullptr);
  world->Release();
  pack->Release();
}

TEST(World, CloneCopiesTreesAndSharesTheirMeshes) {
  std::vector<uint8> bytes;
  ASSERT_TRUE(WriteArchive(SampleContent(), bytes));
  Archive archive;
  ASSERT_EQ(archive.BeginLoad(bytes.data(), bytes.size(), nullptr), kArchiveOk);
  auto* pack = static_cast<CResourcePack*>(archive.GetDynamicObject(CResourcePack::kClassId));
  CWorld* world = CWorldManager::Create(CWorld::kContainerClassId);
  ASSERT_TRUE(Helpers::CloneWorldHierarchy(world, pack, 1, ""));
  CObject3d* copy = world->GetObjects().Find(Hash64("Root"));
  CObject3d* original = pack->GetObjects().Find(Hash64("Root"));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, original);
  EXPECT_EQ(copy->GetMesh(), original->GetMesh());
  EXPECT_EQ(copy->GetChildCount(), 1);
  EXPECT_EQ(world->GetObjects().GetCount(), 2);
  EXPECT_EQ(world->GetTextures().GetCount(), 1);
  world->Release();
  pack->Release();
}

}  // namespace
