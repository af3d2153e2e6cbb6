// Fuzz target of the game's graphic resource commands: the input is cut into parts that become the
// request's parameters ("NumOcclusion", "OcclusionObjName", "BaseTexture", "ShaderTechnique",
// "FontName", "ParticleFileName") and a particle file; the first byte picks which of the resource
// list's descriptions (some with a missing file or label) is built. What is built is released again.
#include <cstdint>
#include <string>

#include "genericlib/fuzz/FuzzSupport.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/resources/GameGraphicResourceManager.h"
#include "kiv/engine/Engine.h"

namespace {

const char* const kGfxParamsList = R"(<Resources MaxFilesNumber="64">
  <Resource Type="Texture" Params="TextureName"><File Path="Tex/[TextureName].dds" Label="Texture"/></Resource>
  <Resource Type="Occlusion" Params="NumOcclusion" CommandId="CreateOcclusion"><File Path="" Label="Cloned"/></Resource>
  <Resource Type="OcclusionNoClone" Params="NumOcclusion" CommandId="CreateOcclusion"/>
  <Resource Type="Shaders" CommandId="ImportShaders"><File Path="Fx/A.fx" Label="A"/><File Path="Fx/[FontName].fx" Label="B"/></Resource>
  <Resource Type="Font" Params="FontName" CommandId="LoadFont"><File Path="Fonts/[FontName].fnt" Label="Font"/></Resource>
  <Resource Type="NoFont" Params="FontName" CommandId="LoadFont"><File Path="Fonts/[FontName].fnt" Label="Other"/></Resource>
  <Resource Type="Particles" Params="ParticleFileName" CommandId="LoadParticleFile">
    <File Path="Fx/[ParticleFileName].pex" Label="ParticleFile"/><File Path="" Label="Cloned"/>
  </Resource>
  <Resource Type="Effect" Params="ParticleFileName" CommandId="CreateParticleGraphicComponent">
    <File Path="Fx/Config.xml" Label="GraphicConfig"/><File Path="" Label="Cloned"/>
    <Resource Type="Particles" Params="ParticleFileName=[ParticleFileName]"/>
  </Resource>
</Resources>)";

ResourceManagement::IGameGraphicResourceManager* GfxParamsManager() {
  static ResourceManagement::IGameGraphicResourceManager* manager = [] {
    fuzzsupport::TempFolderScope scope("gfx_params_fuzz");
    fuzzsupport::WriteHostFile("List.xml", kGfxParamsList);
    fuzzsupport::WriteHostFile("Fx/A.fx", "technique Generic_Front 1\n");
    fuzzsupport::WriteHostFile("Fx/Config.xml", R"(<GraphicConfig m_szGraphicComponentName="Fx" m_uiCLassId="0xAEDF2B08"/>)");
    GCLib::RegisterGraphicComponents();
    auto* made = new ResourceManagement::IGameGraphicResourceManager();
    made->Init("List.xml", new KIV::CEngine());
    return made;
  }();
  return manager;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartTextFileLayer();
  GfxParamsManager();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  fuzzsupport::TempFolderScope scope("gfx_params_fuzz");
  static const char* const kTypes[] = {"Occlusion", "OcclusionNoClone", "Shaders", "Font", "NoFont", "Particles", "Effect"};
  const char* type = kTypes[data[0] % 7];
  const std::vector<std::string> parts = fuzzsupport::Split(data + 1, size - 1, 7);
  static const char* const kNames[] = {"NumOcclusion", "OcclusionObjName", "BaseTexture", "ShaderTechnique",
                                       "FontName", "ParticleFileName"};
  ResourceManagement::ResourceParam param;
  for (int i = 0; i < 6; ++i) {
    // Names as the request would carry them: no zero inside, at most an attribute's length.
    std::string text = parts[static_cast<size_t>(i)].substr(0, 200);
    text = text.substr(0, text.find('\0'));
    if ((data[0] >> 3 & (1 << (i % 5))) != 0 || i == 0) param.SetAttribute(CObjectId(kNames[i]), text.c_str());
  }
  // The particle file the request names, when its name is a plain file name.
  const std::string& name = parts[5];
  if (!name.empty() && name.find_first_of(std::string("/\\:.\0", 5)) == std::string::npos && name.size() < 64) {
    fuzzsupport::WriteHostFile("Fx/" + name + ".pex", parts[6]);
  }
  ResourceManagement::IGameGraphicResourceManager* manager = GfxParamsManager();
  const CObjectId typeId(type);
  const CObjectId id = manager->MakeResourceId(typeId, &param, 0);
  if (ResourceManagement::Resource* resource = manager->CreateResourceOfType(id, typeId, param)) {
    resource->Release();
    manager->ReleaseResource(id);
  }
  manager->GetPool().CollectGarbage();
  fuzzsupport::ResetFileLayer();
  return 0;
}
