// The track's physics objects file: "object" elements tie a model of the visibility world (or one
// instance of an instanced model) to a collidable object with its spline sample and terrain triangle.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "gamelib/world/GameWorld.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "gamelibs/objects/ObjectProperties.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/LODModel.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"
#include "gamelib/RaceLogContexts.h"

// The context is built on the first call, so start-up code elsewhere can ask for it before this
// file's own statics are initialised.
const KIV::LogContext& Game3dLog() {
  static const KIV::LogContext log("/GAME3D");
  return log;
}

// Built at start-up with the other log contexts.
[[maybe_unused]] static const KIV::LogContext& g_game3dLogAtStartUp = Game3dLog();

namespace {

constexpr KIV::uint32 kBaseWorldPhysicsSetting = 10;
// The engine model classes whose whole model is one collidable object.
constexpr KIV::uint32 kWholeModelClasses[3] = {0x882313A2u, 0x5C16D012u, 0x4361A4F6u};
// A signed attribute whose text is "-1" reads the same as a missing one.
constexpr long long kAbsent = -1;

const KIV::LogContext& PhysicsFileLog() {
  return ::Game3dLog();
}

// A decimal attribute, or kAbsent when the element has none or its text is not a number.
long long DecimalAttribute(CZL_XmlElement* element, const char16_t* name, bool isUnsigned) {
  if (!element->HasAttribute(name)) return kAbsent;
  char text[32];
  bool complete = false;
  ZLXmlText::Utf16ToLatin1(element->GetAttributeW(name), text, sizeof text, &complete);
  // An incomplete conversion is refused whole, since a number cut short would still parse, but as
  // another value.
  if (!complete || text[0] == '\0' || (isUnsigned && text[0] == '-')) return kAbsent;
  // strtoll sets errno on overflow but does not clear it on success, so an older error would
  // otherwise be taken for its own.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  // The whole text must be the number, so "12a" is refused. The range limit lets callers narrow
  // the result to 32 bits without changing it.
  if (errno != 0 || end == text || *end != '\0' || value > 0x7FFFFFFF || value < -0x7FFFFFFFLL) return kAbsent;
  return value;
}

bool IsWholeModelClass(KIV::uint32 classId) {
  for (KIV::uint32 id : kWholeModelClasses) {
    if (id == classId) return true;
  }
  return false;
}

KIV::IVertexBuffer* LevelInstances(const KIV::CInstancingLODModel3d& model, int level) {
  KIV::CMesh* mesh = model.GetLevelMesh(level, 0);
  return mesh != nullptr ? mesh->GetInstanceBuffer() : nullptr;
}

}  // namespace

void CGameWorld::SetPVSWorld(KIV::CWorld* world) {
  SetSourceWorld(world);
  // The new world is referenced before the old one is released, so setting the same world again
  // cannot destroy it in between.
  if (world != nullptr) world->AddRef();
  KIV::SafeRelease(m_pPVSWorld);
  m_pPVSWorld = world;
  SetHasPVSWorld(world != nullptr);
}

void CGameWorld::SetupPhysicsObjects(const char* path) {
  SetBaseValue(kBaseWorldPhysicsSetting);
  // The defaults stand in only for a file that was not loaded. One that failed partway keeps the
  // objects registered up to the fault and gets no defaults.
  if (path != nullptr && path[0] != '\0' && ReadPhysicsObjectsFile(path) != PhysicsFileResult::kNotLoaded) return;
  RegisterDefaultCollidables();
}

bool CGameWorld::LoadPhysicsObjectsFile(const char* path) { return ReadPhysicsObjectsFile(path) == PhysicsFileResult::kLoaded; }

void CGameWorld::RegisterDefaultCollidables() {
  if (m_pPVSWorld != nullptr) {
    KIV::TManager<KIV::CObject3d>& models = m_pPVSWorld->GetObjects();
    for (int i = 0; i < models.GetSize(); ++i) {
      KIV::CObject3d* model = models.GetAt(i);
      if (model != nullptr && GetCollidableObjectClass(model) >= 0 && !m_CollidableObjects.IsRegistered(model)) {
        m_CollidableObjects.RegisterObject3d(m_pRenderDevice, model);
      }
    }
  }
  RegisterWorldCollidables();
}

void CGameWorld::RegisterWorldCollidables() {
  // The skinned substitutes of deformable objects carry no collision class (they get no body), so
  // neither the physics objects file nor the class test above lists them: registered here, they form
  // the deformable groups whose pools lend them to hit objects.
  if (m_pPVSWorld != nullptr) {
    KIV::TManager<KIV::CObject3d>& models = m_pPVSWorld->GetObjects();
    for (int i = 0; i < models.GetSize(); ++i) {
      KIV::CObject3d* model = models.GetAt(i);
      // The class must be exactly -1 here, whereas the other passes accept any class from 0 up, so
      // the two tests do not overlap.
      if (model == nullptr || !IsDeformableObject3d(model) || GetCollidableObjectClass(model) != -1) continue;
      if (m_CollidableObjects.IsRegistered(model) || !m_CollidableObjects.RegisterObject3d(m_pRenderDevice, model)) continue;
      // The position in the world's list is recorded as the model index, the same numbering the
      // file's "index" attribute uses.
      if (CDeformableCollidableObj3d* substitute = FindDeformableOf(model)) substitute->SetTrackPlacement(i, -1, 0);
    }
  }
  KIV::TManager<KIV::CObject3d>& objects = GetObjects();
  for (int i = 0; i < objects.GetSize(); ++i) {
    KIV::CObject3d* object = objects.GetAt(i);
    if (object == nullptr || GetCollidableObjectClass(object) < 0) continue;
    // Objects shared with the PVS world are left to the passes over that world, so one the file
    // did not list is not registered here behind its back.
    if (m_pPVSWorld != nullptr && m_pPVSWorld->GetObjects().ContainsObject(object)) continue;
    if (!m_CollidableObjects.IsRegistered(object)) m_CollidableObjects.RegisterObject3d(m_pRenderDevice, object);
  }
}

// Empties the collidable set, then registers one object for each usable element. An index that
// names no model ends the reading with kFailed, while an element that merely does not suit its
// model is skipped. Each return after a successful open closes the document first.
CGameWorld::PhysicsFileResult CGameWorld::ReadPhysicsObjectsFile(const char* path) {
  if (m_pPVSWorld == nullptr) return PhysicsFileResult::kNotLoaded;
  // Cleared before the file is opened, so the default registration that follows a missing file
  // starts from an empty set.
  m_CollidableObjects.Clear();
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  CZL_XmlDoc* document = xml != nullptr && path != nullptr ? xml->OpenDocument(path, true) : nullptr;
  if (document == nullptr) return PhysicsFileResult::kNotLoaded;
  if (!xml->ReadOrWrite(document, false) || document->GetRoot() == nullptr) {
    xml->Close(document);
    PhysicsFileLog().Warning("the physics objects file %s cannot be read", path);
    return PhysicsFileResult::kNotLoaded;
  }
  KIV::TManager<KIV::CObject3d>& models = m_pPVSWorld->GetObjects();
  for (CZL_XmlElement* child = document->GetRoot()->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement() || !ZLXmlText::EqualsNoCaseAscii(child->GetNameW(), u"object")) continue;
    const long long index = DecimalAttribute(child, u"index", true);
    const long long instance = DecimalAttribute(child, u"instance", false);
    const auto sample = static_cast<KIV::int32>(DecimalAttribute(child, u"sample", false));
    const auto triangle = static_cast<KIV::int32>(DecimalAttribute(child, u"triangle", false));
    // A missing or malformed index arrives as -1 and ends as a null model, like one past the end:
    // with 40 models, 0 to 39 are accepted and 40 fails the file.
    KIV::CObject3d* model = index >= 0 && index < models.GetSize() ? models.GetAt(static_cast<int>(index)) : nullptr;
    if (model == nullptr) {
      xml->Close(document);
      PhysicsFileLog().Error("%s: an object names no model of the world (index %lld)", path, index);
      return PhysicsFileResult::kFailed;
    }
    if (GetCollidableObjectClass(model) < 0) continue;
    const auto modelIndex = static_cast<KIV::int32>(index);

    // The class identifier must match exactly; a model of any other class goes through the
    // whole-model branch below.
    auto* instanced = model->GetClassID() == KIV::CInstancingLODModel3d::kClassId
                          ? dynamic_cast<KIV::CInstancingLODModel3d*>(model)
                          : nullptr;
    if (instanced == nullptr) {
      if (!IsWholeModelClass(model->GetClassID())) continue;
      if (HasPhyTriggerProperty(model)) {
        // A breakable object is registered with the parts it falls apart into (its part group).
        if (!m_CollidableObjects.IsRegistered(model) && m_CollidableObjects.RegisterObject3d(m_pRenderDevice, model)) {
          // Reached only on a fresh registration, so when two elements name the same breakable
          // model, the first one's sample and triangle stay.
          if (CDeformableCollidableObj3d* trigger = FindDeformableOf(model)) {
            trigger->SetTrackPlacement(modelIndex, sample, triangle);
          }
        }
        continue;
      }
      CDeformableCollidableObj3d* object = m_CollidableObjects.GetOrCreateDeformable(model, 0);
      if (object == nullptr) continue;
      object->SetManager(&m_CollidableObjects);
      object->SetTrackPlacement(modelIndex, sample, triangle);
      m_CollidableObjects.Register(object);
      // Gives back the reference got from GetOrCreateDeformable, now that the object is
      // registered.
      object->Release();
      continue;
    }

    // An instance of an instanced model; without a usable instance number there is nothing to tie.
    if (instance < 0) continue;
    // The instances are taken from the last level; a model without levels gives -1, which the next
    // line turns into a null buffer.
    const int level = instanced->GetLevelCount() - 1;
    KIV::IVertexBuffer* buffer = level >= 0 ? LevelInstances(*instanced, level) : nullptr;
    KIV::InstanceData data;
    if (buffer == nullptr || !KIV::InstanceBufferMaker::GetInstanceData(buffer, data) ||
        static_cast<unsigned long long>(instance) >= data.count) {
      continue;
    }
    // The lock covers the identifier lookup and the copying of the instance's data below. From
    // here on, failures must run down to UnlockData instead of continuing with the next element.
    if (buffer->LockData(KIV::kLockRead) == nullptr) continue;
    int number = static_cast<int>(instance);
    KIV::uint32 stored = 0;
    // The file's number is first tried as a slot. If that slot stores another identifier, the slot
    // carrying the number is searched for: with instance 5, slot 5 storing 9 and slot 2 storing 5,
    // slot 2 is used. When no slot carries it, the number stays a plain slot index.
    if (KIV::InstanceBufferMaker::GetIdentifier(buffer, number, stored) && stored != static_cast<KIV::uint32>(number)) {
      const int found = KIV::InstanceBufferMaker::FindByIdentifier(buffer, static_cast<KIV::uint32>(number));
      if (found >= 0) number = found;
    }
    // The first object is only a pattern, set up from the instanced model and its buffer; the copy
    // receives the single instance's data and is the one registered.
    CDeformableCollidableObj3d* first = KIV::NewObject<CDeformableCollidableObj3d>();
    CDeformableCollidableObj3d* copy = KIV::NewObject<CDeformableCollidableObj3d>();
    if (first != nullptr && copy != nullptr) {
      first->SetManager(&m_CollidableObjects);
      if (first->InitInstanced(model, buffer, nullptr, KIV::GMatrix::IDENTITY, 0) && first->Copy(copy)) {
        copy->SetManager(&m_CollidableObjects);
        copy->SetFromInstanceData(data.flags, data, number, KIV::GMatrix::IDENTITY);
        copy->SetTrackPlacement(modelIndex, sample, triangle);
        m_CollidableObjects.Register(copy);
      }
    }
    // Either allocation may have failed alone, so each is checked by itself. A registered copy
    // loses only the reference held here.
    if (copy != nullptr) copy->Release();
    if (first != nullptr) first->Release();
    buffer->UnlockData();
  }
  // Substitutes and this world's own objects come last, so the IsRegistered checks can see what
  // the file has already registered.
  RegisterWorldCollidables();
  xml->Close(document);
  return PhysicsFileResult::kLoaded;
}
