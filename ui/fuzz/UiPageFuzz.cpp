// Fuzz target: any bytes as the three files of the page layer, XML text cut by fuzzsupport::Split into
// a page file, a page list and a resource dictionary. A page manager loads the page with the
// dictionary, then every entry of every list of the page list (their own file names are replaced by
// the two fuzzed files, so that no input reads the host's files), and runs three frames of update
// and draw; then everything is unloaded and the manager shut down. A small font ("FlinxDefaultFont")
// and sprite library ("GfxPak\Overprint3d.lib") are on disk for the dictionaries to name, and game
// values are published under "FuzzData" (numbers, names, flags, a target, spline samples, markers and
// shapes) and "Cameras.RaceCameras.CameraData" for the widgets' and behaviours' queries.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/MetadataRegistry.h"
#include "ui/widgets/SplineWidgets.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/RenderDevice.h"
#include "ui/fonts/FontManager.h"
#include "ui/pages/Page.h"
#include "ui/pages/PageManger.h"
#include "ui/render/MT_Renderer.h"
#include "ui/render/VertexManager.h"
#include "ui/textures/Resources.h"
#include "ui/widgets/Skin.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

std::string Dds(KIV::uint32 width, KIV::uint32 height) {
  KIV::DdsInfo info;
  info.width = width;
  info.height = height;
  std::vector<KIV::uint8> bytes;
  KIV::WriteDds(info, bytes, 0);
  return std::string(bytes.begin(), bytes.end());
}

// The game values the fuzzed pages may query.
struct FuzzData {
  KIV::CGrowableArray<KIV::GInt> Points;
  KIV::CGrowableArray<KIV::GString> Names;
  KIV::GReal Speed = 0.5f;
  KIV::GBool On = true;
  KIV::GVector3 Position{0.0f, 1.0f, 20.0f};
  KIV::GMatrix Matrix = KIV::GMatrix::IDENTITY;
  KIV::CGrowableArray<UI::SplineWidget::SplineData> Samples;
  KIV::CGrowableArray<UI::SplineHelperWidget::SplineHelperData> Markers;
  KIV::CGrowableArray<UI::DebugShapeWidget::ShapeData> Shapes;

  FuzzData() {
    for (int p : {30, 10, 20, 10}) Points.PushBack(p);
    Names.PushBack(KIV::GString("A"));
    Names.PushBack(KIV::GString("AA"));
    for (int j = 0; j < 4; ++j) {
      UI::SplineWidget::SplineData sample;
      sample.Matrix = KIV::GMatrix::IDENTITY;
      sample.Matrix.m[3][2] = 5.0f * j;
      sample.Left = 1.0f;
      sample.Right = 2.0f;
      Samples.PushBack(sample);
    }
    Markers.PushBack(UI::SplineHelperWidget::SplineHelperData());
    UI::DebugShapeWidget::ShapeData shape;
    UI::DebugShapeWidget::Triangle triangle;
    triangle.Vertices[1] = KIV::GVector3{10.0f, 0.0f, 0.0f};
    triangle.Vertices[2] = KIV::GVector3{0.0f, -10.0f, 0.0f};
    shape.Triangles.PushBack(triangle);
    Shapes.PushBack(shape);
  }
  static KIV::Metadata::Class* GetMetadata() {
    using D = FuzzData;
    return DescribeClass<D, 9>({"UiPageFuzzData"}, [](ClassProperties& p) {
      p.AddArray<GInt>("Points", offsetof(D, Points), sizeof(D::Points));
      p.AddArray<GString>("Names", offsetof(D, Names), sizeof(D::Names));
      p.Add<GReal>("Speed", offsetof(D, Speed), sizeof(GReal));
      p.Add<GBool>("On", offsetof(D, On), sizeof(GBool));
      p.Add<GVector3>("Position", offsetof(D, Position), sizeof(GVector3));
      p.Add<GMatrix>("Matrix", offsetof(D, Matrix), sizeof(GMatrix));
      p.AddArray<UI::SplineWidget::SplineData>("Samples", offsetof(D, Samples), sizeof(D::Samples));
      p.AddArray<UI::SplineHelperWidget::SplineHelperData>("Markers", offsetof(D, Markers), sizeof(D::Markers));
      p.AddArray<UI::DebugShapeWidget::ShapeData>("Shapes", offsetof(D, Shapes), sizeof(D::Shapes));
    });
  }
};

struct FuzzCamera {
  KIV::GMatrix Transformation = KIV::GMatrix::IDENTITY;
  static KIV::Metadata::Class* GetMetadata() {
    return DescribeClass<FuzzCamera, 1>({"UiPageFuzzCamera"}, [](ClassProperties& p) {
      p.Add<GMatrix>("Transformation", offsetof(FuzzCamera, Transformation), sizeof(GMatrix));
    });
  }
};

struct Layer {
  FuzzData data;
  FuzzCamera camera;
  KIV::CEngine engine;
  UI::VertexManager managers[3];
  bool ready = false;

  Layer() {
    fuzzsupport::StartTextFileLayer();
    fuzzsupport::WriteHostFile("Menu/Font/FlinxDefaultFont.fnt",
                               "<font><info spacing=\"0,0\"/><common lineHeight=\"20\" pages=\"1\"/>"
                               "<pages><page id=\"0\" file=\"FlinxDefaultFont_0.png\"/></pages><chars>"
                               "<char id=\"65\" x=\"0\" y=\"0\" width=\"12\" height=\"20\" xadvance=\"13\" page=\"0\"/>"
                               "</chars></font>");
    fuzzsupport::WriteHostFile("Menu/Font/FlinxDefaultFont_0.dds", Dds(32, 32));
    fuzzsupport::WriteHostFile("GfxPak/Overprint3d/Overprint3d.lib",
                               "TXT1\nNumTex\n1\nNumSpr\n2\n"
                               "szSprite Overprint3d_Panel\niTexNr 0\naiX 0 64\naiY 0 32\nbRot 0\nEndStruct\n"
                               "szSprite Overprint3d_Disc\niTexNr 0\naiX 0 32\naiY 32 64\nbRot 1\nEndStruct\n");
    fuzzsupport::WriteHostFile("GfxPak/Overprint3d/Overprint3d00.dds", Dds(128, 64));
    KIV::MetadataRegistry::AddEntry("FuzzData", &data, FuzzData::GetMetadata());
    KIV::MetadataRegistry::AddEntry("Cameras.RaceCameras.CameraData", &camera, FuzzCamera::GetMetadata());
    UI::FontManager::GetInstance()->SetEngineAndDefaultFont(nullptr, "FlinxDefaultFont", false);
    UI::Resources::GetInstance()->CreateTextureManager(nullptr);
    const KIV::uint32 counts[] = {4096};
    ready = true;
    for (UI::VertexManager& m : managers) ready = m.Init(&engine, "UI", counts, 1, 1) && ready;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp;
  if (size > (1u << 20)) return 0;
  static Layer* layer = [] {
    const fuzzsupport::TempFolderScope setUp;
    return new Layer();
  }();
  if (!layer->ready) return 0;
  const std::vector<std::string> parts = fuzzsupport::Split(data, size, 3);
  fuzzsupport::WriteHostFile("Page.xml", parts[0]);
  fuzzsupport::WriteHostFile("List.xml", parts[1]);
  fuzzsupport::WriteHostFile("Resources.xml", parts[2]);

  {
    UI::PageManger manager;
    manager.Init(&layer->engine, layer->managers);
    manager.LoadPage("Page.xml", "Resources.xml");
    UI::PageManger::PageListCollection lists;
    XmlMetadataReader reader;
    if (reader.ReadFile("List.xml", &lists, UI::PageManger::PageListCollection::GetMetadata()) != nullptr) {
      for (UI::PageManger::PageList& list : lists.Lists) {
        for (UI::PageManger::PageEntry& entry : list.Entries) {
          // Only the input's files are read: an entry with a resource file gets the fuzzed one.
          entry.PageFileName = "Page.xml";
          if (!entry.ResourceFile.IsEmpty()) entry.ResourceFile = "Resources.xml";
        }
        KIV::CGrowableArray<CObjectId> loaded;
        manager.LoadPageList(list, loaded);
      }
    }
    for (int frame = 0; frame < 3; ++frame) {
      UI::VertexManager& written = layer->managers[UI::MT_Renderer::GetWriteIndex()];
      written.Lock();
      manager.UpdateAndDraw(1.0f / 60.0f);
      written.Unlock();
    }
    if (manager.GetPageCount() > 0) manager.RemovePage(manager.GetPage(0)->ID);
    manager.Shutdown();
  }
  return 0;
}
