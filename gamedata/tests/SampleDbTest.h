#pragma once
// A test folder holding a copy of the sample database, loaded with its services.
#include <gtest/gtest.h>

#include <filesystem>

#include "db/tests/DbTestSupport.h"

namespace gdtest {

class SampleDbTest : public dbtest::DbFolderTest {
 protected:
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    namespace fs = std::filesystem;
    fs::create_directories("Data/DB");
    fs::copy(fs::path(ZEPH_SAMPLE_DATA) / "DB", "Data/DB", fs::copy_options::recursive);
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::LoadDataContents();
    DB::Load();
    DB::InitServices();
  }
};

}  // namespace gdtest
