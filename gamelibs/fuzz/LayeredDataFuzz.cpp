// Fuzz target: any bytes as a layered-data layout and two layer files (parts separated by a line
// "----"), the layers naming each other through "ExternalFile"; every layer is applied onto a record
// with collections merged by identifier and by position, then reset and applied again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gamelibs/data/LayeredData.h"
#include "gamelibs/fuzz/FuzzFiles.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/meta/MakeProperty.h"
#include "kiv/meta/Instancer.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

using KIV::Metadata::Class;
using KIV::Metadata::Property;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Expands to two arguments, a member's offset and its size, so a property registration names the
// member only once and the two cannot disagree.
#define FUZZ_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

struct Entry {
  GString name;
  GReal value = 0.0f;
  KIV::CGrowableArray<GInt> list;
  static Class* GetMetadata() {
    // The guard lets only the first call fill the property table; later calls skip the block and
    // return the same class object. A new member needs its own slot in the table and a matching
    // count in SetProperties.
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::InstancerImpl<Entry> s_instancer;
    static Class s_class(sizeof(Entry), nullptr, 0, "fuzz::Entry", nullptr, 0, nullptr, &s_instancer, nullptr);
    static Property s_properties[3];
    if (build.First()) {
      MakeProperty<GString>(s_properties[0], "Name", FUZZ_MEMBER(Entry, name), true);
      MakeProperty<GReal>(s_properties[1], "Value", FUZZ_MEMBER(Entry, value), false);
      MakeArrayProperty<GInt>(s_properties[2], "List", FUZZ_MEMBER(Entry, list), false);
      s_class.SetProperties(s_properties, 3);
    }
    return &s_class;
  }
};

// Owns the entries that byId points to, which is why copying is deleted: a copy would destroy the
// same entries twice. byPosition holds its entries by value and needs no cleanup of its own.
struct Record {
  GReal real = 0.0f;
  KIV::CGrowableArray<Entry*> byId;
  KIV::CGrowableArray<Entry> byPosition;
  Record() = default;
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  ~Record() {
    for (Entry* entry : byId) Entry::GetMetadata()->GetInstancer()->Destroy(entry);
  }
  static Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::InstancerImpl<Record> s_instancer;
    static Class s_class(sizeof(Record), nullptr, 0, "fuzz::Record", nullptr, 0, nullptr, &s_instancer, nullptr);
    static Property s_properties[3];
    if (build.First()) {
      MakeProperty<GReal>(s_properties[0], "Real", FUZZ_MEMBER(Record, real), false);
      MakeArrayProperty<Entry*>(s_properties[1], "Item", FUZZ_MEMBER(Record, byId), false);
      MakeArrayProperty<Entry>(s_properties[2], "Slot", FUZZ_MEMBER(Record, byPosition), false);
      s_class.SetProperties(s_properties, 3);
    }
    return &s_class;
  }
};

#undef FUZZ_MEMBER
#pragma GCC diagnostic pop

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const char* const names[] = {"Layout.xml", "L0.xml", "L1.xml"};
  size_t start = 0;
  std::string folder;
  for (int part = 0; part < 3; ++part) {
    size_t end = input.find("\n----\n", start);
    // The third part takes everything left, further separators included.
    if (end == std::string::npos || part == 2) end = input.size();
    const std::string path = fuzzfiles::WriteInput(names[part], data + start, end - start);
    folder = path.substr(0, path.rfind('/'));
    // For "AB", a separator and "C" (9 bytes), part 0 writes 2 bytes and start becomes 8, part 1
    // writes 1 byte, and part 2 writes an empty file. Writing all three each time keeps an earlier
    // input's files from being read again.
    start = end < input.size() ? end + 6 : input.size();
  }
  // The layout names its layers by relative paths.
  const fuzzsupport::WorkingFolderScope inFolder(folder);
  // Outside the folder the relative names would resolve elsewhere, so the run stops.
  if (!inFolder.ok()) return 0;
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  if (xml == nullptr) return 0;
  xml->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  LayeredData::DataManager manager;
  // Set before the layout is loaded; the value matches the stem of the third file, L1.xml.
  manager.AddPathKey("EnvFileName", "L1");
  if (!manager.LoadLayers("Layout.xml", false)) return 0;
  // The second round applies the same loaded layers after Reset, without reading the files again.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < manager.GetLayerCount(); ++i) {
      // A new record for each layer keeps one layer's result out of the next. The blender is
      // declared later and so destroyed first, while the record it captured still exists.
      Record record;
      manager.ApplyLayer(manager.GetLayer(i), Record::GetMetadata(), &record);
      LayeredData::ContentBlender blender;
      blender.Capture(manager.GetLayer(i)->m_content, &record);
      blender.Blend(0.5f);
    }
    manager.Reset();
  }
  return 0;
}
