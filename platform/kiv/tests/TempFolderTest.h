#pragma once
// A test fixture base for tests that work on files: each test runs in a fresh temporary folder made
// the working folder, and host files are written and read below it by relative name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kivtest {

class TempFolderTest : public ::testing::Test {
 public:
  // A test that ends without leaving its folder (a fixture whose tear-down does not, a failed
  // set-up) still has it removed.
  ~TempFolderTest() override {
    if (!m_root.empty()) LeaveTempFolder();
  }

  // Makes a folder from pattern (mkdtemp's, ending in "XXXXXX") and makes it the working folder.
  void EnterTempFolder(const char* pattern) {
    std::string name = pattern;
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    m_root = name;
    m_previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(m_root);
  }

  // Goes back to the folder the test started in and removes the temporary one.
  void LeaveTempFolder() {
    std::error_code ec;
    if (!m_previousFolder.empty()) std::filesystem::current_path(m_previousFolder, ec);
    if (!m_root.empty()) std::filesystem::remove_all(m_root, ec);
    m_root.clear();
  }

  // Writes a file below the working folder (the folders are made as needed).
  static void Write(const std::string& relative, const std::string& content) {
    std::filesystem::path p(relative);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }

  static std::string ReadHost(const std::string& relative) {
    std::ifstream in(relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string m_root;
  std::filesystem::path m_previousFolder;
};

}  // namespace kivtest
