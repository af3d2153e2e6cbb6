#pragma once
// A test folder holding a copy of the sample database, loaded with its services.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "db/tests/DbTestSupport.h"

namespace gdtest {

class SampleDbTest : public dbtest::DbFolderTest {
 protected:
  // Changes to the copied files (under Data/DB/) before the database reads them.
  virtual void EditDatabase() {}
  // Inserts text before the closing tag of a copied database file.
  static void InsertBeforeClose(const std::string& file, const std::string& closeTag, const std::string& text) {
    std::ifstream in("Data/DB/" + file);
    std::stringstream all;
    all << in.rdbuf();
    in.close();
    std::string xml = all.str();
    xml.insert(xml.rfind(closeTag), text);
    std::ofstream("Data/DB/" + file, std::ios::trunc) << xml;
  }

  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    namespace fs = std::filesystem;
    fs::create_directories("Data/DB");
    fs::copy(fs::path(ZEPH_SAMPLE_DATA) / "DB", "Data/DB", fs::copy_options::recursive);
    EditDatabase();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::LoadDataContents();
    DB::Load();
    DB::InitServices();
  }
};

}  // namespace gdtest
