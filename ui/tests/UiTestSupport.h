#pragma once
// Shared set-ups of the UI library's tests.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "genericlib/math/GColor.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/VertexBuffer.h"
#include "ui/render/MT_Renderer.h"
#include "ui/render/VertexManager.h"
#include "xmllib/tests/XmlTestSupport.h"

// Every byte of the vertices the list's commands record, command after command.
inline std::vector<KIV::uint8> RecordedVertexBytes(const UI::Renderer& list) {
  std::vector<KIV::uint8> bytes;
  for (int c = 0; c < list.GetCommandCount(); ++c) {
    const UI::DrawCommand& command = list.GetCommand(c);
    if (command.vertexBuffer == nullptr) continue;
    const KIV::uint8* first = command.vertexBuffer->GetData() + command.firstVertex * UI::VertexManager::kVertexSize;
    bytes.insert(bytes.end(), first, first + command.vertexCount * UI::VertexManager::kVertexSize);
  }
  return bytes;
}

// Makes each step's change (its `what`, its `change(State&)`) to the state and applies it to the
// kept widget and to a new one: the kept widget's draw must write the bytes the new one's writes.
template <typename Widget, typename State, typename Step, size_t N, typename Apply, typename Bytes>
void ExpectKeptDrawsAsNew(Widget& kept, State& state, const Step (&steps)[N], Apply apply, Bytes bytes) {
  for (const Step& step : steps) {
    step.change(state);
    apply(kept, state);
    const std::vector<KIV::uint8> again = bytes(kept);
    Widget fresh;
    apply(fresh, state);
    EXPECT_EQ(again, bytes(fresh)) << step.what;
  }
}

// A temporary game folder that can take files of the sample data (ZEPH_SOURCE_DATA): a "*.dds"
// sample is made from its text form "dds WIDTH HEIGHT ...".
class UiDataFolderTest : public xmltest::XmlFolderTest {
 public:
  static void WriteDds(const std::string& name, KIV::uint32 width, KIV::uint32 height) {
    KIV::DdsInfo info;
    info.width = width;
    info.height = height;
    std::vector<KIV::uint8> bytes;
    KIV::WriteDds(info, bytes, 0);
    Write(name, std::string(bytes.begin(), bytes.end()));
  }
  static bool CopySample(const std::string& name) {
    const bool dds = name.size() > 4 && name.compare(name.size() - 4, 4, ".dds") == 0;
    std::ifstream in(std::string(ZEPH_SOURCE_DATA) + "/" + name + (dds ? ".txt" : ""), std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    if (!dds) {
      Write(name, text.str());
      return true;
    }
    std::string kind;
    KIV::uint32 width = 0, height = 0;
    text >> kind >> width >> height;
    if (kind != "dds" || width == 0 || height == 0) return false;
    WriteDds(name, width, height);
    return true;
  }
};

// One MT_Renderer over three managers of one 4096-vertex buffer each, with the write list locked.
class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const KIV::uint32 counts[] = {4096};
    for (UI::VertexManager& m : managers) ASSERT_TRUE(m.Init(&engine, "UI", counts, 1, 1));
    ASSERT_TRUE(renderer.Init(&engine, "UI", 0, 0, 0, managers));
    texture = KIV::CRenderDevice::GetDefault()->CreateTexture(0, "page", 64, 32, 1, 0, 0);
    Begin();
  }
  void TearDown() override {
    End();
    renderer.DetachVertexManagers();
    KIV::SafeRelease(texture);
  }
  void Begin() {
    managers[UI::MT_Renderer::GetWriteIndex()].Lock();
    renderer.BeginFrame();
  }
  void End() {
    renderer.EndFrame();
    managers[UI::MT_Renderer::GetWriteIndex()].Unlock();
  }
  UI::Renderer& List() { return *renderer.GetWriteRenderer(); }
  bool Quad3D(KIV::ITexture* t, KIV::GColor c = KIV::GColor(255, 255, 255, 255)) {
    const KIV::GVector3 corners[4] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
    const float uvs[8] = {0, 0, 0, 1, 1, 0, 1, 1};
    return renderer.DrawQuad3D(corners, uvs, KIV::GVector3{0, 0, 1}, c, t);
  }
  bool Quad(KIV::ITexture* t, const UI::ColorTransform* ct = nullptr) {
    const float corners[8] = {0, 0, 0, 10, 10, 0, 10, 10};
    const float uvs[8] = {0, 0, 0, 1, 1, 0, 1, 1};
    return renderer.DrawQuad(corners, uvs, KIV::GColor(255, 255, 255, 255), t, ct);
  }
  KIV::uint32 StoredColour(const UI::DrawCommand& command, KIV::uint32 vertex) {
    KIV::uint32 colour;
    const KIV::uint8* data = command.vertexBuffer->GetData();
    std::memcpy(&colour, data + (command.firstVertex + vertex) * UI::VertexManager::kVertexSize + 16, 4);
    return colour;
  }

  KIV::CEngine engine;
  UI::VertexManager managers[3];
  UI::MT_Renderer renderer;
  KIV::ITexture* texture = nullptr;
};

