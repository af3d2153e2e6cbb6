// Fuzz target: the "AnimKit" script library called with whatever the input picks. Script actors are
// made from the sample rider's project (its kit files written once by the kit file tool) or from
// wrong resources and names, then their methods run with objects, bones, names, numbers (huge, NaN,
// halves), texts, tables, booleans and nil, the kit stepping between calls. Every call is protected:
// what goes wrong must stay a Lua error.
//
// Input: calls of four bytes each: function (creation or a method), receiver, and two argument picks.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include <lua.hpp>

#include "gamelibs/lua/LuaGmath.h"
#include "gamelibs/lua/LuaResourceManager.h"
#include "gamelibs/resources/Resource.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "gclib/component/BufferController.h"
#include "gclib/rideranimation/AKITProject.h"
#include "gclib/rideranimation/AnimKitModule.h"
#include "gclib/rideranimation/AnimationKit.h"
#include "gclib/script/LuaAnimKit.h"
#include "gclib/script/LuaObject3d.h"
#include "gclib/tests/support/RiderKitFiles.h"
#include "kiv/core/Hash.h"
#include "kiv/render/Controller.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/Skeleton.h"

namespace {

const char* const kMethods[] = {"initialize", "terminate", "bindObject3dWithBone", "bindObject3dPosWithInput",
                                "bindObject3dRotWithInput", "setProperty", "setActorInstanceModelMatrix",
                                "setActorInstanceParentObject", "__gc"};
constexpr int kMethodCount = sizeof kMethods / sizeof kMethods[0];
constexpr int kValueCount = 20;
constexpr int kActorSlots = 4;

// The animation resource of every input over the one project entry, which it never destroys.
class SharedKitResource : public ResourceManagement::ResourceImpl<AKITEntry> {
 public:
  using ResourceImpl::ResourceImpl;
  ~SharedKitResource() override { m_object = nullptr; }
};

struct Scene {
  SharedKitResource* kit = nullptr;
  ResourceManagement::Resource* other = nullptr;
  KIV::CObject3d* objects[4] = {};  // the skinned root, a loose object, two named like rider bones
};

// The rider's project once for the process; null when the kit files cannot be made.
AKITEntry* MakeRiderEntry() {
  fuzzsupport::TempFolderScope folder("zeph_animkit_script_fuzz");
  if (!folder.ok()) return nullptr;
  fuzzsupport::StartFileLayer();
  if (!GCLib::InitAnimationKit(4 * 1024 * 1024)) return nullptr;
  auto* entry = MemNew<AKITEntry>();
#if defined(ZEPH_AKITMAKE) && defined(ZEPH_DATA_DIR)
  if (gclibtest::StageRiderKitFiles()) {
    auto* project = new GCLib::AKITProject();
    if (project->ReadProjectFile("Data\\Animation\\Rider\\Rider.akp", nullptr) && project->Load(nullptr)) {
      entry->AddProject(KIV::Hash64("Rider"), project);
    } else {
      delete project;
    }
  }
#endif
  return entry;
}

void PushValues(lua_State* L, const Scene& scene) {
  lua_createtable(L, kValueCount, 0);
  int n = 0;
  auto set = [&] { lua_rawseti(L, -2, ++n); };
  for (KIV::CObject3d* object : scene.objects) GCLib::LuaPushObject3d(L, object), set();
  LuaForKiv::PushResource(L, scene.kit), set();
  LuaForKiv::PushResource(L, scene.other), set();
  for (const char* text : {"Rider", "Horse", "Speed", "TypeAnimFall", "IsFlying", "LeftHandlePosition", ""}) {
    lua_pushstring(L, text), set();
  }
  lua_pushnumber(L, 2.5), set();
  lua_pushnumber(L, -1e300), set();
  lua_pushnumber(L, std::numeric_limits<double>::quiet_NaN()), set();
  lua_pushnumber(L, 3), set();
  lua_pushboolean(L, 1), set();
  lua_pushboolean(L, 0), set();
  lua_newtable(L), set();
}

void PushValue(lua_State* L, int values, int pick) {
  if (pick % (kValueCount + 1) == kValueCount) {
    lua_pushnil(L);
    return;
  }
  lua_rawgeti(L, values, pick % (kValueCount + 1) + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static AKITEntry* const entry = MakeRiderEntry();
  if (entry == nullptr || size > 4096) return 0;
  Scene scene;
  scene.kit = MemNew<SharedKitResource>(CObjectId("AnimKitResource"), nullptr, nullptr);
  scene.kit->SetObject(entry);
  scene.other = MemNew<ResourceManagement::ResourceImpl<GCLib::GraphicComponentInterface>>(CObjectId("Bike"), nullptr, nullptr);
  const char* names[] = {"MenuRider", "Loose", "Base_HumanHead", "Base_HumanLHand"};
  for (int i = 0; i < 4; ++i) scene.objects[i] = KIV::NewObject<KIV::CObject3d>(names[i]);
  scene.objects[0]->AddChild(scene.objects[1]);
  auto* skin = KIV::NewObject<KIV::SkinController>();
  const float rest[6] = {};
  skin->SetSkeleton(0, rest, 2);
  skin->GetSkeleton(0)->SetJointNameId(0, KIV::Hash64("Base_HumanHead"));
  skin->GetSkeleton(0)->SetJointNameId(1, KIV::Hash64("Base_HumanPelvis"));
  scene.objects[0]->SetController(skin);
  skin->Release();

  lua_State* L = luaL_newstate();
  if (L != nullptr) {
    luaL_requiref(L, "AnimKit", LuaForKiv::OpenAnimKit, 1);
    lua_pop(L, 1);
    LuaForKiv::RegisterResourceMeta(L);
    LuaForKiv::RegisterGmathMeta(L);
    PushValues(L, scene);
    const int values = lua_gettop(L);
    lua_createtable(L, kActorSlots, 0);
    const int actors = lua_gettop(L);
    GraphicModule::AnimKitModule module;
    for (size_t at = 0; at + 4 <= size; at += 4) {
      const int function = data[at] % (kMethodCount + 2);
      if (function == kMethodCount + 1) {
        module.Step((data[at + 1] & 1) != 0 ? 1.0f / 30.0f : -0.5f);
        continue;
      }
      if (function == kMethodCount) {
        // Creation into a slot: object, resource and name picked.
        lua_getglobal(L, "AnimKit");
        lua_getfield(L, -1, "createAnimKitObject3d");
        lua_remove(L, -2);
        PushValue(L, values, data[at + 2] & 0x0F);
        PushValue(L, values, (data[at + 2] >> 4) % 2 == 0 ? 4 : data[at + 3]);
        PushValue(L, values, (data[at + 3] & 1) != 0 ? 6 : data[at + 3] >> 1);
        if (lua_pcall(L, 3, 1, 0) == LUA_OK) {
          lua_rawseti(L, actors, data[at + 1] % kActorSlots + 1);
        } else {
          lua_pop(L, 1);
        }
        continue;
      }
      // A method of the actor in a slot (or of any value), with up to two arguments.
      lua_rawgeti(L, actors, data[at + 1] % kActorSlots + 1);
      const int receiver = lua_gettop(L);
      if (lua_isnil(L, receiver)) {
        lua_pop(L, 1);
        PushValue(L, values, data[at + 1]);
      }
      luaL_getmetatable(L, LuaForKiv::kAnimKitObjectMeta);
      lua_getfield(L, -1, kMethods[function]);
      lua_remove(L, -2);
      lua_pushvalue(L, -2);
      lua_remove(L, -3);
      PushValue(L, values, data[at + 2]);
      PushValue(L, values, data[at + 3]);
      if (lua_pcall(L, 3, 0, 0) != LUA_OK) lua_pop(L, 1);
    }
    lua_close(L);
  }
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  scene.kit->Release();
  scene.other->Release();
  for (KIV::CObject3d* object : scene.objects) object->Release();
  return 0;
}
