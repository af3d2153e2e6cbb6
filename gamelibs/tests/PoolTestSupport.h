#pragma once
// Shared set-up of the graphic pool tests: a temporary game folder with the game's file system
// mounted, and helpers that write small archives and ".dds" files into it.
#include <string>
#include <vector>

#include "kiv/render/ArchiveFormat.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace pooltest {

class PoolFolderTest : public xmltest::XmlFolderTest {
 public:
  static void WriteBytes(const std::string& name, const std::vector<KIV::uint8>& bytes) {
    Write(name, std::string(bytes.begin(), bytes.end()));
  }

  // An archive with one texture per name (shared by one material and one mesh), one object using the
  // mesh, and optionally a light under it.
  static void WriteArchive(const std::string& name, const std::vector<std::string>& textures, bool withLight = false,
                           const std::string& objectName = "Body") {
    KIV::ArchiveContent content;
    KIV::ArchiveMaterialRecord material;
    material.name = objectName + "Mat";
    KIV::uint32 parameter = 1;
    for (const std::string& texture : textures) {
      content.textures.push_back({texture, 64, 64, 1, 0});
      material.textures.push_back({parameter++, texture});
    }
    content.materials.push_back(material);
    content.meshes.push_back({objectName + "Mesh", 8, {material.name}});
    KIV::ArchiveObjectRecord object;
    object.name = objectName;
    object.classId = KIV::kClassObject3d;
    object.mesh = objectName + "Mesh";
    content.objects.push_back(object);
    if (withLight) {
      KIV::ArchiveObjectRecord light;
      light.name = "Sun";
      light.classId = KIV::kLightClasses[0];
      light.parent = 0;
      content.objects.push_back(light);
    }
    std::vector<KIV::uint8> bytes;
    ASSERT_TRUE(KIV::WriteArchive(content, bytes));
    WriteBytes(name, bytes);
  }

  static void WriteTexture(const std::string& name, KIV::uint32 side = 16) {
    std::vector<KIV::uint8> bytes;
    KIV::WriteDds({side, side, 1, KIV::MakeFourCC('D', 'X', 'T', '1')}, bytes, 8);
    WriteBytes(name, bytes);
  }
};

}  // namespace pooltest
