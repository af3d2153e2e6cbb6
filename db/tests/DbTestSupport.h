#pragma once
// Shared fixture of the database tests: a temporary game folder with the game's file system, table
// files written as XML text, read either from the text or from its binary image (as the game does).
#include <gtest/gtest.h>

#include <string>

#include "db/ContentList.h"
#include "db/DataBaseMng.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace dbtest {

class DbFolderTest : public xmltest::XmlFolderTest {
 public:
  void TearDown() override {
    DB::DestroyDataBase();
    xmltest::XmlFolderTest::TearDown();
  }

  // Writes the table file: as text (parsed on load) or as its binary image only.
  void WriteTable(const std::string& name, const std::string& body, bool asImage = false) {
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Table>" + body + "</Table>\n";
    if (asImage) {
      ASSERT_TRUE(MakeImage(name, text));
      CZL_XmlMng::GetInstance()->SetOptions(0);
    } else {
      Write(name, text);
      CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    }
  }

  // Writes the file and loads it into the table under the package.
  bool Load(DB::ContentListBase& table, const std::string& body, const CObjectId& package = DB::DefaultContentId(),
            const char* elementName = nullptr) {
    const std::string name = "T" + std::to_string(m_files++) + ".xml";
    WriteTable(name, body);
    return table.LoadPackage(name.c_str(), package, elementName);
  }

  int m_files = 0;
};

// The key of the record at a global index, or "" past the end (keys are compared by identifier).
template <class T>
CObjectId KeyAt(const DB::ContentList<T>& table, KIV::uint32 index) {
  const T* record = table.GetAt(index);
  return record != nullptr ? table.GetFormat().keyOf(record) : CObjectId("<none>");
}

}  // namespace dbtest
