// Loading the XML of a 5 MB data set: from binary images into elements (the game's way) against
// libxml2's own parse of the same text files. Both read through the game's file system.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

namespace fs = std::filesystem;

// Generates a set of XML tables in a temporary folder, has the document manager save a binary
// image of each, and times three ways of loading them. The set is built once and shared, and main
// builds it before any benchmark runs, so neither generation nor image making is timed. main must
// first create the file system and choose its device, because the builder already opens documents
// through the manager. The folder is deleted at the end.
constexpr size_t kDataSetBytes = 5u << 20;
constexpr int kFiles = 40;

struct XmlBenchData {
  fs::path folder;
  std::vector<std::string> names;  // the text files; the images are beside them
  size_t textBytes = 0;
  size_t imageBytes = 0;
  // Filled in by main, not by the builder, and only an estimate scaled up from the first file.
  int elements = 0;
};

// A table file: records with attributes, nested values and texts, some of them beyond ASCII.
std::string XmlBenchTable(int file, size_t bytes) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Table Name=\"table" + std::to_string(file) + "\">\n";
  // The size is tested before each record, so the last record is always whole and the text ends
  // somewhat past the requested size.
  for (int i = 0; text.size() < bytes; ++i) {
    // File 3, record 25 gets 300025. Ids stay unique across files while a file has fewer than
    // 100,000 records; at over 200 bytes a record, 131,072 bytes hold fewer than 700.
    const std::string id = std::to_string(file * 100000 + i);
    text += "  <Record ID=\"R" + id + "\" Kind=\"" + (i % 3 == 0 ? "bike" : "rider") + "\" Weight=\"" +
            std::to_string(80 + i % 40) + ".5\">\n";
    // The two escapes are the UTF-8 bytes of one accented letter. The character after them must
    // not be a hexadecimal digit, or it would be read as part of the escape.
    text += "    <Name>Record " + id + " caf\xC3\xA9</Name>\n";
    text += "    <Position>" + std::to_string(i) + ", " + std::to_string(i * 2) + ", 0.25</Position>\n";
    text += "    <Flags Fast=\"true\" Muddy=\"false\"/>\n";
    text += "    <Notes>A line of description text for the record, long enough to look like data.</Notes>\n";
    text += "  </Record>\n";
  }
  return text + "</Table>\n";
}

XmlBenchData& XmlBenchDataSet() {
  // The initialiser runs on the first call only; later calls return the same data, so repeated
  // benchmark runs do not write the files again.
  static XmlBenchData data = [] {
    XmlBenchData d;
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zeph_bench_xml_XXXXXX";
    // On failure the list of names stays empty, which is what main tests before going on.
    if (::mkdtemp(pattern) == nullptr) return d;
    d.folder = pattern;
    CZL_XmlMng* mng = CZL_XmlMng::GetInstance();
    for (int f = 0; f < kFiles; ++f) {
      const std::string name = (d.folder / ("Table" + std::to_string(f) + ".xml")).string();
      // 5,242,880 bytes over 40 files asks for 131,072 bytes each. The total below adds the real
      // sizes, which are slightly larger.
      const std::string text = XmlBenchTable(f, kDataSetBytes / kFiles);
      // The temporary stream is destroyed at the end of this statement, which flushes and closes
      // the file before the manager opens it.
      std::ofstream(name, std::ios::binary) << text;
      d.textBytes += text.size();
      // The image is made by the game's writer, as the data build makes it.
      CZL_XmlDoc* doc = mng->OpenDocument(name.c_str(), true);
      // The steps run strictly in this order, and the first failure skips the rest: the tree has
      // to be parsed before the binary data is computed, and computed before it is saved.
      if (doc == nullptr || !mng->ParseDocument(doc, true) || !doc->PrecomputeBinaryData(false, nullptr, 0) ||
          !doc->SaveBinaryData(nullptr)) {
        std::fprintf(stderr, "cannot make the image of %s\n", name.c_str());
      } else {
        d.imageBytes += static_cast<size_t>(doc->GetBinaryDataSize());
      }
      mng->Close(doc);
      d.names.push_back(name);
    }
    return d;
  }();
  return data;
}

int XmlBenchCount(CZL_XmlElement* e) {
  // Starts at one for the element itself, so a leaf gives 1 and a parent of four leaves gives 5.
  // The recursion goes as deep as the tree.
  int n = 1;
  for (CZL_XmlElement* c = e->GetFirstChild(); c != nullptr; c = c->GetNext()) n += XmlBenchCount(c);
  return n;
}

void BM_LoadImagesIntoElements(benchmark::State& state) {
  XmlBenchData& data = XmlBenchDataSet();
  CZL_XmlMng* mng = CZL_XmlMng::GetInstance();
  int elements = 0;
  for (auto _ : state) {
    elements = 0;
    for (const std::string& name : data.names) {
      CZL_XmlDoc* doc = mng->OpenDocument(name.c_str(), true);
      // Adds only the root's direct children, a cheap use of the loaded tree that does not walk
      // all of it inside the timing.
      if (mng->ReadOrWrite(doc, false)) elements += doc->GetRoot()->GetChildCount();
      mng->Close(doc);
    }
    benchmark::DoNotOptimize(elements);
  }
  // Counts the bytes of text and not of the images, so that the throughput figures of all three
  // benchmarks share one base.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.textBytes));
}

void BM_LibxmlParseText(benchmark::State& state) {
  XmlBenchData& data = XmlBenchDataSet();
  int roots = 0;
  for (auto _ : state) {
    for (const std::string& name : data.names) {
      // With no encoding given, libxml2 takes it from the document. The option drops blank text
      // nodes, such as the indentation between records.
      xmlDocPtr doc = xmlReadFile(name.c_str(), nullptr, XML_PARSE_NOBLANKS);
      // Adds 1 for a parsed file with a root and 0 otherwise; the null test comes first, so a
      // failed parse is never asked for its root.
      roots += doc != nullptr && xmlDocGetRootElement(doc) != nullptr;
      xmlFreeDoc(doc);
    }
    benchmark::DoNotOptimize(roots);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.textBytes));
}

// libxml2's parse and the wrapping of every node in an element: what the text path of the manager costs.
void BM_ParseTextIntoElements(benchmark::State& state) {
  XmlBenchData& data = XmlBenchDataSet();
  CZL_XmlMng* mng = CZL_XmlMng::GetInstance();
  int elements = 0;
  for (auto _ : state) {
    for (const std::string& name : data.names) {
      CZL_XmlDoc* doc = mng->OpenDocument(name.c_str(), true);
      if (mng->ParseDocument(doc, false)) elements += doc->GetRoot()->GetChildCount();
      mng->Close(doc);
    }
    benchmark::DoNotOptimize(elements);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.textBytes));
}

}  // namespace

BENCHMARK(BM_LoadImagesIntoElements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibxmlParseText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseTextIntoElements)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (CMixerFileSystem::Create() == nullptr) return 1;
  SetDefaultFileDevice(kFileDeviceFolders);
  XmlBenchData& data = XmlBenchDataSet();
  // Leaving here also keeps the folder removal at the end from running with an empty path.
  if (data.names.empty()) return 1;
  {
    // An untimed load of the first image. Its element count times 40 stands for the whole set, as
    // the files are built alike but do not hold exactly the same number of records.
    CZL_XmlMng* mng = CZL_XmlMng::GetInstance();
    CZL_XmlDoc* doc = mng->OpenDocument(data.names[0].c_str(), true);
    if (mng->ReadOrWrite(doc, false)) data.elements = XmlBenchCount(doc->GetRoot()) * kFiles;
    mng->Close(doc);
  }
  std::printf("data set: %d files, %zu bytes of text, %zu bytes of images, about %d elements\n", kFiles,
              data.textBytes, data.imageBytes, data.elements);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nLoading from images into elements / libxml2 parsing the text (below 1 is faster):\n");
  reporter.PrintRatio("images into elements vs libxml2 parse", "BM_LoadImagesIntoElements", "BM_LibxmlParseText");
  reporter.PrintRatio("images into elements vs parse into elements", "BM_LoadImagesIntoElements",
                      "BM_ParseTextIntoElements");
  benchmark::Shutdown();
  // With an error code passed in, a failed removal is reported through it instead of by an
  // exception, so it does not change the exit status.
  std::error_code ec;
  fs::remove_all(data.folder, ec);
  return 0;
}
