// The render stand-in: counted objects and managers, archives written and read back (and refused
// when damaged), ".dds" headers, particle files, world transfers and hierarchy clones.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kiv/core/Allocator.h"
#include "kiv/core/Hash.h"
#include "kiv/files/FileSystem.h"
#include "kiv/files/PCFileSystem.h"
#include "kiv/meta/GVariant.h"
#include "kiv/render/Archive.h"
#include "kiv/render/BoundingBox.h"
#include "kiv/render/ArchiveFormat.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/CloneAnimators.h"
#include "kiv/render/DirectionalLight.h"
#include "kiv/render/Effect.h"
#include "kiv/render/Frustum.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/MaterialData.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/TypeRegistry.h"
#include "kiv/render/Controller.h"
#include "kiv/render/Particle.h"
#include "kiv/render/ParticleBehaviour.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/Skeleton.h"
#include "kiv/render/TessellatedHMesh.h"
#include "kiv/render/VertexBuffer.h"
#include "kiv/render/WaterMesh.h"
#include "kiv/render/World.h"
#include "kiv/render/afx/AfterFX.h"
#include "kiv/threads/Thread.h"
#include "TempFolderTest.h"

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
  c.animators.push_back({"Spinner", "Spin", "Root", CAnimator::kPlayLoop, {}, {}});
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

// Writes by index land in the parameter of that index and form, limited by the registry's size for
// the semantic as it stands at the write: a registration made after earlier writes limits the next
// ones. A clone's indices write the clone's own values.
TEST(RenderObjects, AMaterialsParametersByIndexFollowTheRegistryAsItChanges) {
  MaterialParamsRegistry* registry = MaterialParamsRegistry::Instance();
  const uint32 colour = 0x1234567u, extra = 0x2345678u;
  Material* material = NewObject<Material>("M");
  material->DeclareParam(colour, 16);
  material->DeclareUnknownParam(colour, 16);
  material->DeclareParam(extra, 8);
  material->DeclareParam(colour, 16);
  ASSERT_EQ(material->GetParamCount(), 3) << "a semantic declared again keeps its index";
  ASSERT_EQ(material->GetParamIndex(colour), 0);
  ASSERT_EQ(material->GetUnknownParamIndex(colour), 1);
  const float four[4] = {1.0f, 2.0f, 3.0f, 4.0f};
  const float eight[8] = {5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_TRUE(material->SetParamByIndex(0, eight, sizeof eight)) << "an unregistered semantic takes any size";
  EXPECT_TRUE(material->SetParamByIndex(1, four, sizeof four));
  EXPECT_FALSE(material->SetParamByIndex(3, four, sizeof four));
  EXPECT_FALSE(material->SetParamByIndex(2, nullptr, 4));
  float read[8] = {};
  EXPECT_FALSE(material->GetParamByIndex(2, read, sizeof read)) << "never written";
  ASSERT_TRUE(material->GetParamByIndex(1, read, sizeof read));
  EXPECT_EQ(std::memcmp(read, four, sizeof four), 0);
  EXPECT_EQ(read[4], 0.0f);
  ASSERT_NE(material->GetParamRaw(colour), nullptr);
  EXPECT_EQ(material->GetParamRaw(colour)->size(), sizeof eight);
  EXPECT_EQ(material->GetUnknownParamRaw(colour)->size(), sizeof four);

  registry->RegisterParam(colour, MaterialParamsRegistry::kTypeFloat4);
  EXPECT_FALSE(material->SetParamByIndex(0, eight, sizeof eight)) << "the registration limits the next write";
  EXPECT_TRUE(material->SetParamByIndex(0, four, sizeof four));
  Material* copy = material->Clone();
  const float other[4] = {9.0f, 9.0f, 9.0f, 9.0f};
  EXPECT_TRUE(copy->SetParamByIndex(0, other, sizeof other));
  EXPECT_FALSE(copy->SetParamByIndex(0, eight, sizeof eight));
  ASSERT_TRUE(material->GetParamByIndex(0, read, sizeof four));
  EXPECT_EQ(std::memcmp(read, four, sizeof four), 0) << "the clone writes its own values";
  ASSERT_TRUE(copy->GetParamByIndex(0, read, sizeof four));
  EXPECT_EQ(std::memcmp(read, other, sizeof other), 0);
  registry->Register(colour, colour, 0);
  EXPECT_TRUE(material->SetParamByIndex(0, eight, sizeof eight)) << "size 0 takes any size again";
  copy->Release();
  material->Release();
}

// A parameter written again holds exactly the bytes of the last write, whether the write keeps the
// size held (copied in place) or changes it, by index and by semantic alike, and a failed write leaves
// the bytes as they were.
TEST(RenderObjects, AMaterialsParameterHoldsTheBytesOfItsLastWriteAtEverySize) {
  const uint32 semantic = 0x3456789u;
  Material* material = NewObject<Material>("M");
  material->DeclareParam(semantic, 16);
  const int index = material->GetParamIndex(semantic);
  ASSERT_EQ(index, 0);
  uint8 source[24];
  for (int k = 0; k < 24; ++k) source[k] = static_cast<uint8>(0xA0 + k);
  struct Write {
    uint32 offset;  // into `source`
    uint32 size;
    bool byIndex;
  };
  // Sizes kept, grown and shrunk, the fixed ones (4, 16) and others, with new bytes at each step.
  const Write writes[] = {{0, 16, true}, {4, 16, true}, {8, 16, false}, {0, 4, true},  {3, 4, false},
                          {5, 4, true},  {1, 7, true},  {2, 7, false}, {0, 0, true},  {0, 0, false},
                          {6, 16, true}, {0, 24, true}, {0, 24, false}, {7, 12, true}, {1, 4, true}};
  for (const Write& w : writes) {
    const bool written = w.byIndex ? material->SetParamByIndex(index, source + w.offset, w.size)
                                   : material->SetParamRaw(semantic, source + w.offset, w.size);
    ASSERT_TRUE(written) << w.offset << " " << w.size;
    const std::vector<uint8>* held = material->GetParamRaw(semantic);
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(held->size(), w.size) << w.offset << " " << w.size << " " << w.byIndex;
    EXPECT_TRUE(std::equal(held->begin(), held->end(), source + w.offset)) << w.offset << " " << w.size;
    // A value a whole word longer than the last write is read back with zeros after the bytes held.
    uint8 read[28];
    std::memset(read, 0xFF, sizeof read);
    EXPECT_TRUE(material->GetParamByIndex(index, read, w.size + 4));
    EXPECT_EQ(std::memcmp(read, source + w.offset, w.size), 0);
    EXPECT_EQ(read[w.size], 0) << "no stale byte of a longer value is held";
    for (int k = 0; k < 8; ++k) source[k] = static_cast<uint8>(source[k] + 0x11);
  }
  // A refused write (no data for a size) keeps the last bytes.
  const std::vector<uint8> before = *material->GetParamRaw(semantic);
  EXPECT_FALSE(material->SetParamByIndex(index, nullptr, 4));
  EXPECT_EQ(*material->GetParamRaw(semantic), before);
  material->Release();
}

// A four-value parameter reads back the values of its last write, each parameter its own and a
// clone's its own after the clone is written; a null write changes nothing.
TEST(RenderObjects, AMaterialsFourValueParameterReadsItsLastWrite) {
  Material* material = NewObject<Material>("M");
  const float first[4] = {1.0f, -2.0f, 3.5f, 0.0f};
  const float second[4] = {-0.0f, 7.0f, 1e-30f, -4.0f};
  const float other[4] = {9.0f, 8.0f, 7.0f, 6.0f};
  float read[4] = {};
  EXPECT_FALSE(material->GetParameter(5, read));
  material->SetParameter(5, first);
  material->SetParameter(6, other);
  material->SetParameter(5, second);
  material->SetParameter(5, nullptr);
  ASSERT_TRUE(material->GetParameter(5, read));
  EXPECT_EQ(std::memcmp(read, second, sizeof read), 0) << "the last write's bits, -0 too";
  ASSERT_TRUE(material->GetParameter(6, read));
  EXPECT_EQ(std::memcmp(read, other, sizeof read), 0);
  Material* copy = material->Clone();
  copy->SetParameter(5, first);
  ASSERT_TRUE(material->GetParameter(5, read));
  EXPECT_EQ(std::memcmp(read, second, sizeof read), 0) << "the clone's write stays the clone's";
  ASSERT_TRUE(copy->GetParameter(5, read));
  EXPECT_EQ(std::memcmp(read, first, sizeof read), 0);
  copy->Release();
  material->Release();
}

// A parameter set through its handle is the one read back by name; a technique's handle, handle 0
// and a handle past the list take nothing, and only a technique's handle begins a technique. After the effect is read again its handles name the new
// text's parameters, and a texture set by name or by handle lands in the same slot.
TEST(RenderObjects, AnEffectsHandlesReachTheParametersTheyName) {
  EffectWrapper* effect = NewObject<EffectWrapper>();
  ASSERT_TRUE(effect->Parse("technique Main 1\nparam g_Colour\nparam g_World\nparam g_Map\nparam g_ReflectionCubeMapTexture\n"));
  const uint32 colour = effect->GetParameterHandle("g_Colour");
  const uint32 world = effect->GetParameterHandle("g_World");
  const uint32 map = effect->GetParameterHandle("g_Map");
  const uint32 main = effect->GetTechniqueHandle("Main");
  ASSERT_EQ(main, 1u);
  ASSERT_EQ(colour, 2u);
  const float rgba[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  float matrix[16];
  for (int i = 0; i < 16; ++i) matrix[i] = static_cast<float>(i);
  EXPECT_TRUE(effect->SetFloat4(colour, rgba));
  EXPECT_TRUE(effect->SetMatrixA(world, matrix));
  EXPECT_TRUE(effect->SetFloat1(world, 7.0f)) << "a parameter takes another count of values";
  std::vector<float> read;
  ASSERT_TRUE(effect->GetFloats("g_Colour", read));
  EXPECT_EQ(read, std::vector<float>(rgba, rgba + 4));
  ASSERT_TRUE(effect->GetFloats("g_World", read));
  EXPECT_EQ(read, std::vector<float>{7.0f});
  for (const uint32 refused : {main, 0u, 99u}) {
    EXPECT_FALSE(effect->SetFloat4(refused, rgba)) << refused;
    EXPECT_FALSE(effect->SetSampler(refused, nullptr)) << refused;
  }
  EXPECT_FALSE(effect->SetFloat3Array(colour, rgba, -1));
  EXPECT_FALSE(effect->SetFloat4(colour, nullptr));
  for (const uint32 none : {colour, 0u, 99u}) {
    EXPECT_EQ(effect->BeginTechnique(nullptr, none, 0), 0) << none;
    EXPECT_EQ(effect->GetCurrentTechnique(), "") << none;
  }
  EXPECT_EQ(effect->BeginTechnique(nullptr, main, 0), 1);
  EXPECT_EQ(effect->GetCurrentTechnique(), "Main");
  effect->EndTechnique();
  ITexture* first = NewObject<ITexture2d>("First", 4, 4, 1, 0);
  ITexture* second = NewObject<ITexture2d>("Second", 4, 4, 1, 0);
  EXPECT_TRUE(effect->SetTexture("g_Map", first));
  EXPECT_TRUE(effect->SetSampler(map, second));
  EXPECT_EQ(effect->GetTexture("g_Map"), second);
  EXPECT_TRUE(effect->SetTexture("g_Map", first));
  EXPECT_EQ(effect->GetTexture("g_Map"), first);
  EXPECT_FALSE(effect->SetTexture("g_NoSuchParameter", first));
  EXPECT_EQ(effect->GetTexture("g_NoSuchParameter"), nullptr);
  // A long name's slot, set by name first and then by handle and name in turn, is one slot too.
  const uint32 cube = effect->GetParameterHandle("g_ReflectionCubeMapTexture");
  EXPECT_TRUE(effect->SetTexture("g_ReflectionCubeMapTexture", first));
  EXPECT_TRUE(effect->SetSampler(cube, second));
  EXPECT_EQ(effect->GetTexture("g_ReflectionCubeMapTexture"), second);
  EXPECT_TRUE(effect->SetTexture("g_ReflectionCubeMapTexture", first));
  EXPECT_EQ(effect->GetTexture("g_ReflectionCubeMapTexture"), first);
  EXPECT_EQ(effect->GetTexture("g_Map"), first);

  ASSERT_TRUE(effect->Parse("technique Main 1\nparam g_Map\nparam g_Colour\n"));
  EXPECT_EQ(effect->GetParameterHandle("g_Map"), 2u);
  EXPECT_TRUE(effect->SetFloat4(2u, rgba)) << "handle 2 now names g_Map";
  ASSERT_TRUE(effect->GetFloats("g_Map", read));
  EXPECT_EQ(read, std::vector<float>(rgba, rgba + 4));
  ASSERT_TRUE(effect->GetFloats("g_Colour", read));
  EXPECT_TRUE(read.empty()) << "the new text's parameters start without values";
  EXPECT_FALSE(effect->SetFloat1(4u, 1.0f)) << "the new text has three handles";
  EXPECT_TRUE(effect->SetSampler(2u, second));
  EXPECT_EQ(effect->GetTexture("g_Map"), second);
  // A begin by handle takes the pass count of the text read last, and a parameter named as a
  // technique begins that technique.
  ASSERT_TRUE(effect->Parse("param g_Map\ntechnique Main 3\nparam Main\n"));
  EXPECT_EQ(effect->BeginTechnique(nullptr, 1u, 0), 0) << "handle 1 now names a parameter";
  EXPECT_EQ(effect->GetCurrentTechnique(), "");
  for (const uint32 named : {2u, 3u}) {
    EXPECT_EQ(effect->BeginTechnique(nullptr, named, 0), 3) << named;
    EXPECT_EQ(effect->GetCurrentTechnique(), "Main") << named;
    effect->EndTechnique();
  }
  EXPECT_FALSE(effect->Parse("technique Main 0\n"));
  EXPECT_EQ(effect->BeginTechnique(nullptr, 2u, 0), 3) << "a refused text keeps the handles";
  effect->EndTechnique();
  first->Release();
  second->Release();
  effect->Release();
}

// An effect names the resources its shader reads, by semantic or by a name standing for its hash; a
// material drawing with it has a slot for each. A slot takes a block of data that is no texture: the
// material holds it (as does a clone) until it is cleared or the material goes.
TEST(RenderObjects, AMaterialHoldsTheDataResourcesItsEffectReads) {
  EffectWrapper* effect = NewObject<EffectWrapper>();
  ASSERT_TRUE(effect->Parse("technique Main 1\nresource 0x62C89401\nresource g_Lights\nresource 0x62C89401\n"));
  ASSERT_EQ(effect->GetResourceSemantics().size(), 2u) << "a resource named twice is one slot";
  const uint32 named = Hash32("g_Lights") & 0x7FFFFFFFu;
  EXPECT_EQ(effect->GetResourceSemantics()[1], named);
  EffectWrapper* unnamed = NewObject<EffectWrapper>();
  EXPECT_FALSE(unnamed->Parse("resource\n")) << "a resource line names its semantic";
  unnamed->Release();
  Material* material = NewObject<Material>("M");
  material->BindEffect(effect, 0);
  effect->Release();
  EXPECT_EQ(material->GetResourceIndex(0x62C89401u), 0);
  EXPECT_EQ(material->GetResourceIndex(named), 1);
  Object* lights = NewObject<NamedObject>("Lights");
  EXPECT_TRUE(SetMaterialDataResource(material, 0x62C89401u, lights));
  EXPECT_EQ(GetMaterialDataResource(material, 0x62C89401u), lights);
  EXPECT_EQ(GetMaterialDataResource(material, named), nullptr);
  EXPECT_EQ(material->GetResourceByIndex(0), nullptr) << "the slot holds no texture";
  Material* copy = material->Clone();
  EXPECT_EQ(GetMaterialDataResource(copy, 0x62C89401u), lights);
  EXPECT_EQ(lights->GetRefCount(), 3);
  material->Release();
  EXPECT_EQ(lights->GetRefCount(), 2) << "a material gone lets its data go";
  EXPECT_TRUE(SetMaterialDataResource(copy, 0x62C89401u, nullptr));
  EXPECT_EQ(GetMaterialDataResource(copy, 0x62C89401u), nullptr);
  EXPECT_EQ(lights->GetRefCount(), 1);
  EXPECT_FALSE(SetMaterialDataResource(nullptr, 0x62C89401u, lights));
  copy->Release();
  lights->Release();
}

TEST(RenderObjects, AManagerRefusesObjectsOfAnotherType) {
  CMesh* mesh = NewObject<CMesh>("M", 3);
  TManager<ITexture> textures;
  EXPECT_FALSE(textures.AddObject(mesh));
  EXPECT_EQ(mesh->GetRefCount(), 1);
  mesh->Release();
}

// Managers of a few objects and of many (whose membership has an index beside the list) must answer
// alike through adds, refusals, removals, emptying and taking over: the list in its order, each
// object listed once with one reference of the manager's.
TEST(RenderObjects, AManagerListsEachObjectOnceInOrderAtAnySize) {
  for (const int count : {3, 31, 32, 33, 90}) {
    SCOPED_TRACE(count);
    std::vector<CMesh*> meshes;
    for (int i = 0; i < count + 1; ++i) meshes.push_back(NewObject<CMesh>("M", 3));
    CMesh* outsider = meshes.back();
    meshes.pop_back();
    const auto expectListed = [&](const TManager<CMesh>& manager, const std::vector<CMesh*>& order) {
      ASSERT_EQ(manager.GetSize(), static_cast<int>(order.size()));
      for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(manager.GetAt(static_cast<int>(i)), order[i]);
      for (CMesh* mesh : meshes) {
        const bool listed = std::find(order.begin(), order.end(), mesh) != order.end();
        EXPECT_EQ(manager.ContainsObject(mesh), listed);
      }
      EXPECT_FALSE(manager.ContainsObject(outsider));
    };

    TManager<CMesh> manager;
    for (CMesh* mesh : meshes) EXPECT_TRUE(manager.Add(mesh));
    for (CMesh* mesh : meshes) EXPECT_FALSE(manager.Add(mesh)) << "listed once";
    EXPECT_FALSE(manager.Remove(outsider));
    std::vector<CMesh*> order = meshes;
    expectListed(manager, order);
    EXPECT_EQ(meshes[0]->GetRefCount(), 2);

    // The first, a middle and the last go; the rest keep their order and a re-added one comes last.
    for (CMesh* gone : {meshes[0], meshes[count / 2], meshes[count - 1]}) {
      if (std::find(order.begin(), order.end(), gone) == order.end()) continue;
      EXPECT_TRUE(manager.Remove(gone));
      EXPECT_FALSE(manager.Remove(gone));
      order.erase(std::find(order.begin(), order.end(), gone));
      EXPECT_EQ(gone->GetRefCount(), 1);
    }
    expectListed(manager, order);
    EXPECT_TRUE(manager.Add(meshes[0]));
    order.push_back(meshes[0]);
    expectListed(manager, order);

    // Taken over whole, the source lists nothing and takes objects again.
    TManager<CMesh> taker;
    EXPECT_TRUE(taker.Add(meshes[count / 2]));
    std::vector<CMesh*> taken{meshes[count / 2]};
    for (CMesh* mesh : order) {
      if (mesh != meshes[count / 2]) taken.push_back(mesh);
    }
    taker.TakeAll(manager);
    expectListed(manager, {});
    expectListed(taker, taken);
    EXPECT_EQ(meshes[count / 2]->GetRefCount(), 2) << "an object already listed keeps one reference";
    EXPECT_TRUE(manager.Add(meshes[1 % count]));
    expectListed(manager, {meshes[1 % count]});
    manager.RemoveAll();

    // Emptied, it lists nothing and fills again.
    taker.RemoveAll();
    expectListed(taker, {});
    for (CMesh* mesh : meshes) EXPECT_EQ(mesh->GetRefCount(), 1);
    for (CMesh* mesh : meshes) EXPECT_TRUE(taker.Add(mesh));
    expectListed(taker, meshes);
    taker.RemoveAll();
    for (CMesh* mesh : meshes) mesh->Release();
    outsider->Release();
  }
}

TEST(RenderObjects, ControllersAreFoundByClassThroughReplacementsAndRemovals) {
  CObject3d* object = NewObject<CObject3d>("Body");
  Controller* first = NewObject<Controller>(0x10u);
  Controller* second = NewObject<Controller>(0x20u);
  Controller* third = NewObject<Controller>(0x30u);
  Controller* replacement = NewObject<Controller>(0x20u);
  object->SetController(first);
  object->SetController(second);
  object->SetController(third);
  // A controller of a class already held takes its place.
  object->SetController(replacement);
  EXPECT_EQ(object->GetControllerCount(), 3);
  EXPECT_EQ(object->GetController(0x20u), replacement);
  EXPECT_EQ(second->GetOwner(), nullptr);
  // Removing one keeps the others findable by their classes.
  EXPECT_TRUE(object->RemoveController(0x10u));
  EXPECT_FALSE(object->RemoveController(0x10u));
  EXPECT_EQ(object->GetController(0x10u), nullptr);
  EXPECT_EQ(object->GetController(0x20u), replacement);
  EXPECT_EQ(object->GetController(0x30u), third);
  EXPECT_EQ(object->GetController(0x40u), nullptr);
  EXPECT_EQ(third->GetOwner(), object);
  for (Controller* c : {first, second, third, replacement}) c->Release();
  object->Release();
}

namespace {
// An object's world matrix as plain loops make it: its local first, then each parent's.
std::array<float, 16> PlainWorld(const CObject3d* object) {
  std::array<float, 16> world;
  std::memcpy(world.data(), object->GetLocalMatrix(), sizeof world);
  for (const CObject3d* p = object->GetParent(); p != nullptr; p = p->GetParent()) {
    const float* b = p->GetLocalMatrix();
    std::array<float, 16> product;
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        product[i * 4 + j] = world[i * 4] * b[j] + world[i * 4 + 1] * b[4 + j] + world[i * 4 + 2] * b[8 + j] +
                             world[i * 4 + 3] * b[12 + j];
      }
    }
    world = product;
  }
  return world;
}
}  // namespace

// The world matrix is kept between calls: each change on the way up (a local matrix, a parent link
// made, broken, or lost with the parent) must give the product of the chain as it now stands.
TEST(RenderObjects, AWorldMatrixFollowsEveryChangeOnTheWayUp) {
  auto placed = [](float scale, float x, float z) {
    std::array<float, 16> m = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, x, 0, z, 1};
    return m;
  };
  CObject3d* root = NewObject<CObject3d>("Root");
  CObject3d* arm = NewObject<CObject3d>("Arm");
  CObject3d* hand = NewObject<CObject3d>("Hand");
  CObject3d* other = NewObject<CObject3d>("Other");
  CObject3d* stranger = NewObject<CObject3d>("Stranger");
  root->AddChild(arm);
  arm->AddChild(hand);
  root->SetLocalMatrix(placed(2.0f, 1.0f, 0.0f).data());
  arm->SetLocalMatrix(placed(1.0f, 0.0f, 3.0f).data());
  hand->SetLocalMatrix(placed(0.5f, 0.25f, 0.0f).data());
  other->SetLocalMatrix(placed(3.0f, -4.0f, 1.0f).data());
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"as built", [] {}},
      // An object out of the chain moving still lets the hand keep its product, which must then
      // follow the next change on the way up all the same.
      {"a stranger moves", [&] { stranger->SetLocalMatrix(placed(2.0f, 5.0f, 5.0f).data()); }},
      {"the root moves", [&] { root->SetLocalMatrix(placed(1.5f, 7.0f, 2.0f).data()); }},
      {"the stranger moves again", [&] { stranger->SetLocalMatrix(placed(1.0f, 5.0f, 6.0f).data()); }},
      {"the hand moves", [&] { hand->SetLocalMatrix(placed(1.0f, 0.0f, -1.0f).data()); }},
      // Stamps given out in a batch, taken in order (as a synchronisation of many objects does).
      {"the stranger and the arm move in one batch", [&] {
         const uint64_t first = CObject3d::TakeChangeStamps(2);
         stranger->SetLocalMatrix(placed(3.0f, 1.0f, 1.0f).data(), first);
         arm->SetLocalMatrix(placed(0.5f, 2.0f, 3.0f).data(), first + 1);
       }},
      {"the root moves in a batch", [&] {
         root->SetLocalMatrix(placed(2.5f, 0.0f, 1.0f).data(), CObject3d::TakeChangeStamps(1));
       }},
      {"the arm leaves the root", [&] { arm->Detach(); }},
      {"the arm goes under another", [&] { other->AddChild(arm); }},
      {"the other moves", [&] { other->SetLocalMatrix(placed(0.25f, 0.0f, 8.0f).data()); }},
      {"the other lets its children go", [&] { other->RemoveAllChildren(); }},
      {"the arm goes back under the root", [&] { root->AddChild(arm); }},
      {"the root goes", [&] { root->Release(); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.first);
    float before[16];
    hand->ComputeWorldMatrix(before);  // the one kept from before the change
    step.second();
    for (int call = 0; call < 2; ++call) {
      float world[16];
      hand->ComputeWorldMatrix(world);
      const std::array<float, 16> want = PlainWorld(hand);
      EXPECT_EQ(std::memcmp(world, want.data(), sizeof world), 0) << "call " << call;
    }
  }
  EXPECT_EQ(arm->GetParent(), nullptr);
  arm->Release();
  hand->Release();
  other->Release();
  stranger->Release();
}

// The kept product is made with wide registers where the processor has them: every element must
// still be the bits of the plain loops, for awkward values (rounding at every step, signed zeros,
// subnormals, infinities and the NaN they make) and chains of every depth the game builds and more.
TEST(RenderObjects, AWorldMatrixHasThePlainLoopsBitsAtAnyDepthAndValue) {
  KIV::uint32 seed = 12345u;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(static_cast<KIV::int32>(seed >> 8) - (1 << 23)) / 1048576.0f;  // about -8..8
  };
  const float awkward[] = {-0.0f, 0.0f, 1e-40f, -1e-40f, 3.4e38f, -3.4e38f, INFINITY, -INFINITY, 1.0f / 3.0f};
  constexpr int kDepth = 7;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    CObject3d* chain[kDepth];
    for (int d = 0; d < kDepth; ++d) {
      chain[d] = NewObject<CObject3d>("Link");
      float local[16];
      for (float& value : local) value = next();
      // The later rounds put awkward values in: one a matrix, then a few.
      for (int k = 0; k < round / 10; ++k) {
        local[static_cast<int>(seed % 16u)] = awkward[(seed >> 4) % (sizeof awkward / sizeof awkward[0])];
        next();
      }
      chain[d]->SetLocalMatrix(local);
      if (d > 0) chain[d - 1]->AddChild(chain[d]);
    }
    for (int d = 0; d < kDepth; ++d) {
      SCOPED_TRACE(d);
      float world[16];
      chain[d]->ComputeWorldMatrix(world);
      const std::array<float, 16> want = PlainWorld(chain[d]);
      EXPECT_EQ(std::memcmp(world, want.data(), sizeof world), 0);
    }
    chain[0]->Release();
    for (int d = 1; d < kDepth; ++d) chain[d]->Release();
  }
}

// A moved box is made from each axis's extreme products, not from its eight corners: its bits must be
// those of the walk over the corners for boxes and matrices of any sign, flat boxes, signed zeros,
// sums that come to zero, subnormals, and the infinities and NaN the walk passes over.
TEST(RenderObjects, AMovedBoxHasTheCornerWalksBits) {
  const auto walked = [](const KIV::CAABoundingBox& box, const float* m) {
    KIV::CAABoundingBox result;
    float corners[8][3];
    box.GetCorners(corners);
    for (auto& corner : corners) {
      float moved[3];
      KIV::TransformPoint(m, corner, moved);
      result.AddPoint(moved);
    }
    return result;
  };
  const auto sameBits = [](const KIV::CAABoundingBox& a, const KIV::CAABoundingBox& b) {
    return std::memcmp(a.GetMin(), b.GetMin(), 3 * sizeof(float)) == 0 &&
           std::memcmp(a.GetMax(), b.GetMax(), 3 * sizeof(float)) == 0;
  };
  KIV::uint32 seed = 777u;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(static_cast<KIV::int32>(seed >> 8) - (1 << 23)) / 1048576.0f;  // about -8..8
  };
  const float awkward[] = {-0.0f, 0.0f, 1e-40f, -1e-40f, 3.4e38f, -3.4e38f, INFINITY, -INFINITY, NAN, 1.0f / 3.0f, 1.0f, -1.0f};
  int fast = 0;
  for (int round = 0; round < 4000; ++round) {
    SCOPED_TRACE(round);
    float low[3], high[3], m[16];
    for (int i = 0; i < 3; ++i) {
      const float a = next(), b = next();
      low[i] = std::min(a, b);
      high[i] = round % 7 == 0 ? low[i] : std::max(a, b);  // some boxes flat along an axis
    }
    for (float& value : m) value = next();
    // The later rounds put awkward values into the matrix or the box, and translations that cancel a
    // corner's sum to zero.
    if (round >= 1000) {
      for (int k = 0; k < 1 + round % 3; ++k) {
        m[seed % 16u] = awkward[(seed >> 4) % (sizeof awkward / sizeof awkward[0])];
        next();
      }
    }
    if (round >= 2000 && round % 2 == 0) {
      low[seed % 3u] = awkward[(seed >> 4) % 3u];  // a signed zero or a subnormal edge
      next();
    }
    if (round >= 3000) {
      const int c = static_cast<int>(seed % 3u);
      m[12 + c] = -(low[0] * m[c] + low[1] * m[4 + c] + low[2] * m[8 + c]);
      next();
    }
    const KIV::CAABoundingBox box(low, high);
    if (box.IsEmpty()) continue;  // a NaN edge
    const KIV::CAABoundingBox want = walked(box, m);
    EXPECT_TRUE(sameBits(box.Transformed(m), want));
    fast += std::isfinite(want.GetMin()[0]) ? 1 : 0;
  }
  EXPECT_GT(fast, 1000);
  // Cases the sweep seldom meets: every corner's sum a zero whose sign the walk's order picks, a NaN
  // column, an overflowing product and a box edge at the float range's end.
  const float z = 0.0f, nz = -0.0f;
  const struct {
    float low[3], high[3], m[16];
  } cases[] = {
      {{-1, -1, -1}, {1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nz, nz, nz, 1}},
      {{-1, -1, -1}, {1, 1, 1}, {0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, z, nz, 0, 1}},
      {{nz, nz, nz}, {z, z, z}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, nz, z, nz, 1}},
      {{-2, 0, 0}, {2, 1, 1}, {NAN, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {{-2, 0, 0}, {2, 1, 1}, {3e38f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {{0, 0, 0}, {3.4e38f, 1, 1}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    const KIV::CAABoundingBox box(c.low, c.high);
    EXPECT_TRUE(sameBits(box.Transformed(c.m), walked(box, c.m))) << c.m[0] << " " << c.m[12];
  }
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_TRUE(KIV::CAABoundingBox().Transformed(identity).IsEmpty());
}

// A scheduler's task reads objects while the program's thread draws them: on a started thread the
// world matrix is computed afresh and the kept one is neither read nor written.
TEST(RenderObjects, AStartedThreadComputesTheWorldMatrixWithoutTheKeptOne) {
  struct Probe {
    CObject3d* hand = nullptr;
    bool started = false;
    float world[16] = {};
    float centreSeen = 0.0f;
  };
  static constexpr float kRoot[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1};
  static constexpr float kHand[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 3, 1};
  CObject3d* root = NewObject<CObject3d>("Root");
  CObject3d* hand = NewObject<CObject3d>("Hand");
  root->AddChild(hand);
  hand->SetLocalMatrix(kHand);
  float kept[16];
  hand->ComputeWorldMatrix(kept);  // kept with the root still at identity
  root->SetLocalMatrix(kRoot);     // the kept one is now stale
  Probe probe;
  probe.hand = hand;
  KIV::CThread thread;
  ASSERT_TRUE(thread.Create(
      [](void* argument) -> KIV::uint32 {
        auto* p = static_cast<Probe*>(argument);
        p->started = KIV::CThread::IsStartedThread();
        p->hand->ComputeWorldMatrix(p->world);
        return 0;
      },
      &probe, 0, false));
  ASSERT_TRUE(thread.Wait());
  EXPECT_TRUE(probe.started);
  EXPECT_FALSE(KIV::CThread::IsStartedThread());
  const float want[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 6, 1};
  EXPECT_EQ(std::memcmp(probe.world, want, sizeof want), 0);
  float world[16];
  hand->ComputeWorldMatrix(world);
  EXPECT_EQ(std::memcmp(world, want, sizeof want), 0);
  hand->Release();
  root->Release();
}

// Only the program's own thread keeps world matrices: a thread the engine did not start is no more
// the program's than a started one, so it gets the product in its scratch while the program's thread
// gets its kept matrix.
TEST(RenderObjects, AThreadTheEngineDidNotStartGetsTheWorldMatrixInItsScratch) {
  static constexpr float kRoot[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1};
  static constexpr float kHand[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 3, 1};
  const float want[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 6, 1};
  CObject3d* root = NewObject<CObject3d>("Root");
  CObject3d* hand = NewObject<CObject3d>("Hand");
  root->AddChild(hand);
  hand->SetLocalMatrix(kHand);
  root->SetLocalMatrix(kRoot);
  float scratch[16];
  const float* kept = hand->World(scratch);
  EXPECT_TRUE(KIV::CThread::IsProgramThread());
  EXPECT_NE(kept, scratch);
  bool programThread = true;
  const float* got = nullptr;
  float threadScratch[16] = {};
  std::thread other([&] {
    programThread = KIV::CThread::IsProgramThread();
    got = hand->World(threadScratch);
  });
  other.join();
  EXPECT_FALSE(programThread);
  EXPECT_EQ(got, threadScratch);
  EXPECT_EQ(std::memcmp(threadScratch, want, sizeof want), 0);
  EXPECT_EQ(hand->World(scratch), kept);
  EXPECT_EQ(std::memcmp(kept, want, sizeof want), 0);
  hand->Release();
  root->Release();
}

// An identity view-projection bounds x and y to [-1, 1] and z to [0, 1]: a sphere is outside when it
// lies wholly behind any one of the six planes, and one that only touches a plane is not.
TEST(Frustum, ASphereIsOutsideWhenItLiesWhollyBehindAnyPlane) {
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  CFrustum frustum;
  const float nowhere[3] = {1e9f, 0.0f, 0.0f};
  EXPECT_TRUE(frustum.IsSphereVisible(nowhere, 0.0f)) << "a frustum never built holds everything";
  frustum.Build(identity);
  const float nan = std::nanf("");
  const struct {
    const char* what;
    float centre[3];
    float radius;
    bool visible;
  } cases[] = {
      {"inside", {0.0f, 0.0f, 0.5f}, 0.0f, true},
      {"left", {-1.5f, 0.0f, 0.5f}, 0.4f, false},
      {"touching the left", {-1.5f, 0.0f, 0.5f}, 0.5f, true},
      {"right", {1.5f, 0.0f, 0.5f}, 0.4f, false},
      {"below", {0.0f, -1.5f, 0.5f}, 0.4f, false},
      {"above", {0.0f, 1.5f, 0.5f}, 0.4f, false},
      {"before the near plane", {0.0f, 0.0f, -0.5f}, 0.4f, false},
      {"across the near plane", {0.0f, 0.0f, -0.5f}, 0.6f, true},
      {"beyond the far plane", {0.0f, 0.0f, 1.5f}, 0.4f, false},
      {"touching the far plane", {0.0f, 0.0f, 1.5f}, 0.5f, true},
      {"a centre that is not a number", {nan, 0.0f, 0.5f}, 0.0f, true},
  };
  for (const auto& c : cases) EXPECT_EQ(frustum.IsSphereVisible(c.centre, c.radius), c.visible) << c.what;
}

// Objects tested against one frustum in one call answer as each alone would: the sphere placed by the
// world matrix (its parents and its scale), renewed when a parent moves, and the same from a thread
// that keeps no world matrices.
TEST(Frustum, ObjectsTestedTogetherAnswerAsEachAloneWithTheirWorldMatricesUpToDate) {
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  CFrustum frustum;
  frustum.Build(identity);  // x and y in [-1, 1], z in [0, 1]
  auto placed = [](float scale, float x, float y, float z) {
    std::array<float, 16> m = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, x, y, z, 1};
    return m;
  };
  const struct {
    const char* what;
    float scale, x, z;
    float sphere[4];
    bool underParent;  // the parent stands at x = 5, outside, until it moves back to 0
    bool visible;      // with the parent at x = 5
    bool visibleAfter;  // with the parent at x = 0
  } cases[] = {
      {"a point inside", 1.0f, 0.0f, 0.5f, {0, 0, 0, 0}, false, true, true},
      {"a sphere wholly left", 1.0f, -1.5f, 0.5f, {0, 0, 0, 0.4f}, false, false, false},
      {"reaching in through its scale", 2.0f, -1.5f, 0.5f, {0, 0, 0, 0.4f}, false, true, true},
      {"a sphere centred off its origin", 1.0f, 0.0f, 0.5f, {3, 0, 0, 0.5f}, false, false, false},
      {"brought in by its parent", 1.0f, -5.0f, 0.5f, {0, 0, 0, 0.1f}, true, true, false},
      {"taken out by its parent", 1.0f, 0.0f, 0.5f, {0, 0, 0, 0.1f}, true, false, true},
  };
  CObject3d* parent = NewObject<CObject3d>("Parent");
  parent->SetLocalMatrix(placed(1.0f, 5.0f, 0.0f, 0.0f).data());
  std::vector<CObject3d*> objects;
  for (const auto& c : cases) {
    CObject3d* object = NewObject<CObject3d>(c.what);
    object->SetLocalMatrix(placed(c.scale, c.x, 0.0f, c.z).data());
    object->SetLocalBoundingSphere(c.sphere[0], c.sphere[1], c.sphere[2], c.sphere[3]);
    if (c.underParent) {
      parent->AddChild(object);
      object->Release();  // the parent holds it
    }
    objects.push_back(object);
  }
  const std::vector<const CObject3d*> tested(objects.begin(), objects.end());
  const auto answers = [&tested, &frustum] {
    std::vector<uint8> visible(tested.size(), 7);
    CObject3d::AreVisible(tested.data(), tested.size(), frustum, visible.data());
    return visible;
  };
  const auto alone = [&tested, &frustum] {
    std::vector<uint8> visible;
    for (const CObject3d* object : tested) visible.push_back(object->IsVisible(frustum) ? 1 : 0);
    return visible;
  };
  std::vector<uint8> want, wantAfter;
  for (const auto& c : cases) {
    want.push_back(c.visible ? 1 : 0);
    wantAfter.push_back(c.visibleAfter ? 1 : 0);
  }
  EXPECT_EQ(answers(), want);
  EXPECT_EQ(answers(), want) << "with the world matrices kept";
  EXPECT_EQ(alone(), want);
  parent->SetLocalMatrix(identity);
  std::vector<uint8> fromThread;
  std::thread other([&] { fromThread = answers(); });
  other.join();
  EXPECT_EQ(fromThread, wantAfter) << "a thread without kept world matrices";
  EXPECT_EQ(answers(), wantAfter) << "the parent moved";
  EXPECT_EQ(alone(), wantAfter);
  std::vector<uint8> none = {9};
  CObject3d::AreVisible(nullptr, 0, frustum, none.data());
  EXPECT_EQ(none, std::vector<uint8>{9}) << "no objects, nothing written";
  for (size_t i = 0; i < objects.size(); ++i) {
    if (!cases[i].underParent) objects[i]->Release();
  }
  parent->Release();
}

// Spheres that touch a plane exactly, and those one step of a float beyond it, tested together and
// alone, answer as the plain per-plane check written here: the culling built for the wide encoding
// must compare on the same bits.
TEST(Frustum, SpheresOnAPlaneAnswerAsThePlainCheckTogetherAndAlone) {
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  CFrustum frustum;
  frustum.Build(identity);  // x and y in [-1, 1], z in [0, 1]
  const auto plain = [&frustum](const float* world, const float* s) {
    float centre[3];
    for (int c = 0; c < 3; ++c) centre[c] = s[0] * world[c] + s[1] * world[4 + c] + s[2] * world[8 + c] + world[12 + c];
    const float radius = s[3] * std::sqrt(world[0] * world[0] + world[1] * world[1] + world[2] * world[2]);
    for (int p = 0; p < 6; ++p) {
      if (frustum.GetPlane(p).Distance(centre) < -radius) return false;
    }
    return true;
  };
  struct Case {
    float scale;
    float at[3];      // where the sphere's centre lies on its plane's far side
    float sphere[4];  // local centre and radius
    float away[3];    // the direction out of the frustum through that plane
  };
  const Case cases[] = {
      {1.0f, {-1.5f, 0.0f, 0.5f}, {0, 0, 0, 0.5f}, {-1, 0, 0}},
      {1.0f, {1.25f, 0.0f, 0.5f}, {0, 0, 0, 0.25f}, {1, 0, 0}},
      {2.0f, {0.0f, -1.5f, 0.5f}, {0, 0, 0, 0.25f}, {0, -1, 0}},
      {2.0f, {0.0f, 2.0f, 0.5f}, {0, -0.25f, 0, 0.25f}, {0, 1, 0}},
      {1.0f, {0.0f, 0.0f, -0.75f}, {0, 0, 0, 0.75f}, {0, 0, -1}},
      {0.5f, {0.0f, 0.0f, 1.5f}, {0, 0, 0, 1.0f}, {0, 0, 1}},
  };
  std::vector<CObject3d*> objects;
  std::vector<uint8> want;
  for (const Case& c : cases) {
    for (const bool past : {false, true}) {
      float at[3];
      for (int k = 0; k < 3; ++k) at[k] = past && c.away[k] != 0 ? std::nextafter(c.at[k], c.away[k] * INFINITY) : c.at[k];
      const float local[16] = {c.scale, 0, 0, 0, 0, c.scale, 0, 0, 0, 0, c.scale, 0, at[0], at[1], at[2], 1};
      CObject3d* object = NewObject<CObject3d>("Touching");
      object->SetLocalMatrix(local);
      object->SetLocalBoundingSphere(c.sphere[0], c.sphere[1], c.sphere[2], c.sphere[3]);
      objects.push_back(object);
      want.push_back(plain(local, c.sphere) ? 1 : 0);
      EXPECT_EQ(want.back(), past ? 0 : 1) << "the case sits on its plane: " << objects.size() - 1;
    }
  }
  const std::vector<const CObject3d*> tested(objects.begin(), objects.end());
  std::vector<uint8> together(tested.size(), 7), alone;
  CObject3d::AreVisible(tested.data(), tested.size(), frustum, together.data());
  for (const CObject3d* object : tested) alone.push_back(object->IsVisible(frustum) ? 1 : 0);
  EXPECT_EQ(together, want);
  EXPECT_EQ(alone, want);
  for (CObject3d* object : objects) object->Release();
}

// The culling tests eight objects a block: a last block of one, centres and radii that are not numbers,
// and a frustum never built (everything inside) answer as each object alone does.
TEST(Frustum, BlocksOfObjectsWithAShortLastOneAndNoNumbersAnswerAsEachAlone) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::vector<CObject3d*> objects;
  for (int i = 0; i < 17; ++i) {
    // Every third one inside, the others left of the frustum; two without numbers.
    const float x = i == 5 ? nan : (i % 3 == 0 ? 0.0f : -3.0f);
    const float local[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0.5f, 1};
    CObject3d* object = NewObject<CObject3d>("Block");
    object->SetLocalMatrix(local);
    object->SetLocalBoundingSphere(0, 0, 0, i == 16 ? nan : 0.25f);
    objects.push_back(object);
  }
  const std::vector<const CObject3d*> tested(objects.begin(), objects.end());
  CFrustum built, never;
  built.Build(identity);
  for (const CFrustum* frustum : {&built, &never}) {
    std::vector<uint8> together(tested.size(), 7), alone;
    CObject3d::AreVisible(tested.data(), tested.size(), *frustum, together.data());
    for (const CObject3d* object : tested) alone.push_back(object->IsVisible(*frustum) ? 1 : 0);
    EXPECT_EQ(together, alone) << (frustum == &never ? "never built" : "built");
  }
  std::vector<uint8> together(tested.size(), 7);
  CObject3d::AreVisible(tested.data(), tested.size(), built, together.data());
  EXPECT_EQ(together[0], 1);
  EXPECT_EQ(together[1], 0);
  EXPECT_EQ(together[5], 1) << "a centre that is not a number is behind no plane";
  EXPECT_EQ(together[16], 1) << "nor is a sphere whose radius is not a number";
  for (CObject3d* object : objects) object->Release();
}

// An effect notes each operation under its name: counts and last values stay apart for names given in
// turn, for more names than it keeps at hand, and for names built one after another in one buffer.
TEST(AfterFX, EachOperationKeepsItsOwnCountAndLastValues) {
  struct Probe : AfterFXBase {
    Probe() : AfterFXBase(1) {}
    using AfterFXBase::Note;
  };
  Probe* fx = NewObject<Probe>();
  char buffer[32];
  constexpr int kNames = 40;  // more than it keeps at hand
  for (int round = 0; round < 3; ++round) {
    for (int n = 0; n < kNames; ++n) {
      std::snprintf(buffer, sizeof buffer, "Op%d", n);
      fx->Note(buffer, {float(round), float(n)});
    }
  }
  for (int n = 0; n < kNames; ++n) {
    std::snprintf(buffer, sizeof buffer, "Op%d", n);
    EXPECT_EQ(fx->GetCallCount(buffer), 3) << buffer;
    EXPECT_EQ(fx->GetLast(buffer), (std::vector<float>{2.0f, float(n)})) << buffer;
  }
  const struct {
    const char* name;
    float value;
  } notes[] = {{"A", 1.0f}, {"B", 2.0f}, {"A", 3.0f}, {"AB", 4.0f}, {"B", 5.0f}};
  for (const auto& note : notes) {
    std::snprintf(buffer, sizeof buffer, "%s", note.name);
    fx->Note(buffer, {note.value});
  }
  EXPECT_EQ(fx->GetCallCount("A"), 2);
  EXPECT_EQ(fx->GetLast("A"), std::vector<float>{3.0f});
  EXPECT_EQ(fx->GetCallCount("B"), 2);
  EXPECT_EQ(fx->GetLast("B"), std::vector<float>{5.0f});
  EXPECT_EQ(fx->GetCallCount("AB"), 1);
  EXPECT_EQ(fx->GetOperations().size(), kNames + 3u);
  EXPECT_EQ(fx->GetCallCount("Never"), 0);
  fx->Release();
}

// Names noted in one order frame after frame, then in other orders, with names left out, new ones
// put in and the buffer's text changed where the next name was expected: every note lands in the
// record of its own name, as a plain map of counts and last values says.
TEST(AfterFX, NotesInAnyOrderLandInTheRecordsOfTheirNames) {
  struct Probe : AfterFXBase {
    Probe() : AfterFXBase(1) {}
    using AfterFXBase::Note;
  };
  Probe* fx = NewObject<Probe>();
  const std::vector<std::vector<std::string>> frames = {
      {"A", "B", "C"}, {"A", "B", "C"}, {"C", "A", "B"}, {"B"},           {"A", "X", "B", "C"},
      {"A", "X", "B"}, {"AB", "A"},     {"C", "C", "C"}, {"A", "B", "C"}, {"B", "A"}};
  std::map<std::string, std::pair<int, float>> expected;
  char buffer[8];
  float value = 0.0f;
  for (const auto& frame : frames) {
    for (const std::string& name : frame) {
      std::snprintf(buffer, sizeof buffer, "%s", name.c_str());
      fx->Note(buffer, {++value});
      expected[name] = {expected[name].first + 1, value};
    }
  }
  for (const auto& [name, record] : expected) {
    EXPECT_EQ(fx->GetCallCount(name.c_str()), record.first) << name;
    EXPECT_EQ(fx->GetLast(name.c_str()), std::vector<float>{record.second}) << name;
  }
  EXPECT_EQ(fx->GetOperations().size(), expected.size());
  fx->Release();
}

// A numbered operation is noted under its name, a space and the number as written in decimal, for
// every sign and width of number and for a name too long to be made on the stack.
TEST(AfterFX, ANumberedOperationIsNotedUnderItsNameAndNumber) {
  struct Probe : AfterFXBase {
    Probe() : AfterFXBase(1) {}
    using AfterFXBase::NoteNumbered;
  };
  Probe* fx = NewObject<Probe>();
  const std::string longName(80, 'L');
  const struct {
    const char* operation;
    int number;
    std::string expected;
  } cases[] = {{"Op", 0, "Op 0"},
               {"Op", 7, "Op 7"},
               {"Op", 12, "Op 12"},
               {"Op", -3, "Op -3"},
               {"Op", INT_MIN, "Op -2147483648"},
               {"Op", INT_MAX, "Op 2147483647"},
               {"ExactlyFiftyOneCharactersLongOperationNameForTheEnd", INT_MIN,
                "ExactlyFiftyOneCharactersLongOperationNameForTheEnd -2147483648"},
               {longName.c_str(), 5, longName + " 5"}};
  float value = 0.0f;
  for (const auto& c : cases) {
    fx->NoteNumbered(c.operation, c.number, {++value});
    EXPECT_EQ(fx->GetCallCount(c.expected.c_str()), 1) << c.expected;
    EXPECT_EQ(fx->GetLast(c.expected.c_str()), std::vector<float>{value}) << c.expected;
  }
  EXPECT_EQ(fx->GetOperations().size(), std::size(cases));
  fx->Release();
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

// A skinned object's "SkinJoints" names its bones in order and binds each named bone at its rest
// position; a blank name or a missing one leaves the bone unnamed and unbound.
TEST(Archive, ASkinnedObjectsJointNamesNameAndBindItsBones) {
  ArchiveContent c;
  ArchiveObjectRecord body;
  body.name = "Body";
  body.classId = kClassObject3d;
  body.skinBones = {0, 1, 0, 0, 2, 0.5f, 1, 1, 1, 4, 4, 4};
  body.properties.push_back({"SkinJoints", "Base_HumanPelvis,,Base_HumanHead"});
  c.objects.push_back(body);
  std::vector<uint8> bytes;
  ASSERT_TRUE(WriteArchive(c, bytes));
  Archive archive;
  ArchiveLoadHelper helper;
  ASSERT_EQ(archive.BeginLoad(bytes.data(), bytes.size(), &helper), kArchiveOk);
  auto* pack = dynamic_cast<CResourcePack*>(archive.GetDynamicObject(CResourcePack::kClassId));
  ASSERT_NE(pack, nullptr);
  EXPECT_EQ(archive.EndLoad(), kArchiveOk);
  CObject3d* object = pack->GetObjects().Find(Hash64("Body"));
  ASSERT_NE(object, nullptr);
  auto* skin = static_cast<SkinController*>(object->GetController(SkinController::kClassId));
  ASSERT_NE(skin, nullptr);
  const CSkeleton& skeleton = *skin->GetSkeleton(0);
  ASSERT_EQ(skeleton.GetJointCount(), 4);
  const uint64 names[4] = {Hash64("Base_HumanPelvis"), 0, Hash64("Base_HumanHead"), 0};
  const float bindY[4] = {-1.0f, 0.0f, -1.0f, 0.0f};
  const float bindZ[4] = {0.0f, 0.0f, -1.0f, 0.0f};
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(skeleton.GetJointNameId(j), names[j]) << j;
    EXPECT_FLOAT_EQ(skeleton.GetBindMatrix(j)[13], bindY[j]) << j;
    EXPECT_FLOAT_EQ(skeleton.GetBindMatrix(j)[14], bindZ[j]) << j;
    EXPECT_FLOAT_EQ(skeleton.GetBindMatrix(j)[0], 1.0f) << j;
  }
  pack->Release();
}

// An object whose "WaterSurface" property holds its rank is a water surface over its mesh's box,
// placed under its parent; no box or a rank that is no finite number leaves it dry.
TEST(Archive, AWaterSurfaceObjectCoversItsMeshBoxWhereItStands) {
  struct Case {
    const char* rank;
    bool box;
    bool water;
  };
  const Case cases[] = {{"2.5", true, true}, {"-1", true, true}, {"", true, false},   {"deep", true, false},
                        {"1x", true, false}, {"nan", true, false}, {"1e9", true, false}, {"0", false, false}};
  for (const Case& k : cases) {
    ArchiveContent c;
    ArchiveMeshRecord mesh{"PondMesh", 4, {}};
    mesh.hasBox = k.box;
    mesh.box = {-5, 0, -2, 5, 0.1f, 2};
    c.meshes.push_back(mesh);
    ArchiveObjectRecord root;
    root.name = "Root";
    root.classId = kClassObject3d;
    root.matrix[12] = 100.0f;
    c.objects.push_back(root);
    ArchiveObjectRecord pond;
    pond.name = "Pond";
    pond.classId = kClassObject3d;
    pond.parent = 0;
    pond.mesh = "PondMesh";
    pond.matrix[12] = 10.0f;
    pond.matrix[14] = -20.0f;
    pond.properties.push_back({"WaterSurface", k.rank});
    c.objects.push_back(pond);
    std::vector<uint8> bytes;
    ASSERT_TRUE(WriteArchive(c, bytes));
    Archive archive;
    ArchiveLoadHelper helper;
    ASSERT_EQ(archive.BeginLoad(bytes.data(), bytes.size(), &helper), kArchiveOk) << k.rank;
    auto* pack = dynamic_cast<CResourcePack*>(archive.GetDynamicObject(CResourcePack::kClassId));
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(archive.EndLoad(), kArchiveOk);
    CObject3d* object = pack->GetObjects().Find(Hash64("Pond"));
    ASSERT_NE(object, nullptr);
    auto* water = dynamic_cast<WaterMeshController*>(object->GetController(WaterMeshController::kClassId));
    EXPECT_EQ(water != nullptr, k.water) << "rank \"" << k.rank << "\", box " << k.box;
    EXPECT_EQ(WaterMeshController::AddFromObject(object), k.water) << k.rank;
    if (water != nullptr) {
      EXPECT_FLOAT_EQ(water->GetValue(), std::strtof(k.rank, nullptr));
      // The box from x 105 to 115 and z -22 to -18 in the world.
      for (const auto& p : std::vector<std::array<float, 3>>{{105.1f, 50.0f, -21.9f}, {114.9f, -3.0f, -18.1f}}) {
        EXPECT_TRUE(water->Sees(p.data())) << p[0] << ", " << p[2];
      }
      for (const auto& p : std::vector<std::array<float, 3>>{{0.0f, 0.0f, 0.0f}, {116.0f, 0.0f, -20.0f}, {110.0f, 0.0f, -17.0f}}) {
        EXPECT_FALSE(water->Sees(p.data())) << p[0] << ", " << p[2];
      }
    }
    pack->Release();
  }
}

TEST(Archive, ATrackSceneIsItsOwnVisibilityWorldAndAPlainPackIsNot) {
  struct Case {
    uint32 root;
    uint32 expectedClass;
  };
  for (const Case& c : {Case{CPVSWorld::kClassId, CPVSWorld::kClassId}, Case{0, CResourcePack::kClassId},
                        Case{0x12345678u, CResourcePack::kClassId}}) {
    SCOPED_TRACE(c.root);
    ArchiveContent content = SampleContent();
    content.rootClassId = c.root;
    std::vector<uint8> bytes;
    ASSERT_TRUE(WriteArchive(content, bytes));
    ArchiveContent read;
    ASSERT_EQ(ParseArchive(bytes.data(), bytes.size(), read), kArchiveOk);
    EXPECT_EQ(read.rootClassId, c.root);
    Archive archive;
    ASSERT_EQ(archive.BeginLoad(bytes.data(), bytes.size(), nullptr), kArchiveOk);
    // Asked for as a pack or as its own class, it is the same object with its content.
    auto* asPack = dynamic_cast<CResourcePack*>(archive.GetDynamicObject(CResourcePack::kClassId));
    Object* asWorld = archive.GetDynamicObject(CPVSWorld::kClassId);
    ASSERT_NE(asPack, nullptr);
    EXPECT_EQ(asPack->GetClassID(), c.expectedClass);
    EXPECT_EQ(asWorld, c.root == CPVSWorld::kClassId ? asPack : nullptr);
    EXPECT_NE(asPack->GetObjects().Find(Hash64("Root")), nullptr);
    archive.EndLoad();
    SafeRelease(asWorld);
    SafeRelease(asPack);
  }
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

// A type of the type registry for the archive tests: one 32-bit value, version 2.
constexpr uint32 kCounterType = 0x0C0FFEE1u;
int g_livingCounters = 0;
void* CreateCounter() {
  ++g_livingCounters;
  return new uint32(0);
}
void DestroyCounter(void* p) {
  --g_livingCounters;
  delete static_cast<uint32*>(p);
}
TypeReadResult ReadCounter(void* p, ArchiveStream& stream, uint32 version) {
  return TypeReadResult{version == 2 && stream.ReadU32(*static_cast<uint32*>(p)), kCounterType};
}

ArchiveContent ModelContent() {
  ArchiveContent c;
  ArchiveMaterialRecord m;
  m.name = "Wave";
  m.effectParams = {"g_vMorphPoint"};
  c.materials.push_back(m);
  ArchiveMeshRecord mesh;
  mesh.name = "Cone";
  mesh.materials = {"Wave"};
  mesh.hasBox = true;
  mesh.box = {-1, 0, -1, 1, 2, 1};
  mesh.instanceFlags = 0x105u;
  for (uint32 i = 0; i < 3; ++i) {
    InstanceRecord r;
    r.translation[0] = static_cast<float>(i);
    r.scale[1] = 2.0f;
    r.identifier = 7 + i;
    if (i == 2) {
      r.flagByte = 0x80;
      r.morphVectors[1][3] = 5.0f;
    }
    mesh.instances.push_back(r);
  }
  c.meshes.push_back(mesh);
  ArchiveObjectRecord o;
  o.name = "Cones";
  o.classId = CInstancingLODModel3d::kClassId;
  o.levels.push_back({25.0f, {"Cone", "Cone"}});
  o.levels.push_back({80.0f, {}});
  o.properties.push_back({"KIV_Category", "Static"});
  o.typedProperties.push_back({"CollidableObject", static_cast<uint8>(kVariantBool), "true"});
  o.typedProperties.push_back({"Broken", static_cast<uint8>(kVariantInt), "zz"});  // no number: left out
  o.flags = 1;
  c.objects.push_back(o);
  c.typed.push_back({"Counter", kCounterType, 2, {0x2A, 0, 0, 0}});
  return c;
}

TEST(ArchiveFormat, ModelsInstancesAndTypedObjectsSurviveAWriteAndARead) {
  std::vector<uint8> bytes;
  ASSERT_TRUE(WriteArchive(ModelContent(), bytes));
  ArchiveContent back;
  ASSERT_EQ(ParseArchive(bytes.data(), bytes.size(), back), kArchiveOk);
  EXPECT_EQ(DumpArchive(back), DumpArchive(ModelContent()));
  ASSERT_EQ(back.meshes[0].instances.size(), 3u);
  EXPECT_EQ(back.meshes[0].instances[2].identifier, 9u);
  EXPECT_EQ(back.meshes[0].instances[2].morphVectors[1][3], 5.0f);
  EXPECT_EQ(back.meshes[0].instances[1].rotation[3], 1.0f) << "parts the flags leave out keep their defaults";
  ASSERT_EQ(back.typed.size(), 1u);
  EXPECT_EQ(back.typed[0].bytes.size(), 4u);
  for (size_t n = 0; n + 1 < bytes.size(); n += 7) {
    EXPECT_NE(ParseArchive(bytes.data(), n, back), kArchiveOk) << "cut at " << n;
  }
}

TEST(Archive, BuildsModelsWithLevelsInstancesPropertiesAndTypedObjects) {
  TypeRegistryEntry entry{kCounterType, 2, nullptr, &CreateCounter, &DestroyCounter, &ReadCounter};
  ASSERT_TRUE(TypeRegistry::Instance().Register(entry));
  std::vector<uint8> bytes;
  ASSERT_TRUE(WriteArchive(ModelContent(), bytes));
  Archive archive;
  ASSERT_EQ(archive.BeginLoad(bytes.data(), bytes.size(), nullptr), kArchiveOk);
  auto* pack = dynamic_cast<CResourcePack*>(archive.GetDynamicObject(CResourcePack::kClassId));
  ASSERT_NE(pack, nullptr);
  archive.EndLoad();

  auto* model = dynamic_cast<CInstancingLODModel3d*>(pack->GetObjects().Find(Hash64("Cones")));
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->GetFlags(), 1u);
  ASSERT_EQ(model->GetLevelCount(), 2);
  EXPECT_EQ(model->GetLevelDistance(1), 80.0f);
  EXPECT_EQ(model->GetLevelMeshCount(0), 2);
  EXPECT_EQ(model->GetMeshCount(), 2);
  CMesh* mesh = model->GetLevelMesh(0, 0);
  EXPECT_EQ(mesh->GetBoundingBox().GetMax()[1], 2.0f);
  InstanceData data;
  ASSERT_TRUE(InstanceBufferMaker::GetInstanceData(mesh->GetInstanceBuffer(), data));
  EXPECT_EQ(data.flags, 0x105u);
  ASSERT_EQ(data.count, 3u);
  EXPECT_EQ(data.records[1].translation[0], 1.0f);
  EXPECT_EQ(InstanceBufferMaker::FindByIdentifier(mesh->GetInstanceBuffer(), 9), 2);
  // The material draws with an effect that asks for its parameter, and takes writes to it.
  Material* material = mesh->GetMaterialAt(0);
  ASSERT_NE(material->GetEffect(), nullptr);
  EXPECT_TRUE(material->GetEffect()->HasParam("g_vMorphPoint"));
  const float point[4] = {1, 2, 3, 4};
  EXPECT_TRUE(material->SetParamRaw(Hash32("g_vMorphPoint") & 0x7FFFFFFFu, point, sizeof point));
  // Properties: the plain ones as texts, the typed ones by type; unreadable values left out.
  ASSERT_NE(model->FindUserProperty(Hash64("KIV_Category")), nullptr);
  EXPECT_STREQ(model->FindUserProperty(Hash64("KIV_Category"))->GetString().c_str(), "Static");
  ASSERT_NE(model->FindUserProperty(Hash64("CollidableObject")), nullptr);
  EXPECT_EQ(model->FindUserProperty(Hash64("CollidableObject"))->GetType(), kVariantBool);
  EXPECT_EQ(model->FindUserProperty(Hash64("Broken")), nullptr);
  EXPECT_STREQ(model->GetProperty("KIV_Category"), "Static");

  ASSERT_EQ(pack->GetTypedObjectCount(), 1);
  auto* counter = static_cast<uint32*>(pack->FindTypedObject(kCounterType));
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(*counter, 42u);
  EXPECT_EQ(pack->FindTypedObject(kCounterType, 1), nullptr);
  pack->Release();
  EXPECT_EQ(g_livingCounters, 0);

  // A typed object its type cannot read fails the load, and leaks nothing.
  ArchiveContent bad = ModelContent();
  bad.typed[0].version = 3;
  ASSERT_TRUE(WriteArchive(bad, bytes));
  EXPECT_EQ(archive.BeginLoad(bytes.data(), bytes.size(), nullptr), kArchiveBadFormat);
  EXPECT_EQ(g_livingCounters, 0);
  // One of a type nobody registered is left out.
  TypeRegistry::Instance().Unregister(kCounterType);
  ASSERT_TRUE(WriteArchive(ModelContent(), bytes));
  ASSERT_EQ(archive.BeginLoad(bytes.data(), bytes.size(), nullptr), kArchiveOk);
  pack = dynamic_cast<CResourcePack*>(archive.GetDynamicObject(CResourcePack::kClassId));
  ASSERT_NE(pack, nullptr);
  EXPECT_EQ(pack->GetTypedObjectCount(), 0);
  pack->Release();
  archive.EndLoad();
}

// An effect parameter starts at the material's constant of the same name; one without starts empty.
TEST(Archive, AnEffectParameterStartsAtTheConstantOfItsName) {
  ArchiveContent c;
  ArchiveMaterialRecord m;
  m.name = "Disc";
  const uint32 glow = Hash32("g_vGlowStart") & 0x7FFFFFFFu;
  m.parameters.push_back({glow, {1.0f, 0.25f, 0.5f, 1.0f}});
  m.effectParams = {"g_vGlowStart", "g_vNoConstant"};
  c.materials.push_back(m);
  std::vector<uint8> bytes;
  ASSERT_TRUE(WriteArchive(c, bytes));
  Archive archive;
  ASSERT_EQ(archive.BeginLoad(bytes.data(), bytes.size(), nullptr), kArchiveOk);
  auto* pack = dynamic_cast<CResourcePack*>(archive.GetDynamicObject(CResourcePack::kClassId));
  ASSERT_NE(pack, nullptr);
  Material* material = pack->GetMaterials().Find(Hash64("Disc"));
  ASSERT_NE(material, nullptr);
  float value[4] = {-1, -1, -1, -1};
  EXPECT_TRUE(material->GetParamByIndex(material->GetParamIndex(glow), value, sizeof value));
  EXPECT_EQ(std::vector<float>(value, value + 4), (std::vector<float>{1.0f, 0.25f, 0.5f, 1.0f}));
  EXPECT_FALSE(material->GetParamByIndex(material->GetParamIndex(Hash32("g_vNoConstant") & 0x7FFFFFFFu), value, sizeof value));
  pack->Release();
  archive.EndLoad();
}

// A grass material on its effect, two dust systems sharing a particle material and a tessellated tile.
ArchiveContent SceneContent() {
  ArchiveContent c;
  ArchiveMaterialRecord grass;
  grass.name = "GrassMat";
  grass.effect = "Fx/Grass.fx";
  grass.technique = "Grass";
  c.materials.push_back(grass);
  ArchiveMaterialRecord dust;
  dust.name = "DustMat";
  c.materials.push_back(dust);
  c.meshes.push_back({"GrassMesh", 16, {"GrassMat"}});
  c.meshes.push_back({"DustQuad", 4, {"DustMat"}});
  ArchiveMeshRecord patch{"Patch", 9, {"GrassMat"}};
  patch.hasBox = true;
  patch.box = {-20, 0, -20, 20, 1, 20};
  c.meshes.push_back(patch);
  for (const char* name : {"DustA", "DustB"}) {
    ArchiveObjectRecord o;
    o.name = name;
    o.classId = kClassParticleSystem;
    o.mesh = "DustQuad";
    o.particleBudget = 200;
    o.particleRate = 40.0f;
    o.particleLife = 1.5f;
    o.properties.push_back({"GameTags", "IsDust"});
    c.objects.push_back(o);
  }
  ArchiveObjectRecord tile;
  tile.name = "Tile";
  tile.classId = CLODModel3d::kRuntimeClassId;
  tile.levels.push_back({0.0f, {"Patch"}});
  tile.levels.push_back({100.0f, {"Patch"}});
  tile.tessellated = true;
  tile.tessellatedRect = {-20, -20, 20, 20};
  c.objects.push_back(tile);
  ArchiveObjectRecord grassPatch;
  grassPatch.name = "Grass";
  grassPatch.classId = kClassObject3d;
  grassPatch.mesh = "GrassMesh";
  c.objects.push_back(grassPatch);
  return c;
}

TEST(ArchiveFormat, EffectsParticleSystemsAndTessellatedTilesSurviveAWriteAndARead) {
  std::vector<uint8> bytes;
  ASSERT_TRUE(WriteArchive(SceneContent(), bytes));
  ArchiveContent back;
  ASSERT_EQ(ParseArchive(bytes.data(), bytes.size(), back), kArchiveOk);
  EXPECT_EQ(DumpArchive(back), DumpArchive(SceneContent()));
  EXPECT_EQ(back.materials[0].technique, "Grass");
  EXPECT_EQ(back.objects[1].particleBudget, 200u);
  EXPECT_TRUE(back.objects[2].tessellated);
  EXPECT_EQ(back.objects[2].tessellatedRect[2], 20.0f);
  EXPECT_FALSE(back.objects[3].tessellated);
  for (size_t n = 0; n + 1 < bytes.size(); n += 5) {
    EXPECT_NE(ParseArchive(bytes.data(), n, back), kArchiveOk) << "cut at " << n;
  }
  // Tails a reader must refuse: an empty rectangle, a budget above a particle file's, a life of 0.
  struct Case {
    const char* what;
    void (*spoil)(ArchiveContent&);
  };
  const Case cases[] = {
      {"empty rectangle", [](ArchiveContent& c) { c.objects[2].tessellatedRect = {5, -20, 5, 20}; }},
      {"rectangle of NaN", [](ArchiveContent& c) { c.objects[2].tessellatedRect[3] = std::nanf(""); }},
      {"budget", [](ArchiveContent& c) { c.objects[0].particleBudget = 100001; }},
      {"life", [](ArchiveContent& c) { c.objects[0].particleLife = 0.0f; }},
      {"rate", [](ArchiveContent& c) { c.objects[0].particleRate = -1.0f; }},
  };
  for (const Case& k : cases) {
    ArchiveContent bad = SceneContent();
    k.spoil(bad);
    ASSERT_TRUE(WriteArchive(bad, bytes)) << k.what;
    EXPECT_EQ(ParseArchive(bytes.data(), bytes.size(), back), kArchiveBadFormat) << k.what;
  }
}

class SceneArchive : public kivtest::TempFolderTest {
 protected:
  void SetUp() override {
    EnterTempFolder("/tmp/kiv-scene-XXXXXX");
    m_previous = IFileSystem::GetCurrent();
    IFileSystem::SetCurrent(&m_fs);
  }
  void TearDown() override {
    IFileSystem::SetCurrent(m_previous);
    LeaveTempFolder();
  }
  CPCFileSystem m_fs;
  IFileSystem* m_previous = nullptr;
};

TEST_F(SceneArchive, EmittersUnderAParticleSystemFeedItWithTheirOwnRates) {
  ArchiveContent c = SceneContent();
  struct Case {
    const char* name;
    int parent;  // object index, -1: none
    const char* rate;
    float expected;
  } cases[] = {{"Sparks", 0, "200", 200.0f}, {"Loose", -1, "5", 5.0f}, {"Broken", 0, "fast", 0.0f}, {"Negative", 0, "-3", 0.0f}};
  for (const Case& k : cases) {
    ArchiveObjectRecord e;
    e.name = k.name;
    e.classId = Particle::Emitter::kClassId;
    e.parent = k.parent;
    e.properties.push_back({"EmitRate", k.rate});
    e.properties.push_back({"Spread", "20"});
    c.objects.push_back(e);
  }
  std::vector<uint8> bytes;
  ASSERT_TRUE(WriteArchive(c, bytes));
  Archive archive;
  ASSERT_EQ(archive.BeginLoad(bytes.data(), bytes.size(), nullptr), kArchiveOk);
  auto* pack = dynamic_cast<CResourcePack*>(archive.GetDynamicObject(CResourcePack::kClassId));
  ASSERT_NE(pack, nullptr);
  archive.EndLoad();
  auto* system = dynamic_cast<Particle::CParticleSystem*>(pack->GetObjects().Find(Hash64("DustA")));
  ASSERT_NE(system, nullptr);
  for (const Case& k : cases) {
    auto* emitter = dynamic_cast<Particle::Emitter*>(pack->GetObjects().Find(Hash64(k.name)));
    ASSERT_NE(emitter, nullptr) << k.name << ": an emitter, not a plain object of its class";
    EXPECT_FLOAT_EQ(emitter->GetParameter().rate, k.expected) << k.name;
    EXPECT_FLOAT_EQ(emitter->GetEmissionRate(), k.expected) << k.name;
    EXPECT_EQ(system->HasEmitter(emitter), k.parent == 0) << k.name;
  }
  pack->Release();
}

TEST_F(SceneArchive, BuildsParticleSystemsTessellatedTilesAndMaterialsOnTheirEffects) {
  Write("Fx/Grass.fx", "technique Grass 1\ntechnique Grass_NoShadows 1\nparam g_mWorld\n");
  std::vector<uint8> bytes;
  ASSERT_TRUE(WriteArchive(SceneContent(), bytes));
  Archive archive;
  ASSERT_EQ(archive.BeginLoad(bytes.data(), bytes.size(), nullptr), kArchiveOk);
  auto* pack = dynamic_cast<CResourcePack*>(archive.GetDynamicObject(CResourcePack::kClassId));
  ASSERT_NE(pack, nullptr);
  archive.EndLoad();

  Material* grass = pack->GetMaterials().Find(Hash64("GrassMat"));
  ASSERT_NE(grass, nullptr);
  ASSERT_NE(grass->GetEffect(), nullptr);
  EXPECT_TRUE(grass->GetEffect()->HasTechnique("Grass_NoShadows"));
  EXPECT_EQ(grass->GetTechniqueName(), "Grass");

  auto* a = dynamic_cast<Particle::CParticleSystem*>(pack->GetObjects().Find(Hash64("DustA")));
  auto* b = dynamic_cast<Particle::CParticleSystem*>(pack->GetObjects().Find(Hash64("DustB")));
  ASSERT_TRUE(a != nullptr && b != nullptr);
  EXPECT_EQ(a->GetClassID(), kClassParticleSystem);
  EXPECT_EQ(a->GetBudget(), 200u);
  EXPECT_FLOAT_EQ(a->GetDescriptor().emitRate, 40.0f);
  EXPECT_FLOAT_EQ(a->GetDescriptor().life, 1.5f);
  // One particle material for both, named after the mesh's material, drawing the mesh once.
  ASSERT_NE(a->GetParticleMaterial(), nullptr);
  EXPECT_EQ(a->GetParticleMaterial(), b->GetParticleMaterial());
  EXPECT_STREQ(a->GetParticleMaterial()->GetName(), "DustMat");
  ASSERT_EQ(a->GetParticleMaterial()->GetMeshCount(), 1);
  EXPECT_EQ(a->GetParticleMaterial()->GetMeshAt(0), a->GetMesh());
  EXPECT_STREQ(a->GetProperty("GameTags"), "IsDust");

  auto* tile = dynamic_cast<CLODModel3d*>(pack->GetObjects().Find(Hash64("Tile")));
  ASSERT_NE(tile, nullptr);
  auto* controller = dynamic_cast<TessellatedHMeshController*>(tile->GetControllerById(TessellatedHMeshController::kClassId));
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->GetLODCount(), 2);
  EXPECT_EQ(controller->GetRect()[0], -20.0f);
  EXPECT_EQ(controller->GetRect()[3], 20.0f);
  pack->Release();

  // Without its effect file the material loads plain: no effect, no technique.
  std::filesystem::remove("Fx/Grass.fx");
  ASSERT_EQ(archive.BeginLoad(bytes.data(), bytes.size(), nullptr), kArchiveOk);
  pack = dynamic_cast<CResourcePack*>(archive.GetDynamicObject(CResourcePack::kClassId));
  ASSERT_NE(pack, nullptr);
  archive.EndLoad();
  grass = pack->GetMaterials().Find(Hash64("GrassMat"));
  ASSERT_NE(grass, nullptr);
  EXPECT_EQ(grass->GetEffect(), nullptr);
  EXPECT_TRUE(grass->GetTechniqueName().empty());
  pack->Release();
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

// A copy of an effect's definition is what a fresh load of its file makes, whatever was done with the
// effect it was copied from.
TEST_F(SceneArchive, AnEffectsDefinitionCopyIsWhatAFreshLoadOfItsFileMakes) {
  Write("Fx/Copied.fx",
        "technique Main 2\nparam g_Colour\ntechnique Shadow 1\nparam g_Map\nparam Main\nresource g_Lights\n"
        "resource 0x62C89401\n");
  EffectWrapper* used = EffectWrapper::Load("Fx/Copied.fx");
  ASSERT_NE(used, nullptr);
  const float rgba[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  ITexture* map = NewObject<ITexture2d>("Map", 4, 4, 1, 0);
  ASSERT_TRUE(used->SetFloat4(used->GetParameterHandle("g_Colour"), rgba));
  ASSERT_TRUE(used->SetTexture("g_Map", map));
  ASSERT_EQ(used->BeginTechnique(nullptr, "Main"), 2);
  used->BeginPass(1);

  EffectWrapper* copy = used->CloneDefinition();
  EffectWrapper* fresh = EffectWrapper::Load("Fx/Copied.fx");
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(copy->GetRefCount(), 1);
  EXPECT_EQ(copy->GetFileName(), fresh->GetFileName());
  EXPECT_EQ(copy->GetResourceSemantics(), fresh->GetResourceSemantics());
  ASSERT_EQ(copy->GetTechniqueCount(), fresh->GetTechniqueCount());
  for (int i = 0; i < fresh->GetTechniqueCount(); ++i) {
    EXPECT_STREQ(copy->GetTechniqueNameAt(i), fresh->GetTechniqueNameAt(i));
    EXPECT_EQ(copy->GetPassCount(fresh->GetTechniqueNameAt(i)), fresh->GetPassCount(fresh->GetTechniqueNameAt(i)));
  }
  for (const char* name : {"Main", "Shadow", "g_Colour", "g_Map", "g_Lights"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(copy->GetTechniqueHandle(name), fresh->GetTechniqueHandle(name));
    EXPECT_EQ(copy->GetParameterHandle(name), fresh->GetParameterHandle(name));
    EXPECT_EQ(copy->HasParam(name), fresh->HasParam(name));
    std::vector<float> values{9.0f};
    EXPECT_EQ(copy->GetFloats(name, values), fresh->HasParam(name));
    if (fresh->HasParam(name)) {
      EXPECT_TRUE(values.empty()) << "no value of the used effect";
    }
    EXPECT_EQ(copy->GetTexture(name), nullptr);
  }
  for (uint32 handle = 0; handle <= 6; ++handle) {
    EXPECT_EQ(copy->BeginTechnique(nullptr, handle, 0), fresh->BeginTechnique(nullptr, handle, 0)) << handle;
    copy->EndTechnique();
    fresh->EndTechnique();
  }
  EXPECT_EQ(copy->GetCurrentTechnique(), "");
  EXPECT_EQ(copy->GetCurrentPass(), -1);

  // The copy's handles reach its own values, not the used effect's.
  const float red[4] = {1, 0, 0, 1};
  ASSERT_TRUE(copy->SetFloat4(copy->GetParameterHandle("Main"), red));
  std::vector<float> values;
  ASSERT_TRUE(copy->GetFloats("Main", values));
  EXPECT_EQ(values, std::vector<float>(red, red + 4));
  ASSERT_TRUE(used->GetFloats("Main", values));
  EXPECT_TRUE(values.empty());
  ASSERT_TRUE(used->GetFloats("g_Colour", values));
  EXPECT_EQ(values, std::vector<float>(rgba, rgba + 4));
  EXPECT_EQ(used->GetTexture("g_Map"), map);
  used->EndPass();
  used->EndTechnique();
  fresh->Release();
  copy->Release();
  used->Release();
  map->Release();
}

// A texture takes its sizes, levels and format from its file's header; a file too short for its header,
// or missing, gives none.
TEST_F(SceneArchive, ATextureFileGivesItsHeadersSizesLevelsAndFormat) {
  const auto bytesOf = [](const std::vector<uint8>& bytes, size_t keep) {
    return std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(keep, bytes.size())));
  };
  std::vector<uint8> dds;
  WriteDds({64, 32, 7, MakeFourCC('D', 'X', 'T', '5')}, dds, 5000);
  std::vector<uint8> tga;
  WriteTga(8, 4, tga);
  Write("Tex/Full.dds", bytesOf(dds, dds.size()));
  Write("Tex/HeaderOnly.dds", bytesOf(dds, kDdsHeaderSize));
  Write("Tex/Short.dds", bytesOf(dds, kDdsHeaderSize - 1));
  Write("Tex/Empty.dds", "");
  Write("Tex/Picture.tga", bytesOf(tga, tga.size()));
  Write("Tex/Tiny.tga", bytesOf(tga, kTgaHeaderSize));
  Write("Tex/Cut.tga", bytesOf(tga, kTgaHeaderSize - 1));
  struct Case {
    const char* path;
    bool made;
    uint32 width, height, levels, format;
  };
  const Case cases[] = {{"Tex/Full.dds", true, 64, 32, 7, MakeFourCC('D', 'X', 'T', '5')},
                        {"Tex/HeaderOnly.dds", true, 64, 32, 7, MakeFourCC('D', 'X', 'T', '5')},
                        {"Tex/Short.dds", false, 0, 0, 0, 0},
                        {"Tex/Empty.dds", false, 0, 0, 0, 0},
                        {"Tex/Missing.dds", false, 0, 0, 0, 0},
                        {"Tex/Picture.tga", true, 8, 4, 1, kTextureFormatRgba},
                        {"Tex/Tiny.tga", true, 8, 4, 1, kTextureFormatRgba},
                        {"Tex/Cut.tga", false, 0, 0, 0, 0}};
  CRenderDevice device;
  for (const Case& c : cases) {
    const int before = device.GetCreatedTextureCount();
    ITexture* texture = device.CreateTextureFromFile(c.path, "T", 4, 3, 0, 1);
    ASSERT_EQ(texture != nullptr, c.made) << c.path;
    EXPECT_EQ(device.GetCreatedTextureCount(), before + (c.made ? 1 : 0)) << c.path;
    if (texture == nullptr) continue;
    EXPECT_EQ(texture->GetWidth(), c.width) << c.path;
    EXPECT_EQ(texture->GetHeight(), c.height) << c.path;
    EXPECT_EQ(texture->GetLevelCount(), c.levels) << c.path;
    EXPECT_EQ(texture->GetFormat(), c.format) << c.path;
    texture->Release();
  }
  EXPECT_EQ(device.CreateTextureFromFile(nullptr, "T", 4, 3, 0, 1), nullptr);
  EXPECT_EQ(device.CreateTextureFromFile("", "T", 4, 3, 0, 1), nullptr);
}

int g_testBehavioursAlive = 0;

class TestParticleBehaviour : public KIV::Particle::IBehaviour {
 public:
  static constexpr KIV::uint32 kClassId = 0x5EB1A0C3u;
  TestParticleBehaviour() { ++g_testBehavioursAlive; }
  ~TestParticleBehaviour() override { --g_testBehavioursAlive; }
  KIV::uint32 GetClassID() const override { return kClassId; }
  const char* GetName() const override { return "TestParticleBehaviour"; }
};

KIV::Particle::IBehaviour* CreateTestParticleBehaviour() { return KIV::NewObject<TestParticleBehaviour>(); }

TEST(Particles, BehavioursAreCreatedByClassFromTheEngineRegistry) {
  using KIV::Particle::BehaviourFactory;
  using KIV::Particle::BehaviourRegistry;
  EXPECT_EQ(BehaviourFactory::Create(TestParticleBehaviour::kClassId), nullptr);

  BehaviourRegistry::GetInstance().Register(TestParticleBehaviour::kClassId, &CreateTestParticleBehaviour);
  KIV::Particle::IBehaviour* behaviour = BehaviourFactory::Create(TestParticleBehaviour::kClassId);
  ASSERT_NE(behaviour, nullptr);
  EXPECT_EQ(behaviour->GetClassID(), TestParticleBehaviour::kClassId);
  EXPECT_EQ(behaviour->GetRefCount(), 1);
  EXPECT_EQ(g_testBehavioursAlive, 1);
  behaviour->Release();
  EXPECT_EQ(g_testBehavioursAlive, 0);
  EXPECT_EQ(BehaviourFactory::Create(TestParticleBehaviour::kClassId + 1), nullptr);
  BehaviourRegistry::Instance().Unregister(TestParticleBehaviour::kClassId);
}

TEST(Particles, AFileBuildsOneSystemPerDescriptionAndBadFilesAreRefused) {
  const std::string good =
      "<ParticleFile><System Name=\"Dust\" MaxParticles=\"200\" EmitRate=\"4\" Texture=\"Soft\" Category=\"Dust\"/>"
      "<System Name=\"Mud\"/><System Name=\"Smoke\" Texture=\"Soft\"/></ParticleFile>";
  Particle::XMLDescriptor descriptor;
  ASSERT_TRUE(Particle::Factory::ParseXmlText(good.data(), good.size(), descriptor));
  ASSERT_EQ(descriptor.systems.size(), 3u);
  CWorld* world = CWorldManager::Create(CWorld::kContainerClassId);
  ASSERT_NE(world, nullptr);
  Particle::CreationParam param;
  param.scale = 0.5f;
  ASSERT_TRUE(Particle::Factory::ImportFromDescriptor(descriptor, world, param));
  ASSERT_EQ(world->GetObjects().GetCount(), 3);
  auto* dust = dynamic_cast<Particle::CParticleSystem*>(world->GetObjects().GetAt(0));
  auto* mud = dynamic_cast<Particle::CParticleSystem*>(world->GetObjects().GetAt(1));
  auto* smoke = dynamic_cast<Particle::CParticleSystem*>(world->GetObjects().GetAt(2));
  ASSERT_NE(dust, nullptr);
  ASSERT_NE(mud, nullptr);
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(dust->GetBudget(), 100u);
  // The category is the flag a world's passes take the system by; one material per texture.
  const GVariant* category = dust->FindUserProperty(Hash64("KIV_Category"));
  ASSERT_NE(category, nullptr);
  EXPECT_STREQ(category->GetString().c_str(), "Dust");
  EXPECT_EQ(mud->FindUserProperty(Hash64("KIV_Category")), nullptr);
  ASSERT_NE(dust->GetParticleMaterial(), nullptr);
  EXPECT_STREQ(dust->GetParticleMaterial()->GetName(), "Soft");
  EXPECT_EQ(smoke->GetParticleMaterial(), dust->GetParticleMaterial());
  EXPECT_EQ(mud->GetParticleMaterial(), nullptr);
  world->Release();

  const std::string bad[] = {"<Other/>", "<ParticleFile><System/></ParticleFile>",
                       "<ParticleFile><System Name=\"A\" MaxParticles=\"0\"/></ParticleFile>",
                       "<ParticleFile><System Name=\"A\" EmitRate=\"-1\"/></ParticleFile>",
                       "<ParticleFile><System Name=\"A\" Life=\"nan\"/></ParticleFile>", "<ParticleFile>",
                       "<ParticleFile><System Name=\"A\" Category=\"" + std::string(1100, 'c') + "\"/></ParticleFile>"};
  for (const std::string& text : bad) {
    EXPECT_FALSE(Particle::Factory::ParseXmlText(text.data(), text.size(), descriptor)) << text;
    EXPECT_TRUE(descriptor.systems.empty());
  }
}

// A full system drops the rest of a step's particles at once: an emitter driven to an enormous rate
// fills the budget and the step returns (it used to count the dropped particles off one by one).
TEST(Particles, AFullSystemDropsTheRestOfAHugeEmissionAndKeepsItsBudget) {
  Particle::SystemDescriptor descriptor;
  descriptor.life = 10.0f;
  auto* system = NewObject<Particle::CParticleSystem>(descriptor, 10u);
  auto* a = NewObject<Particle::Emitter>("A");
  auto* b = NewObject<Particle::Emitter>("B");
  a->SetEmissionRate(9.0e7f);
  b->SetEmissionRate(25.0f);
  system->AddEmitter(a);
  system->AddEmitter(b);
  system->Step(nullptr, 0.0f, 0.1f, 1.0f);
  EXPECT_EQ(a->GetEmittedCount(), 10u) << "only what fit was emitted";
  EXPECT_EQ(b->GetEmittedCount(), 0u);
  for (int step = 0; step < 200; ++step) {
    system->Step(nullptr, 0.0f, 0.1f, 1.0f);
    ASSERT_LE(a->GetParticleCount() + b->GetParticleCount(), 10u) << step;
  }
  system->Release();
  a->Release();
  b->Release();
}

// An emitter feeds one system at a time: a second system taking it too would age, move and show
// its particles a second time each frame. Given back, or freed by its system's end, it may feed another.
TEST(Particles, AnEmitterFeedsOneSystemAtATime) {
  Particle::SystemDescriptor descriptor;
  descriptor.emitRate = 0.0f;
  auto* first = NewObject<Particle::CParticleSystem>(descriptor, 10u);
  auto* second = NewObject<Particle::CParticleSystem>(descriptor, 10u);
  auto* emitter = NewObject<Particle::Emitter>("E");
  emitter->SetEmissionRate(10.0f);
  ASSERT_TRUE(first->AddEmitter(emitter));
  EXPECT_FALSE(first->AddEmitter(emitter));
  EXPECT_FALSE(second->AddEmitter(emitter));
  EXPECT_TRUE(first->HasEmitter(emitter));
  EXPECT_FALSE(second->HasEmitter(emitter));
  EXPECT_EQ(second->GetNumEmitters(), 0);
  first->Step(nullptr, 0.0f, 0.1f, 1.0f);
  second->Step(nullptr, 0.0f, 0.1f, 1.0f);
  EXPECT_EQ(emitter->GetParticleCount(), 1u) << "stepped by its own system only";
  EXPECT_EQ(emitter->GetParticlePositions()[3], 0.0f);
  EXPECT_EQ(second->GetParticleCount(), 0u);

  EXPECT_FALSE(second->RemoveEmitter(emitter));
  ASSERT_TRUE(first->RemoveEmitter(emitter));
  EXPECT_FALSE(first->HasEmitter(emitter));
  ASSERT_TRUE(second->AddEmitter(emitter));
  EXPECT_FALSE(first->AddEmitter(emitter));
  second->Release();  // the emitter outlives it and is free again
  EXPECT_TRUE(first->AddEmitter(emitter));
  EXPECT_TRUE(first->HasEmitter(emitter));
  first->Release();
  emitter->Release();
}

// A system whose emitters have all fallen idle is passed over by its steps; each way an emitter
// gets work again (a rate, another emitter's parameters, being taken in carrying particles) brings
// the system's steps back, and while idle the system shows nothing, not even particles placed on it.
TEST(Particles, AnIdleSystemStepsAgainOnceAnEmitterGetsWork) {
  struct Case {
    const char* name;
    std::function<void(Particle::CParticleSystem&, Particle::Emitter& own, Particle::Emitter& source)> wake;
  };
  const std::vector<Case> cases = {
      {"rate", [](Particle::CParticleSystem&, Particle::Emitter& own, Particle::Emitter&) { own.SetEmissionRate(10.0f); }},
      {"rate and spread",
       [](Particle::CParticleSystem&, Particle::Emitter& own, Particle::Emitter&) { own.SetEmissionRate(10.0f, 2.0f); }},
      {"parameters of another", [](Particle::CParticleSystem&, Particle::Emitter& own, Particle::Emitter& source) {
         source.SetEmissionRate(10.0f);
         ASSERT_TRUE(own.Init(source));
       }},
      {"an emitter with a rate taken in", [](Particle::CParticleSystem& system, Particle::Emitter&, Particle::Emitter& source) {
         source.SetEmissionRate(10.0f);
         ASSERT_TRUE(system.AddEmitter(&source));
       }},
      // Its particle is emitted in the other system, whose mark on it must not come along.
      {"an emitter carrying particles taken in", [](Particle::CParticleSystem& system, Particle::Emitter&, Particle::Emitter& source) {
         auto* other = NewObject<Particle::CParticleSystem>(system.GetDescriptor(), 100u);
         // Released however the case ends, a failed assertion included.
         const std::unique_ptr<Particle::CParticleSystem, void (*)(Particle::CParticleSystem*)> release(
             other, [](Particle::CParticleSystem* s) { s->Release(); });
         ASSERT_TRUE(other->AddEmitter(&source));
         source.SetEmissionRate(10.0f);
         other->Step(nullptr, 0.0f, 0.1f, 1.0f);
         source.SetEmissionRate(0.0f);
         ASSERT_TRUE(other->RemoveEmitter(&source));
         ASSERT_EQ(source.GetParticleCount(), 1u);
         ASSERT_TRUE(system.AddEmitter(&source));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Particle::SystemDescriptor descriptor;
    descriptor.life = 0.25f;
    auto* system = NewObject<Particle::CParticleSystem>(descriptor, 100u);
    auto* own = NewObject<Particle::Emitter>("Own");
    auto* source = NewObject<Particle::Emitter>("Source");
    ASSERT_TRUE(system->AddEmitter(own));
    // One particle, aged out, then steps with nothing to do.
    own->SetEmissionRate(10.0f);
    system->Step(nullptr, 0.0f, 0.1f, 1.0f);
    ASSERT_EQ(system->GetParticleCount(), 1u);
    own->SetEmissionRate(0.0f);
    for (int step = 0; step < 5; ++step) system->Step(nullptr, 0.0f, 0.1f, 1.0f);
    ASSERT_EQ(system->GetParticleCount(), 0u);
    system->SetParticles({1.0f, 2.0f, 3.0f});
    system->Step(nullptr, 0.0f, 0.1f, 1.0f);
    EXPECT_TRUE(system->GetPositions().empty()) << "an idle system shows what its emitters hold";

    c.wake(*system, *own, *source);
    system->Step(nullptr, 0.0f, 0.1f, 1.0f);
    EXPECT_EQ(system->GetParticleCount(), 1u) << "the system stepped its emitter again";
    EXPECT_EQ(system->GetPositions().size(), 3u);
    EXPECT_EQ(own->GetParticleCount() + source->GetParticleCount(), 1u);
    system->Release();
    own->Release();
    source->Release();
  }
}

// The particles drawn are ordered by their depth along the view: nearest first, or farthest first
// for the reversed direction; particles at the same depth keep the order they were emitted in.
TEST(Particles, RenderDataSortsByDepthAndKeepsTheEmissionOrderOfEqualDepths) {
  Particle::SystemDescriptor descriptor;
  descriptor.life = 10.0f;
  auto* system = NewObject<Particle::CParticleSystem>(descriptor, 10u);
  const float places[4][3] = {{2.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 0.0f}};
  std::vector<Particle::Emitter*> emitters;
  for (const auto& at : places) {
    auto* emitter = NewObject<Particle::Emitter>("E");
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, at[0], at[1], at[2], 1};
    emitter->SetLocalMatrix(matrix);
    emitter->SetEmissionRate(15.0f);
    ASSERT_TRUE(system->AddEmitter(emitter));
    emitters.push_back(emitter);
  }
  system->Step(nullptr, 0.0f, 0.1f, 1.0f);
  Particle::RenderData data;
  data.Append(*system);
  ASSERT_EQ(data.GetCount(), 4u);
  const float plane[4] = {1.0f, 0.0f, 0.0f, 0.0f};
  const struct {
    float direction;
    float x[4];
    float y[4];
  } cases[] = {{1.0f, {1, 1, 2, 3}, {1, 2, 0, 0}}, {-1.0f, {3, 2, 1, 1}, {0, 0, 1, 2}}};
  for (const auto& c : cases) {
    Particle::RenderData sorted;
    sorted.Append(*system);
    sorted.Sort(plane, c.direction);
    ASSERT_EQ(sorted.GetCount(), 4u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(sorted.GetPositions()[3 * i], c.x[i]) << "direction " << c.direction << ", particle " << i;
      EXPECT_EQ(sorted.GetPositions()[3 * i + 1], c.y[i]) << "direction " << c.direction << ", particle " << i;
    }
  }
  system->Release();
  for (auto* emitter : emitters) emitter->Release();
}

// A few, tens or hundreds of particles over a few shared depths, both zeros, tiny and huge distances, on
// either side of the plane, in no order or in rising, falling and interleaved runs with ties, or a few
// ulps apart in no order (keys differing in their lowest byte alone) or up to a few hundred ulps apart
// in pairs swapped (keys differing in their lowest two bytes), or hundreds a few ulps apart in falling
// order (far too many out of order for the sort's last step, which then sorts them another way), or
// spread over a few octaves as a view's particles are, alone or with every other one in a cluster a few
// hundred ulps apart (the radix digits then start above the key's lowest byte): the sorted order is
// exactly that of a stable comparison sort of the same depths, for both directions; a plane that gives
// no number keeps the comparison sort's answer too.
TEST(Particles, RenderDataSortsLikeAStableSortOfTheSameDepths) {
  const float xs[] = {0.0f, -0.0f, 1.0f, -1.0f, 2.5f, 1e-40f, -1e-40f, 3e30f, -3e30f, 0.5f, -0.25f, 7.0f};
  const float nan = std::nanf("");
  const float planes[][4] = {{1.0f, 0.0f, 0.0f, 0.0f}, {1.0f, -0.0f, -0.0f, -0.0f}, {-1.0f, 0.5f, 0.0f, 2.0f},
                             {0.25f, 0.0f, -1.0f, 0.5f}, {1.0f, nan, 0.0f, 0.0f}};
  enum Layout {
    kScattered,
    kRisingInThrees,
    kFallingInThrees,
    kFallingRunsOfFive,
    kOneValue,
    kUlpsPairsSwapped,
    kUlpsApart,
    kUlpsFalling,
    kOctaves,
    kOctavesAndCluster
  };
  for (const Layout layout : {kScattered, kRisingInThrees, kFallingInThrees, kFallingRunsOfFive, kOneValue,
                              kUlpsPairsSwapped, kUlpsApart, kUlpsFalling, kOctaves, kOctavesAndCluster}) {
    // Keys are made four at a time, the radix sort takes over past 256 particles and places two a turn.
    for (const uint32 count : {1u, 2u, 3u, 40u, 42u, 256u, 257u, 300u, 301u, 303u}) {
      Particle::SystemDescriptor descriptor;
      descriptor.life = 10.0f;
      auto* system = NewObject<Particle::CParticleSystem>(descriptor, 400u);
      std::vector<Particle::Emitter*> emitters;
      unsigned seed = 12345u;
      for (uint32 i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        const float spread = 0.5f + 60.0f * static_cast<float>((seed >> 8) % 4096u) / 4096.0f;
        const float x = layout == kOctaves             ? spread
                        : layout == kOctavesAndCluster ? (i % 2 == 0 ? spread : 10.0f + 1e-4f * static_cast<float>((seed >> 16) % 50u))
                        : layout == kScattered         ? xs[(seed >> 16) % (sizeof xs / sizeof xs[0])]
                        : layout == kRisingInThrees    ? static_cast<float>(i / 3)
                        : layout == kFallingInThrees   ? static_cast<float>((count - i) / 3)
                        : layout == kFallingRunsOfFive ? 0.5f * static_cast<float>(i / 5) - static_cast<float>(i % 5)
                        : layout == kOneValue          ? 2.0f
                        : layout == kUlpsPairsSwapped  ? 2.0f + 2.4e-7f * static_cast<float>(i ^ 1u)
                        : layout == kUlpsApart         ? 2.0f + 2.4e-7f * static_cast<float>((seed >> 16) % 40)
                                                       : 2.0f + 2.4e-7f * static_cast<float>(count - i);
        const float y = static_cast<float>(i % 7);
        const float z = static_cast<float>(i % 5) - 2.0f;
        auto* emitter = NewObject<Particle::Emitter>("E");
        const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
        emitter->SetLocalMatrix(matrix);
        emitter->SetEmissionRate(15.0f);
        ASSERT_TRUE(system->AddEmitter(emitter));
        emitters.push_back(emitter);
      }
      system->Step(nullptr, 0.0f, 0.1f, 1.0f);
      for (const auto& plane : planes) {
        for (const float direction : {1.0f, -1.0f}) {
          Particle::RenderData data;
          data.Append(*system);
          ASSERT_EQ(data.GetCount(), count);
          const std::vector<float> before = data.GetPositions();
          std::vector<std::pair<float, uint32>> keys;
          for (uint32 i = 0; i < count; ++i) {
            const float* q = &before[3 * i];
            keys.push_back({direction * (plane[0] * q[0] + plane[1] * q[1] + plane[2] * q[2] + plane[3]), i});
          }
          std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
          data.Sort(plane, direction);
          ASSERT_EQ(data.GetCount(), count);
          const std::vector<float>& after = data.GetPositions();
          for (uint32 i = 0; i < count; ++i) {
            ASSERT_EQ(std::memcmp(&after[3 * i], &before[3 * keys[i].second], 3 * sizeof(float)), 0)
                << "layout " << layout << ", " << count << " particles, plane " << plane[0] << " " << plane[1] << " "
                << plane[3] << ", direction " << direction << ", place " << i;
          }
        }
      }
      system->Release();
      for (auto* emitter : emitters) emitter->Release();
    }
  }
}

// Particles behind the plane go from the last one back, stopping at the first in front of it (or on
// it), and one particle always stays.
TEST(Particles, RenderDataDropsTheTrailBehindThePlaneButKeepsOneParticle) {
  const float plane[4] = {0.0f, 0.0f, 1.0f, -1.0f};  // in front: z >= 1
  const struct {
    std::vector<float> z;
    uint32 kept;
  } cases[] = {{{}, 0}, {{-5}, 1}, {{3, 2}, 2}, {{3, -1, 1, 0.5f, -2}, 3}, {{-1, 4, -3, -4}, 2}, {{-1, -2, -3}, 1}};
  for (const auto& c : cases) {
    std::vector<float> positions;
    for (const float z : c.z) positions.insert(positions.end(), {0.0f, 0.0f, z});
    Particle::SystemDescriptor descriptor;
    auto* system = NewObject<Particle::CParticleSystem>(descriptor, 10u);
    system->SetParticles(positions);
    Particle::RenderData data;
    data.Append(*system);
    data.DropBehind(plane);
    ASSERT_EQ(data.GetCount(), c.kept) << c.z.size() << " particles";
    EXPECT_TRUE(std::equal(data.GetPositions().begin(), data.GetPositions().end(), positions.begin()));
    system->Release();
  }
}

// The pass sorts and drops in one call, which leaves the particles behind the plane out of the sort:
// over scattered and run layouts on both sides of a plane, on it, all behind it and with no number,
// and counts on both sides of the radix sort's limit before and after the drop, it keeps exactly the
// particles of Sort then DropBehind in their order.
TEST(Particles, RenderDataSortAndDropBehindKeepsWhatSortThenDropBehindKeeps) {
  const float nan = std::nanf("");
  const float xs[] = {0.0f, -0.0f, 1.0f, -1.0f, 2.5f, 1e-40f, -1e-40f, 3e30f, -3e30f, 0.5f, -0.25f, 7.0f};
  const float planes[][4] = {{0.0f, 0.0f, 1.0f, -1.0f}, {1.0f, 0.0f, 0.0f, 0.0f},  {-1.0f, 0.5f, 0.0f, 2.0f},
                             {0.0f, 0.0f, 1.0f, -50.0f}, {0.0f, 0.0f, -1.0f, 0.0f}, {1.0f, nan, 0.0f, 0.0f}};
  enum Layout { kScattered, kRuns, kOneValue };
  for (const Layout layout : {kScattered, kRuns, kOneValue}) {
    for (const uint32 count : {1u, 2u, 3u, 5u, 40u, 256u, 257u, 301u, 600u}) {
      std::vector<float> positions;
      unsigned seed = 987u;
      for (uint32 i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        const float x = layout == kScattered ? xs[(seed >> 16) % (sizeof xs / sizeof xs[0])] : static_cast<float>(i % 11) - 5.0f;
        // Runs of 37 on one side of z = 1, then on the other, some on it.
        const float z = layout == kOneValue ? 1.0f : layout == kRuns ? ((i / 37) % 2 == 0 ? 3.0f : -2.0f) + static_cast<float>(i % 3) - 1.0f
                                                                     : static_cast<float>(i % 5) - 2.0f;
        positions.insert(positions.end(), {x, static_cast<float>(i % 7), z});
      }
      Particle::SystemDescriptor descriptor;
      auto* system = NewObject<Particle::CParticleSystem>(descriptor, 1000u);
      system->SetParticles(positions);
      for (const auto& plane : planes) {
        // A direction so small that its products with tiny distances come to zero: those behind the plane
        // have no depth above zero, so only DropBehind after the sort finds them.
        for (const float direction : {1.0f, -1.0f, -1e-10f}) {
          Particle::RenderData expected, data;
          expected.Append(*system);
          data.Append(*system);
          expected.Sort(plane, direction);
          expected.DropBehind(plane);
          data.SortAndDropBehind(plane, direction);
          ASSERT_EQ(data.GetCount(), expected.GetCount()) << "layout " << layout << ", " << count << " particles, direction " << direction;
          EXPECT_EQ(std::memcmp(data.GetPositions().data(), expected.GetPositions().data(), data.GetPositions().size() * sizeof(float)), 0)
              << "layout " << layout << ", " << count << " particles, plane " << plane[0] << " " << plane[2] << " " << plane[3]
              << ", direction " << direction;
          // Again with the working blocks the first call left: the same.
          data.Clear();
          data.Append(*system);
          data.SortAndDropBehind(plane, direction);
          ASSERT_EQ(data.GetCount(), expected.GetCount());
          EXPECT_EQ(std::memcmp(data.GetPositions().data(), expected.GetPositions().data(), data.GetPositions().size() * sizeof(float)), 0);
        }
      }
      system->Release();
    }
  }
}

// Without the order: over the same layouts, planes and directions, the particles SortAndDropBehind
// keeps, in the order they were appended. For the direction -1 the drop needs no order; where the
// sort decides (another direction, no number, every particle behind the plane) they are its particles
// in its order.
TEST(Particles, RenderDataDropBehindUnorderedKeepsTheSortsParticlesInTheirAppendedOrder) {
  const float nan = std::nanf("");
  const float xs[] = {0.0f, -0.0f, 1.0f, -1.0f, 2.5f, 1e-40f, -1e-40f, 3e30f, -3e30f, 0.5f, -0.25f, 7.0f};
  const float planes[][4] = {{0.0f, 0.0f, 1.0f, -1.0f}, {1.0f, 0.0f, 0.0f, 0.0f},  {-1.0f, 0.5f, 0.0f, 2.0f},
                             {0.0f, 0.0f, 1.0f, -50.0f}, {0.0f, 0.0f, -1.0f, 0.0f}, {1.0f, nan, 0.0f, 0.0f}};
  const auto rows = [](const std::vector<float>& positions) {
    std::vector<std::array<float, 3>> out(positions.size() / 3);
    std::memcpy(out.data(), positions.data(), positions.size() * sizeof(float));
    return out;
  };
  const auto sameBits = [](const std::array<float, 3>& a, const std::array<float, 3>& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  const auto bitsBefore = [](const std::array<float, 3>& a, const std::array<float, 3>& b) { return std::memcmp(&a, &b, sizeof a) < 0; };
  enum Layout { kScattered, kRuns, kOneValue, kOneNaN };
  for (const Layout layout : {kScattered, kRuns, kOneValue, kOneNaN}) {
    for (const uint32 count : {1u, 2u, 3u, 5u, 7u, 40u, 257u, 600u}) {
      std::vector<float> positions;
      unsigned seed = 4321u;
      for (uint32 i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        const float x = layout == kScattered ? xs[(seed >> 16) % (sizeof xs / sizeof xs[0])] : static_cast<float>(i % 11) - 5.0f;
        const float z = layout == kOneValue ? 1.0f
                        : layout == kRuns   ? ((i / 37) % 2 == 0 ? 3.0f : -2.0f) + static_cast<float>(i % 3) - 1.0f
                        : layout == kOneNaN && i == count - 1 ? nan
                                                              : static_cast<float>(i % 5) - 2.0f;
        positions.insert(positions.end(), {x, static_cast<float>(i % 7), z});
      }
      Particle::SystemDescriptor descriptor;
      auto* system = NewObject<Particle::CParticleSystem>(descriptor, 1000u);
      system->SetParticles(positions);
      for (const auto& plane : planes) {
        for (const float direction : {-1.0f, 1.0f, -1e-10f}) {
          Particle::RenderData sorted, data;
          sorted.Append(*system);
          sorted.SortAndDropBehind(plane, direction);
          // Twice on one data: the second starts from the working block the first left.
          for (int pass = 0; pass < 2; ++pass) {
            data.Clear();
            data.Append(*system);
            data.DropBehindUnordered(plane, direction);
            const std::string where = "layout " + std::to_string(layout) + ", " + std::to_string(count) + " particles, plane " +
                                      std::to_string(plane[0]) + " " + std::to_string(plane[2]) + " " + std::to_string(plane[3]) +
                                      ", direction " + std::to_string(direction);
            ASSERT_EQ(data.GetCount(), sorted.GetCount()) << where;
            std::vector<std::array<float, 3>> got = rows(data.GetPositions()), want = rows(sorted.GetPositions());
            const std::vector<std::array<float, 3>> all = rows(positions);
            bool ordered = true;  // a subsequence of the appended particles
            size_t at = 0;
            for (const auto& row : got) {
              while (at < all.size() && !sameBits(all[at], row)) ++at;
              ordered = ordered && at < all.size();
              ++at;
            }
            if (direction != -1.0f || (count > 1 && (layout == kOneNaN || std::isnan(plane[1])))) {
              EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin(), sameBits)) << where << ": the sort's order";
              continue;
            }
            EXPECT_TRUE(ordered) << where << ": in the appended order";
            std::sort(got.begin(), got.end(), bitsBefore);
            std::sort(want.begin(), want.end(), bitsBefore);
            EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin(), sameBits)) << where << ": the sort's particles";
          }
        }
      }
      system->Release();
    }
  }
}

// Two emitters at different rates, the slower silent for a while, one never given a rate between them
// and the faster moved between steps: after every step each emitter holds exactly the particles of a
// plain model (aged, moved by their own velocity, the oldest retired past the system's life, the new
// ones at the emitter's place), and the system shows them all in order.
TEST(Particles, EmittersAgeMoveAndRetireTheirParticlesAndTheSystemShowsTheSurvivors) {
  struct Modelled {
    float position[3];
    float velocity[3];
    float age;
  };
  Particle::SystemDescriptor descriptor;
  descriptor.name = "Spray";
  descriptor.life = 0.35f;
  auto* system = NewObject<Particle::CParticleSystem>(descriptor, 100u);
  auto* slow = NewObject<Particle::Emitter>("Slow");
  auto* idle = NewObject<Particle::Emitter>("Idle");  // never given a rate, between the two
  auto* fast = NewObject<Particle::Emitter>("Fast");
  ASSERT_TRUE(system->AddEmitter(slow));
  ASSERT_TRUE(system->AddEmitter(idle));
  ASSERT_TRUE(system->AddEmitter(fast));
  const float slowVelocity[3] = {0.0f, 1.0f, 0.0f};
  const float fastVelocity[3] = {2.0f, 0.0f, -1.0f};
  slow->SetParticleVelocity(slowVelocity);
  fast->SetParticleVelocity(fastVelocity);
  // The slow emitter falls silent for frames 3 to 8: its particles age out, it idles, then emits again.
  struct Source {
    Particle::Emitter* emitter;
    const float* velocity;
    float carry;
    float rate;
    int quietFrom, quietTo;
    std::vector<Modelled> particles;
    float RateAt(int frame) const { return frame >= quietFrom && frame <= quietTo ? 0.0f : rate; }
  } sources[3] = {{slow, slowVelocity, 0.0f, 10.0f, 3, 8, {}},
                  {idle, slowVelocity, 0.0f, 0.0f, 0, 0, {}},
                  {fast, fastVelocity, 0.0f, 30.0f, -1, -1, {}}};
  bool slowIdled = false;
  const float step = 0.1f;
  int retired = 0;
  for (int frame = 0; frame < 12; ++frame) {
    // The fast emitter moves along x and turns about y each step, so every generation of its
    // particles starts elsewhere and flies its own way.
    const float c = std::cos(0.3f * float(frame));
    const float s = std::sin(0.3f * float(frame));
    float matrix[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, float(frame), 0.5f, 3.0f, 1};
    fast->SetLocalMatrix(matrix);
    for (const Source& source : sources) source.emitter->SetEmissionRate(source.RateAt(frame));
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    system->Step(origin, 0.0f, step, 1.0f);
    for (Source& source : sources) {
      std::vector<Modelled> kept;
      for (Modelled m : source.particles) {
        const float age = m.age + step;
        if (age > descriptor.life) {
          ++retired;
          continue;
        }
        for (int a = 0; a < 3; ++a) m.position[a] = m.position[a] + m.velocity[a] * step;
        m.age = age;
        kept.push_back(m);
      }
      source.carry += source.RateAt(frame) * step;
      float world[16];
      source.emitter->ComputeWorldMatrix(world);
      while (source.carry >= 1.0f) {
        source.carry -= 1.0f;
        Modelled m{{world[12], world[13], world[14]}, {0.0f, 0.0f, 0.0f}, 0.0f};
        const float* v = source.velocity;
        for (int a = 0; a < 3; ++a) m.velocity[a] = v[0] * world[a] + v[1] * world[4 + a] + v[2] * world[8 + a];
        kept.push_back(m);
      }
      source.particles = kept;
    }
    slowIdled = slowIdled || sources[0].particles.empty();
    std::vector<float> shown;
    for (const Source& source : sources) {
      const std::vector<float>& held = source.emitter->GetParticlePositions();
      ASSERT_EQ(source.emitter->GetParticleCount(), source.particles.size()) << "frame " << frame;
      ASSERT_EQ(held.size(), 4 * source.particles.size());
      for (size_t i = 0; i < source.particles.size(); ++i) {
        const Modelled& m = source.particles[i];
        for (int a = 0; a < 3; ++a) {
          EXPECT_FLOAT_EQ(held[4 * i + size_t(a)], m.position[a]) << "frame " << frame << " particle " << i;
          shown.push_back(m.position[a]);
        }
        EXPECT_FLOAT_EQ(held[4 * i + 3], m.age) << "frame " << frame << " particle " << i;
      }
    }
    ASSERT_EQ(system->GetPositions().size(), shown.size()) << "frame " << frame;
    for (size_t k = 0; k < shown.size(); ++k) EXPECT_FLOAT_EQ(system->GetPositions()[k], shown[k]) << "frame " << frame;
    EXPECT_EQ(system->GetParticleCount(), shown.size() / 3);
  }
  // The run reached the steady state where particles retire while younger ones stay.
  EXPECT_GT(retired, 20);
  EXPECT_GT(sources[2].particles.size(), 5u);
  EXPECT_TRUE(slowIdled);
  EXPECT_FALSE(sources[0].particles.empty()) << "the slow emitter emits again";
  EXPECT_EQ(idle->GetParticleCount(), 0u);
  system->Release();
  slow->Release();
  idle->Release();
  fast->Release();
}

// Tags each new particle with its emission number (its width), a life and a velocity of its own
// (long and short lives mixed, so particles retire in the middle of the list), and records what every
// later step hands it: which particles, in which order, with which life, velocity and position.
class TaggingParticleBehaviour : public KIV::Particle::IBehaviour {
 public:
  static float LifeOf(int tag) { return tag % 3 == 1 ? 0.15f : (tag % 5 == 0 ? 0.55f : 0.35f); }
  KIV::uint32 GetClassID() const override { return 0x5EB1A0C4u; }
  const char* GetName() const override { return "TaggingParticleBehaviour"; }
  void Step(KIV::Particle::ParticleBatch& batch) override {
    seen.clear();
    for (uint32 i = 0; i < batch.count; ++i) {
      if (batch.positions[4 * i + 3] == 0.0f) {
        const int tag = next++;
        batch.sizes[2 * i] = static_cast<float>(tag);
        batch.sizes[2 * i + 1] = -static_cast<float>(tag);
        batch.lifetimes[i] = LifeOf(tag);
        batch.velocities[3 * i] = static_cast<float>(tag);
        batch.velocities[3 * i + 1] = 1.0f;
        batch.velocities[3 * i + 2] = -static_cast<float>(tag);
        continue;
      }
      seen.push_back({static_cast<int>(batch.sizes[2 * i]), batch.sizes[2 * i + 1], batch.lifetimes[i],
                      {batch.velocities[3 * i], batch.velocities[3 * i + 1], batch.velocities[3 * i + 2]},
                      {batch.positions[4 * i], batch.positions[4 * i + 1], batch.positions[4 * i + 2], batch.positions[4 * i + 3]}});
    }
  }
  struct Seen {
    int tag;
    float height;
    float life;
    float velocity[3];
    float position[4];
  };
  int next = 0;
  std::vector<Seen> seen;
};

// Particles whose lives end out of order: every survivor keeps its own size, life and velocity, the
// survivors stay in emission order, and each stands where its own velocity took it.
TEST(Particles, ParticlesRetiringOutOfOrderLeaveEachSurvivorItsOwnState) {
  Particle::SystemDescriptor descriptor;
  descriptor.life = 1.0f;
  auto* system = NewObject<Particle::CParticleSystem>(descriptor, 100u);
  auto* emitter = NewObject<Particle::Emitter>("E");
  auto* tagging = NewObject<TaggingParticleBehaviour>();
  ASSERT_TRUE(system->AddEmitter(emitter));
  ASSERT_TRUE(system->AddBehaviour(tagging));
  emitter->SetEmissionRate(40.0f);  // four a step
  const float step = 0.1f;
  struct Modelled {
    int tag;
    float x, y, z, age;
  };
  std::vector<Modelled> model;
  int midListRetirements = 0;
  for (int frame = 0; frame < 15; ++frame) {
    system->Step(nullptr, 0.0f, step, 1.0f);
    std::vector<Modelled> kept;
    for (size_t i = 0; i < model.size(); ++i) {
      Modelled m = model[i];
      m.age += step;
      if (m.age > TaggingParticleBehaviour::LifeOf(m.tag)) {
        if (!kept.empty()) ++midListRetirements;  // survivors stand before it
        continue;
      }
      m.x += static_cast<float>(m.tag) * step;
      m.y += step;
      m.z += -static_cast<float>(m.tag) * step;
      kept.push_back(m);
    }
    ASSERT_EQ(tagging->seen.size(), kept.size()) << "frame " << frame;
    for (size_t i = 0; i < kept.size(); ++i) {
      const TaggingParticleBehaviour::Seen& s = tagging->seen[i];
      ASSERT_EQ(s.tag, kept[i].tag) << "frame " << frame << ", place " << i;
      EXPECT_EQ(s.height, -static_cast<float>(s.tag)) << "frame " << frame << ", tag " << s.tag;
      EXPECT_EQ(s.life, TaggingParticleBehaviour::LifeOf(s.tag)) << "frame " << frame << ", tag " << s.tag;
      EXPECT_EQ(s.velocity[0], static_cast<float>(s.tag)) << "frame " << frame << ", tag " << s.tag;
      EXPECT_EQ(s.velocity[1], 1.0f);
      EXPECT_EQ(s.velocity[2], -static_cast<float>(s.tag)) << "frame " << frame << ", tag " << s.tag;
      const float modelled[4] = {kept[i].x, kept[i].y, kept[i].z, kept[i].age};
      for (int lane = 0; lane < 4; ++lane) {
        EXPECT_EQ(s.position[lane], modelled[lane]) << "frame " << frame << ", tag " << s.tag << ", lane " << lane;
      }
    }
    // The system shows the emitter's particles, the ones born this step last.
    ASSERT_EQ(system->GetParticleCount(), kept.size() + 4) << "frame " << frame;
    for (size_t i = 0; i < kept.size(); ++i) {
      const float shown[3] = {kept[i].x, kept[i].y, kept[i].z};
      for (size_t axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(system->GetPositions()[3 * i + axis], shown[axis]) << "frame " << frame << ", axis " << axis;
      }
    }
    for (int born = 0; born < 4; ++born) kept.push_back({tagging->next - 4 + born, 0.0f, 0.0f, 0.0f, 0.0f});
    model = kept;
  }
  EXPECT_GT(midListRetirements, 10) << "particles retired between survivors";
  system->Release();
  emitter->Release();
  tagging->Release();
}

// Emitters with a rate that carry less than a particle for a while are stepped but show none: the
// system shows the particles of the others, each emitter's in turn, whichever of them stand between.
TEST(Particles, ASystemShowsEachEmittersParticlesInTurnPastEmittersThatShowNone) {
  Particle::SystemDescriptor descriptor;
  descriptor.life = 10.0f;
  auto* system = NewObject<Particle::CParticleSystem>(descriptor, 100u);
  // Rates of 1 carry a tenth a step: no particle within the three steps.
  const float rates[] = {1.0f, 10.0f, 1.0f, 1.0f, 20.0f, 1.0f, 30.0f};
  std::vector<Particle::Emitter*> emitters;
  for (size_t i = 0; i < sizeof rates / sizeof rates[0]; ++i) {
    auto* emitter = NewObject<Particle::Emitter>("E");
    const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, static_cast<float>(i), 0.5f, -static_cast<float>(i), 1};
    emitter->SetLocalMatrix(at);
    const float velocity[3] = {0.0f, static_cast<float>(i), 1.0f};
    emitter->SetParticleVelocity(velocity);
    ASSERT_TRUE(system->AddEmitter(emitter));
    emitter->SetEmissionRate(rates[i]);
    emitters.push_back(emitter);
  }
  for (int step = 1; step <= 3; ++step) {
    system->Step(nullptr, 0.0f, 0.1f, 1.0f);
    std::vector<float> shown;
    for (const Particle::Emitter* emitter : emitters) {
      const std::vector<float>& p = emitter->GetParticlePositions();
      for (size_t k = 0; k < p.size(); k += 4) shown.insert(shown.end(), {p[k], p[k + 1], p[k + 2]});
    }
    ASSERT_EQ(shown.size(), 3u * 6u * static_cast<size_t>(step)) << "one, two and three particles a step";
    EXPECT_EQ(system->GetPositions(), shown) << "step " << step;
    EXPECT_EQ(system->GetParticleCount(), shown.size() / 3);
  }
  for (Particle::Emitter* emitter : emitters) emitter->Release();
  system->Release();
}

// Gives each new particle a velocity of its own and a life from the mask: the particles of the
// first generation live 0.3 with their bit (1 without), those of the second 0.1 (0.3 without); and
// records the particles every later step hands it.
class RetireMaskBehaviour : public KIV::Particle::IBehaviour {
 public:
  RetireMaskBehaviour(uint32 mask, int firstGeneration) : mask(mask), firstGeneration(firstGeneration) {}
  static void VelocityOf(int tag, float out[3]) {
    out[0] = static_cast<float>(tag) + 0.5f;
    out[1] = 1.0f - static_cast<float>(tag);
    out[2] = 0.25f * static_cast<float>(tag);
  }
  float LifeOf(int tag) const {
    const bool retires = (mask >> tag & 1u) != 0;
    return tag < firstGeneration ? (retires ? 0.3f : 1.0f) : (retires ? 0.1f : 0.3f);
  }
  KIV::uint32 GetClassID() const override { return 0x5EB1A0C7u; }
  const char* GetName() const override { return "RetireMaskBehaviour"; }
  void Step(KIV::Particle::ParticleBatch& batch) override {
    seen.clear();
    for (uint32 i = 0; i < batch.count; ++i) {
      if (batch.positions[4 * i + 3] != 0.0f) {
        const float* v = &batch.velocities[3 * i];
        seen.push_back({static_cast<int>(batch.sizes[2 * i]), batch.lifetimes[i], {v[0], v[1], v[2]}});
        continue;
      }
      const int tag = next++;
      batch.sizes[2 * i] = static_cast<float>(tag);
      batch.lifetimes[i] = LifeOf(tag);
      VelocityOf(tag, &batch.velocities[3 * i]);
    }
  }
  struct Seen {
    int tag;
    float life;
    float velocity[3];
  };
  uint32 mask;
  int firstGeneration;
  int next = 0;
  std::vector<Seen> seen;
};

// Every pattern of retiring particles over batches of one to nine particles of two ages: the
// survivors close up in their order, each moved by its own velocity from its own place with its own
// age, size and life, and the system shows them.
TEST(Particles, EveryPatternOfRetiringParticlesLeavesTheSurvivorsInOrder) {
  const float step = 0.25f;
  for (int n = 1; n <= 9; ++n) {
    const int first = (n + 1) / 2;  // emitted a step before the others
    for (uint32 mask = 0; mask < (1u << n); ++mask) {
      SCOPED_TRACE(testing::Message() << n << " particles, retiring mask " << mask);
      Particle::SystemDescriptor descriptor;
      auto* system = NewObject<Particle::CParticleSystem>(descriptor, 100u);
      auto* emitter = NewObject<Particle::Emitter>("E");
      auto* behaviour = NewObject<RetireMaskBehaviour>(mask, first);
      ASSERT_TRUE(system->AddEmitter(emitter));
      ASSERT_TRUE(system->AddBehaviour(behaviour));
      emitter->SetEmissionRate(4.0f * static_cast<float>(first));
      system->Step(nullptr, 0.0f, step, 1.0f);
      emitter->SetEmissionRate(4.0f * static_cast<float>(n - first));
      system->Step(nullptr, 0.0f, step, 1.0f);
      ASSERT_EQ(emitter->GetParticleCount(), static_cast<uint32>(n));
      emitter->SetEmissionRate(0.0f);
      behaviour->seen.clear();
      system->Step(nullptr, 0.0f, step, 1.0f);
      std::vector<int> survivors;
      for (int tag = 0; tag < n; ++tag) {
        if ((mask >> tag & 1u) == 0) survivors.push_back(tag);
      }
      ASSERT_EQ(behaviour->seen.size(), survivors.size());
      ASSERT_EQ(emitter->GetParticleCount(), survivors.size());
      ASSERT_EQ(system->GetPositions().size(), 3 * survivors.size());
      const std::vector<float>& held = emitter->GetParticlePositions();
      for (size_t i = 0; i < survivors.size(); ++i) {
        const int tag = survivors[i];
        const RetireMaskBehaviour::Seen& seen = behaviour->seen[i];
        ASSERT_EQ(seen.tag, tag) << "place " << i;
        EXPECT_EQ(seen.life, behaviour->LifeOf(tag)) << "tag " << tag;
        float velocity[3];
        RetireMaskBehaviour::VelocityOf(tag, velocity);
        const bool older = tag < first;
        for (size_t a = 0; a < 3; ++a) {
          EXPECT_EQ(seen.velocity[a], velocity[a]) << "tag " << tag << ", axis " << a;
          const float position = older ? velocity[a] * step + velocity[a] * step : velocity[a] * step;
          EXPECT_EQ(held[4 * i + a], position) << "tag " << tag << ", axis " << a;
          EXPECT_EQ(system->GetPositions()[3 * i + a], position) << "tag " << tag << ", axis " << a;
        }
        EXPECT_EQ(held[4 * i + 3], older ? 2.0f * step : step) << "tag " << tag;
      }
      system->Release();
      emitter->Release();
      behaviour->Release();
    }
  }
}

// A behaviour that sets every particle's size to its own mark, or one that records the sizes it
// finds, counting its steps either way.
class SizingParticleBehaviour : public KIV::Particle::IBehaviour {
 public:
  explicit SizingParticleBehaviour(bool writes) : writes(writes) {}
  KIV::uint32 GetClassID() const override { return writes ? 0x5EB1A0C5u : 0x5EB1A0C6u; }
  const char* GetName() const override { return "SizingParticleBehaviour"; }
  void Step(KIV::Particle::ParticleBatch& batch) override {
    ++steps;
    if (writes) {
      for (uint32 i = 0; i < 2 * batch.count; ++i) batch.sizes[i] = 7.0f;
    } else {
      read.assign(batch.sizes, batch.sizes + 2 * batch.count);
    }
  }
  bool ReadsSizes() const override { return !writes; }
  bool WritesOnlySizes() const override { return writes; }
  bool writes;
  int steps = 0;
  std::vector<float> read;
};

// A step leaves out a behaviour that writes only sizes while none of the system's behaviours reads
// them; once one reads them, every behaviour steps in its order: a reader after the writer finds the
// sizes it wrote, one before it the emitter's size on a new particle and the writer's on an older one.
TEST(Particles, ABehaviourThatWritesOnlySizesStepsOnlyWhileAnotherReadsThem) {
  const struct {
    bool readerFirst;
    std::vector<float> read;
  } cases[] = {{false, {7, 7, 7, 7}}, {true, {7, 7, 0.5f, 0.25f}}};
  for (const auto& c : cases) {
    Particle::SystemDescriptor descriptor;
    descriptor.life = 10.0f;
    auto* system = NewObject<Particle::CParticleSystem>(descriptor, 100u);
    auto* emitter = NewObject<Particle::Emitter>("E");
    const float size[2] = {0.5f, 0.25f};
    emitter->SetParticleSize(size);
    emitter->SetEmissionRate(10.0f);  // one a step
    ASSERT_TRUE(system->AddEmitter(emitter));
    auto* writer = NewObject<SizingParticleBehaviour>(true);
    auto* reader = NewObject<SizingParticleBehaviour>(false);
    if (c.readerFirst) {
      ASSERT_TRUE(system->AddBehaviour(reader));
    }
    ASSERT_TRUE(system->AddBehaviour(writer));
    system->Step(nullptr, 0.0f, 0.1f, 1.0f);
    EXPECT_EQ(writer->steps, c.readerFirst ? 1 : 0) << "reader first " << c.readerFirst;
    if (!c.readerFirst) {
      ASSERT_TRUE(system->AddBehaviour(reader));
    }
    system->Step(nullptr, 0.0f, 0.1f, 1.0f);
    EXPECT_EQ(writer->steps, c.readerFirst ? 2 : 1) << "reader first " << c.readerFirst;
    EXPECT_EQ(reader->read, c.read) << "reader first " << c.readerFirst;
    system->Release();
    emitter->Release();
    writer->Release();
    reader->Release();
  }
  // A behaviour that does not say reads the sizes: the writer steps beside it.
  Particle::SystemDescriptor descriptor;
  auto* system = NewObject<Particle::CParticleSystem>(descriptor, 100u);
  auto* emitter = NewObject<Particle::Emitter>("E");
  emitter->SetEmissionRate(10.0f);
  ASSERT_TRUE(system->AddEmitter(emitter));
  auto* writer = NewObject<SizingParticleBehaviour>(true);
  auto* tagging = NewObject<TaggingParticleBehaviour>();
  ASSERT_TRUE(system->AddBehaviour(writer));
  ASSERT_TRUE(system->AddBehaviour(tagging));
  system->Step(nullptr, 0.0f, 0.1f, 1.0f);
  EXPECT_EQ(writer->steps, 1);
  system->Release();
  emitter->Release();
  writer->Release();
  tagging->Release();
}

// A system without emitters: the particles it emits age, the oldest go past its life and the rest
// keep their places and order.
TEST(Particles, ASystemWithoutEmittersRetiresItsOldestParticlesAndKeepsTheRest) {
  Particle::SystemDescriptor descriptor;
  descriptor.life = 0.45f;
  descriptor.emitRate = 30.0f;  // three a step
  auto* system = NewObject<Particle::CParticleSystem>(descriptor, 100u);
  const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5.0f, 2.0f, -1.0f, 1};
  system->SetLocalMatrix(matrix);
  std::vector<float> all;  // every particle ever emitted, in order
  for (int frame = 0; frame < 12; ++frame) {
    system->Step(nullptr, 0.0f, 0.1f, 1.0f);
    const std::vector<float>& shown = system->GetPositions();
    ASSERT_EQ(shown.size() % 3, 0u);
    // The newest three are this step's; the ones before them, the ones emitted right before.
    const size_t count = shown.size() / 3;
    ASSERT_EQ(system->GetParticleCount(), count);
    const size_t emitted = 3 * static_cast<size_t>(frame + 1);
    ASSERT_EQ(count, std::min<size_t>(emitted, 15u)) << "frame " << frame;  // five steps' worth live
    all.insert(all.end(), shown.end() - 9, shown.end());
    const size_t first = emitted - count;
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), all.begin() + static_cast<long>(3 * first))) << "frame " << frame;
  }
  system->Release();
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

TEST(World, CloneCopiesTreesWithMeshesAndMaterialsOfTheirOwn) {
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
  ASSERT_NE(copy->GetMesh(), nullptr);
  EXPECT_NE(copy->GetMesh(), original->GetMesh());
  EXPECT_EQ(copy->GetMesh()->GetVertexCount(), 24u);
  ASSERT_EQ(copy->GetMesh()->GetMaterialCount(), 1);
  Material* material = copy->GetMesh()->GetMaterialAt(0);
  EXPECT_NE(material, original->GetMesh()->GetMaterialAt(0));
  EXPECT_STREQ(material->GetName(), "Mat");
  EXPECT_EQ(material->GetTexture(0x11u), original->GetMesh()->GetMaterialAt(0)->GetTexture(0x11u));
  float values[4] = {};
  ASSERT_TRUE(material->GetParameter(0x22u, values));
  EXPECT_FLOAT_EQ(values[1], 0.5f);
  EXPECT_EQ(world->GetMaterials().Find(Hash64("Mat")), material);
  EXPECT_EQ(copy->GetChildCount(), 1);
  EXPECT_EQ(world->GetObjects().GetCount(), 2);
  EXPECT_EQ(world->GetTextures().GetCount(), 1);
  world->Release();
  pack->Release();
}

// A model's animators come along with its copy: each copy's animator plays its own copy's object,
// with the model's blended animations and factors, and a time set on one copy leaves the other's.
TEST(World, ClonedAnimatorsDriveTheirOwnCopy) {
  CResourcePack* pack = NewObject<CResourcePack>("Hands");
  CObject3d* hand = NewObject<CObject3d>("HAND");
  pack->GetObjects().Add(hand);
  CAnimation* accelerate = NewObject<CAnimation>("Accelerate", 0.5f, 4);
  CAnimation* brake = NewObject<CAnimation>("Brake", 0.25f, 4);
  pack->GetAnimations().Add(accelerate);
  pack->GetAnimations().Add(brake);
  CAnimator* animator = NewObject<CAnimator>("HAND");
  animator->SetTargetName("HAND");
  animator->AddTarget(hand);
  animator->AddBlendedAnimation(accelerate);
  animator->AddBlendedAnimation(brake);
  animator->SetAnimBlendingFactor(1, 0.5f);
  pack->GetAnimators().Add(animator);

  CWorld* first = CWorldManager::Create(CWorld::kContainerClassId);
  CWorld* second = CWorldManager::Create(CWorld::kContainerClassId);
  for (CWorld* world : {first, second}) {
    ASSERT_TRUE(Helpers::CloneWorldHierarchy(world, pack, 1, nullptr));
    EXPECT_EQ(Helpers::CloneAnimators(world, pack), 1);
  }
  CAnimator* mine = first->GetAnimators().Find(Hash64("HAND"));
  CAnimator* theirs = second->GetAnimators().Find(Hash64("HAND"));
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(theirs, nullptr);
  EXPECT_NE(mine, animator);
  EXPECT_NE(mine, theirs);
  ASSERT_EQ(mine->GetTargetCount(), 1);
  EXPECT_EQ(mine->GetTargetAt(0), first->GetObjects().Find(Hash64("HAND")));
  EXPECT_NE(mine->GetTargetAt(0), hand);
  ASSERT_EQ(mine->GetAnimationsNumber(), 2);
  EXPECT_EQ(mine->GetBlendedAnimation(1), brake);
  EXPECT_FLOAT_EQ(mine->GetAnimBlendingFactor(0), 1.0f);
  EXPECT_FLOAT_EQ(mine->GetAnimBlendingFactor(1), 0.5f);
  EXPECT_FLOAT_EQ(mine->GetAnimEndTime(0), 0.5f);
  ASSERT_TRUE(mine->SetAnimTime(0, 0.3f));
  EXPECT_FLOAT_EQ(theirs->GetAnimTime(0), 0.0f);
  EXPECT_FLOAT_EQ(animator->GetAnimTime(0), 0.0f);
  EXPECT_EQ(Helpers::CloneAnimators(nullptr, pack), 0);
  EXPECT_EQ(Helpers::CloneAnimators(first, nullptr), 0);

  first->Release();
  second->Release();
  animator->Release();
  accelerate->Release();
  brake->Release();
  hand->Release();
  pack->Release();
}

// Two copies of one model are written apart: a value set on one copy's material shows on neither
// the other copy nor the model, and what the model shares between objects and levels each copy shares
// again among its own.
TEST(World, TwoClonesOfOnePackAreWrittenApart) {
  std::vector<uint8> bytes;
  ASSERT_TRUE(WriteArchive(SceneContent(), bytes));
  Archive archive;
  ASSERT_EQ(archive.BeginLoad(bytes.data(), bytes.size(), nullptr), kArchiveOk);
  auto* pack = static_cast<CResourcePack*>(archive.GetDynamicObject(CResourcePack::kClassId));
  archive.EndLoad();
  CWorld* first = CWorldManager::Create(CWorld::kContainerClassId);
  CWorld* second = CWorldManager::Create(CWorld::kContainerClassId);
  ASSERT_TRUE(Helpers::CloneWorldHierarchy(first, pack, 1, nullptr));
  ASSERT_TRUE(Helpers::CloneWorldHierarchy(second, pack, 1, nullptr));
  auto grassOf = [](TManager<CObject3d>& objects) {
    CObject3d* grass = objects.Find(Hash64("Grass"));
    return grass != nullptr && grass->GetMesh() != nullptr ? grass->GetMesh()->GetMaterialAt(0) : nullptr;
  };
  Material* source = grassOf(pack->GetObjects());
  Material* mine = grassOf(first->GetObjects());
  Material* theirs = grassOf(second->GetObjects());
  ASSERT_NE(source, nullptr);
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(theirs, nullptr);
  EXPECT_NE(mine, source);
  EXPECT_NE(mine, theirs);
  EXPECT_EQ(mine->GetTechniqueName(), source->GetTechniqueName()) << "the copy draws alike";
  EXPECT_EQ(mine->GetEffect(), source->GetEffect());

  // The tile draws one mesh at both levels, over the grass's material: so does each copy, with its own.
  auto* tile = dynamic_cast<CLODModel3d*>(first->GetObjects().Find(Hash64("Tile")));
  ASSERT_NE(tile, nullptr);
  ASSERT_EQ(tile->GetLevelCount(), 2);
  EXPECT_EQ(tile->GetLevelMesh(0, 0), tile->GetLevelMesh(1, 0));
  EXPECT_EQ(tile->GetLevelMesh(0, 0)->GetMaterialAt(0), mine);
  EXPECT_EQ(tile->GetLevelMesh(0, 0)->GetBoundingBox().GetMax()[0], 20.0f) << "same geometry";
  EXPECT_EQ(first->GetMaterials().GetCount(), pack->GetMaterials().GetCount());

  const uint32 semantic = 0x3AA1DE63u;
  mine->DeclareParam(semantic, 16);
  const float dirty[4] = {0.4f, 0.4f, 0.0f, 0.0f};
  ASSERT_TRUE(mine->SetParamRaw(semantic, dirty, sizeof dirty));
  EXPECT_EQ(theirs->GetParamRaw(semantic), nullptr);
  EXPECT_EQ(source->GetParamRaw(semantic), nullptr);

  // A copy lives on after the model and the other copy are gone.
  second->Release();
  pack->Release();
  EXPECT_GE(mine->GetParamIndex(semantic), 0);
  first->Release();
}

// A skinned object's copy is skinned alike (the same joints, names and binds) with skeletons of its
// own: posing a copy's bone moves neither the model's nor another copy's.
TEST(World, CloneGivesASkinnedObjectASkinOfItsOwn) {
  ArchiveContent c;
  ArchiveObjectRecord body;
  body.name = "Body";
  body.classId = kClassObject3d;
  body.skinBones = {0, 1, 0, 0, 2, 0.5f};
  body.properties.push_back({"SkinJoints", "Base_HumanPelvis,Base_HumanHead"});
  body.properties.push_back({"SkinPalette", "Software"});
  c.objects.push_back(body);
  std::vector<uint8> bytes;
  ASSERT_TRUE(WriteArchive(c, bytes));
  Archive archive;
  ASSERT_EQ(archive.BeginLoad(bytes.data(), bytes.size(), nullptr), kArchiveOk);
  auto* pack = static_cast<CResourcePack*>(archive.GetDynamicObject(CResourcePack::kClassId));
  archive.EndLoad();
  CWorld* first = CWorldManager::Create(CWorld::kContainerClassId);
  CWorld* second = CWorldManager::Create(CWorld::kContainerClassId);
  ASSERT_TRUE(Helpers::CloneWorldHierarchy(first, pack, 1, nullptr));
  ASSERT_TRUE(Helpers::CloneWorldHierarchy(second, pack, 1, nullptr));
  auto skinOf = [](TManager<CObject3d>& objects) {
    CObject3d* object = objects.Find(Hash64("Body"));
    return object != nullptr ? static_cast<SkinController*>(object->GetController(SkinController::kClassId)) : nullptr;
  };
  SkinController* source = skinOf(pack->GetObjects());
  SkinController* mine = skinOf(first->GetObjects());
  SkinController* theirs = skinOf(second->GetObjects());
  ASSERT_NE(source, nullptr);
  ASSERT_NE(mine, nullptr) << "the copy is skinned";
  ASSERT_NE(theirs, nullptr);
  EXPECT_NE(mine, source);
  EXPECT_TRUE(mine->IsSoftwareSkinned());
  const CSkeleton* model = source->GetSkeleton(0);
  CSkeleton* own = mine->GetSkeleton(0);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, model);
  ASSERT_EQ(own->GetJointCount(), 2);
  for (int j = 0; j < 2; ++j) {
    EXPECT_EQ(own->GetJointNameId(j), model->GetJointNameId(j)) << j;
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(own->GetBoneTranslation(j)[k], model->GetBoneTranslation(j)[k]) << j;
    for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(own->GetBindMatrix(j)[k], model->GetBindMatrix(j)[k]) << j;
  }
  const float dent[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -0.05f, 0, 1};
  own->SetJointPose(1, dent);
  float palette[32];
  own->CompileSkinMatrixPalette(palette);
  EXPECT_NEAR(palette[16 + 13], -0.05f, 1e-6f);
  for (const CSkeleton* other : {model, static_cast<const CSkeleton*>(theirs->GetSkeleton(0))}) {
    other->CompileSkinMatrixPalette(palette);
    EXPECT_FLOAT_EQ(palette[16 + 13], 0.0f) << "the other skeletons stay at rest";
  }
  second->Release();
  first->Release();
  pack->Release();
}

TEST(World, CloneKeepsParticleSystemsAndTheEmittersThatFeedThem) {
  ArchiveContent c = SceneContent();
  ArchiveObjectRecord e;
  e.name = "Sparks";
  e.classId = Particle::Emitter::kClassId;
  e.parent = 0;
  e.properties.push_back({"EmitRate", "200"});
  c.objects.push_back(e);
  std::vector<uint8> bytes;
  ASSERT_TRUE(WriteArchive(c, bytes));
  Archive archive;
  ASSERT_EQ(archive.BeginLoad(bytes.data(), bytes.size(), nullptr), kArchiveOk);
  auto* pack = static_cast<CResourcePack*>(archive.GetDynamicObject(CResourcePack::kClassId));
  archive.EndLoad();
  CWorld* world = CWorldManager::Create(CWorld::kContainerClassId);
  ASSERT_TRUE(Helpers::CloneWorldHierarchy(world, pack, 1, "_1"));
  auto* system = dynamic_cast<Particle::CParticleSystem*>(world->GetObjects().Find(Hash64("DustA_1")));
  auto* emitter = dynamic_cast<Particle::Emitter*>(world->GetObjects().Find(Hash64("Sparks_1")));
  ASSERT_NE(system, nullptr) << "a copied system is a particle system";
  ASSERT_NE(emitter, nullptr) << "a copied emitter is an emitter";
  EXPECT_EQ(system->GetBudget(), 200u);
  EXPECT_NE(system->GetParticleMaterial(), nullptr);
  EXPECT_FLOAT_EQ(emitter->GetEmissionRate(), 200.0f);
  ASSERT_EQ(system->GetNumEmitters(), 1);
  EXPECT_EQ(system->GetEmitter(0), emitter);
  // The copy emits on its own step; the original is untouched.
  system->Step(nullptr, 0.0f, 0.1f, 1.0f);
  EXPECT_GT(emitter->GetParticleCount(), 0u);
  auto* original = dynamic_cast<Particle::Emitter*>(pack->GetObjects().Find(Hash64("Sparks")));
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(original->GetParticleCount(), 0u);
  world->Release();
  pack->Release();
}

}  // namespace

// The game program runs with the device's logs off: its draws and state calls still take effect, but
// nothing is recorded, and turning the logs on again records as before.
// Render and texture states set in any order read back by group and number; a pushed set comes back
// whole at the pop (changed values, states added after the push and nested pushes alike), and a
// draw records every state of the moment.
TEST(RenderDevice, PushedRenderStatesComeBackWholeAtThePop) {
  KIV::CRenderDevice device;
  KIV::ITexture* map = NewObject<ITexture2d>("Map", 4, 4, 1, 0);
  const int numbers[] = {27, 3, 193, 19, 20, 168, 7};
  for (int i = 0; i < 7; ++i) device.SetRenderState(i % 2, numbers[i], static_cast<uint32>(100 + i));
  device.SetRenderStateTexture(2, 5, map);
  device.PushRenderStates();
  device.SetRenderState(0, 27, 1);
  device.SetRenderState(1, 4, 9);
  device.SetRenderStateTexture(2, 5, nullptr);
  device.SetRenderStateTexture(2, 1, map);
  device.PushRenderStates();
  device.SetRenderState(1, 3, 0);
  EXPECT_EQ(device.GetRenderState(1, 3), 0u);
  device.PopRenderStates();
  EXPECT_EQ(device.GetRenderState(1, 3), 101u);
  EXPECT_EQ(device.GetRenderState(0, 27), 1u);
  EXPECT_EQ(device.GetRenderState(1, 4), 9u);
  EXPECT_EQ(device.GetRenderStateTexture(2, 5), nullptr);
  device.Begin2d();
  ASSERT_TRUE(device.DrawSprite(nullptr, 0, 0, 1, 1, 0, 0, 1, 1, 0xFFFFFFFFu, 0));
  device.PopRenderStates();
  for (int i = 0; i < 7; ++i) EXPECT_EQ(device.GetRenderState(i % 2, numbers[i]), static_cast<uint32>(100 + i)) << i;
  EXPECT_EQ(device.GetRenderState(1, 4), 0u) << "a state added after the push is gone";
  EXPECT_EQ(device.GetRenderStateTexture(2, 5), map);
  EXPECT_EQ(device.GetRenderStateTexture(2, 1), nullptr);
  ASSERT_TRUE(device.DrawSprite(nullptr, 0, 0, 1, 1, 0, 0, 1, 1, 0xFFFFFFFFu, 0));
  device.End2d();
  std::map<uint32, uint32> expected;
  for (int i = 0; i < 7; ++i) expected[(static_cast<uint32>(i % 2) << 16) | static_cast<uint32>(numbers[i])] = 100u + i;
  const auto draws = device.GetDrawLog();
  std::vector<std::map<uint32, uint32>> sprites;
  for (const auto& call : draws) {
    if (call.call == "DrawSprite") sprites.push_back(call.states);
  }
  ASSERT_EQ(sprites.size(), 2u);
  std::map<uint32, uint32> inner = expected;
  inner[27] = 1;
  inner[(1u << 16) | 4u] = 9;
  EXPECT_EQ(sprites[0], inner);
  EXPECT_EQ(sprites[1], expected);
  map->Release();
}

// The states are kept as a pass sets them, not in key order: whatever the order of the sets, with keys
// set again before and after pushes and far more keys than a pass sets, each state reads back as its
// last value, a pop gives back the pushed set whole, and every logged draw lists each state once, in
// key order, with its value of that moment.
TEST(RenderDevice, StatesSetInAnyOrderReadBackAsTheirLastValuesThroughPushesAndPops) {
  KIV::CRenderDevice device;
  KIV::ITexture* maps[2] = {NewObject<ITexture2d>("MapA", 4, 4, 1, 0), NewObject<ITexture2d>("MapB", 4, 4, 1, 0)};
  using Model = std::pair<std::map<uint32, uint32>, std::map<uint32, KIV::ITexture*>>;
  std::vector<Model> saved;
  Model now;
  std::vector<std::map<uint32, uint32>> logged;
  const auto key = [](int group, int number) { return (static_cast<uint32>(group) << 16) | static_cast<uint32>(number & 0xFFFF); };
  const auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    for (int group = 0; group < 3; ++group) {
      for (int number = 0; number < 40; ++number) {
        const auto state = now.first.find(key(group, number));
        EXPECT_EQ(device.GetRenderState(group, number), state != now.first.end() ? state->second : 0u) << group << " " << number;
        const auto texture = now.second.find(key(group, number));
        EXPECT_EQ(device.GetRenderStateTexture(group, number), texture != now.second.end() ? texture->second : nullptr)
            << group << " " << number;
      }
    }
  };
  KIV::uint32 seed = 2024u;
  const auto next = [&seed](KIV::uint32 below) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % below;
  };
  device.Begin2d();
  for (int step = 0; step < 600; ++step) {
    const KIV::uint32 what = next(20);
    if (what < 12) {
      // Falling, rising and scattered numbers, in two groups, some set again at once.
      const int group = static_cast<int>(next(2));
      const int number = what < 4 ? 39 - step % 40 : what < 8 ? step % 40 : static_cast<int>(next(40));
      const uint32 value = next(1000);
      device.SetRenderState(group, number, value);
      now.first[key(group, number)] = value;
      if (what == 11) {
        device.SetRenderState(group, number, value + 1);
        now.first[key(group, number)] = value + 1;
      }
    } else if (what < 14) {
      const int number = static_cast<int>(next(8));
      KIV::ITexture* texture = next(3) == 0 ? nullptr : maps[next(2)];
      device.SetRenderStateTexture(2, number, texture);
      now.second[key(2, number)] = texture;
    } else if (what < 16) {
      device.PushRenderStates();
      saved.push_back(now);
    } else if (what < 18) {
      device.PopRenderStates();
      if (!saved.empty()) {
        now = saved.back();
        saved.pop_back();
      }
    } else {
      ASSERT_TRUE(device.DrawSprite(nullptr, 0, 0, 1, 1, 0, 0, 1, 1, 0xFFFFFFFFu, 0));
      logged.push_back(now.first);
    }
    if (step % 50 == 0) check("on the way");
  }
  device.End2d();
  check("at the end");
  std::vector<std::map<uint32, uint32>> drawn;
  for (const auto& call : device.GetDrawLog()) {
    if (call.call == "DrawSprite") drawn.push_back(call.states);
  }
  EXPECT_EQ(drawn, logged);
  for (KIV::ITexture* map : maps) map->Release();
}

// A push after pops saves the set of its own moment, not what an earlier, deeper push saved there.
TEST(RenderDevice, APushAfterPopsSavesTheStatesOfItsOwnMoment) {
  KIV::CRenderDevice device;
  KIV::ITexture* map = NewObject<ITexture2d>("Map", 4, 4, 1, 0);
  device.SetRenderState(0, 1, 10);
  device.PushRenderStates();
  for (int n = 2; n < 12; ++n) device.SetRenderState(0, n, static_cast<uint32>(n));
  device.SetRenderStateTexture(2, 5, map);
  device.PushRenderStates();
  device.PopRenderStates();
  device.PopRenderStates();
  device.SetRenderState(0, 20, 20);
  device.PushRenderStates();
  device.SetRenderState(0, 21, 21);
  device.PushRenderStates();
  device.SetRenderState(0, 1, 99);
  device.PopRenderStates();
  EXPECT_EQ(device.GetRenderState(0, 1), 10u);
  EXPECT_EQ(device.GetRenderState(0, 21), 21u);
  for (int n = 2; n < 12; ++n) EXPECT_EQ(device.GetRenderState(0, n), 0u) << n;
  EXPECT_EQ(device.GetRenderStateTexture(2, 5), nullptr);
  device.PopRenderStates();
  EXPECT_EQ(device.GetRenderState(0, 20), 20u);
  EXPECT_EQ(device.GetRenderState(0, 21), 0u);
  device.PopRenderStates();  // nothing left to pop: the states stay
  EXPECT_EQ(device.GetRenderState(0, 20), 20u);

  device.SetRenderTarget(0, map);
  device.PushRenderTargets();
  device.SetRenderTarget(0, nullptr);
  device.PushRenderTargets();
  EXPECT_EQ(device.GetSavedTargetSetCount(), 2);
  device.PopRenderTargets();
  EXPECT_EQ(device.GetRenderTarget(0), nullptr);
  device.PopRenderTargets();
  EXPECT_EQ(device.GetRenderTarget(0), map);
  EXPECT_EQ(device.GetSavedTargetSetCount(), 0);
  map->Release();
}

TEST(RenderDevice, WithItsLogsOffTheDeviceKeepsItsStateButRecordsNothing) {
  KIV::CRenderDevice device;
  const KIV::VertexElement layout[] = {{KIV::kVertexTypeFloat3, KIV::kVertexUsagePosition, 0}, KIV::kVertexElementEnd};
  KIV::IVertexBuffer* buffer = device.CreateVertexBuffer(0, 3, layout, 0);
  ASSERT_NE(buffer, nullptr);
  const auto drawEverything = [&] {
    device.SetRenderState(1, 2, 7);
    device.SetDepthStencil(nullptr);
    device.ClearRenderTarget(1, 0xFF000000u, 1.0f, 0);
    device.SetVertexBuffer(0, buffer);
    device.DrawPrimitive(KIV::CRenderDevice::kPrimitiveTriangleList, 0, 1);
    device.Begin2d();
    EXPECT_TRUE(device.DrawSprite(nullptr, 0, 0, 1, 1, 0, 0, 1, 1, 0xFFFFFFFFu, 0));
    device.End2d();
    EXPECT_FALSE(device.DrawSprite(nullptr, 0, 0, 1, 1, 0, 0, 1, 1, 0xFFFFFFFFu, 0));  // outside a 2D block
    device.LogCall("a pass");
  };
  KIV::CRenderDevice::SetLogsKept(false);
  drawEverything();
  KIV::CRenderDevice::SetLogsKept(true);
  EXPECT_EQ(device.GetRenderState(1, 2), 7u);
  EXPECT_TRUE(device.GetDrawLog().empty());
  EXPECT_TRUE(device.GetCallLog().empty());

  drawEverything();
  const auto draws = device.GetDrawLog();
  bool drew = false;
  for (const auto& call : draws) {
    if (call.call == "DrawPrimitive") drew = call.vertices.size() == 3;
  }
  EXPECT_TRUE(drew);
  const auto calls = device.GetCallLog();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "SetRenderState 1 2 7");
  EXPECT_EQ(calls.back(), "a pass");
  device.SetVertexBuffer(0, nullptr);
  buffer->Release();
}

// A pass may let its vertex buffer go while the device still draws from it (a world unloaded after
// its last frame): the device holds the stream it draws from until another replaces it.
TEST(RenderDevice, ABoundVertexBufferOutlivesItsOwnersReleaseUntilTheStreamIsReplaced) {
  KIV::CRenderDevice device;
  const KIV::VertexElement layout[] = {{KIV::kVertexTypeFloat3, KIV::kVertexUsagePosition, 0}, KIV::kVertexElementEnd};
  KIV::IVertexBuffer* buffer = device.CreateVertexBuffer(0, 3, layout, 0);
  ASSERT_NE(buffer, nullptr);
  device.SetVertexBuffer(0, buffer);
  buffer->Release();  // the owner is done with it; the device still has it bound
  device.DrawPrimitive(KIV::CRenderDevice::kPrimitiveTriangleList, 0, 1);
  bool drew = false;
  for (const auto& call : device.GetDrawLog()) {
    if (call.call == "DrawPrimitive") drew = call.vertices.size() == 3;
  }
  EXPECT_TRUE(drew) << "the draw reads the bound buffer's three vertices";

  KIV::MemStatistics before;
  KIV::IAllocator::Instance()->GetMemStatistics(&before, 0);
  device.SetVertexBuffer(0, nullptr);
  KIV::MemStatistics after;
  KIV::IAllocator::Instance()->GetMemStatistics(&after, 0);
  EXPECT_LT(after.blocksInUse, before.blocksInUse) << "unbinding the last holder frees the buffer";
}

// A world hands the device its sun and may go after its last frame: the slot keeps the light alive
// (a later pass reads its matrix) until another light replaces it.
TEST(RenderDevice, ALightSlotOutlivesItsWorldsReleaseUntilTheSlotIsReplaced) {
  KIV::CRenderDevice device;
  KIV::CDirectionalLight* sun = KIV::NewObject<KIV::CDirectionalLight>();
  ASSERT_NE(sun, nullptr);
  const float tilted[16] = {1, 0, 0, 0, 0, 0.6f, 0.8f, 0, 0, -0.8f, 0.6f, 0, 0, 0, 0, 1};
  sun->SetLocalMatrix(tilted);
  device.SetLightsNum(1);
  device.SetLight(0, sun);
  EXPECT_EQ(sun->GetRefCount(), 2) << "the world's reference and the slot's";
  sun->Release();  // the world goes
  ASSERT_EQ(device.GetLight(0), sun);
  EXPECT_FLOAT_EQ(device.GetLight(0)->GetLocalMatrix()[9], -0.8f) << "the slot's light is still whole";

  KIV::CDirectionalLight* next = KIV::NewObject<KIV::CDirectionalLight>();
  ASSERT_NE(next, nullptr);
  KIV::MemStatistics before;
  KIV::IAllocator::Instance()->GetMemStatistics(&before, 0);
  device.SetLight(0, next);
  KIV::MemStatistics after;
  KIV::IAllocator::Instance()->GetMemStatistics(&after, 0);
  EXPECT_LT(after.blocksInUse, before.blocksInUse) << "replacing the slot frees the light nobody else holds";
  EXPECT_EQ(device.GetLight(0), next);
  device.SetLight(0, nullptr);
  EXPECT_EQ(next->GetRefCount(), 1) << "a cleared slot lets its light go";
  next->Release();
}
