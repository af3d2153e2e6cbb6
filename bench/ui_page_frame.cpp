// A page manager's frame (update, bind, layout and draw of a page of 100 bitmaps and 100 texts of four
// glyphs) against drawing the same 500 quads straight into the renderer: the cost of the widget tree
// over the quads it records.
#include <cstring>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/VertexBuffer.h"
#include "ui/fonts/FontManager.h"
#include "ui/pages/PageManger.h"
#include "ui/render/MT_Renderer.h"
#include "ui/render/Renderer.h"
#include "ui/render/VertexManager.h"
#include "ui/textures/Resources.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

// 100 bitmaps of one quad and 100 texts of four make 500 quads. The title printed in main spells
// these numbers out by hand, so change them together.
constexpr int kBitmaps = 100;
constexpr int kTexts = 100;

// The image is returned as a string because WriteHostFile is given file contents in that form;
// building it from the iterator range keeps zero bytes inside the data.
std::string Dds(KIV::uint32 width, KIV::uint32 height) {
  KIV::DdsInfo info;
  info.width = width;
  info.height = height;
  std::vector<KIV::uint8> bytes;
  KIV::WriteDds(info, bytes, 0);
  return std::string(bytes.begin(), bytes.end());
}

// The page's files in a temporary folder, and the UI resources over them.
struct PageFiles {
  // Writes the font, the sprite library, the resource dictionary and the page first, and only then
  // sets up the font and texture managers that use them. The benchmarks open a scope of the same
  // folder name before loading the page.
  PageFiles() {
    const fuzzsupport::TempFolderScope inTemp("zeph_bench_page");
    fuzzsupport::StartTextFileLayer();
    // The only glyph is character 65, 'A', which is why the texts below are "AAAA": each gives
    // four quads.
    fuzzsupport::WriteHostFile("Menu/Font/Bench_Font.fnt",
                               "<font><info spacing=\"1,0\"/><common lineHeight=\"20\" pages=\"1\"/>"
                               "<pages><page id=\"0\" file=\"Bench_Font_0.png\"/></pages><chars>"
                               "<char id=\"65\" x=\"0\" y=\"0\" width=\"12\" height=\"20\" xadvance=\"13\" page=\"0\"/>"
                               "</chars></font>");
    fuzzsupport::WriteHostFile("Menu/Font/Bench_Font_0.dds", Dds(32, 32));
    fuzzsupport::WriteHostFile("Lib/Bench/Bench.lib",
                               "TXT1\nNumTex\n1\nNumSpr\n1\n"
                               "szSprite Bench_Box\niTexNr 0\naiX 0 32\naiY 0 16\nbRot 0\nEndStruct\n");
    fuzzsupport::WriteHostFile("Lib/Bench/Bench00.dds", Dds(64, 64));
    fuzzsupport::WriteHostFile("Resources.xml",
                               "<ResourceDictionary><Font FileName=\"Bench Font\"/><Texture FileName=\"Lib/Bench.lib\"/>"
                               "</ResourceDictionary>");
    std::string page = "<Page ClassID=\"Page\" ID=\"Bench\"><Widget ClassID=\"Container\" Size=\"1000,1000,0\">";
    for (int i = 0; i < kBitmaps; ++i) {
      page += "<Widget ClassID=\"BitmapWidget\" Bitmap=\"Bench_Box\" Position=\"" + std::to_string(i * 9 % 960) + ",-" +
              std::to_string(i * 7 % 960) + ",0\"/>";
    }
    // The remainders keep the offsets below 900 and 960 inside the 1000 by 1000 container. Text
    // 82, for example, gets x = 902 % 900 = 2 and y = -(1066 % 960) = -106.
    for (int i = 0; i < kTexts; ++i) {
      page += "<Widget ClassID=\"TextWidget\" Font=\"Bench Font\" Text=\"AAAA\" HorizontalAlignment=\"AlignRight\" "
              "Size=\"80,20,0\" Position=\"" +
              std::to_string(i * 11 % 900) + ",-" + std::to_string(i * 13 % 960) + ",0\"/>";
    }
    page += "</Widget></Page>";
    fuzzsupport::WriteHostFile("Page.xml", page);
    UI::FontManager::GetInstance()->SetEngineAndDefaultFont(nullptr, "Bench Font", false);
    UI::Resources::GetInstance()->CreateTextureManager(nullptr);
  }
};

// The engine is declared first so that it is constructed before the managers that are initialised
// with it and destroyed after them.
struct Frame {
  KIV::CEngine engine;
  UI::VertexManager managers[3];
  Frame() {
    // Room for one frame: 500 quads of six vertices need 3,000 of the 4,096.
    const KIV::uint32 counts[] = {4096};
    for (UI::VertexManager& m : managers) m.Init(&engine, "Bench", counts, 1, 1);
  }
  // Looked up at each call. Lock and Unlock both go through here, so the write index must not move
  // between them, or a different manager would be unlocked.
  UI::VertexManager& Written() { return managers[UI::MT_Renderer::GetWriteIndex()]; }
};

// One recorded quad, to be drawn again straight.
struct Quad {
  KIV::GVector3 corners[4];
  float uvs[8];
  KIV::GColor colour;
  KIV::ITexture* texture;
};

// Reads the draw commands back into quads, taking each run of six vertices as one. Positions and
// textures are the recorded ones; texture coordinates and colour are filled with fixed values.
std::vector<Quad> Recorded(const UI::Renderer& list) {
  std::vector<Quad> quads;
  // With six vertices in the corner order 0, 1, 2, 1, 3, 2, corner 3 first appears at index 4.
  static constexpr int kVertexOfCorner[4] = {0, 1, 2, 4};
  for (int c = 0; c < list.GetCommandCount(); ++c) {
    const UI::DrawCommand& command = list.GetCommand(c);
    if (command.vertexBuffer == nullptr) continue;
    // Takes whole quads only: 14 vertices would give quads at 0 and 6 and leave the last two out.
    // Adding on the left avoids the unsigned wrap that vertexCount - 6 would have for a short
    // command.
    for (KIV::uint32 v = 0; v + 6 <= command.vertexCount; v += 6) {
      const KIV::uint8* base = command.vertexBuffer->GetData() + (command.firstVertex + v) * UI::VertexManager::kVertexSize;
      Quad q{};
      for (int k = 0; k < 4; ++k) {
        // The position is the first three floats of a vertex; memcpy reads it from the byte buffer
        // without any alignment demand.
        std::memcpy(&q.corners[k], base + kVertexOfCorner[k] * UI::VertexManager::kVertexSize, 3 * sizeof(float));
        q.uvs[2 * k] = 0.25f * static_cast<float>(k);
        q.uvs[2 * k + 1] = 0.5f;
      }
      q.colour = KIV::GColor(255, 255, 255, 255);
      // Borrowed, with no reference taken: a caller that keeps the quads longer than the page must
      // add its own.
      q.texture = command.texture;
      quads.push_back(q);
    }
  }
  return quads;
}

// The static is built on the first call, so files and resource managers are set up once however
// often the benchmarks run.
PageFiles& Files() {
  static PageFiles files;
  return files;
}

void BM_PageManagerFrame(benchmark::State& state) {
  Files();
  const fuzzsupport::TempFolderScope inTemp("zeph_bench_page");
  Frame frame;
  UI::PageManger pages;
  pages.Init(&frame.engine, frame.managers);
  if (pages.LoadPage("Page.xml", "Resources.xml") == nullptr) {
    state.SkipWithError("the page did not load");
    return;
  }
  for (auto _ : state) {
    frame.Written().Lock();
    pages.UpdateAndDraw(1.0f / 60.0f);
    frame.Written().Unlock();
    benchmark::DoNotOptimize(pages.GetRenderer()->GetWriteRenderer()->GetCommandCount());
  }
  // Counted from the last frame, outside the timing. The other benchmark reports the same counter,
  // so the two can be checked to draw equally many quads.
  state.counters["quads"] = static_cast<double>(Recorded(*pages.GetRenderer()->GetWriteRenderer()).size());
  pages.Shutdown();
}

// Draws the page once, untimed, to obtain its quads, shuts the page manager down, and then times
// only the replay of those quads through a bare renderer.
void BM_SameQuadsStraight(benchmark::State& state) {
  Files();
  const fuzzsupport::TempFolderScope inTemp("zeph_bench_page");
  Frame frame;
  std::vector<Quad> quads;
  {
    UI::PageManger pages;
    pages.Init(&frame.engine, frame.managers);
    pages.LoadPage("Page.xml", "Resources.xml");
    frame.Written().Lock();
    pages.UpdateAndDraw(1.0f / 60.0f);
    frame.Written().Unlock();
    quads = Recorded(*pages.GetRenderer()->GetWriteRenderer());
    // The quads outlive the page manager, so each takes a reference on its texture before
    // Shutdown. A texture shared by many quads gets one reference per quad.
    for (Quad& q : quads) {
      if (q.texture != nullptr) q.texture->AddRef();
    }
    pages.Shutdown();
  }
  UI::MT_Renderer renderer;
  // Uses the same vertex managers the page was drawn into, so both benchmarks write to buffers of
  // equal size.
  renderer.Init(&frame.engine, "Bench", 0, 0, 0, frame.managers);
  const KIV::GVector3 normal{0.0f, 0.0f, -1.0f};
  for (auto _ : state) {
    frame.Written().Lock();
    renderer.BeginFrame();
    for (const Quad& q : quads) renderer.DrawQuad3D(q.corners, q.uvs, normal, q.colour, q.texture);
    renderer.EndFrame();
    frame.Written().Unlock();
    benchmark::DoNotOptimize(renderer.GetWriteRenderer()->GetCommandCount());
  }
  state.counters["quads"] = static_cast<double>(quads.size());
  renderer.DetachVertexManagers();
  // Gives back the references taken per quad above, after the last draw that uses the textures.
  for (Quad& q : quads) KIV::SafeRelease(q.texture);
}

}  // namespace

BENCHMARK(BM_PageManagerFrame)->Repetitions(5);
BENCHMARK(BM_SameQuadsStraight)->Repetitions(5);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nA page manager's frame of 100 bitmaps and 100 texts / drawing its 500 quads straight:\n");
  // The benchmarks are found by these strings, so renaming one of the functions means changing its
  // name here too.
  reporter.PrintRatio("page frame over its quads", "BM_PageManagerFrame", "BM_SameQuadsStraight");
  return 0;
}
