#pragma once
// Shared fixture of the XML tests: a temporary game folder as the working folder with the game's file
// system mounted, and helpers that turn XML text into parsed documents and binary images.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "genericlib/files/EnFile.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/RamDrive.h"
#include "kiv/core/TString.h"
#include "kiv/tests/TempFolderTest.h"
#include "xmllib/ZL_XmlDoc.h"

namespace xmltest {

namespace fs = std::filesystem;

// Well-formed UTF-16 text (no zero unit) as UTF-8.
inline std::string ToUtf8(const std::u16string& text) { return KIV::TStringW(text.c_str()).ToUtf8().c_str(); }

inline std::u16string W(const char16_t* text) { return text != nullptr ? std::u16string(text) : std::u16string(u"<null>"); }

class XmlFolderTest : public kivtest::TempFolderTest {
 public:
  void SetUp() override {
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    SetPatchRoot("");
    SetLocalisationFolder("");
    ASSERT_NE(CZL_XmlMng::GetInstance(), nullptr);
    m_savedOptions = CZL_XmlMng::GetInstance()->GetOptions();
    CZL_XmlMng::GetInstance()->SetOptions(0);
    EnterTempFolder("/tmp/zeph_xml_XXXXXX");
  }

  void TearDown() override {
    for (CZL_XmlDoc* doc : m_open) CZL_XmlMng::GetInstance()->Close(doc);
    m_open.clear();
    CZL_XmlMng::GetInstance()->SetOptions(m_savedOptions);
    if (CZL_RamDrive* drive = CZL_RamDrive::GetInstance()) drive->ReleaseAll();
    EXPECT_EQ(CEnFile::CountFreeReaders(), CEnFile::kReaderPoolSize);
    LeaveTempFolder();
  }

  // Keeps the document to be closed at the end of the test.
  CZL_XmlDoc* Keep(CZL_XmlDoc* doc) {
    if (doc != nullptr) m_open.push_back(doc);
    return doc;
  }
  void CloseNow(CZL_XmlDoc* doc) {
    std::erase(m_open, doc);
    CZL_XmlMng::GetInstance()->Close(doc);
  }

  // The text written to name and parsed (null when libxml2 refuses it).
  CZL_XmlDoc* Parse(const std::string& name, const std::string& text, bool wide = true) {
    Write(name, text);
    CZL_XmlDoc* doc = Keep(CZL_XmlMng::GetInstance()->OpenDocument(name.c_str(), wide));
    if (doc == nullptr || !CZL_XmlMng::GetInstance()->ParseDocument(doc, false)) return nullptr;
    return doc;
  }

  // The text written to name, parsed, and its image saved beside it as name with "bml".
  bool MakeImage(const std::string& name, const std::string& text) {
    CZL_XmlDoc* doc = Parse(name, text);
    if (doc == nullptr || !doc->PrecomputeBinaryData(false, nullptr, 0)) return false;
    const bool saved = doc->SaveBinaryData(nullptr);
    CloseNow(doc);
    return saved;
  }

  // The document name loaded the way the game loads it (from its image).
  CZL_XmlDoc* Load(const std::string& name, bool wide = true) {
    CZL_XmlDoc* doc = Keep(CZL_XmlMng::GetInstance()->OpenDocument(name.c_str(), wide));
    if (doc == nullptr || !CZL_XmlMng::GetInstance()->ReadOrWrite(doc, false)) return nullptr;
    return doc;
  }

  // The text parsed, or its image loaded: the two ways a document comes to be.
  CZL_XmlDoc* Build(const std::string& name, const std::string& text, bool fromImage, bool wide = true) {
    if (!fromImage) return Parse(name, text, wide);
    if (!MakeImage(name, text)) return nullptr;
    return Load(name, wide);
  }

  std::vector<CZL_XmlDoc*> m_open;
  KIV::uint32 m_savedOptions = 0;
};

}  // namespace xmltest
