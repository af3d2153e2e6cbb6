// Fuzz target: any bytes as a composed texture's layer file and, after a "----" line, as an effect
// file. The layers are read over fixed pictures, composed once with the effect as every shader, and
// the effect's techniques are begun.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gamelibs/fuzz/FuzzFiles.h"
#include "gamelibs/textures/ComposedTexture.h"
#include "kiv/render/Effect.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/RenderDevice.h"
#include "xmllib/ZL_XmlDoc.h"

// Splits the input at its first "----" line, writes the front part as the layer file and the rest
// under three shader names, and also parses the rest directly as an effect. Everything lands in
// one folder, so the renderer and the layer loader look names up beside the pictures. A texture is
// then set up with one model, one mesh and a base texture, updated twice with the flag false and
// then true, and released before the draw log is cleared.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  if (xml == nullptr) return 0;
  xml->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t split = text.find("\n----\n");
  // Without a separator, split is npos, so the whole input becomes the layers and the effect stays
  // empty.
  const std::string layers = text.substr(0, split);
  // The separator is six characters, so a split at 10 starts the effect at 16.
  const std::string effect = split == std::string::npos ? std::string() : text.substr(split + 6);
  // Written once per process; only the folder is kept, with its trailing slash.
  static const std::string folder = [] {
    std::vector<KIV::uint8> picture;
    KIV::WriteTga(16, 16, picture);
    std::string path;
    for (const char* name : {"A.tga", "B.tga", "Mask.tga"}) path = fuzzfiles::WriteInput(name, picture.data(), picture.size());
    return path.substr(0, path.rfind('/') + 1);
  }();
  const std::string layerFile = fuzzfiles::WriteInput("Layers.xml", data, layers.size());
  for (const char* shader : {"CTProjectUV.fx", "CTExpand.fx", "CTBlend.fx"}) {
    fuzzfiles::WriteInput(shader, reinterpret_cast<const uint8_t*>(effect.data()), effect.size());
  }
  KIV::CRenderDevice* device = KIV::CRenderDevice::GetDefault();
  KIV::EffectWrapper parsed;
  parsed.Parse(effect);

  CComposedTextureRender renderer;
  renderer.Init(device, folder.c_str());
  CComposedTexture* texture = CComposedTexture::Create();
  texture->LoadLayers(layerFile.c_str(), folder.c_str(), device);
  KIV::CGrowableArray<KIV::CLODModel3d*> models;
  KIV::CGrowableArray<KIV::CMesh*> meshes;
  KIV::CLODModel3d* model = KIV::NewObject<KIV::CLODModel3d>("Model");
  KIV::CMesh* mesh = KIV::NewObject<KIV::CMesh>("Mesh", 3);
  models.PushBack(model);
  meshes.PushBack(mesh);
  KIV::ITexture* base = device->CreateTexture(0x8E6B3A0Fu, "Base", 16, 16, 1, 0, 0);
  texture->Setup(models, meshes, base, 2);
  texture->Update(&renderer, false);
  texture->Update(&renderer, true);
  texture->Release();
  KIV::SafeRelease(base);
  model->Release();
  mesh->Release();
  device->ClearDrawLog();
  return 0;
}
