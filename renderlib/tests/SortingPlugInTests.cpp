// The sorting plug-ins of render sections and the mesh sorters: which items a frame draws and in what
// order.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kiv/core/Hash.h"
#include "kiv/meta/GVariant.h"
#include "kiv/meta/PropertyCollection.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Controller.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/RenderObjects.h"
#include "renderlib/scene/SortingPlugIns.h"
#include "renderlib/world/Sorters.h"

namespace {

using RenderLib::CWRSPlugInInterface;
using RenderLib::RenderItem;
using RenderLib::RenderList;

// Objects at a depth, with a drawable mesh (one material of the given name) or none, and an optional
// "AlphaSortPriority".
class SortingFixture : public ::testing::Test {
 protected:
  ~SortingFixture() override { objects.RemoveAll(); }

  KIV::CObject3d* Add(const char* name, float z, const char* material = "M", int priority = -1, int meshes = 1) {
    KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>(name);
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, z, 1};
    object->SetLocalMatrix(m);
    for (int i = 0; i < meshes && material != nullptr; ++i) {
      KIV::CMesh* mesh = KIV::CMeshManager::Create((std::string(name) + "Mesh").c_str());
      if (*material != '\0') {
        KIV::Material* mat = KIV::NewObject<KIV::Material>(material);
        mesh->AddMaterial(mat);
        mat->Release();
      }
      object->SetMesh(mesh);
      mesh->Release();
    }
    if (priority >= 0) {
      auto* properties = KIV::NewObject<KIV::PropertyCollection>();
      KIV::GVariant value;
      value.SetInt(priority);
      properties->Insert("AlphaSortPriority", value);
      object->SetUserData(properties);
      properties->Release();
    }
    objects.Add(object);
    object->Release();
    return object;
  }

  static std::vector<std::string> Names(const RenderList* list, bool enabledOnly = false) {
    std::vector<std::string> names;
    for (int i = 0; i < list->count; ++i) {
      if (enabledOnly && list->items[i]->enabled == 0) continue;
      names.push_back(list->items[i]->object->GetName());
    }
    return names;
  }

  std::vector<std::string> SortedBy(KIV::uint32 plugIn, KIV::uint32 sorter) {
    std::unique_ptr<CWRSPlugInInterface> sort(CWRSPlugInInterface::Create(plugIn, sorter));
    EXPECT_NE(sort, nullptr);
    sort->SetObjects(&objects);
    return Names(sort->GetRenderList(nullptr, 0, nullptr, nullptr), true);
  }

  RenderLib::PlugInObjectList objects;
};

TEST_F(SortingFixture, PrioritiesComeBeforeDistanceAndAMissingPriorityIsTheLargest) {
  Add("far1", 50.0f, "M", 1);
  Add("near5", 2.0f, "M", 5);
  Add("none", 10.0f, "M");
  Add("near1", 5.0f, "M", 1);
  struct Case {
    KIV::uint32 sorter;
    std::vector<std::string> order;
  };
  for (const Case& c : {Case{RenderLib::CSortMeshesByInvDist::kClassId, {"none", "near5", "far1", "near1"}},
                        Case{RenderLib::CSortMeshesByDist::kClassId, {"near1", "far1", "near5", "none"}}}) {
    EXPECT_EQ(SortedBy(CWRSPlugInInterface::kSortId, c.sorter), c.order) << std::hex << c.sorter;
  }
  const std::vector<std::string> byPriority = SortedBy(CWRSPlugInInterface::kSortId, RenderLib::CSortMeshesByPriority::kClassId);
  ASSERT_EQ(byPriority.size(), 4u);
  // Equal priorities fall to the effect order, whose last key is the depth, farther first.
  EXPECT_EQ(byPriority, (std::vector<std::string>{"far1", "near1", "near5", "none"}));
}

TEST_F(SortingFixture, TheMaterialSorterLeavesCustomDrawItemsAtTheEnd) {
  Add("noMesh", 1.0f, nullptr);
  Add("a", 2.0f, "MaterialA");
  Add("bare", 3.0f, "");  // a mesh without material: the object draws itself
  Add("b", 4.0f, "MaterialB");
  Add("c", 5.0f, "MaterialC");
  std::unique_ptr<CWRSPlugInInterface> sort(
      CWRSPlugInInterface::Create(CWRSPlugInInterface::kSortId, RenderLib::CSortMeshesByMaterial::kClassId));
  sort->SetObjects(&objects);
  const RenderList* list = sort->GetRenderList(nullptr, 0, nullptr, nullptr);
  ASSERT_EQ(list->count, 5);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list->items[i]->customDraw, 0) << i;
    if (i > 0) {
      EXPECT_GE(RenderLib::SortMaterialId(list->items[i - 1]), RenderLib::SortMaterialId(list->items[i]));
    }
  }
  for (int i = 3; i < 5; ++i) {
    EXPECT_EQ(list->items[i]->customDraw, 1) << i;
    EXPECT_EQ(list->items[i]->mesh, nullptr) << "the object draws itself";
  }
}


// An item draws with its object's skin controller and the skinning technique only where its
// plug-in skins it: the sort plug-in skins by class (only plain level-of-detail models), the presort
// plug-in every object that has a skin controller.
TEST_F(SortingFixture, ItemsTakeTheSkinControllerByClassInTheSortAndByControllerInThePresort) {
  const auto model = [this](const char* name, KIV::uint32 classId, float z) {
    auto* lod = KIV::NewObject<KIV::CLODModel3d>(name, classId);
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, z, 1};
    lod->SetLocalMatrix(m);
    KIV::CMesh* mesh = KIV::CMeshManager::Create((std::string(name) + "Mesh").c_str());
    KIV::Material* mat = KIV::NewObject<KIV::Material>("M");
    mesh->AddMaterial(mat);
    mat->Release();
    lod->AddLevel(0.0f, mesh);
    mesh->Release();
    objects.Add(lod);
    lod->Release();
    return lod;
  };
  std::vector<KIV::CObject3d*> skinned = {Add("plain", 1.0f), model("model", KIV::CLODModel3d::kClassId, 2.0f),
                                          model("runtime", KIV::CLODModel3d::kRuntimeClassId, 3.0f)};
  model("bareModel", KIV::CLODModel3d::kClassId, 4.0f);
  for (KIV::CObject3d* object : skinned) {
    auto* skin = KIV::NewObject<KIV::SkinController>();
    object->SetController(skin);
    skin->Release();
  }
  struct Case {
    KIV::uint32 plugIn;
    std::vector<std::string> skinnedItems;
  };
  for (const Case& c : {Case{CWRSPlugInInterface::kSortId, {"model"}},
                        Case{CWRSPlugInInterface::kPresortId, {"plain", "model", "runtime"}}}) {
    std::unique_ptr<CWRSPlugInInterface> sort(CWRSPlugInInterface::Create(c.plugIn, 0));
    sort->SetObjects(&objects);
    const RenderList* list = sort->GetRenderList(nullptr, 0, nullptr, nullptr);
    ASSERT_EQ(list->count, 4) << std::hex << c.plugIn;
    std::vector<std::string> names;
    for (int i = 0; i < list->count; ++i) {
      const RenderItem* item = list->items[i];
      KIV::Controller* skin = item->object->GetControllerById(KIV::SkinController::kClassId);
      if (item->skinController == nullptr) {
        EXPECT_EQ(item->techniqueIndex, 0u) << item->object->GetName();
        continue;
      }
      EXPECT_EQ(item->skinController, skin) << item->object->GetName();
      EXPECT_EQ(item->techniqueIndex, 1u) << item->object->GetName();
      names.push_back(item->object->GetName());
    }
    EXPECT_EQ(names, c.skinnedItems) << std::hex << c.plugIn;
  }
  // A plug-in given another list judges the new objects' classes.
  RenderLib::PlugInObjectList swapped;
  swapped.Add(skinned[2]);
  swapped.Add(skinned[1]);
  std::unique_ptr<CWRSPlugInInterface> sort(CWRSPlugInInterface::Create(CWRSPlugInInterface::kSortId, 0));
  sort->SetObjects(&objects);
  sort->SetObjects(&swapped);
  const RenderList* list = sort->GetRenderList(nullptr, 0, nullptr, nullptr);
  ASSERT_EQ(list->count, 2);
  for (int i = 0; i < list->count; ++i) {
    EXPECT_EQ(list->items[i]->skinController != nullptr, list->items[i]->object == skinned[1]) << i;
  }
  swapped.RemoveAll();
}

// Items of equal material have no order of their own: the sorter leaves them as the sort of the items
// by their keys leaves them, for a long list with many ties and for a shorter one after it.
TEST(MaterialSorter, TiesEndAsTheSortOfTheItemsByTheirKeysLeavesThem) {
  const char* names[] = {"Mud", "Chrome", "Rubber", "Paint"};
  std::vector<KIV::CMesh*> meshes;
  for (int i = 0; i < 4; ++i) {
    KIV::CMesh* mesh = KIV::CMeshManager::Create((std::string(names[i]) + "Mesh").c_str());
    KIV::Material* material = KIV::NewObject<KIV::Material>(names[i]);
    mesh->AddMaterial(material);
    material->Release();
    meshes.push_back(mesh);
  }
  std::unique_ptr<RenderLib::CSorter> sorter(RenderLib::CSorter::Create(RenderLib::CSortMeshesByMaterial::kClassId));
  ASSERT_NE(sorter, nullptr);
  for (const size_t count : {size_t{70}, size_t{23}}) {
    std::vector<RenderItem> items(count);
    std::vector<RenderItem*> sorted;
    for (size_t i = 0; i < count; ++i) {
      items[i].mesh = meshes[(i * 7 + i / 5) % 4];
      sorted.push_back(&items[i]);
    }
    std::vector<RenderItem*> expected = sorted;
    std::sort(expected.begin(), expected.end(), [](const RenderItem* a, const RenderItem* b) {
      return RenderLib::SortMaterialId(a) > RenderLib::SortMaterialId(b);
    });
    sorter->Sort(sorted.data(), sorted.data() + sorted.size());
    EXPECT_EQ(sorted, expected) << count;
  }
  for (KIV::CMesh* mesh : meshes) mesh->Release();
}
// An object's items follow the mesh it holds at each frame, and a model of a class the plug-ins do not
// know as a model's still draws its levels' meshes: its items come from its mesh array.
TEST_F(SortingFixture, ItemsFollowTheObjectsMeshAndAnUnknownModelsMeshArray) {
  KIV::CObject3d* plain = Add("plain", 1.0f);
  auto* model = KIV::NewObject<KIV::CLODModel3d>("model", KIV::kClassObject3d);
  KIV::CMesh* level = KIV::CMeshManager::Create("LevelMesh");
  KIV::Material* mat = KIV::NewObject<KIV::Material>("M");
  level->AddMaterial(mat);
  model->AddLevel(0.0f, level);
  objects.Add(model);
  model->Release();
  KIV::CMesh* other = KIV::CMeshManager::Create("OtherMesh");
  other->AddMaterial(mat);
  mat->Release();
  std::unique_ptr<CWRSPlugInInterface> sort(CWRSPlugInInterface::Create(CWRSPlugInInterface::kSortId, 0));
  sort->SetObjects(&objects);
  const auto meshes = [&sort]() {
    std::vector<const KIV::CMesh*> out;
    const RenderList* list = sort->GetRenderList(nullptr, 0, nullptr, nullptr);
    for (int i = 0; i < list->count; ++i) out.push_back(list->items[i]->mesh);
    return out;
  };
  const KIV::CMesh* first = plain->GetMesh();
  EXPECT_EQ(meshes(), (std::vector<const KIV::CMesh*>{first, level}));
  plain->SetMesh(other);
  EXPECT_EQ(meshes(), (std::vector<const KIV::CMesh*>{other, level}));
  plain->SetMesh(nullptr);
  EXPECT_EQ(meshes(), (std::vector<const KIV::CMesh*>{nullptr, level})) << "the object draws itself";
  other->Release();
  level->Release();
}

TEST_F(SortingFixture, HiddenAndFilteredObjectsYieldNoItem) {
  Add("a", 1.0f);
  KIV::CObject3d* hidden = Add("hidden", 2.0f);
  Add("b", 3.0f);
  Add("c", 4.0f);
  hidden->SetFlags(KIV::CObject3d::kFlagHidden);
  EXPECT_EQ(SortedBy(CWRSPlugInInterface::kSortId, 0), (std::vector<std::string>{"a", "b", "c"}));
  std::unique_ptr<CWRSPlugInInterface> sort(CWRSPlugInInterface::Create(CWRSPlugInInterface::kSortId, 0));
  sort->SetObjects(&objects);
  const KIV::uint8 flags[2] = {1, 0};  // from position 2: "b" visible, "c" not
  RenderLib::PlugInFilter filter{2, flags};
  EXPECT_EQ(Names(sort->GetRenderList(&filter, 2, nullptr, nullptr)), (std::vector<std::string>{"b"}));
  const RenderLib::PlugInObjectList empty;
  sort->SetObjects(&empty);
  EXPECT_EQ(sort->GetRenderList(nullptr, 0, nullptr, nullptr)->count, 0);
}

// A filter's bytes stand for the objects from `first` on: each plug-in takes an object only inside
// that window, with its byte set and not hidden, whatever the window's start and length. The bytes are
// allocated to the filter's length alone, so a read past them shows under the address sanitizer.
TEST_F(SortingFixture, AFilterTakesOnlyTheObjectsItsBytesCover) {
  Add("a", 1.0f);
  Add("b", 2.0f);
  Add("c", 3.0f)->SetFlags(KIV::CObject3d::kFlagHidden);
  Add("d", 4.0f);
  struct Case {
    int first;
    std::vector<KIV::uint8> bytes;  // empty: a filter without bytes
    int count;
    std::vector<std::string> taken;
  };
  const Case cases[] = {
      {0, {1, 1, 1, 1}, 4, {"a", "b", "d"}},   // the hidden object is left out
      {1, {0, 1, 1}, 3, {"d"}},               // a byte left clear, a hidden object
      {-1, {1, 1, 0}, 3, {"a"}},               // the window starts before the list
      {2, {1, 1, 1, 1, 1}, 5, {"d"}},           // and runs past its end
      {0, {1, 1, 1, 1}, 2, {"a", "b"}},         // fewer bytes counted than held
      {1, {1, 1}, -3, {}},                      // a negative count covers nothing
      {0, {}, 4, {}},                           // nor do missing bytes
  };
  for (KIV::uint32 kind : {CWRSPlugInInterface::kSortId, CWRSPlugInInterface::kPresortId,
                           CWRSPlugInInterface::kRealtimePresortId}) {
    std::unique_ptr<CWRSPlugInInterface> plugIn(CWRSPlugInInterface::Create(kind, 0));
    plugIn->SetObjects(&objects);
    for (const Case& c : cases) {
      const size_t held = c.bytes.size();
      std::unique_ptr<KIV::uint8[]> bytes(held > 0 ? new KIV::uint8[held] : nullptr);
      std::copy(c.bytes.begin(), c.bytes.end(), bytes.get());
      RenderLib::PlugInFilter filter{c.count, bytes.get()};
      EXPECT_EQ(Names(plugIn->GetRenderList(&filter, c.first, nullptr, nullptr), true), c.taken)
          << std::hex << kind << std::dec << " from " << c.first << ", " << c.count << " counted";
    }
  }
}

TEST_F(SortingFixture, APresortKeepsItsOrderUntilTheObjectsChange) {
  KIV::CObject3d* a = Add("a", 1.0f);
  Add("b", 2.0f);
  KIV::CObject3d* c = Add("c", 3.0f);
  for (KIV::uint32 kind : {CWRSPlugInInterface::kPresortId, CWRSPlugInInterface::kRealtimePresortId}) {
    SCOPED_TRACE(kind);
    std::unique_ptr<CWRSPlugInInterface> presort(CWRSPlugInInterface::Create(kind, RenderLib::CSortMeshesByDist::kClassId));
    ASSERT_EQ(presort->GetClassId(), kind);
    presort->SetObjects(&objects);
    EXPECT_EQ(Names(presort->GetRenderList(nullptr, 0, nullptr, nullptr), true), (std::vector<std::string>{"a", "b", "c"}));
    // "a" moves behind "c": the presort stands.
    float far[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 9.0f, 1};
    a->SetLocalMatrix(far);
    c->SetFlags(KIV::CObject3d::kFlagHidden);
    const RenderList* list = presort->GetRenderList(nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(Names(list, true), (std::vector<std::string>{"a", "b"}));
    if (kind == CWRSPlugInInterface::kPresortId) {
      EXPECT_EQ(list->count, 3) << "the whole presorted list, with the hidden object's item off";
    } else {
      EXPECT_EQ(list->count, 2) << "only the visible items";
    }
    presort->SetObjects(&objects);
    EXPECT_EQ(Names(presort->GetRenderList(nullptr, 0, nullptr, nullptr), true), (std::vector<std::string>{"b", "a"}));
    c->SetFlags(0);
    float near[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1.0f, 1};
    a->SetLocalMatrix(near);
  }
  std::unique_ptr<CWRSPlugInInterface> unsorted(CWRSPlugInInterface::Create(CWRSPlugInInterface::kPresortId, 0));
  ASSERT_NE(unsorted, nullptr);
  EXPECT_EQ(unsorted->GetSorter(), nullptr);
  float back[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 9.0f, 1};
  a->SetLocalMatrix(back);
  unsorted->SetObjects(&objects);
  EXPECT_EQ(Names(unsorted->GetRenderList(nullptr, 0, nullptr, nullptr), true), (std::vector<std::string>{"a", "b", "c"}))
      << "no sorter: the gathered order";
}

// The plug-in keeps each object's world matrix between frames: a move of the object, of a parent
// or of the parent link itself must still reach the next frame's depths and order.
TEST_F(SortingFixture, TheNextFrameSeesObjectsParentsAndLinksThatMoved) {
  KIV::CObject3d* a = Add("a", 1.0f);
  KIV::CObject3d* b = Add("b", 2.0f);
  KIV::CObject3d* c = Add("c", 3.0f);
  KIV::CObject3d* holder = KIV::NewObject<KIV::CObject3d>("holder");
  KIV::CObject3d* other = KIV::NewObject<KIV::CObject3d>("other");
  std::unique_ptr<CWRSPlugInInterface> sort(
      CWRSPlugInInterface::Create(CWRSPlugInInterface::kSortId, RenderLib::CSortMeshesByDist::kClassId));
  sort->SetObjects(&objects);
  auto translation = [](float z) {
    std::vector<float> m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, z, 1};
    return m;
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> order;
  };
  const std::vector<Step> steps = {
      {"as placed", [] {}, {"a", "b", "c"}},
      {"a moves behind c", [&] { a->SetLocalMatrix(translation(4.0f).data()); }, {"b", "c", "a"}},
      {"b goes under a holder", [&] { holder->AddChild(b); holder->SetLocalMatrix(translation(0.5f).data()); }, {"b", "c", "a"}},
      {"the holder moves back", [&] { holder->SetLocalMatrix(translation(5.0f).data()); }, {"c", "a", "b"}},
      {"b leaves the holder", [&] { b->Detach(); }, {"b", "c", "a"}},
      {"b goes under another", [&] { other->SetLocalMatrix(translation(2.5f).data()); other->AddChild(b); }, {"c", "a", "b"}},
      {"the other goes", [&] { other->Release(); other = nullptr; }, {"b", "c", "a"}},
      {"c goes under the holder", [&] { holder->AddChild(c); }, {"b", "a", "c"}},
      {"the holder lets its children go", [&] { holder->RemoveAllChildren(); }, {"b", "c", "a"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(Names(sort->GetRenderList(nullptr, 0, nullptr, nullptr)), step.order);
  }
  holder->Release();
}

// A list sorted by material leaves the depth keys alone: a sorter that reads them, given afterwards,
// must order the next list by where the objects are by then, not where they were when last keyed.
TEST_F(SortingFixture, ADepthSorterGivenAfterMaterialListsSeesTheObjectsWhereTheyAreNow) {
  KIV::CObject3d* a = Add("a", 1.0f);
  Add("b", 2.0f);
  KIV::CObject3d* c = Add("c", 3.0f);
  struct Case {
    KIV::uint32 sorter;
    std::vector<std::string> before, after;  // a and c swap places in between
  };
  const Case cases[] = {
      {RenderLib::CSortMeshesByDist::kClassId, {"a", "b", "c"}, {"c", "b", "a"}},
      {RenderLib::CSortMeshesByInvDist::kClassId, {"c", "b", "a"}, {"a", "b", "c"}},
      {RenderLib::CSortMeshesByEffect::kClassId, {"c", "b", "a"}, {"a", "b", "c"}},
      {RenderLib::CSortMeshesByPriority::kClassId, {"c", "b", "a"}, {"a", "b", "c"}},
  };
  const auto place = [](KIV::CObject3d* object, float z) {
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, z, 1};
    object->SetLocalMatrix(m);
  };
  KIV::CCamera* camera = KIV::CCameraManager::Create(0, 0);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.sorter);
    place(a, 1.0f);
    place(c, 3.0f);
    std::unique_ptr<CWRSPlugInInterface> sort(CWRSPlugInInterface::Create(CWRSPlugInInterface::kSortId, k.sorter));
    sort->SetObjects(&objects);
    EXPECT_EQ(Names(sort->GetRenderList(nullptr, 0, nullptr, camera)), k.before);
    sort->SetSorter(RenderLib::CSorter::Create(RenderLib::CSortMeshesByMaterial::kClassId));
    place(a, 3.0f);
    place(c, 1.0f);
    EXPECT_EQ(sort->GetRenderList(nullptr, 0, nullptr, camera)->count, 3);
    sort->SetSorter(RenderLib::CSorter::Create(k.sorter));
    EXPECT_EQ(Names(sort->GetRenderList(nullptr, 0, nullptr, camera)), k.after);
  }
  camera->Release();
}

// With a camera, an object's depth is its distance along the camera's forward axis from the camera:
// cameras turned and moved give the keys of those distances, worked out by hand.
TEST_F(SortingFixture, TheDepthIsMeasuredAlongTheCamerasForwardAxis) {
  const float place[3][2] = {{0, 1}, {3, 2}, {-2, 3}};  // x, z of a, b, c
  for (int i = 0; i < 3; ++i) {
    const char name[2] = {static_cast<char>('a' + i), '\0'};
    KIV::CObject3d* object = Add(name, place[i][1]);
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, place[i][0], 0, place[i][1], 1};
    object->SetLocalMatrix(m);
  }
  struct Case {
    const char* what;
    float pose[16];  // the camera's rows: its axes, then its place
    double depth[3];
  };
  const Case cases[] = {
      {"turned round at z 5", {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 5, 1}, {4, 3, 2}},
      {"facing +x at x 1", {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1}, {-1, 2, -3}},
      {"moved back along z", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 4, -2, 1}, {3, 4, 5}},
  };
  std::unique_ptr<CWRSPlugInInterface> sort(
      CWRSPlugInInterface::Create(CWRSPlugInInterface::kSortId, RenderLib::CSortMeshesByDist::kClassId));
  sort->SetObjects(&objects);
  KIV::CCamera* camera = KIV::CCameraManager::Create(0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    camera->SetLocalMatrix(c.pose);
    ASSERT_EQ(sort->GetRenderList(nullptr, 0, nullptr, camera)->count, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sort->GetRecord(i)->depthKey, CWRSPlugInInterface::DepthKey(c.depth[i])) << i;
  }
  camera->Release();
}

// Each product of the world matrix is a sum cleared first: terms that are all negative zeros give +0,
// and so does a depth made of them.
TEST(SortingKeys, ADepthOfNegativeZerosIsPositiveZero) {
  KIV::CObject3d* parent = KIV::NewObject<KIV::CObject3d>("parent");
  KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>("object");
  const float z = -0.0f;
  // Column 2 of every row of the product with an identity parent: (-1 x 0) + (-1 x 0) + (-0 x 1) + (-1 x 0).
  const float local[16] = {-1, -1, z, -1, -1, -1, z, -1, -1, -1, z, -1, -1, -1, z, -1};
  object->SetLocalMatrix(local);
  parent->AddChild(object);
  const double depth = CWRSPlugInInterface::ViewDepth(object, nullptr);
  EXPECT_EQ(depth, 0.0);
  EXPECT_FALSE(std::signbit(depth));
  parent->Release();
  object->Release();
}

TEST(SortingKeys, TheDepthKeySaturates) {
  EXPECT_EQ(CWRSPlugInInterface::DepthKey(1.2345), 1235);
  EXPECT_EQ(CWRSPlugInInterface::DepthKey(-0.25), -249);
  EXPECT_EQ(CWRSPlugInInterface::DepthKey(3.0e6), INT_MAX);
  EXPECT_EQ(CWRSPlugInInterface::DepthKey(-3.0e6), INT_MIN);
  EXPECT_EQ(CWRSPlugInInterface::DepthKey(std::nan("")), 0);
}

TEST(SortingKeys, KindsAreMadeByTheirIdentifiers) {
  for (KIV::uint32 id : {RenderLib::CSortMeshesByMaterial::kClassId, RenderLib::CSortMeshesByInvDist::kClassId,
                         RenderLib::CSortMeshesByDist::kClassId, RenderLib::CSortMeshesByPriority::kClassId,
                         RenderLib::CSortMeshesByEffect::kClassId}) {
    std::unique_ptr<RenderLib::CSorter> sorter(RenderLib::CSorter::Create(id));
    ASSERT_NE(sorter, nullptr) << std::hex << id;
    EXPECT_EQ(sorter->GetClassId(), id);
  }
  EXPECT_EQ(RenderLib::CSorter::Create(0), nullptr) << "\"None\"";
  EXPECT_EQ(RenderLib::CSorter::Create(0x12345678u), nullptr);
  std::unique_ptr<CWRSPlugInInterface> none(CWRSPlugInInterface::Create(0, RenderLib::CSortMeshesByDist::kClassId));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->GetClassId(), CWRSPlugInInterface::kSortId);
  EXPECT_EQ(none->GetSorter(), nullptr) << "\"Sorting\" \"None\" sorts nothing";
  EXPECT_EQ(CWRSPlugInInterface::Create(0x12345678u, 0), nullptr);
}

}  // namespace
