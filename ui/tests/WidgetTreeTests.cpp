// The widget tree: anchored layout, dynamic sizes, search, clones, behaviours, the game skin, the
// bitmap widget and the reflected page-file vocabulary of these classes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "kiv/render/RenderDevice.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "ui/textures/Resources.h"
#include "ui/textures/SpriteEntry.h"
#include "ui/textures/TextureManager.h"
#include "ui/pages/Page.h"
#include "ui/pages/PageBehaviour.h"
#include "ui/pages/PageManger.h"
#include "ui/pages/ResourceDictionary.h"
#include "ui/widgets/BitmapWidget.h"
#include "ui/widgets/ComboWidget.h"
#include "ui/widgets/MetaContainer.h"
#include "ui/widgets/SplineWidgets.h"
#include "ui/widgets/StreamLayout.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/GaugeWidget.h"
#include "ui/widgets/Layout.h"
#include "ui/widgets/Skin.h"
#include "ui/widgets/TextWidget.h"
#include "ui/widgets/WidgetBehaviour.h"
#include "ui/behaviours/WidgetBehaviours.h"
#include "kiv/meta/MetadataQueryResult.h"

using KIV::GColor;
using KIV::GVector3;

namespace {

// The size and anchor are set before the widget joins the parent. With the default anchor None the
// layout leaves Position alone, so a test can set it afterwards. The returned pointer is for
// inspecting the tree, and no caller here deletes it.
UI::Widget* Child(UI::Container& parent, GVector3 size, UI::Widget::Anchor anchor = UI::Widget::None) {
  UI::Widget* w = MemNew<UI::Widget>();
  w->Size = size;
  w->m_Anchor = anchor;
  parent.AddChild(w);
  return w;
}

// Records what the tree asks of its behaviours.
std::vector<std::string>* g_calls = nullptr;
// Each entry is the behaviour's name, a colon and the call, such as "root:notify7", so one list
// shows the order of calls across several widgets.
class RecordingBehaviour : public UI::WidgetBehaviour {
 public:
  explicit RecordingBehaviour(const char* name) : m_name(name) {}
  void OnPageNotify(UI::Page*, KIV::int32 value) override { Log("notify" + std::to_string(value)); }
  // The base call comes first and sets the widget that GetWidget() returns. Leaving it out would
  // break the checks on GetWidget() in the order test.
  void Attach(UI::Widget* widget) override {
    UI::WidgetBehaviour::Attach(widget);
    Log("attach");
  }
  // The base call clears the widget again, and the order test expects GetWidget() to be null after
  // a detach.
  void Detach() override {
    UI::WidgetBehaviour::Detach();
    Log("detach");
  }
  void Update(float) override { Log("update"); }

 private:
  // With g_calls null the call is dropped. That lets the clone test use a RecordingBehaviour
  // without setting up a list.
  void Log(const std::string& what) {
    if (g_calls != nullptr) g_calls->push_back(m_name + ":" + what);
  }
  std::string m_name;
};

}  // namespace

// The y axis points up and a container's origin is its top-left corner, so moving down gives
// negative y. A 50 x 20 child in a 200 x 100 container has 150 x 80 to spare: centring takes half
// of that, giving (75, -40), and the bottom right takes all of it, giving (150, -80).
TEST(DefaultLayout, AnchorsPlaceChildrenInsideTheContainer) {
  struct Case {
    UI::Widget::Anchor anchor;
    GVector3 position;
  } const cases[] = {
      {UI::Widget::TopLeft, {0, 0, 0}},      {UI::Widget::Top, {75, 0, 0}},         {UI::Widget::TopRight, {150, 0, 0}},
      {UI::Widget::Left, {0, -40, 0}},       {UI::Widget::Center, {75, -40, 0}},    {UI::Widget::Right, {150, -40, 0}},
      {UI::Widget::BottomLeft, {0, -80, 0}}, {UI::Widget::Bottom, {75, -80, 0}},    {UI::Widget::BottomRight, {150, -80, 0}},
      {UI::Widget::None, {3, 4, 5}},
  };
  for (const Case& c : cases) {
    UI::Container container;
    container.Size = {200, 100, 0};
    UI::Widget* child = Child(container, {50, 20, 0}, c.anchor);
    // The start position differs from every anchored result, in z too. An anchor therefore has to
    // overwrite all three components, while None has to leave all three as they are.
    child->Position = {3, 4, 5};
    container.ApplyLayout();
    EXPECT_FLOAT_EQ(child->Position.x, c.position.x) << c.anchor;
    EXPECT_FLOAT_EQ(child->Position.y, c.position.y) << c.anchor;
    EXPECT_FLOAT_EQ(child->Position.z, c.position.z) << c.anchor;
    EXPECT_FLOAT_EQ(child->Size.x, 50.0f) << "only Fill resizes";
  }
}

// A widget that counts the passes that lay it out.
class CountingWidget : public UI::Widget {
 public:
  // The count goes up by one per call and nothing else happens, so passes tells exactly how often
  // the parent container reached this widget.
  void ApplyLayout() override { ++passes; }
  int passes = 0;
};

// One pass over a tree lays each widget out once, however deep it sits: a layout that moves its
// children a step a pass (a sorted column sliding its rows) moves them one step a pass.
TEST(DefaultLayout, OnePassLaysEachWidgetOfANestedTreeOutOnce) {
  // Builds a chain in which the root and three nested containers each hold one counting leaf
  // beside the next container. A container that laid out its nested containers twice would double
  // the count at each level, and the leaf at depth 3 would show 8 passes instead of 1.
  UI::Container root;
  root.Size = {200, 100, 0};
  std::vector<CountingWidget*> leaves;
  UI::Container* parent = &root;
  for (int depth = 0; depth < 4; ++depth) {
    auto* leaf = MemNew<CountingWidget>();
    parent->AddChild(leaf);
    leaves.push_back(leaf);
    auto* inner = MemNew<UI::Container>();
    inner->Size = {100, 50, 0};
    parent->AddChild(inner);
    parent = inner;
  }
  root.ApplyLayout();
  for (size_t depth = 0; depth < leaves.size(); ++depth) EXPECT_EQ(leaves[depth]->passes, 1) << "depth " << depth;
  // A second pass must add exactly one to each count, so the first pass leaves nothing behind that
  // skips or repeats work.
  root.ApplyLayout();
  for (size_t depth = 0; depth < leaves.size(); ++depth) EXPECT_EQ(leaves[depth]->passes, 2) << "depth " << depth;
}

// Positions are relative to the direct parent. The 40 x 40 inner container goes to (200 - 40,
// -(100 - 40)) = (160, -60) in the root, while the 10 x 10 widget inside it is centred at ((40 -
// 10) / 2, -(40 - 10) / 2) = (15, -15) in the inner container's own space.
TEST(DefaultLayout, FillTakesTheContainerSizeAndNestedContainersAreLaidOut) {
  UI::Container root;
  root.Size = {200, 100, 7};
  UI::Widget* fill = Child(root, {1, 1, 1}, UI::Widget::Fill);
  fill->Position = {9, 9, 9};
  UI::Container* inner = MemNew<UI::Container>();
  inner->Size = {40, 40, 0};
  inner->m_Anchor = UI::Widget::BottomRight;
  root.AddChild(inner);
  UI::Widget* deep = Child(*inner, {10, 10, 0}, UI::Widget::Center);
  root.ApplyLayout();
  EXPECT_FLOAT_EQ(fill->Size.x, 200.0f);
  EXPECT_FLOAT_EQ(fill->Size.y, 100.0f);
  // Fill copies the depth as well as the width and height, which is why the root has a z of 7 that
  // no child starts with.
  EXPECT_FLOAT_EQ(fill->Size.z, 7.0f);
  EXPECT_FLOAT_EQ(fill->Position.x, 0.0f);
  EXPECT_FLOAT_EQ(fill->Position.y, 0.0f);
  EXPECT_FLOAT_EQ(inner->Position.x, 160.0f);
  EXPECT_FLOAT_EQ(inner->Position.y, -60.0f);
  EXPECT_FLOAT_EQ(deep->Position.x, 15.0f);
  EXPECT_FLOAT_EQ(deep->Position.y, -15.0f);
}

// The dynamic size is the largest child extent, taken separately for each component. Children of
// 30 x 10 x 0 and 20 x 40 x 2 give 30 x 40 x 2, a box that matches neither child. The 900-unit
// child is left out because a filling child takes its size from the container.
TEST(ContainerBind, ZeroSizedContainerBecomesDynamicAtItsFirstBind) {
  UI::Container container;
  Child(container, {30, 10, 0});
  UI::Widget* tall = Child(container, {20, 40, 2});
  Child(container, {900, 900, 900}, UI::Widget::Fill);
  container.Bind(nullptr);
  EXPECT_TRUE(container.DynamicSize);
  EXPECT_FLOAT_EQ(container.Size.x, 30.0f);
  EXPECT_FLOAT_EQ(container.Size.y, 40.0f);
  EXPECT_FLOAT_EQ(container.Size.z, 2.0f) << "filling children do not count";

  tall->AcceptFocus = true;  // the skin's focus bitmap gives its extent
  // A dynamic container measures its children again at each bind. The focusable child now counts
  // as 500 x 50 x 0 in place of its own 20 x 40 x 2, so the former depth of 2 disappears and y
  // grows from 40 to 50.
  container.Bind(nullptr);
  EXPECT_FLOAT_EQ(container.Size.x, 500.0f);
  EXPECT_FLOAT_EQ(container.Size.y, 50.0f);
  EXPECT_FLOAT_EQ(container.Size.z, 0.0f);

  // A depth of 1 alone is enough to make the size count as given. The container then stays fixed,
  // and its width remains 0 although it has a child 30 wide.
  UI::Container flat;
  flat.Size = {0, 0, 1};
  Child(flat, {30, 10, 0});
  flat.Bind(nullptr);
  EXPECT_FALSE(flat.DynamicSize) << "the zero test is exact on all three components";
  EXPECT_FLOAT_EQ(flat.Size.x, 0.0f);
}

// Two widgets share the ID "Twin". The one nested in the first child wins over the root's later
// direct child because a whole subtree is searched before the next sibling. The search also tests
// the widget it starts from, so looking for "Root" returns the root itself.
TEST(WidgetTree, FindWidgetReturnsTheFirstMatchDepthFirst) {
  UI::Container root;
  root.ID = CObjectId("Root");
  UI::Container* a = MemNew<UI::Container>();
  root.AddChild(a);
  UI::Widget* deep = Child(*a, {1, 1, 0});
  deep->ID = CObjectId("Twin");
  UI::Widget* later = Child(root, {1, 1, 0});
  later->ID = CObjectId("Twin");
  EXPECT_EQ(root.FindWidget(CObjectId("Twin")), deep);
  EXPECT_EQ(root.FindWidget(CObjectId("Root")), &root);
  EXPECT_EQ(root.FindWidget(CObjectId("Nobody")), nullptr);
}

// The source gets non-default values in the fields that are copied and in those that are not, so a
// field wrongly copied or wrongly dropped shows up. Position, size, colour, focus and anchor carry
// over. ID, visibility, behaviours and the dynamic flag return to their defaults.
TEST(WidgetTree, CloneCopiesLayoutFieldsAndChildrenButNoIdentityOrBehaviours) {
  UI::Container source;
  source.ID = CObjectId("Source");
  source.Position = {1, 2, 3};
  source.Size = {4, 5, 6};
  source.Color = GColor(1, 2, 3, 4);
  source.Visible = false;
  source.AcceptFocus = true;
  source.m_Anchor = UI::Widget::Right;
  source.DynamicSize = true;
  // g_calls is null in this test, so this behaviour records nothing. It is here to give the source
  // a behaviour that the clone must not take over.
  source.Behaviours.PushBack(MemNew<RecordingBehaviour>("b"));
  UI::BitmapWidget* bitmap = MemNew<UI::BitmapWidget>();
  bitmap->Bitmap = CObjectId("Sprite");
  bitmap->MirrorX = true;
  bitmap->TextureNameQuery.SetText("Race.Name");
  source.AddChild(bitmap);

  UI::Widget* cloned = source.Clone(nullptr);
  ASSERT_NE(cloned, nullptr);
  auto* copy = dynamic_cast<UI::Container*>(cloned);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->ID.IsEmpty());
  // The source is hidden, yet its clone is visible. Code that clones a hidden widget has to hide
  // the copy itself if it should stay hidden.
  EXPECT_TRUE(copy->Visible);
  EXPECT_EQ(copy->Behaviours.Count(), 0);
  EXPECT_FALSE(copy->DynamicSize);
  EXPECT_FLOAT_EQ(copy->Position.y, 2.0f);
  EXPECT_FLOAT_EQ(copy->Size.z, 6.0f);
  EXPECT_EQ(copy->Color.a, 4);
  EXPECT_TRUE(copy->AcceptFocus);
  EXPECT_EQ(copy->m_Anchor, UI::Widget::Right);
  EXPECT_EQ(copy->m_pLayout, nullptr);
  ASSERT_EQ(copy->Children.Count(), 1);
  // The child is cloned as its own class and not as a plain Widget. The cast would give null if
  // the clone were cut down to the base.
  auto* bitmapCopy = dynamic_cast<UI::BitmapWidget*>(copy->Children[0]);
  ASSERT_NE(bitmapCopy, nullptr);
  EXPECT_NE(bitmapCopy, bitmap);
  EXPECT_EQ(bitmapCopy->Bitmap, CObjectId("Sprite"));
  EXPECT_TRUE(bitmapCopy->MirrorX);
  EXPECT_FALSE(bitmapCopy->TextureNameQuery.IsSet()) << "queries are not copied";
  EXPECT_EQ(bitmapCopy->GetSprite(), nullptr);
  // The caller owns the clone and has to delete it. The source is a local with its own separate
  // child, so the two trees can go in either order.
  MemDelete(cloned);
}

// Attach, update and detach all visit the parent before the child. Detach does not run in reverse,
// so a child's behaviour is still attached when its parent's has already been detached.
TEST(WidgetTree, BehavioursRunParentsFirstAndPageNotesReachTheRootOnly) {
  std::vector<std::string> calls;
  g_calls = &calls;
  {
    UI::Container root;
    auto* rootBehaviour = MemNew<RecordingBehaviour>("root");
    root.Behaviours.PushBack(rootBehaviour);
    UI::Widget* child = Child(root, {1, 1, 0});
    auto* childBehaviour = MemNew<RecordingBehaviour>("child");
    child->Behaviours.PushBack(childBehaviour);
    EXPECT_EQ(rootBehaviour->GetWidget(), nullptr);
    root.AttachBehaviours();
    EXPECT_EQ(rootBehaviour->GetWidget(), &root);
    EXPECT_EQ(childBehaviour->GetWidget(), child);
    root.Update(0.016f);
    // The page pointer may be null here because RecordingBehaviour ignores it. The 7 ends up in
    // the log text, which shows that the value arrives unchanged.
    root.NotifyBehaviours(nullptr, 7);
    root.DetachBehaviours();
    EXPECT_EQ(childBehaviour->GetWidget(), nullptr);
  }
  // The list is a local of this test, so the global must not keep its address. It is cleared only
  // after the tree's scope has closed, so a behaviour call made while the tree is destroyed would
  // also be recorded and would break the comparison below.
  g_calls = nullptr;
  const std::vector<std::string> expected = {"root:attach", "child:attach", "root:update", "child:update",
                                             "root:notify7", "root:detach",  "child:detach"};
  EXPECT_EQ(calls, expected);
}

// Widgets drawn into the renderer's write list, with sprites of a small library.
class WidgetDrawTest : public UiDataFolderTest {
 protected:
  // The order matters. The base prepares the folder before files are written, the vertex managers
  // are ready before the renderer takes them, and the library and its page exist before the
  // sprites are loaded. Locking and BeginFrame come last, so each test starts with an open, empty
  // write list.
  void SetUp() override {
    UiDataFolderTest::SetUp();
    const KIV::uint32 counts[] = {4096};
    for (UI::VertexManager& m : managers) ASSERT_TRUE(m.Init(&engine, "UI", counts, 1, 1));
    ASSERT_TRUE(renderer.Init(&engine, "UI", 0, 0, 0, managers));
    // A 64 x 32 page: "Menu" its left half, "Box" a 16 x 8 rectangle, "Turned" stored a quarter turn.
    Write("Lib/Page.lib",
          "TXT1\nNumTex\n1\nNumSpr\n3\n"
          "szSprite Menu\niTexNr 0\naiX 0 32\naiY 0 32\nbRot 0\nEndStruct\n"
          "szSprite Box\niTexNr 0\naiX 32 48\naiY 0 8\nbRot 0\nEndStruct\n"
          "szSprite Turned\niTexNr 0\naiX 48 56\naiY 0 16\nbRot 1\nEndStruct\n");
    // The page size turns the library's texel rectangles into texture coordinates. "Box" spans 32
    // to 48 of 64 across and 0 to 8 of 32 down, which gives u 0.5 to 0.75 and v 0 to 0.25.
    // Changing the page size would shift the coordinates expected in the tests below.
    WriteDds("Lib/Page/Page00.dds", 64, 32);
    resources = UI::Resources::GetInstance();
    // The Resources instance is shared by all tests in the process, so each test creates its own
    // texture manager here and TearDown destroys it again.
    resources->CreateTextureManager(nullptr);
    ASSERT_TRUE(resources->GetTextureManager()->LoadSpriteLibrary("Lib/Page.lib", 4, false));
    managers[UI::MT_Renderer::GetWriteIndex()].Lock();
    renderer.BeginFrame();
  }
  // Undoes SetUp from the end: the frame is closed before its buffer is unlocked, the renderer
  // lets go of the managers, and the folder goes last. Widgets that are locals of a test are
  // already gone by then, so they can still return their sprites to a living texture manager.
  void TearDown() override {
    renderer.EndFrame();
    managers[UI::MT_Renderer::GetWriteIndex()].Unlock();
    renderer.DetachVertexManagers();
    resources->DestroyTextureManager();
    UiDataFolderTest::TearDown();
  }
  UI::Renderer& List() { return *renderer.GetWriteRenderer(); }
  // Destroys the sprite and builds one of the same name, texture and references at its address over
  // the page rectangle topLeft-bottomRight.
  void RemakeInPlace(UI::SpriteEntry& sprite, const KIV::GVector2& topLeft, const KIV::GVector2& bottomRight) {
    // These values are read first because they cannot be taken from the entry once its destructor
    // has run.
    const CObjectId id = sprite.GetId();
    KIV::ITexture* texture = sprite.GetTexture();
    const int count = sprite.GetCount();
    const bool skinned = sprite.IsSkinned();
    texture->AddRef();  // the entry's own reference goes with it
    sprite.~SpriteEntry();
    // Building at the same address is the point of this helper: a widget that holds a pointer to
    // the entry sees an unchanged pointer but a new mapping.
    new (&sprite) UI::SpriteEntry(id, texture, topLeft, bottomRight, false, skinned);
    texture->Release();
    // Each look-up counts as one reference, so repeating it as many times as the old count lets
    // the holders of the old entry release the new one as usual.
    for (int i = 0; i < count; ++i) resources->GetTextureManager()->FindSprite(id);
  }
  // Position (x, y) and texture coordinates of vertex i of the list's command c.
  void Vertex(int c, KIV::uint32 i, float* xy, float* uv) {
    // The index i counts from the command's first vertex and not from the start of the buffer. In
    // each vertex the position is stored as floats from byte 0, the texture coordinates as two
    // 16-bit halves at bytes 12 and 14, and the colour at byte 16.
    const UI::DrawCommand& command = List().GetCommand(c);
    const KIV::uint8* data = command.vertexBuffer->GetData() + (command.firstVertex + i) * UI::VertexManager::kVertexSize;
    std::memcpy(xy, data, 2 * sizeof(float));
    uv[0] = HalfToFloat(data + 12);
    uv[1] = HalfToFloat(data + 14);
  }
  // Decodes a half float: one sign bit, five exponent bits with a bias of 15, and ten mantissa
  // bits. For 0x3A00 the exponent is 14 and the mantissa 512, so the value is 1.5 * 16384 / 32768
  // = 0.75. An exponent of 0 has no implied leading one and takes the first branch, which also
  // yields zero.
  static float HalfToFloat(const KIV::uint8* p) {
    KIV::uint16 h;
    std::memcpy(&h, p, 2);
    const int exponent = (h >> 10) & 0x1F;
    const float mantissa = static_cast<float>(h & 0x3FF);
    const float value = exponent == 0 ? mantissa / 1024.0f / 16384.0f
                                      : (1.0f + mantissa / 1024.0f) * static_cast<float>(1 << exponent) / 32768.0f;
    return (h & 0x8000) != 0 ? -value : value;
  }
  // Sums over all commands, so a test can count quads without depending on whether the renderer
  // joined them into one command.
  int VertexCount() {
    int n = 0;
    for (int c = 0; c < List().GetCommandCount(); ++c) n += static_cast<int>(List().GetCommand(c).vertexCount);
    return n;
  }

  KIV::CEngine engine;
  UI::VertexManager managers[3];
  UI::MT_Renderer renderer;
  UI::Resources* resources = nullptr;
};

// The widget has no size, so the bind gives it the sprite's 16 x 8 texels. From (10, 20) it then
// reaches right to 26 and down to 12. MirrorX swaps the u of the left and right edges, so the left
// side gets 0.75 and the right side 0.5, while v stays as it was.
TEST_F(WidgetDrawTest, BitmapQuadHasItsCornersColourAndMirroredUvs) {
  UI::BitmapWidget bitmap;
  bitmap.Bitmap = CObjectId("Box");
  bitmap.Position = {10, 20, 0};
  bitmap.Color = GColor(10, 20, 30, 40);
  bitmap.MirrorX = true;
  bitmap.Bind(nullptr);
  EXPECT_FLOAT_EQ(bitmap.Size.x, 16.0f) << "a widget without size takes its sprite's texels";
  EXPECT_FLOAT_EQ(bitmap.Size.y, 8.0f);
  bitmap.Draw(&renderer);
  ASSERT_EQ(List().GetCommandCount(), 1);
  ASSERT_EQ(List().GetCommand(0).vertexCount, 6u);
  // Triangles (0, 1, 2) and (1, 3, 2) of top-left, bottom-left, top-right, bottom-right.
  const float corners[4][2] = {{10, 20}, {10, 12}, {26, 20}, {26, 12}};
  const float uvs[4][2] = {{0.75f, 0}, {0.75f, 0.25f}, {0.5f, 0}, {0.5f, 0.25f}};
  // The two triangles are stored as six vertices in the corner order 0, 1, 2, 1, 3, 2. Corners 0
  // to 2 are found at vertices 0 to 2, but corner 3 first appears at vertex 4.
  const int vertexOfCorner[4] = {0, 1, 2, 4};
  for (int k = 0; k < 4; ++k) {
    float xy[2], uv[2];
    Vertex(0, vertexOfCorner[k], xy, uv);
    EXPECT_FLOAT_EQ(xy[0], corners[k][0]) << k;
    EXPECT_FLOAT_EQ(xy[1], corners[k][1]) << k;
    // Texture coordinates pass through 16-bit halves, so they get a wider tolerance than the
    // positions, which are stored as floats.
    EXPECT_NEAR(uv[0], uvs[k][0], 1e-3) << k;
    EXPECT_NEAR(uv[1], uvs[k][1], 1e-3) << k;
  }
  KIV::uint32 argb;
  std::memcpy(&argb, List().GetCommand(0).vertexBuffer->GetData() + List().GetCommand(0).firstVertex *
                                                                        UI::VertexManager::kVertexSize + 16, 4);
  // The colour is packed as alpha, red, green, blue from the highest byte down: 40, 10, 20, 30 is
  // 0x28, 0x0A, 0x14, 0x1E.
  EXPECT_EQ(argb, 0x280A141Eu);
}

// A bitmap drawn again keeps its prepared quad only while its rectangle, window and sprite mapping
// stay: after each step it writes the bytes a new widget in the same state writes.
TEST_F(WidgetDrawTest, ABitmapDrawnAgainWritesWhatANewOneWrites) {
  struct State {
    const char* sprite = "Box";
    KIV::GVector3 position{10, 20, 0};
    KIV::GVector3 size{16, 8, 0};
    bool mirrorX = false;
    bool mirrorY = false;
    GColor color{255, 255, 255, 255};
  };
  // Bind comes after all fields are set because it is what takes the sprite named by Bitmap. The
  // kept and the new widget both go through this function, so a difference in their bytes can only
  // come from what the kept one remembers.
  const auto apply = [](UI::BitmapWidget& widget, const State& state) {
    widget.Bitmap = CObjectId(state.sprite);
    widget.Position = state.position;
    widget.Size = state.size;
    widget.MirrorX = state.mirrorX;
    widget.MirrorY = state.mirrorY;
    widget.Color = state.color;
    widget.Bind(nullptr);
  };
  // The bytes of the vertices one draw of the widget records.
  const auto bytes = [this](UI::BitmapWidget& widget) {
    // Starting the frame again empties the write list, so the bytes returned belong to this one
    // draw and not to earlier ones.
    renderer.EndFrame();
    renderer.BeginFrame();
    widget.Draw(&renderer);
    return RecordedVertexBytes(List());
  };
  // The steps build on each other, as the state is not reset between them. "mirror y", for
  // example, runs on a quad already moved, resized and mirrored in x. The first step changes
  // nothing and covers the plain reuse of the prepared quad.
  const struct {
    const char* what;
    void (*change)(State&);
  } steps[] = {
      {"unchanged", [](State&) {}},
      {"x", [](State& s) { s.position.x = 11.5f; }},
      {"y", [](State& s) { s.position.y = 4.0f; }},
      {"width", [](State& s) { s.size.x = 20.0f; }},
      {"height", [](State& s) { s.size.y = 3.0f; }},
      {"mirror x", [](State& s) { s.mirrorX = true; }},
      {"mirror y", [](State& s) { s.mirrorY = true; }},
      {"colour", [](State& s) { s.color = GColor(10, 20, 30, 40); }},
      {"another sprite's mapping", [](State& s) { s.sprite = "Menu"; }},
  };
  State state;
  UI::BitmapWidget kept;
  apply(kept, state);
  // Makes sure that one draw really records a quad of six vertices. Without this, two empty
  // recordings would compare as equal and the steps would prove nothing.
  ASSERT_EQ(bytes(kept).size(), 6u * UI::VertexManager::kVertexSize);
  ExpectKeptDrawsAsNew(kept, state, steps, apply, bytes);

  // The sprite re-made where it was with another mapping, as a library loaded again may place it:
  // the same address, so only its mapping tells the kept quad is stale.
  UI::SpriteEntry* sprite = resources->FindSprite(CObjectId(state.sprite));
  ASSERT_NE(sprite, nullptr);
  const std::vector<KIV::uint8> before = bytes(kept);
  // The state has reached "Menu", which covers u 0 to 0.5 and v 0 to 1. The entry is rebuilt over
  // the rectangle of "Box", so the correct coordinates now differ from the kept ones.
  RemakeInPlace(*sprite, {0.5f, 0.0f}, {0.75f, 0.25f});
  // The kept widget is drawn without another bind, so the draw itself has to notice the new
  // mapping.
  const std::vector<KIV::uint8> again = bytes(kept);
  EXPECT_NE(again, before);
  UI::BitmapWidget fresh;
  apply(fresh, state);
  EXPECT_EQ(again, bytes(fresh));
  // Gives back the reference taken by the FindSprite call above, which the rebuilt entry carries
  // on.
  resources->ReleaseTexture(CObjectId(state.sprite));
}

// "Turned" occupies 8 x 16 texels on the page but is stored a quarter turn round, so its upright
// size is 16 x 8. The unknown name covers the other branch: the widget has a size and is bound,
// yet records no command.
TEST_F(WidgetDrawTest, RotatedSpriteMeasuresUprightAndUnknownSpriteDrawsNothing) {
  UI::BitmapWidget turned;
  turned.Bitmap = CObjectId("Turned");
  turned.Bind(nullptr);
  EXPECT_FLOAT_EQ(turned.Size.x, 16.0f);
  EXPECT_FLOAT_EQ(turned.Size.y, 8.0f);

  UI::BitmapWidget missing;
  missing.Bitmap = CObjectId("Nowhere");
  missing.Size = {5, 5, 0};
  missing.Bind(nullptr);
  missing.Draw(&renderer);
  EXPECT_EQ(List().GetCommandCount(), 0);
  EXPECT_EQ(missing.GetSprite(), nullptr);
  EXPECT_EQ(missing.GetLoadedBitmap(), CObjectId("Nowhere")) << "the look-up is not repeated every frame";

  // Switching the sprite gives the held one back.
  turned.Bitmap = CObjectId("Box");
  // The bind sees that Bitmap no longer matches the loaded name, takes "Box" and releases
  // "Turned". "Box" then counts two references, the library's and this widget's.
  turned.Bind(nullptr);
  EXPECT_EQ(resources->GetTextureManager()->GetCount(CObjectId("Turned")), 1) << "the library's own reference";
  EXPECT_EQ(resources->GetTextureManager()->GetCount(CObjectId("Box")), 2);
}

// Drawing a focusable widget adds the skin's bitmap at the widget's own position and moves the
// widget itself 70 units to the right for the draw: the item at x 5 is recorded at x 75. The
// hidden child adds nothing, so two quads of six vertices make the expected 12.
TEST_F(WidgetDrawTest, FocusableWidgetIsDrawnRightOfTheSkinBitmap) {
  UI::BitmapWidget* skinBitmap = UI::GameSkin::Instance().GetFocusBitmap();
  ASSERT_NE(skinBitmap, nullptr);
  EXPECT_EQ(skinBitmap->Bitmap, CObjectId("Menu"));
  UI::Container container;
  container.Position = {100, 0, 0};
  UI::BitmapWidget* item = MemNew<UI::BitmapWidget>();
  item->Bitmap = CObjectId("Box");
  item->Position = {5, -10, 0};
  item->AcceptFocus = true;
  container.AddChild(item);
  UI::Widget* hidden = Child(container, {1, 1, 0});
  hidden->Visible = false;
  container.Bind(nullptr);
  container.Draw(&renderer);
  ASSERT_EQ(VertexCount(), 12) << "the skin bitmap, then the widget";
  float xy[2], uv[2];
  Vertex(0, 0, xy, uv);
  EXPECT_FLOAT_EQ(xy[0], 5.0f);
  EXPECT_FLOAT_EQ(xy[1], -10.0f);
  Vertex(0, 2, xy, uv);
  EXPECT_FLOAT_EQ(xy[0], 505.0f) << "the skin bitmap is 500 wide";
  // The item is drawn last, so its quad is the last six vertices of the last command. This holds
  // whether or not the renderer joined it with the skin's quad.
  const int last = List().GetCommandCount() - 1;
  Vertex(last, List().GetCommand(last).vertexCount - 6, xy, uv);
  EXPECT_FLOAT_EQ(xy[0], 75.0f);
  // Vertices stay in the container's local space and the command's matrix carries the offset. On
  // screen the item's left edge is therefore at 100 + 75 = 175.
  EXPECT_FLOAT_EQ(List().GetCommand(last).transform.m[3][0], 100.0f) << "inside the container's translation";
  EXPECT_FLOAT_EQ(item->Position.x, 5.0f) << "the position is put back";
  // The skin outlives this test's texture manager.
  UI::GameSkin::Instance().ReleaseSprites();
  EXPECT_EQ(skinBitmap->GetSprite(), nullptr);
  EXPECT_EQ(resources->GetTextureManager()->GetCount(CObjectId("Menu")), 1);
}

// Quads of the write list's first command: per quad the x of its top-left and top-right corners
// (vertices 0 and 2) and their u.
struct QuadEdges {
  float x0, x1, u0, u1;
};

// The background covers the empty part and the foreground the filled part, and each sprite is cut
// at the same fraction as its quad. Flipped at 0.25, the filling sits on the right from 75 to 100.
// The background keeps the last three quarters of its u range, 0.125 to 0.5, and the foreground
// shows its first quarter, 0.5 to 0.5625.
TEST_F(WidgetDrawTest, GaugeSplitsItsSpritesAtTheFillFraction) {
  // Background "Menu" spans u 0 to 0.5 of the page, foreground "Box" u 0.5 to 0.75.
  struct Case {
    bool flipped;
    float value;
    QuadEdges background, foreground;
  } const cases[] = {
      {false, 0.0f, {0, 100, 0, 0.5f}, {0, 0, 0.5f, 0.5f}},
      {false, 1.0f, {100, 100, 0.5f, 0.5f}, {0, 100, 0.5f, 0.75f}},
      {true, 0.25f, {0, 75, 0.125f, 0.5f}, {75, 100, 0.5f, 0.5625f}},
  };
  for (const Case& c : cases) {
    // Restarts the list so that command 0 holds this case's quads and the count below starts from
    // zero.
    renderer.BeginFrame();
    UI::GaugeWidget gauge;
    gauge.Foreground = CObjectId("Box");
    gauge.Background = CObjectId("Menu");
    gauge.Size = {100, 10, 0};
    gauge.FlippedX = c.flipped;
    gauge.Value = c.value;
    gauge.Bind(nullptr);
    gauge.Draw(&renderer);
    // Both quads are recorded even at 0 and 1, where one of them has no width. The vertex count
    // therefore does not depend on the value.
    ASSERT_EQ(VertexCount(), 12) << c.value;
    const QuadEdges* expected[2] = {&c.background, &c.foreground};
    for (int q = 0; q < 2; ++q) {
      float xy0[2], uv0[2], xy2[2], uv2[2], xy1[2], uv1[2];
      // The background is quad 0 and the foreground quad 1, each taking six vertices. Within a
      // quad, vertex 0 is the top left, 1 the bottom left and 2 the top right.
      Vertex(0, q * 6 + 0, xy0, uv0);
      Vertex(0, q * 6 + 2, xy2, uv2);
      Vertex(0, q * 6 + 1, xy1, uv1);
      EXPECT_FLOAT_EQ(xy0[0], expected[q]->x0) << c.value << " quad " << q;
      EXPECT_FLOAT_EQ(xy2[0], expected[q]->x1) << c.value << " quad " << q;
      EXPECT_NEAR(uv0[0], expected[q]->u0, 1e-3) << c.value << " quad " << q;
      EXPECT_NEAR(uv2[0], expected[q]->u1, 1e-3) << c.value << " quad " << q;
      EXPECT_FLOAT_EQ(xy1[1], -10.0f) << "down to y - h";
    }
  }
}

// Value is the query's result divided by MaxValue and held to at most 1: 30 / 60 gives 0.5, and
// 120 / 60 = 2 is cut to 1. The two cases without a usable quotient, no result and a zero maximum,
// both leave the previous value in place.
TEST_F(WidgetDrawTest, GaugeFollowsItsQueryAndKeepsItsValueWithoutAResult) {
  struct Holder {
    KIV::GReal speed = 30.0f;
  } holder;
  // Describes the struct to the reflection system with one property at offset 0. The description
  // is static because it holds for the type, while the registry entry below points at this test's
  // local object.
  static KIV::Metadata::Class* holderClass = DescribeClass<Holder, 1>({"GaugeTestHolder"}, [](ClassProperties& p) {
    p.Add<GReal>("Speed", 0, sizeof(GReal));
  });
  KIV::MetadataRegistry::AddEntry("GaugeTest", &holder, holderClass);
  UI::GaugeWidget gauge;
  gauge.MaxValue = 60.0f;
  gauge.ValueQuery.SetText("GaugeTest/Speed");
  gauge.Bind(nullptr);
  EXPECT_FLOAT_EQ(gauge.Value, 0.5f);
  holder.speed = 120.0f;
  gauge.Bind(nullptr);
  EXPECT_FLOAT_EQ(gauge.Value, 1.0f) << "clamped";
  KIV::MetadataRegistry::RemoveEntry("GaugeTest");
  gauge.Bind(nullptr);
  EXPECT_FLOAT_EQ(gauge.Value, 1.0f) << "no result keeps the value";
  gauge.MaxValue = 0.0f;
  KIV::MetadataRegistry::AddEntry("GaugeTest", &holder, holderClass);
  gauge.Bind(nullptr);
  EXPECT_FLOAT_EQ(gauge.Value, 1.0f) << "a zero maximum leaves the value";
  // The entry points at a local, so it has to leave the registry before the function returns.
  KIV::MetadataRegistry::RemoveEntry("GaugeTest");
}

// The disc is a fan of sectors around the widget's centre, cut where the diagonals meet the
// corners and again where the filling starts or ends. The background covers the rest of the full
// turn, even outside the range between the two angles: in the second case the bottom quadrant is
// background although the range ends at pi.
TEST_F(WidgetDrawTest, DiscGaugeCutsItsSectorsAtTheQuadrants) {
  // Per sector of non-zero extent: foreground or not, and its border points b0 and b1 in widget units
  // (size 100 x 10; angle 0 points right, pi/2 up).
  struct Sector {
    bool foreground;
    float b0x, b0y, b1x, b1y;
  };
  struct Case {
    bool fromCenter;
    float maxAngle;
    std::vector<Sector> sectors;
  } const cases[] = {
      // Half a turn from 0: [pi/4, 3pi/4] full, [3pi/4, pi] filled then background, the right quadrant
      // background up to 2pi and foreground past it.
      {false, 6.2831855f,
       {{true, 100, 0, 0, 0}, {true, 0, 0, 0, -5}, {false, 0, -5, 0, -10}, {false, 0, -10, 100, -10},
        {false, 100, -10, 100, -5}, {true, 100, -5, 100, 0}}},
      // From the middle of [0, pi]: the foreground is exactly [pi/4, 3pi/4].
      {true, 3.14159265f, {{true, 100, 0, 0, 0}, {false, 0, 0, 0, -10}, {false, 0, -10, 100, -10}, {false, 100, -10, 100, 0}}},
  };
  for (const Case& c : cases) {
    renderer.BeginFrame();
    UI::DiscGaugeWidget disc;
    disc.Foreground = CObjectId("Box");
    disc.Background = CObjectId("Menu");
    disc.Size = {100, 10, 0};
    // In the second case half of the range pi is a span of pi / 2. Laid around the middle of the
    // range at pi / 2, it runs from pi / 4 to 3pi / 4, which is exactly the top quadrant.
    disc.Value = 0.5f;
    disc.MaxAngle = c.maxAngle;
    disc.StartFromCenter = c.fromCenter;
    disc.Bind(nullptr);
    disc.Draw(&renderer);
    ASSERT_EQ(List().GetCommandCount(), 1);
    std::vector<Sector> drawn;
    // Each sector takes six vertices, and the first three are enough here: the apex at the centre
    // of the widget, then the border points b0 and b1.
    for (KIV::uint32 q = 0; q * 6 < List().GetCommand(0).vertexCount; ++q) {
      float apex[2], apexUv[2], b0[2], b1[2], uv[2];
      Vertex(0, q * 6 + 0, apex, apexUv);
      Vertex(0, q * 6 + 1, b0, uv);
      Vertex(0, q * 6 + 2, b1, uv);
      EXPECT_FLOAT_EQ(apex[0], 50.0f);
      EXPECT_FLOAT_EQ(apex[1], -5.0f);
      // Cutting at fixed places leaves sectors whose two border points coincide. They are skipped,
      // so the expected lists name only the visible ones.
      if (std::fabs(b0[0] - b1[0]) + std::fabs(b0[1] - b1[1]) < 1e-3f) continue;  // an empty sector
      // The apex shows the middle of its sprite, which tells the two apart: for "Box" u is (0.5 +
      // 0.75) / 2 = 0.625, for "Menu" it is 0.25.
      drawn.push_back({std::fabs(apexUv[0] - 0.625f) < 1e-3f, b0[0], b0[1], b1[0], b1[1]});
    }
    ASSERT_EQ(drawn.size(), c.sectors.size()) << c.fromCenter;
    for (size_t q = 0; q < drawn.size(); ++q) {
      EXPECT_EQ(drawn[q].foreground, c.sectors[q].foreground) << c.fromCenter << " sector " << q;
      EXPECT_NEAR(drawn[q].b0x, c.sectors[q].b0x, 1e-3) << c.fromCenter << " sector " << q;
      EXPECT_NEAR(drawn[q].b0y, c.sectors[q].b0y, 1e-3) << c.fromCenter << " sector " << q;
      EXPECT_NEAR(drawn[q].b1x, c.sectors[q].b1x, 1e-3) << c.fromCenter << " sector " << q;
      EXPECT_NEAR(drawn[q].b1y, c.sectors[q].b1y, 1e-3) << c.fromCenter << " sector " << q;
    }
    // Without the device's logs the sectors place no corner, yet take the same vertices.
    const UI::DrawCommand kept = List().GetCommand(0);
    UI::VertexManager& manager = managers[UI::MT_Renderer::GetWriteIndex()];
    KIV::CRenderDevice::SetLogsKept(false);
    manager.Lock();
    renderer.BeginFrame();
    EXPECT_FALSE(renderer.WritesVertexBytes());
    disc.Draw(&renderer);
    // The setting belongs to the device class and outlives the test. It is put back before the
    // next ASSERT, which could leave the function early and would otherwise pass the setting on to
    // later tests.
    KIV::CRenderDevice::SetLogsKept(true);
    ASSERT_EQ(List().GetCommandCount(), 1) << c.fromCenter;
    EXPECT_EQ(List().GetCommand(0).vertexCount, kept.vertexCount) << c.fromCenter;
    EXPECT_EQ(List().GetCommand(0).texture, kept.texture) << c.fromCenter;
    EXPECT_EQ(List().GetCommand(0).vertexBuffer, kept.vertexBuffer) << c.fromCenter;
    // Locks again now that the logs are kept, so the next case writes vertex bytes that can be
    // read back.
    manager.Lock();
  }
}

// One missing sprite is enough to suppress the whole gauge, even though "Box" exists. The source
// sets each field checked below to a non-default value, so the defaults found in the clone show
// that the fields were left out of the copy.
TEST_F(WidgetDrawTest, GaugeWithoutBothSpritesDrawsNothingAndClonesCopyOnlyTheSprites) {
  UI::DiscGaugeWidget disc;
  disc.Foreground = CObjectId("Box");
  disc.Background = CObjectId("Nowhere");
  disc.Size = {10, 10, 0};
  disc.Value = 0.7f;
  disc.MaxValue = 3.0f;
  disc.FlippedX = true;
  disc.StartFromCenter = true;
  disc.ValueQuery.SetText("Race.Speed");
  disc.Bind(nullptr);
  disc.Draw(&renderer);
  EXPECT_EQ(List().GetCommandCount(), 0);
  UI::Widget* cloned = disc.Clone(nullptr);
  auto* copy = dynamic_cast<UI::DiscGaugeWidget*>(cloned);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Foreground, CObjectId("Box"));
  EXPECT_EQ(copy->Background, CObjectId("Nowhere"));
  EXPECT_FLOAT_EQ(copy->Value, 0.0f);
  EXPECT_FLOAT_EQ(copy->MaxValue, 1.0f);
  EXPECT_FALSE(copy->FlippedX);
  EXPECT_FALSE(copy->StartFromCenter);
  EXPECT_FALSE(copy->ValueQuery.IsSet());
  EXPECT_EQ(copy->GetForegroundSprite(), nullptr) << "a clone takes its sprites at its first bind";
  MemDelete(cloned);
}

// The bind first takes the sprite that Bitmap names and only then runs the query and stores its
// result in Bitmap. A name from the query therefore shows one bind late: after the first bind
// "Menu" is loaded and "Box" is waiting.
TEST_F(WidgetDrawTest, TextureNameQuerySwitchesTheSpriteFromTheNextBind) {
  struct Holder {
    KIV::GString name;
  } holder;
  holder.name = "Box";
  static KIV::Metadata::Class* holderClass = DescribeClass<Holder, 1>({"BitmapTestHolder"}, [](ClassProperties& p) {
    p.Add<GString>("Name", 0, sizeof(GString));
  });
  KIV::MetadataRegistry::AddEntry("BitmapTest", &holder, holderClass);
  UI::BitmapWidget bitmap;
  bitmap.Bitmap = CObjectId("Menu");
  bitmap.TextureNameQuery.SetText("BitmapTest/Name");
  bitmap.Bind(nullptr);
  EXPECT_EQ(bitmap.GetLoadedBitmap(), CObjectId("Menu")) << "this frame still shows the old sprite";
  EXPECT_EQ(bitmap.Bitmap, CObjectId("Box"));
  bitmap.Bind(nullptr);
  EXPECT_EQ(bitmap.GetLoadedBitmap(), CObjectId("Box"));
  ASSERT_NE(bitmap.GetSprite(), nullptr);
  // Removed here because the entry refers to the local holder.
  KIV::MetadataRegistry::RemoveEntry("BitmapTest");
}

// Page-file vocabulary.
class WidgetSchemaTest : public UiDataFolderTest {
 protected:
  // Returns null when the text does not parse, so callers assert before using the result. The
  // pointer is untyped: it has to be cast first to the class whose metadata was passed in, and
  // only then down to the concrete class that ClassID selected. The caller owns the object and
  // deletes it.
  void* Read(const std::string& text, const KIV::Metadata::Class* cls) {
    CZL_XmlDoc* doc = Parse("Page.xml", text);
    if (doc == nullptr) return nullptr;
    XmlMetadataReader reader;
    return reader.ReadElement(doc->GetRoot(), nullptr, cls);
  }
};

// The elements carry nothing but a ClassID, so what is read back are the defaults that page files
// rely on when they leave a key out. Changing one of them would change existing pages without any
// edit to their files.
TEST_F(WidgetSchemaTest, ElementsWithoutKeysHoldTheDefaults) {
  auto* root = static_cast<UI::Widget*>(
      Read("<Widget ClassID=\"Container\"><Widget ClassID=\"BitmapWidget\"/><Widget ClassID=\"Widget\"/></Widget>",
           UI::Widget::GetMetadata()));
  ASSERT_NE(root, nullptr);
  auto* container = dynamic_cast<UI::Container*>(root);
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->m_pLayout, nullptr);
  EXPECT_FALSE(container->DynamicSize);
  ASSERT_EQ(container->Children.Count(), 2);
  auto* bitmap = dynamic_cast<UI::BitmapWidget*>(container->Children[0]);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_TRUE(bitmap->Bitmap.IsEmpty());
  EXPECT_FALSE(bitmap->MirrorX);
  EXPECT_FALSE(bitmap->MirrorY);
  EXPECT_FALSE(bitmap->TextureNameQuery.IsSet());
  const UI::Widget& plain = *container->Children[1];
  // The class ID is the 64-bit hash of the same name that the file gives as ClassID.
  EXPECT_EQ(plain.GetClassId(), KIV::Hash64("Widget"));
  EXPECT_TRUE(plain.ID.IsEmpty());
  EXPECT_TRUE(plain.Visible);
  EXPECT_FALSE(plain.AcceptFocus);
  EXPECT_EQ(plain.m_Anchor, UI::Widget::None);
  EXPECT_EQ(plain.Color.r, 255);
  EXPECT_EQ(plain.Color.a, 255);
  EXPECT_FLOAT_EQ(plain.Size.x, 0.0f);
  EXPECT_EQ(plain.Behaviours.Count(), 0);
  MemDelete(root);
}

// Files give angles in degrees and the widget holds radians: 90 becomes pi / 2 and 180 becomes pi.
// The default for MaxAngle is already in radians, a full turn of 2pi.
TEST_F(WidgetSchemaTest, GaugesWithoutKeysHoldTheDefaultsAndAnglesReadInDegrees) {
  auto* root = static_cast<UI::Widget*>(Read(
      "<Widget ClassID=\"Container\"><Widget ClassID=\"GaugeWidget\"/><Widget ClassID=\"DiscGaugeWidget\"/>"
      "<Widget ClassID=\"DiscGaugeWidget\" MinAngle=\"90\" MaxAngle=\"180\" Center=\"0.25,0.75\"/></Widget>",
      UI::Widget::GetMetadata()));
  ASSERT_NE(root, nullptr);
  auto& children = static_cast<UI::Container*>(root)->Children;
  ASSERT_EQ(children.Count(), 3);
  auto* gauge = dynamic_cast<UI::GaugeWidget*>(children[0]);
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(gauge->GetClassId(), KIV::Hash64("GaugeWidget"));
  EXPECT_FLOAT_EQ(gauge->Value, 0.0f);
  EXPECT_FLOAT_EQ(gauge->MaxValue, 1.0f);
  EXPECT_FALSE(gauge->FlippedX);
  EXPECT_TRUE(gauge->Foreground.IsEmpty());
  auto* full = dynamic_cast<UI::DiscGaugeWidget*>(children[1]);
  ASSERT_NE(full, nullptr);
  EXPECT_FLOAT_EQ(full->MinAngle, 0.0f);
  EXPECT_FLOAT_EQ(full->MaxAngle, 6.2831855f) << "a disc without angles covers the full turn";
  EXPECT_FLOAT_EQ(full->Center.x, 0.5f);
  EXPECT_FALSE(full->StartFromCenter);
  auto* quarter = dynamic_cast<UI::DiscGaugeWidget*>(children[2]);
  ASSERT_NE(quarter, nullptr);
  // Converting from degrees rounds, so these two use a tolerance, while the untouched default
  // above is compared as a float.
  EXPECT_NEAR(quarter->MinAngle, 1.5707963f, 1e-5);
  EXPECT_NEAR(quarter->MaxAngle, 3.1415927f, 1e-5);
  EXPECT_FLOAT_EQ(quarter->Center.y, 0.75f);
  MemDelete(root);
}

// The first text widget shows the defaults and the second overrides them. Its keys for text, scale
// and alignment are those of the text widget, next to its own TextEntry and TextEntryRow.
TEST_F(WidgetSchemaTest, TextWidgetsHoldTheirDefaultsAndReadAlignmentNames) {
  auto* root = static_cast<UI::Widget*>(Read(
      "<Widget ClassID=\"Container\"><Widget ClassID=\"TextWidget\"/>"
      "<Widget ClassID=\"LocalizedTextWidget\" HorizontalAlignment=\"AlignRight\" VerticalAlignment=\"AlignCenter\" "
      "TextEntry=\"HUD_Lap\" TextEntryRow=\"2\" Text=\"Lap\" Scale=\"2\" DynamicQuery=\"false\"/></Widget>",
      UI::Widget::GetMetadata()));
  ASSERT_NE(root, nullptr);
  auto& children = static_cast<UI::Container*>(root)->Children;
  ASSERT_EQ(children.Count(), 2);
  auto* text = dynamic_cast<UI::TextWidget*>(children[0]);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text.Length(), 0);
  EXPECT_FALSE(text->TextQuery.IsSet());
  EXPECT_TRUE(text->DynamicQuery);
  EXPECT_TRUE(text->Font.IsEmpty());
  EXPECT_FLOAT_EQ(text->Scale, 1.0f);
  EXPECT_EQ(text->m_HorizontalAlignment, UI::AlignLeft);
  EXPECT_EQ(text->m_VerticalAlignment, UI::AlignTop);
  auto* localized = dynamic_cast<UI::LocalizedTextWidget*>(children[1]);
  ASSERT_NE(localized, nullptr);
  // Compared as numbers, so that the names in a file are tied to fixed values: AlignRight is 2 and
  // AlignCenter is 1. Reordering the enumeration would fail here.
  EXPECT_EQ(static_cast<int>(localized->m_HorizontalAlignment), 2);
  EXPECT_EQ(static_cast<int>(localized->m_VerticalAlignment), 1);
  EXPECT_STREQ(localized->TextEntry.c_str(), "HUD_Lap");
  EXPECT_EQ(localized->TextEntryRow, 2);
  EXPECT_TRUE(localized->Text == KIV::TString<char16_t>(u"Lap"));
  EXPECT_FLOAT_EQ(localized->Scale, 2.0f);
  EXPECT_FALSE(localized->DynamicQuery);
  MemDelete(root);
}

// Repeated Behaviours elements fill one array in file order, and ClassID selects the class of
// each. The checks below depend on that order.
TEST_F(WidgetSchemaTest, BehavioursAreCreatedByClassAndHoldTheirDefaults) {
  auto* root = static_cast<UI::Widget*>(Read(
      "<Widget ClassID=\"Widget\"><Behaviours ClassID=\"WidgetVisibleBehaviour\" Logic=\"UpdateValueOrNot\" "
      "Parameter=\"Race/Visible\"/><Behaviours ClassID=\"ShakeEffectBehaviour\"/>"
      "<Behaviours ClassID=\"PulseEffectBehaviour\"/><Behaviours ClassID=\"EffectTransformBehaviour\"/>"
      "<Behaviours ClassID=\"WidgetBehaviour\"/></Widget>",
      UI::Widget::GetMetadata()));
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->Behaviours.Count(), 5);
  auto* visible = dynamic_cast<UI::WidgetVisibleBehaviour*>(root->Behaviours[0]);
  ASSERT_NE(visible, nullptr);
  EXPECT_EQ(static_cast<int>(visible->Logic), 5);
  EXPECT_STREQ(visible->Parameter.GetText(), "Race/Visible");
  auto* shake = dynamic_cast<UI::ShakeEffectBehaviour*>(root->Behaviours[1]);
  ASSERT_NE(shake, nullptr);
  EXPECT_FLOAT_EQ(shake->MinTime, 0.1f);
  EXPECT_FLOAT_EQ(shake->MaxTime, 0.1f);
  EXPECT_FLOAT_EQ(shake->Offset, 10.0f);
  auto* pulse = dynamic_cast<UI::PulseEffectBehaviour*>(root->Behaviours[2]);
  ASSERT_NE(pulse, nullptr);
  EXPECT_FLOAT_EQ(pulse->Frequency, 1.0f);
  EXPECT_EQ(pulse->Color2.a, 255);
  auto* transform = dynamic_cast<UI::EffectTransformBehaviour*>(root->Behaviours[3]);
  ASSERT_NE(transform, nullptr);
  EXPECT_FLOAT_EQ(transform->MaxValue, 1.0f);
  EXPECT_FLOAT_EQ(transform->Linearity, 1.0f);
  EXPECT_FALSE(transform->m_Query.IsSet());
  // An element that cannot be created still takes its place in the array, as a null. The count
  // stays at 5, so code that walks the behaviours of a loaded widget has to expect null entries.
  EXPECT_EQ(root->Behaviours[4], nullptr) << "the behaviour base cannot be created from a file";
  MemDelete(root);
}

// Covers the text forms a key accepts: lists separated by commas, names of enumeration values, and
// both "true" and "yes" for flags. The colour 0xFF00FF00 is read as alpha, red, green, blue, so
// green is 255 and red is 0.
TEST_F(WidgetSchemaTest, KeysReadTheirTexts) {
  auto* root = static_cast<UI::Widget*>(Read(
      "<Widget ClassID=\"Container\" Size=\"200,100,0\" DynamicSize=\"true\">"
      "<Widget ClassID=\"BitmapWidget\" ID=\"Logo\" Anchor=\"Center\" Visible=\"false\" Bitmap=\"Box\" "
      "TextureNameQuery=\"Race.Logo.Name\" Position=\"1,2,3\" Color=\"0xFF00FF00\"/>"
      "<Widget ClassID=\"Widget\" Anchor=\"Fill\" AcceptFocus=\"yes\"/></Widget>",
      UI::Widget::GetMetadata()));
  ASSERT_NE(root, nullptr);
  auto* container = dynamic_cast<UI::Container*>(root);
  ASSERT_NE(container, nullptr);
  EXPECT_TRUE(container->DynamicSize);
  EXPECT_FLOAT_EQ(container->Size.x, 200.0f);
  ASSERT_EQ(container->Children.Count(), 2);
  auto* logo = dynamic_cast<UI::BitmapWidget*>(root->FindWidget(CObjectId("Logo")));
  ASSERT_NE(logo, nullptr);
  // The numbers pin the anchor names to their values, Center to 9 here and Fill to 10 below.
  EXPECT_EQ(static_cast<int>(logo->m_Anchor), 9);
  EXPECT_FALSE(logo->Visible);
  EXPECT_EQ(logo->Bitmap, CObjectId("Box"));
  EXPECT_STREQ(logo->TextureNameQuery.GetText(), "Race.Logo.Name");
  // Reading the file stores the query's text and does not prepare the query, so a page can load
  // before the data it names is registered.
  EXPECT_FALSE(logo->TextureNameQuery.IsInitialised());
  EXPECT_FLOAT_EQ(logo->Position.z, 3.0f);
  EXPECT_EQ(logo->Color.g, 255);
  EXPECT_EQ(logo->Color.r, 0);
  EXPECT_EQ(static_cast<int>(container->Children[1]->m_Anchor), 10);
  EXPECT_TRUE(container->Children[1]->AcceptFocus);
  MemDelete(root);
}

// Template and Layout go to their own fields and do not count as children, which leaves the six
// Widget elements. Nested containers take their own Layout element in the same way, so one file
// covers three layout classes at once.
TEST_F(WidgetSchemaTest, ContainerKindsGeometryWidgetsAndLayoutsHoldTheirDefaults) {
  auto* root = static_cast<UI::Widget*>(Read(
      "<Widget ClassID=\"MetaContainer\"><Template ClassID=\"TextWidget\"/>"
      "<Layout ClassID=\"VerticalSortedStreamLayout\"/>"
      "<Widget ClassID=\"TransformWidget\"><Layout ClassID=\"HorizontalStreamLayout\" Gap=\"4,5,6\"/></Widget>"
      "<Widget ClassID=\"MatrixAnchorWidget\"><Layout ClassID=\"VerticalStreamLayout\"/></Widget>"
      "<Widget ClassID=\"ComboWidget\"><Domain>Easy</Domain><Domain>Hard</Domain></Widget>"
      "<Widget ClassID=\"SplineWidget\"/><Widget ClassID=\"SplineHelperWidget\"/><Widget ClassID=\"DebugShapeWidget\"/>"
      "</Widget>",
      UI::Widget::GetMetadata()));
  ASSERT_NE(root, nullptr);
  auto* meta = dynamic_cast<UI::MetaContainer*>(root);
  ASSERT_NE(meta, nullptr);
  EXPECT_TRUE(meta->DynamicQuery) << "a meta container without DynamicQuery runs its query every bind";
  EXPECT_TRUE(meta->Iterator.IsEmpty());
  EXPECT_FALSE(meta->m_Query.IsSet());
  EXPECT_NE(dynamic_cast<UI::TextWidget*>(meta->m_pTemplate), nullptr);
  auto* sorted = dynamic_cast<UI::VerticalSortedStreamLayout*>(meta->m_pLayout);
  ASSERT_NE(sorted, nullptr);
  EXPECT_TRUE(sorted->EnableSort) << "a sorted layout without EnableSort sorts";
  EXPECT_FLOAT_EQ(sorted->Speed, 1.0f);
  EXPECT_FALSE(sorted->SortQuery.IsSet());
  EXPECT_TRUE(sorted->ResetEvent.IsEmpty());
  EXPECT_FLOAT_EQ(sorted->Border.x, 0.0f);
  ASSERT_EQ(meta->Children.Count(), 6);

  auto* transform = dynamic_cast<UI::TransformWidget*>(meta->Children[0]);
  ASSERT_NE(transform, nullptr);
  EXPECT_FLOAT_EQ(transform->Z_Angle, 0.0f);
  EXPECT_FLOAT_EQ(transform->Pivot.x, 0.0f);
  auto* row = dynamic_cast<UI::HorizontalStreamLayout*>(transform->m_pLayout);
  ASSERT_NE(row, nullptr);
  EXPECT_FALSE(row->Center);
  // Gap reads its components in the order x, y, z, so "4,5,6" gives a y of 5.
  EXPECT_FLOAT_EQ(row->Gap.y, 5.0f);

  auto* anchor = dynamic_cast<UI::MatrixAnchorWidget*>(meta->Children[1]);
  ASSERT_NE(anchor, nullptr);
  EXPECT_TRUE(anchor->AlignUpToWorld);
  EXPECT_FALSE(anchor->LookAtCamera);
  EXPECT_FALSE(anchor->FixedDistance);
  EXPECT_FLOAT_EQ(anchor->ForcedFov, 0.0f);
  EXPECT_FLOAT_EQ(anchor->FadeOutMaxDistance, 0.0f);
  EXPECT_TRUE(anchor->Camera.IsEmpty());
  auto* column = dynamic_cast<UI::VerticalStreamLayout*>(anchor->m_pLayout);
  ASSERT_NE(column, nullptr);
  EXPECT_FALSE(column->Center);

  auto* combo = dynamic_cast<UI::ComboWidget*>(meta->Children[2]);
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->Domain.Count(), 2);
  EXPECT_STREQ(combo->Domain[1].c_str(), "Hard");
  EXPECT_TRUE(combo->DynamicQuery) << "the text widget's defaults";
  auto* spline = dynamic_cast<UI::SplineWidget*>(meta->Children[3]);
  ASSERT_NE(spline, nullptr);
  EXPECT_EQ(spline->FadeRange, 0);
  EXPECT_FALSE(spline->Shadow);
  EXPECT_TRUE(spline->Vertices.IsEmpty());
  EXPECT_NE(dynamic_cast<UI::SplineHelperWidget*>(meta->Children[4]), nullptr);
  EXPECT_NE(dynamic_cast<UI::DebugShapeWidget*>(meta->Children[5]), nullptr);
  MemDelete(root);

  const UI::SplineHelperWidget::SplineHelperData helper;
  EXPECT_FLOAT_EQ(helper.Matrix.m[2][2], 1.0f);
  EXPECT_FLOAT_EQ(helper.Color.y, 1.0f);
  // Without an instancer the metadata cannot create an object, so these two classes serve as bases
  // and a file has to name a derived class.
  EXPECT_EQ(UI::StreamLayout::GetMetadata()->GetInstancer(), nullptr) << "a base-only layout";
  EXPECT_EQ(UI::PageBehaviour::GetMetadata()->GetInstancer(), nullptr);
}

// Reads an empty page for its defaults and then a filled one for its keys. An empty page has no
// root, input items or resources, so code that handles a loaded page has to expect null for all
// three.
TEST_F(WidgetSchemaTest, PagesListsAndDictionariesReadTheirKeys) {
  auto* page = static_cast<UI::Page*>(Read("<Page/>", UI::Page::GetMetadata()));
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->ID.IsEmpty());
  EXPECT_EQ(page->GetRoot(), nullptr);
  EXPECT_EQ(page->InputItems, nullptr);
  EXPECT_FLOAT_EQ(page->Size.x, 1.0f);
  EXPECT_FLOAT_EQ(page->Size.y, 1.0f);
  EXPECT_FLOAT_EQ(page->Size.z, 0.0f);
  EXPECT_FLOAT_EQ(page->Pivot.x, 0.0f);
  EXPECT_TRUE(page->Visible);
  EXPECT_TRUE(page->Enabled);
  EXPECT_TRUE(page->Behaviours.IsEmpty());
  EXPECT_EQ(page->GetResources(), nullptr);
  EXPECT_FLOAT_EQ(page->GetMatrix().m[0][0], 1.0f);
  MemDelete(page);

  page = static_cast<UI::Page*>(Read(
      "<Page ID=\"Hud\" Enabled=\"false\"><Widget ClassID=\"BitmapWidget\"/><InputItems/>"
      "<Behaviours ClassID=\"EnablePageBehaviour\"/><Behaviours ClassID=\"EnablePageBehaviour\" ExitsEntry=\"Race\"/>"
      "<Resources><Font FileName=\"FlinxDefaultFont\"/><Texture FileName=\"A.lib\"/><Texture FileName=\"B.dds\"/>"
      "</Resources></Page>",
      UI::Page::GetMetadata()));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->ID, CObjectId("Hud"));
  EXPECT_FALSE(page->Enabled);
  EXPECT_NE(dynamic_cast<UI::BitmapWidget*>(page->GetRoot()), nullptr);
  // An empty InputItems element is enough to create the object, whereas leaving the element out
  // gives null, as the first page shows.
  EXPECT_NE(page->InputItems, nullptr) << "owned by the page, deleted with it";
  ASSERT_EQ(page->Behaviours.Count(), 2);
  auto* enable = dynamic_cast<UI::EnablePageBehaviour*>(page->Behaviours[1]);
  ASSERT_NE(enable, nullptr);
  EXPECT_STREQ(enable->ExitsEntry.c_str(), "Race");
  // The first behaviour has no ExitsEntry key and keeps an empty string, so the value of the
  // second element does not leak into it.
  EXPECT_TRUE(static_cast<UI::EnablePageBehaviour*>(page->Behaviours[0])->ExitsEntry.IsEmpty());
  ASSERT_NE(page->GetResources(), nullptr);
  ASSERT_EQ(page->GetResources()->Font.Count(), 1);
  EXPECT_STREQ(page->GetResources()->Font[0].FileName.c_str(), "FlinxDefaultFont");
  ASSERT_EQ(page->GetResources()->Texture.Count(), 2);
  EXPECT_STREQ(page->GetResources()->Texture[1].FileName.c_str(), "B.dds");
  MemDelete(page);

  // Empty elements count too: the bare Entries and the bare PageList each add an item whose
  // strings are empty. The counts are therefore 2 and 2, and users of these lists will meet
  // entries without a file name.
  auto* lists = static_cast<UI::PageManger::PageListCollection*>(
      Read("<PageListCollection><PageList RenderSection=\"GUI_3D\"><Entries PageFileName=\"A.xml\" "
           "ResourceFile=\"R.xml\"/><Entries/></PageList><PageList/></PageListCollection>",
           UI::PageManger::PageListCollection::GetMetadata()));
  ASSERT_NE(lists, nullptr);
  ASSERT_EQ(lists->Lists.Count(), 2);
  EXPECT_STREQ(lists->Lists[0].RenderSection.c_str(), "GUI_3D");
  ASSERT_EQ(lists->Lists[0].Entries.Count(), 2);
  EXPECT_STREQ(lists->Lists[0].Entries[0].ResourceFile.c_str(), "R.xml");
  EXPECT_TRUE(lists->Lists[0].Entries[1].PageFileName.IsEmpty());
  EXPECT_TRUE(lists->Lists[1].RenderSection.IsEmpty());
  MemDelete(lists);
}

// The type functions work on the query's text and do not run it: "Race.B" sorts after "Race.A",
// and equal texts compare as equal. FromString returns the object it filled, which is how success
// is told here.
TEST(UiQuery, TypeReadsPrintsAndComparesByText) {
  const KIV::Metadata::Class* type = UI::Query::GetMetadata();
  EXPECT_STREQ(type->GetName(), "UIQuery");
  UI::Query a, b;
  ASSERT_EQ(type->FromString(&a, "Race.B", nullptr), &a);
  b.SetText("Race.A");
  EXPECT_EQ(type->Compare(&a, &b, nullptr), KIV::Metadata::kCompareGreater);
  EXPECT_EQ(type->Compare(&b, &a, nullptr), KIV::Metadata::kCompareLess);
  b.SetText("Race.B");
  EXPECT_EQ(type->Compare(&a, &b, nullptr), KIV::Metadata::kCompareEqual);
  char text[16];
  EXPECT_TRUE(type->ToString(&a, text, sizeof text, nullptr));
  EXPECT_STREQ(text, "Race.B");
  KIV::MetadataQueryResult result;
  UI::Query empty;
  // Execute returns false for an empty text before any set-up takes place, so the query also stays
  // uninitialised afterwards.
  EXPECT_FALSE(empty.Execute(result, nullptr)) << "an empty query is not run";
  EXPECT_FALSE(empty.IsInitialised());
}
