// The replay of recorded draw lists against the headless device's draw log.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kiv/render/Camera.h"
#include "kiv/render/Effect.h"
#include "kiv/render/RenderContexts.h"
#include "UiTestSupport.h"

using KIV::CRenderDevice;

namespace {

// Packs the pixel test group into the upper 16 bits and the state number into the lower 16, the
// form of key that DrawCall::states is looked up with. The number has to stay within 0 to 65535,
// or it would run into the group bits.
constexpr KIV::uint32 Stencil(int number) { return (static_cast<KIV::uint32>(KIV::eRenderStatePixelTest) << 16) | number; }

// Copies the entries with the given call name in log order, so index i of the result is the i-th
// such call of the replay. A name that was not logged gives an empty vector, which is why the
// tests assert the size before they index.
std::vector<CRenderDevice::DrawCall> Calls(const std::vector<CRenderDevice::DrawCall>& log, const std::string& call) {
  std::vector<CRenderDevice::DrawCall> out;
  for (const auto& entry : log) {
    if (entry.call == call) out.push_back(entry);
  }
  return out;
}

// A state missing from the entry's map reads as 0xDEAD, a value none of the tests expects, so a
// state that was not recorded fails the comparison and cannot pass as 0.
KIV::uint32 StateAt(const CRenderDevice::DrawCall& call, int number) {
  const auto found = call.states.find(Stencil(number));
  return found != call.states.end() ? found->second : 0xDEADu;
}

}  // namespace

// Fixture for tests that record with the renderer and then look at what the replay did to the
// device. A test starts with a list open for writing. Replay() closes it, renders it and opens the
// next, so one test can record and replay several lists in turn.
class ReplayTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    device = CRenderDevice::GetDefault();
    // Comes after the base set-up, so nothing logged by that stays in the log a test reads.
    device->ClearDrawLog();
  }
  // Replays the list written so far.
  std::vector<CRenderDevice::DrawCall> Replay(KIV::CCamera* camera = nullptr) {
    // The list is closed before it is rendered, and Begin() below opens a new one. Whatever a test
    // wants to know about the recorded commands it has to read from List() before it calls
    // Replay().
    End();
    device->ClearDrawLog();
    {
      // The inner block destroys the context before the log is read, so the device values a test
      // queries after Replay() are those left once the context has gone.
      KIV::CRenderDeviceStateContext context(device, true);
      List().Render(context, camera);
    }
    // Plain auto makes this a copy, so a test can keep the log of one replay while a later one
    // clears the device's.
    auto log = device->GetDrawLog();
    Begin();
    return log;
  }
  // ASSERT_TRUE needs a function returning void and leaves just this helper when it fails. The
  // test is marked as failed but runs on to its check of the draw count.
  void MaskQuad() { ASSERT_TRUE(Quad(nullptr)); }

  CRenderDevice* device = nullptr;
};

TEST_F(ReplayTest, TechniqueChangesOnlyWhenItDiffers) {
  ASSERT_TRUE(Quad(texture));
  KIV::GMatrix move = KIV::GMatrix::IDENTITY;
  // Row 3, column 1 is the vertical translation. In the flat world array it is element 3 * 4 + 1 =
  // 13, which is read back below.
  move.m[3][1] = 4.0f;
  renderer.PushMatrix(move);
  ASSERT_TRUE(Quad(texture));
  ASSERT_TRUE(Quad(nullptr));
  renderer.BeginMaskWrite();
  ASSERT_TRUE(Quad(nullptr));
  const auto log = Replay();
  const auto draws = Calls(log, "DrawIndexedPrimitive");
  ASSERT_EQ(draws.size(), 4u);
  // Draws 0 and 1 share one technique although the matrix changed between them. Draw 2 loses the
  // texture and so needs another. Draw 3 has the same technique as draw 2, but the mask command
  // between them makes the replay begin it again.
  const auto begins = Calls(log, "BeginTechnique");
  ASSERT_EQ(begins.size(), 3u) << "textured, untextured, and again after the mask command";
  EXPECT_EQ(begins[0].label, "Default2d_Textured");
  EXPECT_EQ(begins[1].label, "Default2d_Colour");
  EXPECT_EQ(begins[2].label, "Default2d_Colour");
  EXPECT_EQ(Calls(log, "EndTechnique").size(), 3u);
  EXPECT_EQ(draws[0].texture, texture);
  EXPECT_EQ(draws[0].technique, "Default2d_Textured");
  EXPECT_EQ(draws[1].world[13], 4.0f) << "the command's transform is the world transform";
  EXPECT_EQ(draws[0].primitives, 2);
  EXPECT_EQ(draws[0].flags >> 16, 1u);
  ASSERT_EQ(draws[0].vertices.size(), 6u);
  // Corners 0, 1, 2, 1, 3, 2 of (0,0) (0,10) (10,0) (10,10).
  const float xs[6] = {0, 0, 10, 0, 10, 10};
  const float ys[6] = {0, 10, 0, 10, 10, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(draws[0].vertices[i].x, xs[i]) << i;
    EXPECT_EQ(draws[0].vertices[i].y, ys[i]) << i;
    // The quad is 10 wide, so s runs from 0 at x = 0 to 1 at x = 10.
    EXPECT_EQ(draws[0].vertices[i].s, xs[i] / 10) << i;
  }
}

TEST_F(ReplayTest, HalfPixelOffsetFollowsTheScreenTransform) {
  // Different scales for x and y, at elements 0 and 5, so that swapped axes would show in the
  // result.
  float screen[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float saved[16];
  // The default device is not created by this test, so its transform is kept here and put back
  // once the replay has used the changed one.
  device->GetTransform(6, saved);
  device->SetTransform(6, screen);
  ASSERT_TRUE(Quad(nullptr));
  Replay();
  device->SetTransform(6, saved);
  std::vector<float> m;
  ASSERT_TRUE(device->GetDefault2dFx()->GetFloats("g_mWorldViewProj", m));
  ASSERT_EQ(m.size(), 16u);
  EXPECT_EQ(m[0], 2.0f);
  EXPECT_EQ(m[5], 3.0f);
  // Clip space is 2 units wide, so half a pixel of a 1280 wide target is 0.5 * 2 / 1280 = 1/1280.
  // The offset is not multiplied by the scales of 2 and 3, so it is applied after the screen
  // transform. The y offset has the opposite sign because clip space y points up.
  EXPECT_FLOAT_EQ(m[12], -1.0f / 1280.0f);
  EXPECT_FLOAT_EQ(m[13], 1.0f / 720.0f);
  std::vector<float> gamma;
  ASSERT_TRUE(device->GetDefault2dFx()->GetFloats("g_fInverseGamma", gamma));
  EXPECT_EQ(gamma, std::vector<float>{1.0f});
}

// The offset is found again after a command that is not a draw: here the target changes between two
// draws, and the second draw's half pixel is the target's.
TEST_F(ReplayTest, HalfPixelOffsetFollowsTheTargetOfEachDraw) {
  KIV::ITexture* target = device->CreateTexture(0, "rtt", 256, 128, 1, 0, CRenderDevice::kUsageRenderTarget);
  ASSERT_TRUE(Quad(nullptr));
  renderer.BeginRenderToTexture(target, nullptr, nullptr);
  ASSERT_TRUE(Quad(nullptr));
  renderer.EndRenderToTexture();
  Replay();
  // The effect keeps the values of the last draw, so this is the matrix of the quad drawn into the
  // 256 by 128 target. The first quad, outside it, would have left 1/1280 and 1/720.
  std::vector<float> m;
  ASSERT_TRUE(device->GetDefault2dFx()->GetFloats("g_mWorldViewProj", m));
  ASSERT_EQ(m.size(), 16u);
  EXPECT_FLOAT_EQ(m[12], -1.0f / 256.0f);
  EXPECT_FLOAT_EQ(m[13], 1.0f / 128.0f);
  renderer.BeginFrame();
  target->Release();
}

// Draws one after another bind what differs from the draw before: here the second quad no longer
// fits the first buffer of 8 vertices, and the third has no texture.
TEST_F(ReplayTest, ConsecutiveDrawsBindTheirOwnBufferAndTexture) {
  // The fixture's vertex managers are set up again with small buffers. The list is closed and the
  // managers are detached first, then the renderer is initialised with them before recording
  // starts again.
  End();
  renderer.DetachVertexManagers();
  const KIV::uint32 counts[] = {8, 4096};
  for (UI::VertexManager& m : managers) ASSERT_TRUE(m.Init(&engine, "UI", counts, 2, 1));
  ASSERT_TRUE(renderer.Init(&engine, "UI", 0, 0, 0, managers));
  Begin();
  const float uvs[8] = {0, 0, 0, 1, 1, 0, 1, 1};
  for (int i = 0; i < 3; ++i) {
    // Each quad starts 100 further right, so the x of its first vertex tells which quad a draw
    // really read.
    const float x = 100.0f * static_cast<float>(i);
    const float corners[8] = {x, 0, x, 10, x + 10, 0, x + 10, 10};
    ASSERT_TRUE(renderer.DrawQuad(corners, uvs, KIV::GColor(255, 255, 255, 255), i < 2 ? texture : nullptr, nullptr));
  }
  const auto draws = Calls(Replay(), "DrawIndexedPrimitive");
  ASSERT_EQ(draws.size(), 3u);
  const KIV::ITexture* textures[3] = {texture, texture, nullptr};
  // A quad takes 6 vertices. The first fills 0 to 5 of the 8, the second would need up to 11 and
  // so starts at 0 of the 4096 buffer, and the third follows it there at 6.
  const int firsts[3] = {0, 0, 6};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(draws[i].texture, textures[i]) << i;
    EXPECT_EQ(draws[i].firstVertex, firsts[i]) << i;
    ASSERT_EQ(draws[i].vertices.size(), 6u) << i;
    // Draws 0 and 1 both start at vertex 0, so firstVertex cannot show that the buffer changed. A
    // second draw still reading the first buffer would give x = 0 here, not 100.
    EXPECT_EQ(draws[i].vertices[0].x, 100.0f * static_cast<float>(i)) << i;
  }
}

TEST_F(ReplayTest, ARunOfDrawsLeavesTheSamplerAndTintOfItsLastDraw) {
  KIV::ITexture* other = device->CreateTexture(0, "other", 16, 16, 1, 0, 0);
  ASSERT_NE(other, nullptr);
  UI::ColorTransform red, blue, lifted;
  red.kind = blue.kind = UI::ColorTransform::kTint;
  red.tint[0] = {1, 0, 0, 1};
  // Copied after red's multiplier is set, so lifted shares the kind and tint[0] with red and
  // differs in the offset tint[1] alone.
  lifted = red;
  lifted.tint[1] = {0.25f, 0, 0, 0};
  blue.tint[0] = {0, 0, 1, 1};
  blue.tint[1] = {0, 0, 0.5f, 0};
  // Each draw under its own matrix, so none merge: the page twice in red, the other texture in blue,
  // then the page in red again and in red lifted by an offset.
  const struct Step {
    KIV::ITexture* texture;
    const UI::ColorTransform* tint;
  } steps[] = {{texture, &red}, {texture, &red}, {other, &blue}, {texture, &red}, {texture, &lifted}};
  KIV::GMatrix move = KIV::GMatrix::IDENTITY;
  for (const Step& step : steps) {
    // The translation grows with each step, 1, 2, 3, 4, 5, so no two neighbouring quads have the
    // same matrix.
    move.m[3][0] += 1.0f;
    renderer.PushMatrix(move);
    ASSERT_TRUE(Quad(step.texture, step.tint));
    renderer.PopMatrix();
  }
  ASSERT_EQ(Calls(Replay(), "DrawIndexedPrimitive").size(), 5u);
  KIV::EffectWrapper* effect = device->GetDefault2dFx();
  KIV::uint32 matrixHandle = 0, factorHandle = 0, samplerHandle = 0;
  device->GetDefault2dFxDefaultHandle(&matrixHandle, &factorHandle, &samplerHandle);
  // Checks the multiplier, offset and texture that the last replay left behind; lift is the
  // expected red offset. The effect's texture and the device's sampler 0 are compared separately
  // because they are set by separate calls.
  const auto expectRedPage = [&](float lift, const char* when) {
    std::vector<float> multiplier, offset;
    ASSERT_TRUE(effect->GetFloats("g_vTintMultiplier", multiplier));
    ASSERT_TRUE(effect->GetFloats("g_vTintOffset", offset));
    EXPECT_EQ(multiplier, (std::vector<float>{1, 0, 0, 1})) << when;
    EXPECT_EQ(offset, (std::vector<float>{lift, 0, 0, 0})) << when;
    EXPECT_EQ(effect->GetTexture("g_tDiffuse"), texture) << when;
    EXPECT_EQ(device->GetSamplerTexture(0), texture) << when;
  };
  expectRedPage(0.25f, "the lifted red page came last, after the blue other texture");

  // Another list's run sets them again, whatever the last list left.
  const float blueTint[2][4] = {{0, 0, 1, 1}, {0, 0, 0.5f, 0}};
  KIV::uint32 multiplierHandle = 0, offsetHandle = 0;
  device->GetDefault2dFxTintHandle(&multiplierHandle, &offsetHandle);
  // These calls go to the effect and the device directly, behind the replay's back. The last list
  // ended with the same page and red multiplier that the next one draws. A replay that compared
  // its first draw with the end of the last list would skip them, and the blue values would stay.
  effect->SetFloat4(multiplierHandle, blueTint[0]);
  effect->SetFloat4(offsetHandle, blueTint[1]);
  effect->SetSampler(samplerHandle, other);
  device->SetSamplerState(0, other, 0);
  ASSERT_TRUE(Quad(texture, &red));
  ASSERT_EQ(Calls(Replay(), "DrawIndexedPrimitive").size(), 1u);
  expectRedPage(0.0f, "a new list");
  KIV::SafeRelease(other);
}

TEST_F(ReplayTest, NestedMasksSetTheStencilStates) {
  renderer.BeginMaskWrite();
  MaskQuad();  // outer shape: drawn where the stencil equals 0
  renderer.BeginMaskUse();
  renderer.BeginMaskWrite();
  MaskQuad();  // inner shape, inside the outer one
  renderer.BeginMaskUse();
  MaskQuad();  // content inside both
  renderer.EndMask();
  MaskQuad();  // content inside the outer one
  renderer.EndMask();
  MaskQuad();  // unmasked
  // The quads before and after this call get equal states, yet they are expected as two draws, 4
  // and 5: the command keeps them from merging even though it changes nothing.
  renderer.EndMask();  // unmatched: the depth stays at 0
  MaskQuad();
  const auto draws = Calls(Replay(), "DrawIndexedPrimitive");
  ASSERT_EQ(draws.size(), 6u);
  // The fields stand for the states 0, 4, 8, 9 and 7 in that order. The reference follows the mask
  // depth: 0 for the outer shape, 1 for the inner one, 2 for the content in both, and 1 again
  // after one EndMask. Once the last mask has ended, the test goes off and the reference keeps its
  // 1.
  struct Expect {
    KIV::uint32 colourWrite, test, compare, reference, pass;
  } expected[6] = {{0, 1, 2, 0, 6}, {0, 1, 2, 1, 6}, {15, 1, 3, 2, 0}, {15, 1, 3, 1, 0}, {15, 0, 7, 1, 0}, {15, 0, 7, 1, 0}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(StateAt(draws[i], 0), expected[i].colourWrite) << i;
    EXPECT_EQ(StateAt(draws[i], 4), expected[i].test) << i;
    EXPECT_EQ(StateAt(draws[i], 8), expected[i].compare) << i;
    EXPECT_EQ(StateAt(draws[i], 9), expected[i].reference) << i;
    EXPECT_EQ(StateAt(draws[i], 7), expected[i].pass) << i;
  }
}

TEST_F(ReplayTest, MaskEraseDecrementsTheStencil) {
  renderer.BeginMaskErase();
  MaskQuad();
  const auto draws = Calls(Replay(), "DrawIndexedPrimitive");
  ASSERT_EQ(draws.size(), 1u);
  // The pass state is what sets an erase apart from a mask write, which has 6 here. Colour writes
  // are off in both.
  EXPECT_EQ(StateAt(draws[0], 7), 7u);
  EXPECT_EQ(StateAt(draws[0], 0), 0u);
  EXPECT_EQ(StateAt(draws[0], 22), 4u);
}

// A replay gives back every device state as it found it, whatever its masks and render to texture set
// (a mask left open included), even through a context that saves nothing.
TEST_F(ReplayTest, AReplayLeavesTheDeviceStatesAsItFoundThem) {
  KIV::ITexture* target = device->CreateTexture(0, "rtt", 256, 128, 1, 0, CRenderDevice::kUsageRenderTarget);
  renderer.BeginRenderToTexture(target, nullptr, nullptr);
  renderer.BeginMaskWrite();
  MaskQuad();
  renderer.BeginMaskUse();
  ASSERT_TRUE(Quad(texture));
  renderer.EndRenderToTexture();
  renderer.BeginMaskErase();
  MaskQuad();
  End();
  // Group and number of the states to compare. The loops below run to 8, so their bound has to
  // change with this table.
  const std::pair<int, int> kept[] = {{KIV::eRenderStateBlend, 37},    {KIV::eRenderStateBlend, 38},
                                      {KIV::eRenderStateBlend, 39},    {KIV::eRenderStateBlend, 40},
                                      {KIV::eRenderStatePixelTest, 0}, {KIV::eRenderStatePixelTest, 7},
                                      {KIV::eRenderStatePixelTest, 9}, {KIV::eRenderStateMisc, 43}};
  // Saves the device's real states, so the made-up values set next are gone again after
  // PopRenderStates().
  device->PushRenderStates();
  // Each state gets its own value from 50 to 57, so one that is left changed or given another's
  // value is noticed. Pixel test state 0, for example, gets 54, where a mask write sets 0.
  for (int i = 0; i < 8; ++i) device->SetRenderState(kept[i].first, kept[i].second, 50u + static_cast<KIV::uint32>(i));
  {
    // Replay() is not used here because its context is made with true. With false, the states can
    // come back through the replay's own work alone.
    KIV::CRenderDeviceStateContext context(device, false);
    List().Render(context, nullptr);
  }
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(device->GetRenderState(kept[i].first, kept[i].second), 50u + static_cast<KIV::uint32>(i)) << i;
  }
  device->PopRenderStates();
  Begin();
  renderer.BeginFrame();
  target->Release();
}

TEST_F(ReplayTest, RenderToTextureDrawsIntoTheTarget) {
  KIV::ITexture* target = device->CreateTexture(0, "rtt", 256, 128, 1, 0, CRenderDevice::kUsageRenderTarget);
  KIV::CCamera* camera = KIV::CCameraManager::Create(0, 0);
  camera->SetName("rttcam");
  renderer.BeginRenderToTexture(target, camera, nullptr);
  ASSERT_TRUE(Quad(texture));
  renderer.EndRenderToTexture();
  ASSERT_TRUE(Quad(texture));
  const auto log = Replay();
  std::vector<std::string> sequence;
  for (const auto& entry : log) {
    // These two calls are left out so that the sequence shows just how scene, camera, technique
    // and draw are nested.
    if (entry.call != "CommitChanges" && entry.call != "BeginPass") sequence.push_back(entry.call);
  }
  // Inside the target the technique ends before the camera update, and the resolve comes after
  // that but before the end of the scene. The second quad then begins its technique anew, with no
  // scene of its own from the list.
  const std::vector<std::string> expected = {"BeginScene",      "Clear",     "BeginCameraUpdate", "BeginTechnique",
                                             "DrawIndexedPrimitive", "EndTechnique", "EndCameraUpdate", "Resolve",
                                             "EndScene",        "BeginTechnique", "DrawIndexedPrimitive",
                                             "EndTechnique"};
  EXPECT_EQ(sequence, expected);
  const auto draws = Calls(log, "DrawIndexedPrimitive");
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].target, target);
  EXPECT_EQ(draws[1].target, nullptr) << "the earlier targets come back";
  EXPECT_EQ(Calls(log, "BeginScene")[0].label, "RenderToTexture");
  EXPECT_EQ(Calls(log, "Resolve")[0].flags, 31u);
  // The same key layout as Stencil(), but with the blend group. at() throws when the state was not
  // recorded, which also fails the test.
  EXPECT_EQ(draws[0].states.at((KIV::eRenderStateBlend << 16) | 35), 5u);
  renderer.BeginFrame();
  camera->Release();
  target->Release();
}

// Begins the list leaves open (as when their ends found no room) are ended after its last command, the
// inner one first, each with its own camera: the scenes are balanced and the earlier targets come back.
TEST_F(ReplayTest, RenderToTextureLeftOpenIsEndedWithTheList) {
  KIV::ITexture* target = device->CreateTexture(0, "rtt", 256, 128, 1, 0, CRenderDevice::kUsageRenderTarget);
  KIV::CCamera* cameras[2] = {KIV::CCameraManager::Create(0, 0), KIV::CCameraManager::Create(0, 0)};
  // The log labels a camera update with the camera's name. Both begins use the same target, so the
  // names are what shows which of them is being ended.
  cameras[0]->SetName("outer");
  cameras[1]->SetName("inner");
  for (KIV::CCamera* camera : cameras) renderer.BeginRenderToTexture(target, camera, nullptr);
  ASSERT_TRUE(Quad(texture));
  const auto log = Replay();
  std::vector<std::string> ending;
  for (const auto& entry : log) {
    if (entry.call == "EndCameraUpdate") ending.push_back(entry.label);
    if (entry.call == "Resolve" || entry.call == "EndScene") ending.push_back(entry.call);
  }
  const std::vector<std::string> expected = {"inner", "Resolve", "EndScene", "outer", "Resolve", "EndScene"};
  EXPECT_EQ(ending, expected);
  EXPECT_EQ(Calls(log, "BeginScene").size(), 2u);
  EXPECT_FALSE(device->IsInScene());
  ASSERT_TRUE(Quad(texture));
  const auto draws = Calls(Replay(), "DrawIndexedPrimitive");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].target, nullptr) << "the next list draws where the open begins found the device";
  // Balance the two begins for the renderer. They go into the list opened by the last Replay(),
  // which this test does not render.
  renderer.EndRenderToTexture();
  renderer.EndRenderToTexture();
  renderer.BeginFrame();
  for (KIV::CCamera* camera : cameras) camera->Release();
  target->Release();
}

// An end recorded in the list after its begin's finds the begin's scene already ended with that list:
// it ends no scene, resolves nothing and gives no camera update back.
TEST_F(ReplayTest, RenderToTextureEndedInTheNextListEndsNoScene) {
  KIV::ITexture* target = device->CreateTexture(0, "rtt", 256, 128, 1, 0, CRenderDevice::kUsageRenderTarget);
  KIV::CCamera* camera = KIV::CCameraManager::Create(0, 0);
  renderer.BeginRenderToTexture(target, camera, nullptr);
  ASSERT_TRUE(Quad(texture));
  // The list is replayed while its begin is still open, so the one EndScene in this log comes from
  // the end of the list and not from a recorded command.
  const auto first = Replay();
  EXPECT_EQ(Calls(first, "BeginScene").size(), 1u);
  EXPECT_EQ(Calls(first, "EndScene").size(), 1u);
  renderer.EndRenderToTexture();
  ASSERT_TRUE(Quad(texture));
  const auto second = Replay();
  EXPECT_TRUE(Calls(second, "EndScene").empty());
  EXPECT_TRUE(Calls(second, "Resolve").empty());
  EXPECT_TRUE(Calls(second, "EndCameraUpdate").empty());
  EXPECT_FALSE(device->IsInScene());
  const auto draws = Calls(second, "DrawIndexedPrimitive");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].target, nullptr);
  renderer.BeginFrame();
  camera->Release();
  target->Release();
}

TEST_F(ReplayTest, ViewportMaskChoosesTheCommandsOfACamera) {
  const float tri[6] = {0, 0, 1, 0, 0, 1};
  const KIV::GColor white(255, 255, 255, 255);
  ASSERT_TRUE(renderer.DrawPrimitives(UI::kDrawTriangleList, tri, nullptr, 3, white, nullptr, nullptr, 1));
  ASSERT_TRUE(renderer.DrawPrimitives(UI::kDrawTriangleList, tri, nullptr, 3, white, nullptr, nullptr, 2));
  ASSERT_TRUE(Quad(nullptr));
  KIV::CCamera* lower = KIV::CCameraManager::Create(0, 0);
  lower->SetViewport(0, 360, 1280, 360, 0.0f, 1.0f);
  KIV::CCamera* upper = KIV::CCameraManager::Create(0, 0);
  upper->SetViewport(0, 0, 1280, 360, 0.0f, 1.0f);
  // The list is closed once and rendered for both cameras. Replay() would open a new list after
  // the first of them.
  End();
  for (KIV::CCamera* camera : {lower, upper}) {
    device->ClearDrawLog();
    KIV::CRenderDeviceStateContext context(device, true);
    List().Render(context, camera);  // both cameras replay the same list
    const auto draws = Calls(device->GetDrawLog(), "DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 2u);
    // The triangles take vertices 0 to 2 and 3 to 5, and the quad starts at 6. The lower camera,
    // with its viewport at y = 360, therefore draws the triangle with mask 2, and the upper one
    // the triangle with mask 1.
    EXPECT_EQ(draws[0].firstVertex, camera == lower ? 3 : 0);
    EXPECT_EQ(draws[1].firstVertex, 6) << "quads are drawn for every camera";
  }
  Begin();
  lower->Release();
  upper->Release();
}

TEST_F(ReplayTest, FieldOfViewAndRestoredProjection) {
  KIV::CCamera* camera = KIV::CCameraManager::Create(0, 0);
  const float frustum[6] = {16.0f / 9.0f, -16.0f / 9.0f, 1.0f, -1.0f, 0.1f, 100.0f};
  camera->SetFrustumParams(frustum);
  // The 7 at element 14 marks the camera's own projection. The field of view projection has about
  // -0.1 there, so the two cannot be confused.
  float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 7, 1};
  camera->SetProjMatrix(projection);
  renderer.SetFieldOfView(0.5f);
  // The angle travels in the translation row of the command's transform. It is read before
  // Replay(), which moves on to a new list.
  EXPECT_EQ(List().GetCommand(0).transform.m[3][0], 0.5f);
  Replay(camera);
  float m[16];
  device->GetTransform(2, m);
  // The angle is half the vertical field of view: the top edge at the near distance is 0.1 *
  // tan(0.5), about 0.0546, and the right edge is 16/9 of that, about 0.0971. This gives m[0] of
  // about 1.03 and m[5] of about 1.83.
  const float t = 0.1f * std::tan(0.5f);
  const float r = t * 16.0f / 9.0f;
  EXPECT_FLOAT_EQ(m[0], 0.1f / r);
  EXPECT_FLOAT_EQ(m[5], 0.1f / t);
  EXPECT_FLOAT_EQ(m[10], 100.0f / 99.9f);
  EXPECT_EQ(m[11], 1.0f);
  EXPECT_FLOAT_EQ(m[14], -0.1f * 100.0f / 99.9f);

  camera->SetCoordSystemType(1);
  renderer.SetFieldOfView(0.5f);
  Replay(camera);
  device->GetTransform(2, m);
  EXPECT_FLOAT_EQ(m[0], -0.1f / r) << "the other coordinate system turns the right edge over";

  // Both commands are in one list, so the restore has to undo a projection set earlier in the same
  // replay.
  renderer.SetFieldOfView(0.5f);
  renderer.RestoreProjection();
  Replay(camera);
  device->GetTransform(2, m);
  EXPECT_EQ(m[14], 7.0f);
  camera->Release();
}

TEST_F(ReplayTest, PaletteTechniqueAndPaletteValues) {
  // 64 colours of 3 floats, each holding its own index, so the last value, 191, shows that the
  // whole array reached the effect. Being static, the array outlives the recorded list.
  static float palette[64 * 3];
  for (int i = 0; i < 64 * 3; ++i) palette[i] = static_cast<float>(i);
  UI::ColorTransform indexed;
  indexed.kind = UI::ColorTransform::kPalette;
  renderer.SetPalette(palette);
  ASSERT_TRUE(Quad(texture, &indexed));
  // Without a texture there is nothing to look up in the palette, and the quad falls back to the
  // plain colour technique.
  ASSERT_TRUE(Quad(nullptr, &indexed));
  UI::ColorTransform masks;
  masks.kind = UI::ColorTransform::kMaskColors;
  masks.colors[1] = KIV::GColor(255, 0, 51, 255);
  ASSERT_TRUE(Quad(texture, &masks));
  const auto draws = Calls(Replay(), "DrawIndexedPrimitive");
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0].technique, "Technique_PaletteColor");
  EXPECT_EQ(draws[1].technique, "Default2d_Colour");
  EXPECT_EQ(draws[2].technique, "Default2d_MaskTextured");
  std::vector<float> values;
  ASSERT_TRUE(device->GetDefault2dFx()->GetFloats("g_aPaletteColor", values));
  ASSERT_EQ(values.size(), 192u);
  EXPECT_EQ(values[191], 191.0f);
  ASSERT_TRUE(device->GetDefault2dFx()->GetFloats("g_vMaskColor1", values));
  // Colour bytes are divided by 255, so 51 becomes 0.2. colors[1] goes to the parameter with the
  // same number.
  EXPECT_EQ(values, (std::vector<float>{1.0f, 0.0f, 0.2f, 1.0f}));
}

TEST_F(ReplayTest, MT_RendererDrawsTheListOfTheReadIndex) {
  ASSERT_TRUE(Quad(texture));
  End();
  // This test draws through the renderer, which picks the list by its read index, and not through
  // List() as Replay() does. The sync point has to run between the closing of the list and
  // Render() for the recorded quad to be the one drawn.
  engine.GetThreadManager()->RunSyncPoint();
  device->ClearDrawLog();
  {
    KIV::CRenderDeviceStateContext context(device, true);
    renderer.Render(context, nullptr, 0);
  }
  EXPECT_EQ(Calls(device->GetDrawLog(), "DrawIndexedPrimitive").size(), 1u);
  Begin();
  // The list now open for writing starts empty, so the quad just drawn is not carried into it.
  EXPECT_EQ(List().GetCommandCount(), 0);
}
