// The 3D overprint's behaviours: the followed vehicle found by query (and never looked for without a
// query), the rev needle, the colour fade, the flag-shown anchor widget, the name tags' registry entry
// and the page anchored under a vehicle.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/engine/Engine.h"
#include "kiv/meta/MetadataRegistry.h"
#include "physics/drivetrain/Engine.h"
#include "gclib/overprint/OverprintIndicatorBehaviours.h"
#include "gclib/overprint/OverprintAnchorBehaviours.h"
#include "hud/overprint3d/RaceOverprintBehaviours.h"
#include "ui/pages/Page.h"
#include "ui/render/MT_Renderer.h"
#include "ui/render/Renderer.h"
#include "ui/render/VertexManager.h"
#include "ui/widgets/BitmapWidget.h"
#include "ui/widgets/SplineWidgets.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace overprint3d_tests {

// The spelling is part of the key: the follower test leaves the behaviour's default query alone
// and finds its vehicle under exactly this text.
constexpr const char* kHighlighted = "Physics.Vehicles.Highlighed";

// Published in the registry, its fields are reached by queries such as "Overprint3dTest/Fading".
// The tests then change the fields directly, and the behaviours see the new value at their next
// update.
struct Flags {
  KIV::GBool shown = false;
  KIV::GBool fading = false;
  KIV::GVector3 position{0.0f, 0.0f, 10.0f};
  KIV::CGrowableArray<UI::DebugShapeWidget::ShapeData> shapes;
  static KIV::Metadata::Class* GetMetadata() {
    // The 4 matches the number of properties added below: one array and three plain fields. A new
    // field needs both a line here and a higher count.
    return DescribeClass<Flags, 4>({"Overprint3dTestFlags"}, [](ClassProperties& p) {
      p.AddArray<UI::DebugShapeWidget::ShapeData>("Shapes", offsetof(Flags, shapes), sizeof(Flags::shapes));
      p.Add<GBool>("Shown", offsetof(Flags, shown), sizeof(GBool));
      p.Add<GBool>("Fading", offsetof(Flags, fading), sizeof(GBool));
      p.Add<GVector3>("Position", offsetof(Flags, position), sizeof(GVector3));
    });
  }
};

// A vehicle with a physics body whose engine turns at rpm, standing at position facing +z.
class TestVehicle {
 public:
  explicit TestVehicle(float rpm, KIV::GVector3 position = {0, 0, 0}) {
    physics = MemNew<CZL_PhysicsComponent>(CObjectId("TB"), false);
    // The engine keeps its speed as fRps, so the rpm is divided by the engine's own factor.
    physics->GetEngine().m_sData.fRps = rpm / Physics::Engine::kRpsToRpm;
    // With the identity pose, row 2 is (0, 0, 1): the body faces +z. The anchor test relies on
    // this for its yaw.
    physics->m_reference.m_pose = KIV::GMatrix::IDENTITY;
    physics->m_reference.m_position = position;
    vehicle.SetPhysicsComponent(physics);
  }
  CZL_BaseVehicle vehicle;
  CZL_PhysicsComponent* physics = nullptr;
};

class Overprint3dTest : public ::testing::Test {
 protected:
  // The registry is shared by the whole program, so both names are taken out after each test,
  // whether it added them or not; an entry left behind would answer the next test's queries.
  void TearDown() override {
    KIV::MetadataRegistry::RemoveEntry(kHighlighted);
    KIV::MetadataRegistry::RemoveEntry("Overprint3dTest");
  }
  // Adding under a name that is taken replaces the entry. The needle test counts on this: it
  // highlights a new vehicle per pass without removing the last, and each pass has to read its own
  // rpm.
  void Highlight(CZL_BaseVehicle& vehicle) {
    KIV::MetadataRegistry::AddEntry(kHighlighted, &vehicle, CZL_BaseVehicle::GetMetadata());
  }
  Flags flags;
};

TEST_F(Overprint3dTest, AnEmptyTargetNameNeverSearchesAndAFoundVehicleIsKept) {
  RaceOverprintPageBehaviour none;
  none.TargetName = "";
  UI::Page page;
  none.Attach(&page);
  EXPECT_TRUE(none.HasNoTarget());
  for (int i = 0; i < 3; ++i) none.Update(1.0f / 60.0f);
  // The execution count tells "searched and found nothing" from "never searched": both would leave
  // the target null.
  EXPECT_EQ(none.GetTarget().GetExecutions(), 0);

  RaceOverprintWidgetBehaviour follower;  // the default query: the highlighted vehicle
  UI::Widget widget;
  follower.Attach(&widget);
  follower.Update(0.0f);
  follower.Update(0.0f);
  EXPECT_EQ(follower.GetTarget().Get(), nullptr);
  EXPECT_EQ(follower.GetTarget().GetExecutions(), 2) << "retried every frame while nothing is found";
  TestVehicle bike(0.0f);
  Highlight(bike.vehicle);
  // The third search, after two that missed. It finds the vehicle, and the next Update leaves the
  // count at 3.
  follower.Update(0.0f);
  EXPECT_EQ(follower.GetTarget().Get(), &bike.vehicle);
  follower.Update(0.0f);
  EXPECT_EQ(follower.GetTarget().GetExecutions(), 3) << "kept once found";
  follower.Attach(&widget);
  EXPECT_EQ(follower.GetTarget().Get(), nullptr) << "forgotten on attach";

  // A result that is not a vehicle is not followed.
  KIV::MetadataRegistry::AddEntry(kHighlighted, &flags, Flags::GetMetadata());
  // The query does find an object here, but its class is Flags. Following it as a vehicle would
  // read foreign memory, so the target has to stay null.
  follower.Update(0.0f);
  EXPECT_EQ(follower.GetTarget().Get(), nullptr);
}

TEST_F(Overprint3dTest, TheRevNeedleTurnsOneRadianPer4000Rpm) {
  // The needle stands at -1 for zero revs and turns by -rpm / 4000 from there: 10000 rpm gives -1
  // - 2.5 = -3.5.
  struct Case {
    float rpm, angle;
  } const cases[] = {{0.0f, -1.0f}, {4000.0f, -2.0f}, {10000.0f, -3.5f}};
  for (const Case& c : cases) {
    TestVehicle bike(c.rpm);
    Highlight(bike.vehicle);
    UI::TransformWidget needle;
    GaugeNeedleWidgetBehaviour behaviour;
    behaviour.Attach(&needle);
    behaviour.Update(1.0f / 60.0f);
    EXPECT_NEAR(needle.Z_Angle, c.angle, 1e-4f) << c.rpm;
  }
  // Without a transform widget or a vehicle nothing turns.
  UI::Widget plain;
  GaugeNeedleWidgetBehaviour lost;
  lost.Attach(&plain);
  lost.Update(0.0f);
}

// Attach has to bring the alpha into 0 to 1 and paint the widget at once, without waiting for an
// Update. The "Pre" colours serve the two fade-in states and the "Post" colours the two fade-out
// states.
TEST_F(Overprint3dTest, TheColourOnAttachFollowsTheStateAndAClampedAlpha) {
  struct Case {
    const char* name;
    ColorInterpolationBehaviour::State state;
    float alpha;
    KIV::GColor colour;
  };
  const KIV::GColor preStart(0, 0, 0, 255), preEnd(200, 100, 50, 255), postStart(10, 10, 10, 10), postEnd(250, 250, 250, 250);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // An alpha of 1.7 counts as 1 and -3 as 0, and NaN counts as 0 too, hence the start colour even
  // in FadedIn. An unknown state paints nothing, so the widget keeps the (1, 2, 3, 4) it was given
  // before Attach.
  const Case cases[] = {
      {"Alpha 1.7 in FadedIn", ColorInterpolationBehaviour::FadedIn, 1.7f, preEnd},
      {"Alpha -3 in FadingIn", ColorInterpolationBehaviour::FadingIn, -3.0f, preStart},
      {"Alpha NaN in FadedIn", ColorInterpolationBehaviour::FadedIn, nan, preStart},
      {"Alpha 1 in FadedOut", ColorInterpolationBehaviour::FadedOut, 1.0f, postEnd},
      {"Alpha 0 in FadingOut", ColorInterpolationBehaviour::FadingOut, 0.0f, postStart},
      {"a state outside the four", static_cast<ColorInterpolationBehaviour::State>(7), 0.5f, KIV::GColor(1, 2, 3, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColorInterpolationBehaviour fade;
    fade.PreInterpolationStartColor = preStart;
    fade.PreInterpolationEndColor = preEnd;
    fade.PostInterpolationStartColor = postStart;
    fade.PostInterpolationEndColor = postEnd;
    fade.m_State = c.state;
    fade.Alpha = c.alpha;
    UI::Widget widget;
    widget.SetColor(KIV::GColor(1, 2, 3, 4));
    fade.Attach(&widget);
    EXPECT_EQ(widget.GetColor(), c.colour);
    // Both comparisons are false for NaN, so this also shows that the NaN was replaced and not
    // merely ignored while painting.
    EXPECT_TRUE(fade.Alpha >= 0.0f && fade.Alpha <= 1.0f);
  }
}

TEST_F(Overprint3dTest, TheColourFadesInWithItsConditionAndOutAfterItsDelay) {
  KIV::MetadataRegistry::AddEntry("Overprint3dTest", &flags, Flags::GetMetadata());
  ColorInterpolationBehaviour fade;
  fade.InterpolationConditionQuery.SetText("Overprint3dTest/Fading");
  fade.PreInterpolationStartColor = KIV::GColor(0, 0, 0, 0);
  fade.PreInterpolationEndColor = KIV::GColor(255, 255, 255, 255);
  fade.PreInterpolationSpeed = 2.0f;  // half a second
  fade.PostInterpolationStartColor = KIV::GColor(255, 0, 0, 255);
  fade.PostInterpolationEndColor = KIV::GColor(0, 0, 0, 0);
  fade.PostInterpolationDelay = 0.5f;
  UI::Widget widget;
  fade.Attach(&widget);
  // With the condition still false nothing starts.
  fade.Update(0.25f);
  EXPECT_EQ(fade.m_State, ColorInterpolationBehaviour::FadedOut);
  flags.fading = true;
  // The update that sees the condition only changes the state. The alpha moves from the next one
  // on, which is why it is 0.5 after two updates and not 1.
  fade.Update(0.25f);
  EXPECT_EQ(fade.m_State, ColorInterpolationBehaviour::FadingIn);
  fade.Update(0.25f);
  EXPECT_FLOAT_EQ(fade.Alpha, 0.5f);
  // Half of 255 is 127.5, cut down to 127 and not rounded up.
  EXPECT_EQ(widget.GetColor().a, 127);
  // The alpha goes from 0.5 to 1, and the state changes to FadedIn in the same update.
  fade.Update(0.25f);
  EXPECT_EQ(fade.m_State, ColorInterpolationBehaviour::FadedIn);
  EXPECT_EQ(widget.GetColor(), KIV::GColor(255, 255, 255, 255));
  flags.fading = false;
  fade.Update(0.25f);
  EXPECT_EQ(fade.m_State, ColorInterpolationBehaviour::FadingOut);
  fade.Update(0.25f);
  EXPECT_EQ(fade.Alpha, 0.0f) << "the delay holds the fade";
  // The waiting time reaches 0.5 s in this update, which already fades by 0.25. The speed for
  // fading out was left at its default, and the two steps of 0.25 s that give 0.5 show it to be 1
  // per second.
  fade.Update(0.25f);
  fade.Update(0.25f);  // 0.75 s out: the delay reached at 0.5 s, two steps of 0.25
  EXPECT_FLOAT_EQ(fade.Alpha, 0.5f);
  flags.fading = true;
  fade.Update(0.25f);
  EXPECT_EQ(fade.m_State, ColorInterpolationBehaviour::FadingIn) << "the condition back: fading in again";
}

TEST_F(Overprint3dTest, AFadeInRunsToItsEndWhateverTheConditionAndAFadeOutTurnsBackFromItsAlpha) {
  KIV::MetadataRegistry::AddEntry("Overprint3dTest", &flags, Flags::GetMetadata());
  ColorInterpolationBehaviour fade;
  fade.InterpolationConditionQuery.SetText("Overprint3dTest/Fading");
  fade.PreInterpolationStartColor = KIV::GColor(0, 0, 0, 0);
  fade.PreInterpolationEndColor = KIV::GColor(255, 255, 255, 255);
  // At 4 per second, an update of 0.1 s moves the alpha by 0.4.
  fade.PreInterpolationSpeed = 4.0f;
  fade.PostInterpolationSpeed = 4.0f;
  UI::Widget widget;
  fade.Attach(&widget);
  flags.fading = true;
  fade.Update(0.1f);
  fade.Update(0.1f);
  ASSERT_EQ(fade.m_State, ColorInterpolationBehaviour::FadingIn);
  flags.fading = false;  // off halfway through the fade-in: it still ends in "FadedIn"
  // The alpha goes from 0.4 to 0.8 although the condition is off: it is not looked at during a
  // fade-in.
  fade.Update(0.1f);
  EXPECT_EQ(fade.m_State, ColorInterpolationBehaviour::FadingIn);
  // One more step would take the alpha to 1.2 and so end the fade. The limit of three frames keeps
  // a fade that never ends from hanging the test.
  for (int frame = 0; frame < 3 && fade.m_State == ColorInterpolationBehaviour::FadingIn; ++frame) fade.Update(0.1f);
  EXPECT_EQ(fade.m_State, ColorInterpolationBehaviour::FadedIn);
  EXPECT_EQ(widget.GetColor(), fade.PreInterpolationEndColor);
  // Only now does the condition count again: FadedIn sees it off and starts the fade-out, with the
  // alpha still to move.
  fade.Update(0.1f);
  ASSERT_EQ(fade.m_State, ColorInterpolationBehaviour::FadingOut);
  // The fade-out counts its alpha up from 0 as well, so one step gives 0.4. No delay was set, and
  // none holds it.
  fade.Update(0.1f);
  const float alpha = fade.Alpha;
  EXPECT_NEAR(alpha, 0.4f, 1e-5f);
  flags.fading = true;
  // The alpha is taken over as it stands, 0.4, and not mirrored to 0.6. This update only turns the
  // state; the next adds 0.4 for 0.8.
  fade.Update(0.1f);
  EXPECT_EQ(fade.m_State, ColorInterpolationBehaviour::FadingIn);
  EXPECT_FLOAT_EQ(fade.Alpha, alpha) << "the fade-in starts from where the fade-out was";
  fade.Update(0.1f);
  EXPECT_NEAR(fade.Alpha, alpha + 0.4f, 1e-5f);
}

TEST_F(Overprint3dTest, TheIndicatorPulsesNearAndShowsTheFarTextureBeyond) {
  struct Distance {
    KIV::GReal value = 50.0f;
    static KIV::Metadata::Class* GetMetadata() {
      // The offset is 0 because the value is the struct's single member.
      return DescribeClass<Distance, 1>({"Overprint3dTestDistance"},
                                        [](ClassProperties& p) { p.Add<GReal>("Value", 0, sizeof(GReal)); });
    }
  } distance;
  KIV::MetadataRegistry::AddEntry("Overprint3dTest", &distance, Distance::GetMetadata());
  OverprintIndicatorBehaviour indicator;
  indicator.DistanceQuery.SetText("Overprint3dTest/Value");
  indicator.NearTolerance = 10.0f;
  indicator.PulseFrequency = 3.14159265f;
  indicator.PulseColor1 = KIV::GColor(0, 0, 0, 255);
  indicator.PulseColor2 = KIV::GColor(200, 200, 200, 255);
  indicator.NearTexture = CObjectId("Near");
  indicator.FarTexture = CObjectId("Far");
  UI::BitmapWidget bitmap;
  indicator.Attach(&bitmap);
  // A distance of 50 lies beyond the tolerance of 10: far texture and the steady second colour.
  // The time spent here does not advance the pulse, as the near update below starts from 0.5 s and
  // not 1 s.
  indicator.Update(0.5f);
  EXPECT_EQ(bitmap.Bitmap, CObjectId("Far"));
  EXPECT_EQ(bitmap.GetColor(), indicator.PulseColor2);
  distance.value = 5.0f;
  indicator.Update(0.5f);  // sin(pi / 2) x 0.5 + 0.5 = 1
  EXPECT_EQ(bitmap.Bitmap, CObjectId("Near"));
  EXPECT_EQ(bitmap.GetColor(), indicator.PulseColor2);
  // The pulse time is now 0.5 + 1 = 1.5 s. The sine is -1, and -1 x 0.5 + 0.5 = 0 gives the first
  // colour unmixed.
  indicator.Update(1.0f);  // sin(3 pi / 2): 0
  EXPECT_EQ(bitmap.GetColor(), indicator.PulseColor1);
  // A negative distance is neither near nor far. The colour was left at the first one, so the
  // change to the second is visible, while the texture would still show "Near" from before.
  distance.value = -1.0f;
  indicator.Update(0.5f);
  EXPECT_EQ(bitmap.GetColor(), indicator.PulseColor2) << "a negative distance: the far colour";
  EXPECT_EQ(bitmap.Bitmap, CObjectId("Near")) << "and the texture stays";
}

TEST_F(Overprint3dTest, NameTagsArePublishedUnderTheirEntryAndRemovedAgain) {
  DriverNamesWidgetBehaviour unnamed;
  UI::Widget widget;
  unnamed.Attach(&widget);
  EXPECT_FALSE(unnamed.Remove()) << "an empty Entry: nothing to remove";
  DriverNamesWidgetBehaviour tags;
  tags.Entry = "Overprint3dTest";
  tags.Attach(&widget);
  const auto* entry = KIV::MetadataRegistry::GetEntry("Overprint3dTest");
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(tags.Remove());
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("Overprint3dTest"), nullptr);
  // Removing twice is harmless: the second call finds nothing of its own and says so.
  EXPECT_FALSE(tags.Remove());
}

TEST_F(Overprint3dTest, TheVehicleAnchorPlacesItsPageUnderTheVehicle) {
  TestVehicle bike(0.0f, {5.0f, 1.0f, 7.0f});
  Highlight(bike.vehicle);
  UI::Page page;
  VeihicleAnchorPageBehaviour anchor;
  // The offset lies along y, the axis the page is turned about, so the turn does not move it: the
  // height is 1 + 2 = 3, and x and z stay the vehicle's.
  anchor.Offset = {0.0f, 2.0f, 0.0f};
  anchor.Attach(&page);
  anchor.Update(1.0f / 60.0f);
  // Facing +z: the yaw atan2(1, 0) + pi / 2 = pi turns the page about y; the offset stays upwards.
  EXPECT_NEAR(page.m_Transform.m[3][0], 5.0f, 1e-5f);
  EXPECT_NEAR(page.m_Transform.m[3][1], 3.0f, 1e-5f);
  EXPECT_NEAR(page.m_Transform.m[3][2], 7.0f, 1e-5f);
  EXPECT_NEAR(page.m_Transform.m[0][0], -1.0f, 1e-5f);
  EXPECT_NEAR(page.m_Transform.m[2][2], -1.0f, 1e-5f);
}

// A matrix-anchored widget draws while its flag is set or while no flag is found.
class VisibleAnchorTest : public Overprint3dTest {
 protected:
  // The order matters: the renderer is given the vertex managers, so they are set up first, and
  // the one being written has to be locked before the frame begins and anything is drawn.
  void SetUp() override {
    const KIV::uint32 counts[] = {4096};
    for (UI::VertexManager& m : managers) ASSERT_TRUE(m.Init(&engine, "UI", counts, 1, 1));
    ASSERT_TRUE(renderer.Init(&engine, "UI", 0, 0, 0, managers));
    managers[UI::MT_Renderer::GetWriteIndex()].Lock();
    renderer.BeginFrame();
    KIV::MetadataRegistry::AddEntry("Overprint3dTest", &flags, Flags::GetMetadata());
  }
  // Undoes SetUp from the end: frame, lock, then the renderer's hold on the managers. The base
  // class then takes the registry entries out.
  void TearDown() override {
    renderer.EndFrame();
    managers[UI::MT_Renderer::GetWriteIndex()].Unlock();
    renderer.DetachVertexManagers();
    Overprint3dTest::TearDown();
  }
  // Gives the number of vertices that drawing the anchor adds, with one triangle as its child's
  // content, so 0 means hidden. The caller sets VisibleQuery beforehand, since the anchor is bound
  // and drawn in here.
  int Drawn(VisibleMatrixAnchorWidget& anchor) {
    UI::DebugShapeWidget::ShapeData data;
    UI::DebugShapeWidget::Triangle t;
    t.Vertices[0] = {0, 0, 0};
    t.Vertices[1] = {1, 0, 0};
    t.Vertices[2] = {0, -1, 0};
    t.Color = KIV::GColor(255, 255, 255, 255);
    data.Triangles.PushBack(t);
    // The test calls this several times on the same flags, so the shapes of the last call are
    // cleared.
    flags.shapes.Clear();
    flags.shapes.PushBack(data);
    auto* shape = MemNew<UI::DebugShapeWidget>();
    shape->DataQuery.SetText("Overprint3dTest/Shapes");
    // The shape is bound before the anchor takes it as a child, once its query text is set.
    shape->Bind(nullptr);
    shape->Size = {1, 1, 0};
    anchor.AddChild(shape);
    anchor.TargetPositionQuery.SetText("Overprint3dTest/Position");
    anchor.Bind(nullptr);
    UI::Renderer& list = *renderer.GetWriteRenderer();
    int before = 0;
    // The frame stays open between calls, so the list still holds earlier draws and only the
    // difference counts. Vertices are summed, not commands, so the result holds even if a draw
    // joins an existing command.
    for (int c = 0; c < list.GetCommandCount(); ++c) before += static_cast<int>(list.GetCommand(c).vertexCount);
    anchor.Draw(&renderer);
    int after = 0;
    for (int c = 0; c < list.GetCommandCount(); ++c) after += static_cast<int>(list.GetCommand(c).vertexCount);
    return after - before;
  }
  // Members are destroyed in reverse order: the renderer goes first, then the managers, and last
  // the engine that both were given a pointer to.
  KIV::CEngine engine;
  UI::VertexManager managers[3];
  UI::MT_Renderer renderer;
};

TEST_F(VisibleAnchorTest, FoundAndNotFound) {
  VisibleMatrixAnchorWidget unknown;
  unknown.VisibleQuery = "Overprint3dTest/NoSuchFlag";
  EXPECT_GT(Drawn(unknown), 0) << "a query that finds nothing draws";
  EXPECT_EQ(unknown.GetVisibleFlag(), nullptr);
  VisibleMatrixAnchorWidget hidden;
  hidden.VisibleQuery = "Overprint3dTest/Shown";
  // The shape and the position are the same as in the first case, so the missing vertices can come
  // from the flag alone.
  EXPECT_EQ(Drawn(hidden), 0) << "a flag that is false hides";
  // The widget holds the address of the field itself, not a copy of its value.
  EXPECT_EQ(hidden.GetVisibleFlag(), &flags.shown);
  flags.shown = true;
  VisibleMatrixAnchorWidget shown;
  shown.VisibleQuery = "Overprint3dTest/Shown";
  EXPECT_GT(Drawn(shown), 0);
  // The copy takes over the query's text but not the address already found, so it has to look the
  // flag up for itself.
  auto* copy = static_cast<VisibleMatrixAnchorWidget*>(shown.Clone(nullptr));
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->VisibleQuery.c_str(), "Overprint3dTest/Shown");
  EXPECT_EQ(copy->GetVisibleFlag(), nullptr) << "a copy looks for its own flag";
  MemDelete(copy);
}

}  // namespace overprint3d_tests
