#pragma once
// Test set-up shared by the programs that read small XML fixtures: the game's file system on the
// plain folders (no patch root, no localisation folder) and the XML manager parsing the text files
// themselves, where the game reads the binary images made from them. End puts everything back and
// checks that every file reader was given back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "genericlib/files/EnFile.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "xmllib/ZL_XmlDoc.h"

namespace xmltest {

class TextXmlFiles {
 public:
  // With enterTestFolder, the working folder becomes the one above ZEPH_TEST_DATA, so that the
  // fixtures are named "data/...". False when the game's file system cannot be made.
  bool Begin(bool enterTestFolder) {
    m_previousFolder = std::filesystem::current_path();
    if (const char* data = std::getenv("ZEPH_TEST_DATA"); data != nullptr && enterTestFolder) {
      std::filesystem::current_path(std::filesystem::path(data).parent_path());
    }
    if (CMixerFileSystem::Create() == nullptr) return false;
    SetDefaultFileDevice(kFileDeviceFolders);
    SetPatchRoot("");
    SetLocalisationFolder("");
    m_savedOptions = CZL_XmlMng::GetInstance()->GetOptions();
    CZL_XmlMng::GetInstance()->SetOptions(m_savedOptions | CZL_AbsXmlMng::kOptionParseText);
    m_begun = true;
    return true;
  }
  void End() {
    if (!m_begun) return;
    m_begun = false;
    CZL_XmlMng::GetInstance()->SetOptions(m_savedOptions);
    EXPECT_EQ(CEnFile::CountFreeReaders(), CEnFile::kReaderPoolSize) << "every file reader is given back";
    std::error_code ec;
    std::filesystem::current_path(m_previousFolder, ec);
  }
  const std::filesystem::path& PreviousFolder() const { return m_previousFolder; }

 private:
  std::filesystem::path m_previousFolder;
  KIV::uint32 m_savedOptions = 0;
  bool m_begun = false;
};

}  // namespace xmltest
