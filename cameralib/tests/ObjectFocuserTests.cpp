// The object focuser: a camera that looks round the elements of a scene, swings to the next one on a
// d-pad press, flies to frame one and back on the box menus' events and blurs behind them; and the
// sample pit box camera over the box scene's target manager.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cameralib/CameraData.h"
#include "cameralib/cameras/Factories.h"
#include "cameralib/race/ObjectFocuserCamBehav.h"
#include "gamelibs/data/SceneTargetManager.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/input/InputManager.h"
#include "kiv/input/InputTypes.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/render/RenderObjects.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace object_focuser_tests {

using namespace cameralib;
using Element = SceneTargetManager::Element;

// A scene as the focuser's queries see it: the focused id, the elements and a camera placement.
struct FocuserScene {
  // The focuser reaches this scene by query path: it writes the focused id into current and reads
  // the targets from elements.
  CObjectId current;
  KIV::CGrowableArray<Element> elements;
  KIV::GMatrix camera = KIV::GMatrix::IDENTITY;
  static KIV::Metadata::Class* GetMetadata();
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The property names registered here are what the query paths end in, such as
// "FocuserTests.Scene/Elements"; renaming one means changing the record's queries too.
KIV::Metadata::Class* FocuserScene::GetMetadata() {
  using S = FocuserScene;
  return DescribeClass<S, 3, kNotCreatable>({"ObjectFocuserTests::Scene"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Current", offsetof(S, current), sizeof(CObjectId));
    p.AddArray<Element>("Elements", offsetof(S, elements), sizeof(KIV::CGrowableArray<Element>));
    p.Add<GMatrix>("Camera", offsetof(S, camera), sizeof(KIV::GMatrix));
  });
}
#pragma GCC diagnostic pop

// Counts the box events the focuser raises, in order.
struct BoxEvents {
  // Paths and methods are matched by index, so both lists, the handler array and the loop's bound
  // must grow together.
  BoxEvents() {
    const char* paths[] = {"Race/Box/GoToComplete", "Race/Box/ReturnComplete", "Race/Box/BlurComplete",
                           "Race/Box/UnblurComplete", "Test/Box/Focus"};
    void (BoxEvents::*methods[])() = {&BoxEvents::GoTo, &BoxEvents::Return, &BoxEvents::Blur, &BoxEvents::Unblur,
                                      &BoxEvents::Focus};
    for (int i = 0; i < 5; ++i) {
      handlers[i].Subscribe(paths[i]);
      handlers[i].Bind(this, methods[i]);
    }
  }
  void GoTo() { order.push_back("GoToComplete"); }
  void Return() { order.push_back("ReturnComplete"); }
  void Blur() { order.push_back("BlurComplete"); }
  void Unblur() { order.push_back("UnblurComplete"); }
  // Focus changes are counted apart from the order list, so the tests can compare that list
  // exactly, however often the focus moves.
  void Focus() { ++focusChanges; }
  RegistryMethodHandler<BoxEvents, void> handlers[5];
  std::vector<std::string> order;
  int focusChanges = 0;
};

// The position sits in the fourth row of the matrix; the first three rows stay the unit axes.
Element MakeElement(const char* id, float x, float y, float z) {
  Element e;
  e.Id = CObjectId(id);
  e.Transformation = KIV::GMatrix::IDENTITY;
  e.Transformation.m[3][0] = x;
  e.Transformation.m[3][1] = y;
  e.Transformation.m[3][2] = z;
  return e;
}

// The action names must equal the command names set in the record, and the map is loaded under the
// name "BoxNav" that the record's digital config asks for.
constexpr const char* kNavMap =
    "device pad0\n"
    "action BOX_NEXT PAD_DPAD_RIGHT\n"
    "action BOX_PREV PAD_DPAD_LEFT\n";

// Puts the focuser in a small scene with a simulated pad. Tests change the record and call
// Activate, move the pad or raise box events, then run frames and read the view from context and
// the raised events from events.
class ObjectFocuser : public ::testing::Test {
 protected:
  void SetUp() override {
    input.RegisterDeviceKind(4);
    ASSERT_TRUE(input.ConnectPad(0));
    ASSERT_GT(input.LoadActionMapText("BoxNav", kNavMap, std::strlen(kNavMap), "test map"), 0);
    context.SetInputManager(&input);
    // The eye at the origin looking along +z; elements 10 m ahead, across x.
    scene.elements.PushBack(MakeElement("A", 0.0f, 0.0f, 10.0f));
    // Seen from the eye, B lies at atan(4 / 10) = 21.8 degrees, C at 38.7 and L at -21.8, with A
    // straight ahead.
    scene.elements.PushBack(MakeElement("B", 4.0f, 0.0f, 10.0f));
    scene.elements.PushBack(MakeElement("C", 8.0f, 0.0f, 10.0f));
    scene.elements.PushBack(MakeElement("L", -4.0f, 0.0f, 10.0f));
    // The entry points at the fixture's own scene. It has to exist before Activate resolves the
    // queries, and TearDown removes it before the scene goes.
    ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("FocuserTests.Scene", &scene, FocuserScene::GetMetadata()));
    record.m_CurrentElementIdQuery = "FocuserTests.Scene/Current";
    record.m_TargetsQuery = "FocuserTests.Scene/Elements";
    // The filter accepts A and U, and U is missing from this scene, so one target is walkable
    // unless a test adds it.
    record.m_WalkableTargetsQuery = "FocuserTests.Scene/Elements[Id=A|Id=U]";
    record.m_FocusedTargetChangeEvent = "Test/Box/Focus";
    record.m_sHorizontalDigitalConfig.m_szActionMap = "BoxNav";
    record.m_sHorizontalDigitalConfig.m_szPositiveCmdName = "BOX_NEXT";
    record.m_sHorizontalDigitalConfig.m_szNegativeCmdName = "BOX_PREV";
    // Tests alter the record after this call and expect Activate to see it, so the behaviour must
    // work from this record and not from a copy taken at creation.
    made = CZL_BehaviourFactory::Instance()->Create(&record);
    focuser = dynamic_cast<CZL_ObjectFocuserCamBehav*>(made);
    ASSERT_NE(focuser, nullptr) << "the game's behaviour factory makes it";
    context.m_vPosition = {0.0f, 0.0f, 0.0f};
    context.m_vInterest = {0.0f, 0.0f, 1.0f};
    // With steps of 0.1 s a flight of one second takes ten frames, which the flight test counts.
    context.m_fRealTimeStep = 0.1f;
  }
  void TearDown() override {
    // The behaviour goes back to the factory that made it, while the registry entry that its
    // queries name still exists.
    CZL_BehaviourFactory::Instance()->Destroy(made);
    KIV::MetadataRegistry::RemoveEntry("FocuserTests.Scene");
  }
  // One camera frame: the manager's frame starts with no world focal.
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) {
      // Resetting the override before each update means that a value other than -1 afterwards was
      // written by that very frame.
      context.m_fAfxFovOverride = -1.0f;
      focuser->Update(context);
    }
  }
  // Updates the input manager but not the focuser, which sees the new state at the next Frame. Two
  // Pad calls without a Frame between them therefore reach it as a single change.
  void Pad(const char* name, int value) {
    const KIV::SInputData* data = KIV::FindInputDataByName(name, KIV::kInputDeviceTypePad);
    ASSERT_NE(data, nullptr) << name;
    ASSERT_TRUE(input.SetInputState(0, data->m_iCode, value));
    input.Update(1.0f / 60.0f);
  }
  // An event with an element also passes the element's class, so that the receiver can tell the
  // payload's type; without an element both are null.
  void Raise(const char* path, Element* element = nullptr) {
    EventRegistry::GetInstance()->RaiseEvent(path, element != nullptr ? Element::GetMetadata() : nullptr, element);
  }
  // Heading of the view in degrees: 0 along +z, positive towards +x.
  float Yaw() const {
    return std::atan2(context.m_vInterest.x - context.m_vPosition.x, context.m_vInterest.z - context.m_vPosition.z) *
           57.295776f;
  }

  KIV::CInputManager input;
  FocuserScene scene;
  CZL_ObjectFocuserCamBehav::SZL_Params record;
  CZL_Behaviour* made = nullptr;
  CZL_ObjectFocuserCamBehav* focuser = nullptr;
  SZL_CameraData context;
  BoxEvents events;
};

// Within a frame the focus is chosen from the view as it came in, and only then does the first
// frame turn the view to the default element. The focus therefore reaches C one frame after the
// view does.
TEST_F(ObjectFocuser, TheViewStartsOnTheDefaultElementAndTheCentredOneTakesTheFocus) {
  record.m_DefaultTarget = CObjectId("C");
  focuser->Activate(context);
  EXPECT_EQ(focuser->GetTargetCount(), 4);
  EXPECT_EQ(focuser->GetWalkableTargetCount(), 1);
  EXPECT_EQ(scene.current, CObjectId()) << "activation clears the focus";
  Frame();
  EXPECT_FLOAT_EQ(context.m_vInterest.x, 8.0f) << "the reset view looks at the default element";
  EXPECT_EQ(scene.current, CObjectId("A")) << "before the reset the view was centred on A";
  Frame();
  EXPECT_EQ(scene.current, CObjectId("C"));
  EXPECT_NEAR(context.m_fFov, 60.0f * 0.017453292f, 1e-6f) << "the record's field of view";

  // A default that names no element looks at the first one.
  record.m_DefaultTarget = CObjectId("Missing");
  // Activating again restarts the behaviour, so the next frame resets the view once more, this
  // time to A, the first in the list.
  focuser->Activate(context);
  Frame();
  EXPECT_FLOAT_EQ(context.m_vInterest.x, 0.0f);
  EXPECT_FLOAT_EQ(context.m_vInterest.z, 10.0f);
}

TEST_F(ObjectFocuser, AHeldPressSelectsOnceAndTheNextPressTheNextElementOnThatSide) {
  focuser->Activate(context);
  Frame();
  ASSERT_EQ(scene.current, CObjectId("A"));
  // Activation and the first frame may already have raised focus events, so the press is measured
  // against this count.
  const int focusBefore = events.focusChanges;
  Pad("PAD_DPAD_RIGHT", 128);
  Frame(5);
  EXPECT_EQ(scene.current, CObjectId("B")) << "the nearest element on the right";
  EXPECT_EQ(focuser->GetState(), CZL_ObjectFocuserCamBehav::eSwinging);
  EXPECT_EQ(events.focusChanges, focusBefore + 1) << "held, it selects once";
  Pad("PAD_DPAD_RIGHT", 0);
  // Three seconds give the swing time to settle within half a degree of B's 21.8 degrees.
  Frame(30);
  EXPECT_NEAR(Yaw(), std::atan2(4.0f, 10.0f) * 57.295776f, 0.5f) << "the view swung onto B";
  Pad("PAD_DPAD_RIGHT", 128);
  Frame();
  EXPECT_EQ(scene.current, CObjectId("C"));
  Pad("PAD_DPAD_RIGHT", 0);
  // This frame lets the focuser see the release; without it the next press would count as the same
  // one still held.
  Frame();
  Pad("PAD_DPAD_RIGHT", 128);
  Frame();
  EXPECT_EQ(scene.current, CObjectId("C")) << "nothing further right";
  // The right button is still down from the press before, so the focuser goes from one press
  // straight to another without an idle frame between.
  Pad("PAD_DPAD_LEFT", 128);
  Frame();
  EXPECT_EQ(scene.current, CObjectId("C")) << "no frame saw the right press let go: still the same press";
  Pad("PAD_DPAD_RIGHT", 0);
  Pad("PAD_DPAD_LEFT", 0);
  // With both buttons up for one frame, the next press counts as new and steps back from C to B.
  Frame();
  Pad("PAD_DPAD_LEFT", 128);
  Frame();
  EXPECT_EQ(scene.current, CObjectId("B"));
}

TEST_F(ObjectFocuser, TheViewNeverTurnsPastTheSideLimits) {
  // The limits are set to different values so that a swap of the two sides would show: 30 bounds
  // the turn towards +x and 45 the turn towards -x.
  record.m_fMaxDegAngleAtLeft = 30.0f;   // towards the camera's right axis (+x)
  record.m_fMaxDegAngleAtRight = 45.0f;  // the other side
  focuser->Activate(context);
  Frame();
  struct Case {
    KIV::GVector3 interest;
    float yaw;
  } cases[] = {{{10.0f, 0.0f, 1.0f}, 30.0f}, {{-10.0f, 0.0f, -1.0f}, -45.0f}, {{1.0f, 0.0f, 10.0f}, 5.71f}};
  // The first interest lies at about 84 degrees and is cut to 30, the second at about -96 and is
  // cut to -45, while the third at 5.71 is within the limits.
  for (const Case& c : cases) {
    context.m_vInterest = c.interest;
    Frame();
    EXPECT_NEAR(Yaw(), c.yaw, 0.05f) << c.interest.x;
    const float dx = context.m_vInterest.x, dz = context.m_vInterest.z;
    // A view that gets cut has its interest placed one unit from the eye. The case within the
    // limits keeps its own distance, sqrt(101), so it is left out of this check.
    if (c.yaw != 5.71f) {
      EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 1.0f, 1e-4f) << "a unit distance from the eye";
    }
  }
}

TEST_F(ObjectFocuser, FliesToFrameAnElementOpensTheWorldFocalAndFliesBack) {
  // Added before Activate, so that the walkable query, which accepts U, finds it.
  scene.elements.PushBack(MakeElement("U", 0.0f, 0.0f, 0.0f));  // the unit element at the origin
  focuser->Activate(context);
  Frame();
  // This pose is set after the last update, and the way back must end on it, so the flight has to
  // save the view current at the event and not the one from the previous frame.
  context.m_vPosition = {0.0f, 1.0f, -5.0f};
  context.m_vInterest = {0.0f, 1.0f, 0.0f};
  const KIV::GVector3 start = context.m_vPosition;
  Element unit = MakeElement("U", 0.0f, 0.0f, 0.0f);
  Raise("Race/Box/GoToTarget", &unit);
  EXPECT_EQ(focuser->GetState(), CZL_ObjectFocuserCamBehav::eFlyingTo);
  const KIV::GMatrix& goal = focuser->GetGoalView();
  // The goal lies at the middle of the element's unit x and y axes, on its +z side.
  EXPECT_NEAR(goal.m[3][0], 0.5f, 1e-5f);
  EXPECT_NEAR(goal.m[3][1], 0.5f, 1e-5f);
  EXPECT_NEAR(goal.m[3][2], 1.0392305f, 1e-5f);
  EXPECT_FLOAT_EQ(goal.m[2][2], -1.0f) << "looking back along the element's z axis";
  int frames = 0;
  float lastFocal = -1.0f;
  // The bound of 100 frames turns a flight that does not end into a failed count instead of a
  // hang.
  while (focuser->GetState() == CZL_ObjectFocuserCamBehav::eFlyingTo && frames < 100) {
    Frame();
    ++frames;
    // Frame puts the override back to -1 each time, so this compares freshly written values: the
    // focal may stay or grow from frame to frame, up to 80 at the end.
    EXPECT_GE(context.m_fAfxFovOverride, lastFocal) << "the world focal opens as the flight goes";
    lastFocal = context.m_fAfxFovOverride;
  }
  EXPECT_EQ(frames, 10) << "1 s in steps of 0.1 s";
  EXPECT_EQ(events.order, std::vector<std::string>{"GoToComplete"});
  EXPECT_FLOAT_EQ(context.m_fAfxFovOverride, 80.0f);
  EXPECT_NEAR(context.m_vPosition.z, 1.0392305f, 1e-5f);
  Frame(3);
  EXPECT_EQ(focuser->GetState(), CZL_ObjectFocuserCamBehav::eHolding);
  EXPECT_FLOAT_EQ(context.m_fAfxFovOverride, 80.0f) << "held while framed";

  Raise("Race/Box/ReturnBack");
  frames = 0;
  while (focuser->GetState() == CZL_ObjectFocuserCamBehav::eFlyingBack && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 10);
  EXPECT_EQ(events.order, (std::vector<std::string>{"GoToComplete", "ReturnComplete"}));
  // On arrival the focuser leaves the override alone, and the -1 set by Frame remains.
  EXPECT_FLOAT_EQ(context.m_fAfxFovOverride, -1.0f) << "the camera's own value again";
  EXPECT_NEAR(context.m_vPosition.x, start.x, 1e-4f);
  EXPECT_NEAR(context.m_vPosition.y, start.y, 1e-4f);
  EXPECT_NEAR(context.m_vPosition.z, start.z, 1e-4f);
  EXPECT_EQ(focuser->GetState(), CZL_ObjectFocuserCamBehav::eFreeLook);
}

// Elements the camera cannot frame still move it to the flight, which completes on the next frame
// holding the view it had.
TEST_F(ObjectFocuser, AFlightThatCannotFrameCompletesAtOnceWithTheViewKept) {
  // Each case takes away one thing the framing needs: B is not in the walkable list, a zAxis of 0
  // leaves the element without depth, and a field of view of 0 gives no distance to stand at.
  struct Case {
    const char* name;
    const char* id;
    float zAxis;
    float fov;  // degrees, also the record's
  } cases[] = {{"not walkable", "B", 1.0f, 60.0f}, {"no depth axis", "A", 0.0f, 60.0f}, {"no field of view", "A", 1.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The event list carries over between cases, and the comparison below expects this case's
    // event alone.
    events.order.clear();
    // Record and context get the same angle, one in degrees and the other in radians.
    record.m_fDegFocal = c.fov;
    context.m_fFov = c.fov * 0.017453292f;
    focuser->Activate(context);
    Frame();
    context.m_vPosition = {0.0f, 1.0f, -5.0f};
    context.m_vInterest = {0.0f, 1.0f, 0.0f};
    Element e = MakeElement(c.id, 0.0f, 0.0f, 0.0f);
    e.Transformation.m[2][2] = c.zAxis;
    Raise("Race/Box/GoToTarget", &e);
    EXPECT_EQ(focuser->GetState(), CZL_ObjectFocuserCamBehav::eFlyingTo);
    // One frame is enough here, where a real flight takes ten, so whoever waits for GoToComplete
    // is not left hanging.
    Frame();
    EXPECT_EQ(events.order, std::vector<std::string>{"GoToComplete"});
    EXPECT_EQ(focuser->GetState(), CZL_ObjectFocuserCamBehav::eHolding);
    EXPECT_TRUE(std::isfinite(context.m_vPosition.x) && std::isfinite(context.m_vPosition.z));
    if (std::strcmp(c.id, "A") == 0) {
      EXPECT_NEAR(context.m_vPosition.z, -5.0f, 1e-5f) << "the view on screen stays";
    }
    Raise("Race/Box/ReturnBack");
    // Twenty frames are twice the length of a flight, which leaves time for the return before the
    // next case activates again.
    Frame(20);
  }
}

TEST_F(ObjectFocuser, TheBlurCompletesOnTheFifteenthFrameAndAnswersOutOfTurnAtOnce) {
  focuser->Activate(context);
  Frame();
  // Out of turn: nothing to return from or to unblur.
  Raise("Race/Box/ReturnBack");
  // Both requests are answered inside the raise itself, with no frame between, so a menu waiting
  // for completion goes on even when there was nothing to do.
  Raise("Race/Box/BeginUnblur");
  EXPECT_EQ(events.order, (std::vector<std::string>{"ReturnComplete", "UnblurComplete"}));
  EXPECT_EQ(focuser->GetState(), CZL_ObjectFocuserCamBehav::eFreeLook);
  events.order.clear();

  const KIV::GVector3 saved = context.m_vInterest;
  Raise("Race/Box/BeginBlur");
  Frame(14);
  EXPECT_TRUE(events.order.empty());
  // Written between frames 14 and 15 to show that the update puts the view saved at the start of
  // the blur back over outside changes.
  context.m_vInterest = {5.0f, 5.0f, 5.0f};  // whatever the camera does, the frozen view stands
  Frame();
  EXPECT_EQ(events.order, std::vector<std::string>{"BlurComplete"});
  EXPECT_FLOAT_EQ(focuser->GetBlurProgress(), 1.0f);
  EXPECT_FLOAT_EQ(context.m_vInterest.z, saved.z);
  Raise("Race/Box/ReturnBack");
  EXPECT_EQ(events.order.back(), "ReturnComplete") << "blurred, there is no flight to come back from";
  Raise("Race/Box/BeginUnblur");
  // Unblurring takes fifteen frames as well: after fourteen the last event is still the
  // ReturnComplete raised during the blur.
  Frame(14);
  EXPECT_EQ(events.order.back(), "ReturnComplete");
  Frame();
  EXPECT_EQ(events.order.back(), "UnblurComplete");
  EXPECT_FLOAT_EQ(focuser->GetBlurProgress(), 0.0f);
  EXPECT_EQ(focuser->GetState(), CZL_ObjectFocuserCamBehav::eFreeLook);
}

TEST_F(ObjectFocuser, WithoutTheFocusedIdQueryOnlyTheRotationRuns) {
  record.m_CurrentElementIdQuery = "";
  focuser->Activate(context);
  Frame();
  EXPECT_FLOAT_EQ(context.m_vInterest.z, 1.0f) << "no reset to an element";
  Element unit = MakeElement("U", 0.0f, 0.0f, 0.0f);
  Raise("Race/Box/BeginBlur");
  // Twenty frames are more than a blur's fifteen or a flight's ten, so the silence means that the
  // request was not taken up, not that it is still running.
  Frame(20);
  EXPECT_TRUE(events.order.empty());
  Raise("Race/Box/GoToTarget", &unit);
  Frame(20);
  EXPECT_TRUE(events.order.empty());
}

// ---- the sample pit box camera ----

std::string BoxSampleText(const char* name) {
  // A file that cannot be opened gives an empty string and no error here; the failure shows in the
  // caller's checks.
  std::ifstream in(std::string(CAMERALIB_SAMPLE_DATA) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The box is centred on the position in x and z but stands on it in y, from 0 up to height. The
// caller holds a reference to the new object and has to release it.
KIV::CObject3d* BoxObject(const char* name, float x, float y, float z, float width, float height, float depth) {
  KIV::CObject3d* o = KIV::NewObject<KIV::CObject3d>(name);
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
  o->SetLocalMatrix(m);
  const float lo[3] = {-width * 0.5f, 0.0f, -depth * 0.5f}, hi[3] = {width * 0.5f, height, depth * 0.5f};
  o->SetLocalBoundingBox(lo, hi);
  return o;
}

class SampleBoxCamera : public xmltest::XmlFolderTest {};

TEST_F(SampleBoxCamera, TheFocuserLooksRoundTheBoxScenesThreeItemsAndFliesToTheBike) {
  ASSERT_TRUE(MakeImage("Data/Cameras/BoxCamera.xml", BoxSampleText("BoxCamera.xml")));
  ASSERT_TRUE(MakeImage("Data/Cameras/BoxCameraTargets.xml", BoxSampleText("BoxCameraTargets.xml")));
  XmlMetadataReader reader;
  // The class handed to ReadFile decides what gets built, so it must match the type of this cast.
  auto* camera = static_cast<CZL_Camera::SZL_Params*>(
      reader.ReadFile("Data\\Cameras\\BoxCamera.xml", nullptr, CZL_Camera::SZL_Params::GetMetadata()));
  ASSERT_NE(camera, nullptr);
  // The behaviour record belongs to the camera record, so the camera has to outlive the focuser
  // that is made from it.
  auto* record = dynamic_cast<CZL_ObjectFocuserCamBehav::SZL_Params*>(
      camera->FindBehaviourRecord(CZL_ObjectFocuserCamBehav::TypeId()));
  ASSERT_NE(record, nullptr) << "the camera carries the focuser";
  EXPECT_EQ(record->m_TimeFunction, eFunctionSShapedPolynomial);
  EXPECT_FLOAT_EQ(record->m_SmorzerConfig.ErrorHalvingTime, 0.25f);

  // The box scene: the bike on its stand ahead, the tyre rack to its left, the board on the right.
  KIV::CObject3d* root = BoxObject("BoxRoot", 0, 0, 0, 0, 0, 0);
  KIV::CObject3d* bike = BoxObject("BoxBike", 0, 0, 2, 2, 1.2f, 0.6f);
  KIV::CObject3d* tyres = BoxObject("BoxTyreRack", -3, 0, 1, 1, 1.5f, 0.5f);
  KIV::CObject3d* board = BoxObject("BoxBoard", 3, 1.5f, 1, 0, 0, 0);
  for (KIV::CObject3d* o : {bike, tyres, board}) root->AddChild(o);
  KIV::CObject3d* objects[] = {root, bike, tyres, board};
  {
    // The inner scope ends the target manager and the event handlers before the scene objects are
    // detached and released below.
    SceneTargetManager box;
    box.Load("Data\\Cameras\\BoxCameraTargets.xml", objects, 4);
    ASSERT_EQ(box.GetElements().Count(), 4) << "three items and their common ancestor";

    BoxEvents events;
    CZL_Behaviour* made = CZL_BehaviourFactory::Instance()->Create(record);
    auto* focuser = dynamic_cast<CZL_ObjectFocuserCamBehav*>(made);
    ASSERT_NE(focuser, nullptr);
    SZL_CameraData context;
    context.m_vPosition = {0.0f, 1.6f, -3.0f};
    context.m_vInterest = {0.0f, 1.0f, 2.0f};
    context.m_fRealTimeStep = 1.0f / 60.0f;
    focuser->Activate(context);
    // The manager lists four elements and the focuser takes three, so the record's target query
    // leaves the common ancestor out.
    EXPECT_EQ(focuser->GetTargetCount(), 3);
    EXPECT_EQ(focuser->GetWalkableTargetCount(), 2) << "the bike and the tyres";
    for (int i = 0; i < 3; ++i) focuser->Update(context);
    // The focuser writes an id; the manager is told to select before its current element is read.
    box.SelectElement();
    EXPECT_EQ(box.GetCurrentElement().Id, CObjectId("Bike")) << "the focuser wrote the centred item";

    // A copy, so that the event's payload does not depend on the manager's list.
    Element target = box.GetElements()[0];
    EventRegistry::GetInstance()->RaiseEvent("Race/Box/GoToTarget", Element::GetMetadata(), &target);
    // Allows up to two seconds at 1/60 s and stops at the first event, so a flight that does not
    // complete fails the next check.
    for (int i = 0; i < 120 && events.order.empty(); ++i) focuser->Update(context);
    EXPECT_EQ(events.order, std::vector<std::string>{"GoToComplete"});
    // The bike is 0.6 deep and centred on z = 2, so it spans 1.7 to 2.3. The eye starts at z = -3
    // and has to end up on the far side.
    EXPECT_GT(context.m_vPosition.z, 2.3f) << "in front of the bike's near face";
    CZL_BehaviourFactory::Instance()->Destroy(made);
  }
  // Children leave the root first; then the references taken when the objects were made are
  // released.
  for (KIV::CObject3d* o : {bike, tyres, board}) o->Detach();
  for (KIV::CObject3d* o : objects) o->Release();
  // Destroyed last and by its own class, as the record used by the focuser was part of it.
  CZL_Camera::SZL_Params::GetMetadata()->GetInstancer()->Destroy(camera);
}

}  // namespace object_focuser_tests
