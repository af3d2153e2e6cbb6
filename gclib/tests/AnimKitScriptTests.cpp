// The "AnimKit" script library on the sample rider's project: script actors made from an animation
// resource, their parameters set by name, vector parameters driven by objects, bones carrying
// objects, a parent followed, and the actor's end through "terminate" and the collector.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "animation/actor/ActorManager.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/kit/AnimKitManager.h"
#include "gamelibs/lua/LuaGmath.h"
#include "gamelibs/lua/LuaGame.h"
#include "gamelibs/lua/LuaGworld.h"
#include "gamelibs/lua/LuaResourceManager.h"
#include "gamelibs/resources/Resource.h"
#include "gclib/component/BufferController.h"
#include "gclib/rideranimation/AKITProject.h"
#include "gclib/rideranimation/AnimKitModule.h"
#include "gclib/rideranimation/AnimKitObject3d.h"
#include "gclib/rideranimation/AnimationKit.h"
#include "gclib/script/LuaAnimKit.h"
#include "gclib/script/LuaObject3d.h"
#include "gclib/tests/support/RiderKitFiles.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Hash.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Controller.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/Skeleton.h"
#include "kiv/render/World.h"
#include "xmllib/tests/XmlTestSupport.h"

#if defined(ZEPH_AKITMAKE) && defined(ZEPH_DATA_DIR)

namespace animkit_script_tests {

using KitResource = ResourceManagement::ResourceImpl<AKITEntry>;

// Runs short Lua chunks against real animation actors and checks their effects from C++. The suite
// stages the sample kit files once; each test copies them, loads the project into an animation
// resource and opens a fresh Lua state holding the globals `menu`, `handle`, `kit` and `other`.
// Chunks go through `Run`, which turns a Lua error into text, while `Actor` and `Parameter` reach
// the C++ object behind a script global. Bindings and parent following show up only after an
// `AnimKitModule` step, so tests move objects first, step, then read. Teardown closes the state
// before counting actor instances and releasing the objects.
class AnimKitScript : public xmltest::XmlFolderTest {
 protected:
  static void SetUpTestSuite() {
    // `mkdtemp` replaces the X marks in place, so it needs the string's writable buffer; `name`
    // then holds the real folder.
    std::string name = "/tmp/zeph_animkit_XXXXXX";
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    s_staged = name;
    // Staging writes relative to the current folder, so the process moves into the staged folder
    // for that call. The result is kept and asserted only after the old folder is restored, since
    // a failing ASSERT returns at once and would leave later tests running in the wrong place.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(s_staged);
    const bool staged = gclibtest::StageRiderKitFiles();
    std::filesystem::current_path(previous);
    ASSERT_TRUE(staged);
  }
  static void TearDownTestSuite() {
    // With an error code passed in, a failed removal is reported there instead of thrown, and it
    // is ignored: leftovers do not fail the suite.
    std::error_code ec;
    std::filesystem::remove_all(s_staged, ec);
  }
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    ASSERT_TRUE(GCLib::InitAnimationKit(4 * 1024 * 1024));
    // The recursive copy creates the `Rider` folder itself but not its missing parents, so these
    // come first. Each test works on its own copy and cannot change the staged files for the next
    // one.
    std::filesystem::create_directories("Data/Animation");
    std::filesystem::copy(s_staged + "/Data/Animation/Rider", "Data/Animation/Rider", std::filesystem::copy_options::recursive);
    auto* project = new GCLib::AKITProject();
    ASSERT_TRUE(project->ReadProjectFile("Data\\Animation\\Rider\\Rider.akp", nullptr));
    ASSERT_TRUE(project->Load(nullptr));
    auto* entry = MemNew<AKITEntry>();
    // The name hashed here is the one scripts must pass: 'Rider' finds this project, while 'Horse'
    // has no entry.
    entry->AddProject(KIV::Hash64("Rider"), project);
    kit = MemNew<KitResource>(CObjectId("AnimKitResource"), nullptr, nullptr);
    kit->SetObject(entry);
    // A resource of another type, with no object set; it serves to show that creation refuses
    // anything but an animation resource.
    other = MemNew<ResourceManagement::ResourceImpl<GCLib::GraphicComponentInterface>>(CObjectId("Bike"), nullptr, nullptr);
    menu = KIV::NewObject<KIV::CObject3d>("MenuRider");
    handle = KIV::NewObject<KIV::CObject3d>("MenuRiderHandle");
    // The handle sits below the menu object, so its world place combines both: a menu object at x
    // 1 and a handle at local y 2 give (1, 2, 0).
    menu->AddChild(handle);
    // Taken once the project is loaded and before any script runs, so the comparison in `TearDown`
    // sees only instances that scripts made.
    instancesBefore = AnimKit::GetActorManager()->GetNumActorInstances();

    L = luaL_newstate();
    luaL_openlibs(L);
    LuaForKiv::OpenLibrary(L, "Gmath", LuaForKiv::OpenGmath);
    // The final 1 also stores the library as the global `AnimKit`. `luaL_requiref` leaves a copy
    // on the stack as well, which the pop removes.
    luaL_requiref(L, "AnimKit", LuaForKiv::OpenAnimKit, 1);
    lua_pop(L, 1);
    LuaForKiv::RegisterResourceMeta(L);
    Global("menu", menu);
    Global("handle", handle);
    LuaForKiv::PushResource(L, kit);
    lua_setglobal(L, "kit");
    LuaForKiv::PushResource(L, other);
    lua_setglobal(L, "other");
  }
  void TearDown() override {
    // Closing the state finalizes whatever userdata is left, so actors still held by script
    // globals go before the instance count is compared and before the objects they refer to are
    // released.
    if (L != nullptr) lua_close(L);
    pool->Synchronise();
    pool->Synchronise();
    EXPECT_EQ(AnimKit::GetActorManager()->GetNumActorInstances(), instancesBefore) << "no script actor outlives the state";
    handle->Release();
    menu->Release();
    kit->Release();
    other->Release();
    xmltest::XmlFolderTest::TearDown();
  }
  void Global(const char* name, KIV::CObject3d* object) {
    GCLib::LuaPushObject3d(L, object);
    lua_setglobal(L, name);
  }
  // Runs the chunk; an empty answer for success, else the error message.
  std::string Run(const char* chunk) {
    // Lua puts the chunk name and line in front of many messages, so callers match the end or a
    // part of the text. The message is copied before the pop because Lua guarantees the pointer
    // only while the value is on the stack.
    if (luaL_dostring(L, chunk) == LUA_OK) return "";
    std::string error = lua_tostring(L, -1);
    lua_pop(L, 1);
    return error;
  }
  static bool EndsWith(const std::string& text, const std::string& end) {
    // The size test must come first: the sizes are unsigned, so a text shorter than the ending
    // would wrap the subtraction to a huge offset and `compare` would throw.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  }
  // The pointer is borrowed. Once the value is popped, only script references such as the global
  // keep the actor alive, so the pointer must not be used after they are cleared and the collector
  // has run.
  AnimKit::AnimKitObject3d* Actor(const char* global) {
    lua_getglobal(L, global);
    AnimKit::AnimKitObject3d* actor = LuaForKiv::TestAnimKitObject(L, -1);
    lua_pop(L, 1);
    return actor;
  }
  // Needs an initialized actor, because the blend setup instance is used without a null check. The
  // result is the base attribute type; the caller casts it to the parameter's real type, and
  // nothing checks that cast. Look it up again after a terminate and initialize, since the
  // instance is a new one.
  MCore::Attribute* Parameter(AnimKit::AnimKitObject3d* actor, const char* name) {
    return actor->GetActor().GetBlendSetupInstance()->FindParameterValue(name);
  }
  static void Translate(KIV::CObject3d* object, float x, float y, float z) {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    // The first three rows, 12 floats, come from the object, so a turn or scale survives the move.
    // Only the translation in elements 12 to 14 is replaced; element 15 stays 1 from the initial
    // array.
    std::memcpy(m, object->GetLocalMatrix(), 12 * sizeof(float));
    m[12] = x, m[13] = y, m[14] = z;
    object->SetLocalMatrix(m);
  }

  // Shared by all tests of the suite, hence static; the members below are made anew for each test.
  static inline std::string s_staged;
  GCLib::BufferControllersManager* pool = GCLib::BufferControllersManager::GetInstance();
  lua_State* L = nullptr;
  KitResource* kit = nullptr;
  ResourceManagement::Resource* other = nullptr;
  KIV::CObject3d* menu = nullptr;
  KIV::CObject3d* handle = nullptr;
  uint32_t instancesBefore = 0;
};

TEST_F(AnimKitScript, CreationWantsAnAnimationResourceAndAProjectOfIt) {
  EXPECT_NE(Run("AnimKit.createAnimKitObject3d(menu, other, 'Rider')").find("Wrong resource type, AnimKitResource expected"),
            std::string::npos);
  EXPECT_NE(Run("AnimKit.createAnimKitObject3d(menu, kit, 'Horse')").find("createAnimKitObject3d error: AnimKitStudio Horse not found "),
            std::string::npos);
  EXPECT_NE(Run("AnimKit.createAnimKitObject3d(42, kit, 'Rider')"), "") << "an object is wanted";
  // Read after the refused calls, so the differences below are what the one successful creation
  // adds: a single reference to the object and one to the resource.
  const int menuRefs = menu->GetRefCount(), kitRefs = kit->GetRefCount();
  ASSERT_EQ(Run("actor = AnimKit.createAnimKitObject3d(menu, kit, 'Rider')"), "");
  EXPECT_EQ(menu->GetRefCount(), menuRefs + 1);
  EXPECT_EQ(kit->GetRefCount(), kitRefs + 1);
  AnimKit::AnimKitObject3d* actor = Actor("actor");
  ASSERT_NE(actor, nullptr);
  EXPECT_EQ(actor->GetActor().GetActorInstance(), nullptr) << "no instance before initialize";
  // 'Speed' is a parameter of this project, yet it is not found here: the properties appear with
  // `initialize`, not with creation.
  EXPECT_TRUE(EndsWith(Run("actor:setProperty('Speed', 1)"), "setProperty error: Speed not found ")) << "no properties before initialize";
}

TEST_F(AnimKitScript, SetPropertyRoundsForIntegersTakesBooleansAndNamesAMissingParameter) {
  ASSERT_EQ(Run("actor = AnimKit.createAnimKitObject3d(menu, kit, 'Rider') actor:initialize()"), "");
  AnimKit::AnimKitObject3d* actor = Actor("actor");
  ASSERT_NE(actor->GetActor().GetActorInstance(), nullptr);
  EXPECT_EQ(actor->GetProperties().Count(), 11) << "one property for each parameter of the sample rider's blend setup";
  EXPECT_EQ(&actor->GetCallBack(), actor->GetActor().GetActorInstance()->GetCustomCallBack());

  struct Case {
    const char* value;
    int integer;
  };
  // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. A numeric string
  // is converted and booleans become 1 or 0. Keep `false` last: it leaves the parameter at 0,
  // which the final check of this test relies on.
  const Case integers[] = {{"3", 3}, {"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"'7'", 7}, {"true", 1}, {"false", 0}};
  for (const Case& c : integers) {
    ASSERT_EQ(Run(("actor:setProperty('TypeAnimFall', " + std::string(c.value) + ")").c_str()), "") << c.value;
    EXPECT_EQ(static_cast<MCore::AttributeInt32*>(Parameter(actor, "TypeAnimFall"))->GetValue(), c.integer) << c.value;
  }
  // This is not Lua's own truth rule, by which any number is true: 0.4 gives false while 1 gives
  // true. A string that is no number still gives true, and nil is accepted as false.
  const std::pair<const char*, bool> booleans[] = {{"true", true}, {"nil", false}, {"1", true}, {"0.4", false}, {"'yes'", true}};
  for (const auto& c : booleans) {
    ASSERT_EQ(Run(("actor:setProperty('IsFlying', " + std::string(c.first) + ")").c_str()), "") << c.first;
    EXPECT_EQ(static_cast<MCore::AttributeBool*>(Parameter(actor, "IsFlying"))->GetValue(), c.second) << c.first;
  }
  // A float takes the number as it is; a vector parameter is left alone.
  ASSERT_EQ(Run("actor:setProperty('Speed', 8.25)"), "");
  EXPECT_FLOAT_EQ(static_cast<MCore::AttributeFloat*>(Parameter(actor, "Speed"))->GetValue(), 8.25f);
  // An unsuitable value is ignored without a Lua error, so 8.25 from the step before must still be
  // there.
  ASSERT_EQ(Run("actor:setProperty('Speed', true)"), "");
  EXPECT_FLOAT_EQ(static_cast<MCore::AttributeFloat*>(Parameter(actor, "Speed"))->GetValue(), 8.25f) << "a boolean is no number";
  ASSERT_EQ(Run("actor:setProperty('LeftHandlePosition', 3)"), "");
  const MCore::Vector3 hand = static_cast<MCore::AttributeVector3*>(Parameter(actor, "LeftHandlePosition"))->GetValue();
  EXPECT_EQ(hand.x, 0.0f);

  EXPECT_TRUE(EndsWith(Run("actor:setProperty('NoSuchParameter', 3)"), "setProperty error: NoSuchParameter not found "));
  EXPECT_EQ(static_cast<MCore::AttributeInt32*>(Parameter(actor, "TypeAnimFall"))->GetValue(), 0) << "unchanged";
}

TEST_F(AnimKitScript, BoundObjectsDriveVectorParametersWhenTheKitSteps) {
  // The literals join without a space, as in `actor:initialize()actor:bindObject3dPosWithInput`;
  // Lua still reads separate statements because a name after a closing parenthesis starts a new
  // one.
  ASSERT_EQ(Run("actor = AnimKit.createAnimKitObject3d(menu, kit, 'Rider') actor:initialize()"
                "actor:bindObject3dPosWithInput(handle, 'LeftHandlePosition')"
                "actor:bindObject3dRotWithInput(handle, 'RightHandlePosition')"
                "actor:bindObject3dPosWithInput(handle, 'Speed')"),  // not a vector: never written
            "");
  AnimKit::AnimKitObject3d* actor = Actor("actor");
  // The binding to 'Speed' is counted although its parameter is a float; the mismatch shows only
  // in the step, which leaves 'Speed' at 0.
  EXPECT_EQ(actor->GetInputBindingCount(), 3);
  Translate(menu, 1.0f, 0.0f, 0.0f);
  // The handle turned a quarter about y (its forward row along x) and 2 above the menu object.
  const float turned[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 2, 0, 1};
  handle->SetLocalMatrix(turned);
  GraphicModule::AnimKitModule module;
  // The module is never handed the actor; its step reaches it all the same. Both objects are moved
  // before this call, because bindings are read during the step.
  module.Step(1.0f / 30.0f);
  const MCore::Vector3 position = static_cast<MCore::AttributeVector3*>(Parameter(actor, "LeftHandlePosition"))->GetValue();
  EXPECT_FLOAT_EQ(position.x, 1.0f);
  EXPECT_FLOAT_EQ(position.y, 2.0f);
  EXPECT_FLOAT_EQ(position.z, 0.0f);
  const MCore::Vector3 rotation = static_cast<MCore::AttributeVector3*>(Parameter(actor, "RightHandlePosition"))->GetValue();
  EXPECT_NEAR(rotation.x, 0.0f, 1e-3f);
  // A quarter turn times the kit's factor comes to about 89.999995 rather than exactly 90, well
  // within the tolerance.
  EXPECT_NEAR(rotation.y, 90.0f * 57.2957763671875f / (180.0f / 3.14159265f), 1e-3f) << "degrees by the kit's factor";
  EXPECT_NEAR(rotation.z, 0.0f, 1e-3f);
  EXPECT_FLOAT_EQ(static_cast<MCore::AttributeFloat*>(Parameter(actor, "Speed"))->GetValue(), 0.0f);
}

TEST_F(AnimKitScript, TheActorFollowsItsParentUntilNilAndTerminateRestoresTheObject) {
  const float sphere[4] = {0.5f, 1.0f, 0.0f, 2.0f};
  // Set before the actor exists, since this is the sphere that `terminate` has to bring back: x
  // 0.5 and radius 2.
  menu->SetLocalBoundingSphere(sphere[0], sphere[1], sphere[2], sphere[3]);
  const int menuRefs = menu->GetRefCount(), kitRefs = kit->GetRefCount();
  ASSERT_EQ(Run("actor = AnimKit.createAnimKitObject3d(menu, kit, 'Rider') actor:initialize()"
                "actor:setActorInstanceParentObject(handle)"),
            "");
  AnimKit::AnimKitObject3d* actor = Actor("actor");
  EXPECT_EQ(actor->GetParentObject(), handle);
  Translate(handle, 5.0f, 0.0f, 0.0f);
  GraphicModule::AnimKitModule module;
  module.Step(1.0f / 30.0f);
  // The placement is kept inverted, so a parent at x 5 reads as -5. The menu object is not moved
  // in this test, so the handle's local place is also its world place.
  EXPECT_FLOAT_EQ(actor->GetActor().GetInversePlacement().m[3][0], -5.0f) << "placed at the parent";

  // Counted while the actor still follows the handle, so passing nil must lower it by exactly one.
  const int handleRefs = handle->GetRefCount();
  ASSERT_EQ(Run("actor:setActorInstanceParentObject(nil)"), "");
  EXPECT_EQ(actor->GetParentObject(), nullptr);
  EXPECT_EQ(handle->GetRefCount(), handleRefs - 1);
  Translate(handle, 9.0f, 0.0f, 0.0f);
  // With no parent the step leaves the placement alone: the handle is at 9 but the actor stays at
  // 5.
  module.Step(1.0f / 30.0f);
  EXPECT_FLOAT_EQ(actor->GetActor().GetInversePlacement().m[3][0], -5.0f) << "where it was";

  // Places the actor at once, without a step, and does not make the handle its parent again.
  ASSERT_EQ(Run("actor:setActorInstanceModelMatrix(handle)"), "");
  EXPECT_FLOAT_EQ(actor->GetActor().GetInversePlacement().m[3][0], -9.0f);

  ASSERT_EQ(Run("actor:bindObject3dPosWithInput(handle, 'LeftHandlePosition') actor:terminate()"), "");
  EXPECT_EQ(actor->GetActor().GetActorInstance(), nullptr);
  EXPECT_EQ(actor->GetInputBindingCount(), 0);
  EXPECT_FLOAT_EQ(menu->GetLocalBoundingSphere()[3], 2.0f) << "the saved sphere is back";
  EXPECT_FLOAT_EQ(menu->GetLocalBoundingSphere()[0], 0.5f);
  // Initialised again after terminate; the collector then frees the actor once.
  ASSERT_EQ(Run("actor:initialize() actor:terminate() actor = nil collectgarbage() collectgarbage()"), "");
  // Equal to the count before creation: a missed release would leave it one higher, a second
  // release one lower.
  EXPECT_EQ(menu->GetRefCount(), menuRefs) << "let go once";
  EXPECT_EQ(kit->GetRefCount(), kitRefs);
}

// A terminated actor keeps its properties for the script, but what is set on them goes nowhere: not
// into the parameters of its instance, which are gone, nor of another actor made since.
TEST_F(AnimKitScript, PropertiesSetAfterTerminateReachNoActorsParameters) {
  ASSERT_EQ(Run("first = AnimKit.createAnimKitObject3d(menu, kit, 'Rider') first:initialize() first:terminate()"
                "second = AnimKit.createAnimKitObject3d(menu, kit, 'Rider') second:initialize()"),
            "");
  AnimKit::AnimKitObject3d* second = Actor("second");
  ASSERT_NE(second->GetActor().GetActorInstance(), nullptr);
  // No error is raised, unlike for an actor that was never initialized: the property names survive
  // `terminate`, so the calls succeed without reaching a parameter.
  EXPECT_EQ(Run("first:setProperty('TypeAnimFall', 5) first:setProperty('IsFlying', true) first:setProperty('Speed', 3)"),
            "");
  EXPECT_EQ(static_cast<MCore::AttributeInt32*>(Parameter(second, "TypeAnimFall"))->GetValue(), 0);
  EXPECT_FALSE(static_cast<MCore::AttributeBool*>(Parameter(second, "IsFlying"))->GetValue());
  // Initialised again, the first actor's properties write into its new instance.
  ASSERT_EQ(Run("first:initialize() first:setProperty('TypeAnimFall', 4)"), "");
  EXPECT_EQ(static_cast<MCore::AttributeInt32*>(Parameter(Actor("first"), "TypeAnimFall"))->GetValue(), 4);
  EXPECT_EQ(static_cast<MCore::AttributeInt32*>(Parameter(second, "TypeAnimFall"))->GetValue(), 0);
}

TEST_F(AnimKitScript, AnObjectHangsOnABoneOfTheSkinOnlyWhenTheBoneHasAPaletteMatrix) {
  // The menu object's skin: the head and the pelvis of the rider's skeleton.
  auto* skin = KIV::NewObject<KIV::SkinController>();
  // Three floats for each of the two joints, all zero.
  const float rest[6] = {};
  skin->SetSkeleton(0, rest, 2);
  // The skin names its joints with an underscore where the rider's nodes have a blank. Joint 0 is
  // the head, so palette entry 0 is the one compared further down.
  skin->GetSkeleton(0)->SetJointNameId(0, KIV::Hash64("Base_HumanHead"));
  skin->GetSkeleton(0)->SetJointNameId(1, KIV::Hash64("Base_HumanPelvis"));
  const float bind[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1.5f, 0, 1};
  skin->GetSkeleton(0)->SetBindMatrix(0, bind);
  skin->GetSkeleton(0)->SetBindMatrix(1, bind);
  // Switched on so that the check after `initialize` shows the actor turning it off.
  skin->SetCompilesPaletteAtRender(true);
  menu->SetController(skin);
  skin->Release();  // the object holds it
  KIV::CObject3d* helmet = KIV::NewObject<KIV::CObject3d>("Helmet");
  KIV::CObject3d* head = KIV::NewObject<KIV::CObject3d>("Base_HumanHead");
  // The left hand is a node of the rider, but this skin has no joint for it and so no palette
  // matrix to follow.
  KIV::CObject3d* hand = KIV::NewObject<KIV::CObject3d>("Base_HumanLHand");
  // Gives the helmet a parent from the start, so a refused binding can be told from one that moved
  // it.
  handle->AddChild(helmet);
  Global("helmet", helmet);
  Global("head", head);
  Global("hand", hand);

  ASSERT_EQ(Run("actor = AnimKit.createAnimKitObject3d(menu, kit, 'Rider') actor:initialize()"), "");
  AnimKit::AnimKitObject3d* actor = Actor("actor");
  EXPECT_EQ(actor->GetRow(), 0);
  EXPECT_FALSE(skin->CompilesPaletteAtRender()) << "the actor writes the palette";
  // Refusal is silent: the call raises no error, and only the attachment count and the helmet's
  // parent tell that nothing was bound.
  ASSERT_EQ(Run("actor:bindObject3dWithBone(helmet, hand)"), "");
  EXPECT_EQ(actor->GetBoneAttachmentCount(), 0);
  EXPECT_EQ(helmet->GetParent(), handle) << "a bone of no palette matrix leaves the object";
  ASSERT_EQ(Run("actor:bindObject3dWithBone(menu, head)"), "");
  EXPECT_EQ(actor->GetBoneAttachmentCount(), 0) << "the skinned object cannot hang below itself";

  ASSERT_EQ(Run("actor:bindObject3dWithBone(helmet, head)"), "");
  ASSERT_EQ(actor->GetBoneAttachmentCount(), 1);
  // A bound object hangs two levels down: menu object, outer object, inner object, helmet. The
  // outer one takes the bone's palette matrix on each step and the inner one holds the fixed
  // inverse bind matrix, here 1.5 up against a bind offset of -1.5. Together they cancel the bind
  // part of the palette matrix.
  KIV::CObject3d* inner = helmet->GetParent();
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->GetClassID(), AnimKit::AnimKitObject3d::kIntermediateClassId);
  EXPECT_EQ(inner->GetParent(), actor->GetBoneAttachment(0));
  EXPECT_EQ(actor->GetBoneAttachment(0)->GetParent(), menu);
  EXPECT_FLOAT_EQ(inner->GetLocalMatrix()[13], 1.5f) << "the inverse of the bind matrix";

  const float sphere[4] = {0.0f, 0.0f, 0.0f, 3.0f};
  // A radius of 3 differs from the 5000 expected after the step, so the change cannot be missed.
  menu->SetLocalBoundingSphere(sphere[0], sphere[1], sphere[2], sphere[3]);
  GraphicModule::AnimKitModule module;
  module.Step(1.0f / 30.0f);
  pool->Synchronise();
  // The visibility pass put a wide sphere on the skinned actor's root node.
  EXPECT_FLOAT_EQ(menu->GetLocalBoundingSphere()[3], 5000.0f);
  MCore::Matrix rootNode;
  ASSERT_TRUE(actor->GetActor().GetRootNodeMatrix(true, &rootNode));
  EXPECT_FLOAT_EQ(menu->GetLocalBoundingSphere()[1], rootNode.m[3][1]);
  // The outer object carries the head's palette matrix, which the skin got too.
  const float* carried = actor->GetBoneAttachment(0)->GetLocalMatrix();
  const KIV::GMatrix& written = actor->GetPalette()[0];
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(carried[i], (&written.m[0][0])[i]) << i;
  ASSERT_EQ(skin->GetPaletteSize(), 2);
  EXPECT_FLOAT_EQ(skin->GetPaletteMatrix(0)[13], written.m[3][1]);

  // The actor is collected while this test still holds its references to the three objects, which
  // it gives back afterwards.
  ASSERT_EQ(Run("actor = nil collectgarbage() collectgarbage()"), "");
  head->Release();
  hand->Release();
  helmet->Release();
}

// The shipped menu rider script on a menu world that holds its two objects.
TEST_F(AnimKitScript, TheMenuRiderScriptRidesTheMenuObjectWithItsHandOnTheHandleObject) {
  KIV::CEngine engine;
  KIV::CWorld* world = KIV::NewObject<KIV::CWorld>("MenuWorld");
  world->GetObjects().Add(menu);
  world->GetObjects().Add(handle);
  ASSERT_TRUE(engine.AddWorld(world));
  LuaForKiv::OpenLibrary(L, "Gworld", LuaForKiv::OpenGworld);
  // Light userdata is a bare address: Lua neither owns nor frees the engine, which lives on this
  // test's stack.
  lua_pushlightuserdata(L, &engine);
  lua_setfield(L, LUA_REGISTRYINDEX, LuaForKiv::kEngineKey);
  const std::string script = std::string(ZEPH_DATA_DIR) + "/Data/Graphic/Scripts/MenuRider.lua";
  ASSERT_EQ(luaL_dofile(L, script.c_str()), LUA_OK) << lua_tostring(L, -1);

  // Started twice on purpose: the second call must return the actor that is already running.
  // `start` can give a second result, kept in `reason`.
  ASSERT_EQ(Run("actor, reason = MenuRider.start('MenuWorld', kit) again = MenuRider.start('MenuWorld', kit)"), "");
  AnimKit::AnimKitObject3d* actor = Actor("actor");
  ASSERT_NE(actor, nullptr);
  EXPECT_EQ(Actor("again"), actor) << "started once";
  EXPECT_EQ(actor->GetRootObject(), menu);
  ASSERT_NE(actor->GetActor().GetActorInstance(), nullptr);
  EXPECT_FLOAT_EQ(static_cast<MCore::AttributeFloat*>(Parameter(actor, "Speed"))->GetValue(), 8.0f);
  EXPECT_EQ(actor->GetInputBindingCount(), 1);
  Translate(handle, 0.3f, 1.1f, 0.5f);
  GraphicModule::AnimKitModule module;
  module.Step(1.0f / 30.0f);
  const MCore::Vector3 hand = static_cast<MCore::AttributeVector3*>(Parameter(actor, "LeftHandlePosition"))->GetValue();
  EXPECT_FLOAT_EQ(hand.x, 0.3f);
  EXPECT_FLOAT_EQ(hand.y, 1.1f);
  EXPECT_FLOAT_EQ(hand.z, 0.5f);

  // All three references have to go, the script's own `MenuRider.actor` included; any one left
  // would keep the actor alive past the collection and beyond the world removed next.
  ASSERT_EQ(Run("MenuRider.actor = nil actor = nil again = nil collectgarbage() collectgarbage()"), "");
  engine.RemoveWorld(world);
  world->Release();
}

}  // namespace animkit_script_tests

#endif
