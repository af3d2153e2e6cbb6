// bmlmake: the binary XML image tool.
//
//   bmlmake IN.xml OUT.bml    parses IN.xml and writes its binary image to OUT.bml with the game's own
//                             image writer
//   bmlmake --dump IN.bml [OUT.xml]
//                             reads an image through the game's reader and prints it as XML text
//                             (UTF-8), to OUT.xml or to standard output
// Files are read and written through the game's file system (plain folders). Exit code 0 on success.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "kiv/core/TString.h"
#include "xmllib/ZL_XmlDoc.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: bmlmake IN.xml OUT.bml\n"
               "       bmlmake --dump IN.bml [OUT.xml]\n");
  return 2;
}

bool StartFileLayer() {
  if (CMixerFileSystem::Create() == nullptr) {
    std::fprintf(stderr, "bmlmake: the file system cannot be started\n");
    return false;
  }
  SetDefaultFileDevice(kFileDeviceFolders);
  return CZL_XmlMng::GetInstance() != nullptr;
}

int Make(const std::string& input, const std::string& output) {
  CZL_XmlMng* mng = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = mng->OpenDocument(input.c_str(), true);
  if (doc == nullptr) {
    std::fprintf(stderr, "bmlmake: %s: the name cannot be opened\n", input.c_str());
    return 1;
  }
  int result = 1;
  if (!mng->ParseDocument(doc, true)) {
    std::fprintf(stderr, "bmlmake: %s: not a readable XML document\n", input.c_str());
  } else if (!doc->PrecomputeBinaryData(false, nullptr, 0)) {
    std::fprintf(stderr, "bmlmake: %s: the image cannot be made (a text over the limits?)\n", input.c_str());
  } else {
    // The image is written from its own folder so that a long build path is no obstacle.
    std::error_code ec;
    const fs::path target = fs::absolute(output, ec);
    const fs::path previous = fs::current_path(ec);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    fs::current_path(target.parent_path(), ec);
    if (ec) {
      std::fprintf(stderr, "bmlmake: %s: the folder cannot be used\n", output.c_str());
    } else if (!doc->SaveBinaryData(target.filename().c_str())) {
      std::fprintf(stderr, "bmlmake: %s: cannot be written\n", output.c_str());
    } else {
      result = 0;
    }
    fs::current_path(previous, ec);
  }
  mng->Close(doc);
  return result;
}

// --- dump

// A lone surrogate is written as U+FFFD.
void AppendUtf8(std::string& out, const char16_t* text) {
  if (text == nullptr) return;
  out += KIV::TStringW(text).ToUtf8().c_str();
}

void AppendEscaped(std::string& out, const char16_t* text, bool attribute) {
  std::string raw;
  AppendUtf8(raw, text);
  for (char c : raw) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += attribute ? "&quot;" : "\""; break;
      default: out += c;
    }
  }
}

void DumpElement(std::string& out, CZL_XmlElement* e, int depth) {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  if (e->IsText()) {
    out += indent;
    AppendEscaped(out, e->GetTextW(), false);
    out += '\n';
    return;
  }
  if (e->IsComment()) {
    out += indent + "<!--";
    AppendUtf8(out, e->GetCommentW());
    out += "-->\n";
    return;
  }
  std::string name;
  AppendUtf8(name, e->GetNameW());
  out += indent + "<" + name;
  for (int i = 0; i < e->GetAttributeCount(); ++i) {
    const char16_t* attribute = e->GetAttributeName(i);
    out += ' ';
    AppendUtf8(out, attribute);
    out += "=\"";
    AppendEscaped(out, e->GetAttributeW(attribute), true);
    out += '"';
  }
  CZL_XmlElement* first = e->GetFirstChild();
  if (first == nullptr) {
    out += "/>\n";
  } else if (e->GetChildCount() == 1 && first->IsText()) {
    out += '>';
    AppendEscaped(out, first->GetTextW(), false);
    out += "</" + name + ">\n";
  } else {
    out += ">\n";
    for (CZL_XmlElement* c = first; c != nullptr; c = c->GetNext()) DumpElement(out, c, depth + 1);
    out += indent + "</" + name + ">\n";
  }
}

int Dump(const std::string& input, const char* output) {
  CZL_XmlMng* mng = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* doc = mng->OpenDocument(input.c_str(), true);
  if (doc == nullptr) {
    std::fprintf(stderr, "bmlmake: %s: the name cannot be opened\n", input.c_str());
    return 1;
  }
  int result = 1;
  if (!doc->LoadBinaryData(input.c_str()) || doc->GetRoot() == nullptr) {
    std::fprintf(stderr, "bmlmake: %s: missing or damaged image\n", input.c_str());
  } else {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    DumpElement(text, doc->GetRoot(), 0);
    std::FILE* f = output != nullptr ? std::fopen(output, "wb") : stdout;
    if (f == nullptr) {
      std::fprintf(stderr, "bmlmake: %s: cannot be written\n", output);
    } else {
      result = std::fwrite(text.data(), 1, text.size(), f) == text.size() ? 0 : 1;
      if (output != nullptr && std::fclose(f) != 0) result = 1;
    }
  }
  mng->Close(doc);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string first = argv[1];
  if (first == "--dump") {
    if (argc != 3 && argc != 4) return Usage();
    if (!StartFileLayer()) return 1;
    return Dump(argv[2], argc == 4 ? argv[3] : nullptr);
  }
  if (argc != 3 || first.rfind("--", 0) == 0) return Usage();
  if (!StartFileLayer()) return 1;
  return Make(argv[1], argv[2]);
}
