// Fuzz target: the vehicle graphic items and wheel behaviours on any bytes. The first byte picks:
// 0: the behaviour parameters and item "Param" vectors of a bike-and-car document (texts taken from
//    the input's lines) built on a fixed model, then updated with wheel records read from the rest;
// 1: a glass mesh made of the input (vertices, uvs, indices) and a point, mapped as the wiper does;
// 2: blur amounts, speed ranges and sector values read from the input.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gclib/behaviours/BlurWheelBehaviours.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/BlurredWheel.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/ComponentBuild.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/SectorBasedItem.h"
#include "gclib/component/WiperItem.h"
#include "gclib/config/GraphicConfig.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"

namespace {

// Built once by LLVMFuzzerInitialize and shared by all inputs. Each RunDocument call builds its
// component over this world and deletes only the component.
KIV::CWorld* g_world = nullptr;

// One list feeds three places that must agree: the objects named in the model document, the
// objects BuildModel puts in the world, and the logical names the items in Behaviours refer to. A
// new item object in Behaviours needs its name here too.
const char* const kObjects[] = {"HANDLE", "FORK", "TYRE", "RIM", "BLUR", "SHOCK", "SHOCK_END", "CAR_TYRE", "CAR_BRAKE",
                                "PIVOT", "START", "END", "GLASS", "B0", "B1", "B2", "B3", "B4", "B5", "BODY"};

// Each object gets its own name as both 3D name and logical name, so the items can use the names
// of kObjects directly.
std::string Model() {
  std::string text = "<GraphicConfig m_uiCLassId=\"0x51A72CF5\">";
  for (const char* name : kObjects) text += std::string("<m_pObjsInfoList m_szObject3dName=\"") + name + "\" m_szObjectLogicalName=\"" + name + "\"/>";
  return text + "</GraphicConfig>";
}

// XML-safe: only printable characters other than quotes, '<', '>' and '&'.
std::string Clean(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Control characters and bytes above 126 go as well, whether char is signed or not: a signed
    // char makes 200 negative, which fails the first test. The text 1"<2 becomes 12, so no input
    // can end an attribute early or change the document's structure.
    if (c >= 32 && c < 127 && c != '"' && c != '<' && c != '>' && c != '&') out += c;
  }
  return out;
}

// Only the values of parameters and item "Param" entries come from the input. Items, tags and
// groups are fixed, so the document stays well formed and the input reaches the parsing of the
// values. Places 0 to 7 are used, which is the number of lines RunDocument gathers.
std::string Behaviours(const std::vector<std::string>& v) {
  // An input with fewer than eight lines gives empty values for the missing ones.
  auto at = [&](size_t i) { return i < v.size() ? Clean(v[i]) : std::string(); };
  return "<BehaviourConfig InputClassId=\"0x4EB9F4EBE2DFD795\">"
         "<m_pBehaviourEntry m_szBehaviourName=\"W\" m_uiClassId=\"0x56376FF6\"><m_pGraphicItemInfo m_szGraphicItemName=\"Bike\"/></m_pBehaviourEntry>"
         "<m_pBehaviourEntry m_szBehaviourName=\"C\" m_uiClassId=\"0xCB1C1593\"><m_pGraphicItemInfo m_szGraphicItemName=\"Car\"/></m_pBehaviourEntry>"
         "<m_pBehaviourEntry m_szBehaviourName=\"B\" m_uiClassId=\"0x24D9AF40\"><m_pGraphicItemInfo m_szGraphicItemName=\"Bike\"/>"
         "<Parameter Name=\"StartBlurSpeed\" Value=\"" + at(0) + "\"/><Parameter Name=\"EndBlurSpeed\" Value=\"" + at(1) +
         "\"/><Parameter Name=\"LodLimit\" Value=\"" + at(2) + "\"/></m_pBehaviourEntry>"
         "<m_pBehaviourEntry m_szBehaviourName=\"V\" m_uiClassId=\"0x26EFA787\"><m_pGraphicItemInfo m_szGraphicItemName=\"Bones\"/>"
         "<Parameter Name=\"m_Frequency\" Value=\"" + at(3) + "\"/><Parameter Name=\"m_Amplitude\" Value=\"" + at(4) + "\"/></m_pBehaviourEntry>"
         "<m_pGraphicItemEntry m_szItemName=\"Bike\" m_szTag=\"WHEEL\" m_szClassId=\"0xB22F6F68\">"
         "<m_pObjsInfo m_szObjLogicalName=\"HANDLE\" m_szTag=\"HANDLE\"/><m_pObjsInfo m_szObjLogicalName=\"FORK\" m_szTag=\"FRONT_SUSP\"/>"
         "<m_pObjsInfo m_szObjLogicalName=\"TYRE\" m_szTag=\"TYRE\"/><m_pObjsInfo m_szObjLogicalName=\"RIM\" m_szTag=\"TYRE,SHARP,FADING\"/>"
         "<m_pObjsInfo m_szObjLogicalName=\"BLUR\" m_szTag=\"BLURRED,RADIAL_BLURRED,UV_SHIFTED\"><Param Name=\"StartUv\" Value=\"" + at(5) +
         "\"/><Param Name=\"EndUv\" Value=\"" + at(6) + "\"/></m_pObjsInfo>"
         "<m_pObjsInfo m_szObjLogicalName=\"SHOCK\" m_szTag=\"DAMPER\"/><m_pObjsInfo m_szObjLogicalName=\"SHOCK_END\" m_szTag=\"DAMPER_DUMMY\"/>"
         "</m_pGraphicItemEntry>"
         "<m_pGraphicItemEntry m_szItemName=\"Car\" m_szTag=\"WHEEL\"><m_pObjsInfo m_szObjLogicalName=\"CAR_TYRE\" m_szTag=\"TYRE\"/>"
         "<m_pObjsInfo m_szObjLogicalName=\"CAR_BRAKE\" m_szTag=\"BRAKE\"/></m_pGraphicItemEntry>"
         "<m_pGraphicItemEntry m_szItemName=\"Wiper\" m_szClassId=\"0x5B1A38A2\"><m_pObjsInfo m_szObjLogicalName=\"PIVOT\" m_szTag=\"WIPER_PIVOT\">"
         "<Param Name=\"Param\" Value=\"" + at(7) + "\"/></m_pObjsInfo><m_pObjsInfo m_szObjLogicalName=\"START\" m_szTag=\"WIPER_START\"/>"
         "<m_pObjsInfo m_szObjLogicalName=\"END\" m_szTag=\"WIPER_END\"/><m_pObjsInfo m_szObjLogicalName=\"GLASS\" m_szTag=\"WIPER_GLASS\"/></m_pGraphicItemEntry>"
         "<m_pGraphicItemEntry m_szItemName=\"Bones\"><m_pObjsInfo m_szObjLogicalName=\"B0\"/><m_pObjsInfo m_szObjLogicalName=\"B1\"/>"
         "<m_pObjsInfo m_szObjLogicalName=\"B2\"/><m_pObjsInfo m_szObjLogicalName=\"B3\"/><m_pObjsInfo m_szObjLogicalName=\"B4\"/>"
         "<m_pObjsInfo m_szObjLogicalName=\"B5\"/></m_pGraphicItemEntry>"
         "<m_pGraphicItemEntry m_szItemName=\"Body\" m_szClassId=\"0x8F9287FB\"><m_pObjsInfo m_szObjLogicalName=\"BODY\"/></m_pGraphicItemEntry>"
         "<m_pGroup m_szGroupName=\"Race\"><m_pBehaviourInfo m_szBehaviourName=\"W\"/><m_pBehaviourInfo m_szBehaviourName=\"C\"/>"
         "<m_pBehaviourInfo m_szBehaviourName=\"B\"/><m_pBehaviourInfo m_szBehaviourName=\"V\"/></m_pGroup></BehaviourConfig>";
}

// Reads the input in order and never fails: past the end it gives zeros. The position moves on
// even then, so that a loop on More() comes to an end.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  float Float() {
    float f = 0.0f;
    // Copied because the position need not be aligned for a float. Any bit pattern can come out,
    // infinities and NaNs included. Fewer than four remaining bytes give 0 and are skipped.
    if (m_at + 4 <= m_size) std::memcpy(&f, m_data + m_at, 4);
    m_at += 4;
    return f;
  }
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : (m_at++, 0); }
  bool More() const { return m_at < m_size; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

// Takes a count byte, 20 bytes for each vertex, another count byte and one byte for each index.
// The caller owns the returned reference and has to release it.
KIV::CMesh* MeshOf(Reader& in) {
  const KIV::VertexElement elements[] = {{KIV::kVertexTypeFloat3, KIV::kVertexUsagePosition, 0},
                                         {KIV::kVertexTypeFloat2, KIV::kVertexUsageTexCoord, 2},
                                         KIV::kVertexElementEnd};
  // 0 to 32 vertices, so an empty buffer is among the cases.
  const int vertexCount = in.Byte() % 33;
  auto* vertices = KIV::NewObject<KIV::IVertexBuffer>(KIV::uint32(vertexCount), elements);
  auto* bytes = static_cast<float*>(vertices->LockData(KIV::kLockWrite));
  // Five floats a vertex: three for the position and two for the texture coordinate, matching the
  // elements above. With 32 vertices that is 160 floats.
  for (int i = 0; bytes != nullptr && i < vertexCount * 5; ++i) bytes[i] = in.Float();
  vertices->UnlockData();
  const int indexCount = in.Byte() % 64;
  auto* indices = KIV::NewObject<KIV::CIndexBuffer>(KIV::uint32(indexCount), KIV::CIndexBuffer::kFormatIndex16);
  KIV::uint16* index = indices->Lock(KIV::kLockWrite);
  // An index can be up to 255 while there are at most 32 vertices, so indices past the vertex
  // buffer are part of what is tried. The count need not be a multiple of three either.
  for (int i = 0; index != nullptr && i < indexCount; ++i) index[i] = in.Byte();
  indices->Unlock();
  KIV::CMesh* mesh = KIV::CMeshManager::Create("Glass");
  mesh->AddVertexBuffer(vertices);
  mesh->SetIndexBuffer(indices);
  // The mesh has been given both buffers by now, so the references made here are given back.
  vertices->Release();
  indices->Release();
  return mesh;
}

// Gives every name in kObjects an object with a mesh and a material of its own. The items look
// their parts up by these names, so this has to run before the first document.
void BuildModel() {
  g_world = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
  for (const char* name : kObjects) {
    auto* object = KIV::NewObject<KIV::CObject3d>(name);
    KIV::Material* material = KIV::NewObject<KIV::Material>(name);
    // The parameters are declared beforehand, so that the materials have them when the wheel and
    // sector items are built on the model.
    for (KIV::uint32 s : {GCLib::BlurredWheel::kFadeSemantic, GCLib::BlurredWheel::kRadialSemantic, GCLib::BlurredWheel::kUvSemantics[0],
                          GCLib::SectorBasedItem::kSectorSemantics[0], GCLib::SectorBasedItem::kPlaneSemantics[0]}) {
      material->DeclareParam(s, 16);
    }
    KIV::CMesh* mesh = KIV::CMeshManager::Create(name);
    mesh->AddMaterial(material);
    object->SetMesh(mesh);
    g_world->GetMeshes().Add(mesh);
    g_world->GetMaterials().Add(material);
    // The mesh and material are released only after the object and the world have been given them;
    // the world's lists are what later lookups go through.
    mesh->Release();
    material->Release();
    g_world->GetObjects().Add(object);
    object->Release();
  }
  // An identity rotation with 0.3 along y in the last row. It moves SHOCK alone, so that the
  // damper and its end object, SHOCK_END, are not both left at the matrix they were created with.
  const float shock[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.3f, 0, 1};
  static_cast<KIV::CObject3d*>(g_world->GetObjects().FindObject(KIV::Hash64("SHOCK")))->SetLocalMatrix(shock);
}

void RunDocument(const uint8_t* data, size_t size) {
  // Lines of the input's first part are the parameter texts; the rest are wheel record values.
  std::vector<std::string> lines(1);
  size_t at = 0;
  for (; at < size && lines.size() <= 8; ++at) {
    if (data[at] == '\n') lines.emplace_back();
    else lines.back() += static_cast<char>(data[at]);
  }
  fuzzsupport::WriteHostFile("model.xml", Model());
  fuzzsupport::WriteHostFile("behaviours.xml", Behaviours(lines));
  GCLib::GraphicComponentInterface* component = GCLib::CreateComponentFromFiles("model.xml", "behaviours.xml", nullptr, g_world, nullptr);
  if (component == nullptr) return;
  component->AttachBehaviours();
  component->SetAllGroupsActive(0);
  // The position is at most the size, so the rest may be empty but its length cannot wrap. An
  // empty rest makes every value below zero.
  Reader in(data + at, size - at);
  GCLib::BehaviourInputVehicle input(1 + in.Byte() % 2);
  // 0 to 4 wheels, the same number in each of the three frames.
  const int wheels = in.Byte() % 5;
  // Several frames on one component, so that the later updates start from the state the earlier
  // ones left.
  for (int frame = 0; frame < 3; ++frame) {
    input.m_Wheels.Clear();
    input.m_fTime = in.Float();
    input.m_fSpare = in.Float();
    // Gives -1 to 254: a zero byte, or an input that has run out, requests -1.
    input.m_iRequestedLod[0] = static_cast<KIV::int32>(in.Byte()) - 1;
    input.m_bHide[0] = (in.Byte() & 1) != 0;
    for (int j = 0; j < wheels; ++j) {
      GCLib::VehicleWheelInput wheel;
      // The low bit picks one of the document's two wheel items: 6 gives the car, 7 the bike.
      // Several records may name the same item.
      wheel.m_uiGraphicItemId = KIV::Hash64((in.Byte() & 1) != 0 ? "Bike" : "Car");
      wheel.m_fRotationAngle = in.Float();
      wheel.m_fRotationSpeed = in.Float();
      wheel.m_fRadius = in.Float();
      wheel.m_fGraphicWheelValue = in.Float();
      for (float& h : wheel.m_Hub) h = in.Float();
      // Filled row by row: value 6 goes to row 1, column 2.
      for (int k = 0; k < 16; ++k) wheel.m_SuspensionMatrix.m[k / 4][k % 4] = in.Float();
      input.m_Wheels.PushBack(wheel);
    }
    component->Update(&input);
  }
  // Reset is called on a component that has been updated, before its deletion.
  component->Reset();
  delete component;
}

void RunGlass(const uint8_t* data, size_t size) {
  Reader in(data, size);
  KIV::CMesh* mesh = MeshOf(in);
  KIV::GVector2 uv;
  float distance = 0.0f;
  // The braces fix the order of the reads: x, y and z come from the input in turn.
  const KIV::GVector3 point{in.Float(), in.Float(), in.Float()};
  GCLib::ClosestTexCoordOnMesh(mesh, point, uv, distance);
  mesh->Release();
}

void RunValues(const uint8_t* data, size_t size) {
  Reader in(data, size);
  GCLib::BlurWheelBikeBehaviour::SpeedRange range;
  range.Set(in.Byte(), in.Float(), in.Float());
  GCLib::BlurWheelBehaviour car;
  // Each turn takes five bytes, a float and a byte. With six bytes left a second turn still runs
  // on zeros, and then the loop ends.
  while (in.More()) {
    const float x = in.Float();
    (void)range.Evaluate(static_cast<KIV::int32>(in.Byte()) - 1, x);
    (void)car.Evaluate(x);
    (void)GCLib::ClampBlur(x);
  }
}

}  // namespace

// Runs once before any input. Without a temporary folder the process stops at once, since the
// documents could not be written.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fuzzsupport::TempFolderScope inTemp("zeph_vehicle_items_fuzz");
  if (!inTemp.ok()) std::abort();
  fuzzsupport::StartFileLayer();
  // Set before RunDocument first has its XML text documents read.
  CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  BuildModel();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Each input gets its own folder scope, and RunDocument writes its two files within it.
  const fuzzsupport::TempFolderScope inTemp;
  // Empty inputs have no byte to choose by, and those above 16384 bytes are skipped to keep runs
  // short.
  if (size == 0 || size > (1 << 14)) return 0;
  // The remainder covers every first byte: 7 gives 1, the glass mesh. The byte itself is not
  // passed on.
  switch (data[0] % 3) {
    case 0:
      RunDocument(data + 1, size - 1);
      break;
    case 1:
      RunGlass(data + 1, size - 1);
      break;
    default:
      RunValues(data + 1, size - 1);
      break;
  }
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  // Both documents have the same file names on every run, so the caches are emptied to keep one
  // input's configuration from being used for the next.
  GCLib::ModelNamesConfig::ClearCache();
  GCLib::BehaviourConfig::ClearCache();
  return 0;
}
