// Fuzz target of the camera files' smoothing behaviour and target provider records: any bytes,
// served from the RAM drive as a document's binary image or (bit 3 of the first byte) as its XML
// text. Each element of the root is read as the record its "Record" attribute names (else as a
// provider record of the family its "m_uiClassId" names); the records then drive their behaviour or
// provider for a few frames on a moving target. Nothing may crash or leave NaN in the view.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/SmoothingBehaviours.h"
#include "cameralib/TargetProvider.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

using namespace cameralib;

// Moves along z only: Drive writes the translation into frame, and GetMatrix returns that member
// by reference whatever the index, so the next call sees the new place.
struct Mover : CZL_BaseTarget {
  KIV::GMatrix frame = KIV::GMatrix::IDENTITY;
  const KIV::GMatrix& GetMatrix(int index) const override {
    (void)index;
    return frame;
  }
  float GetSpeed() const override { return 12.0f; }
  KIV::GVector3 GetVelocity() const override { return {0.0f, 0.0f, 12.0f}; }
};

// One row of the record table: cls gives the metadata class the element is read as, make builds
// the behaviour the record drives. A null make means the record is read and destroyed without
// being driven.
struct Kind {
  const char* name;
  const KIV::Metadata::Class* (*cls)();
  CZL_Behaviour* (*make)();
};

// These two templates turn types into plain function pointers of one signature, so kKinds can hold
// them side by side.
template <class P>
const KIV::Metadata::Class* ClassOf() {
  return P::GetMetadata();
}
template <class B>
CZL_Behaviour* Make() {
  return MemNew<B>();
}

const Kind kKinds[] = {
    {"cameralib::CZL_BehavSmorzerSZL_Params", &ClassOf<CZL_BehavSmorzer::SZL_Params>, &Make<CZL_BehavSmorzer>},
    {"cameralib::CZL_BehavScreenSpaceSmorzerSZL_Params", &ClassOf<CZL_BehavScreenSpaceSmorzer::SZL_Params>,
     &Make<CZL_BehavScreenSpaceSmorzer>},
    {"cameralib::CZL_BehavAngularSmorzerSZL_Params", &ClassOf<CZL_BehavAngularSmorzer::SZL_Params>,
     &Make<CZL_BehavAngularSmorzer>},
    {"cameralib::CZL_BehavLinearSmorzerSZL_Params", &ClassOf<CZL_BehavLinearSmorzer::SZL_Params>,
     &Make<CZL_BehavLinearSmorzer>},
    {"cameralib::CZL_BehavInterestSmorzerSZL_Params", &ClassOf<CZL_BehavInterestSmorzer::SZL_Params>,
     &Make<CZL_BehavInterestSmorzer>},
    {"cameralib::CZL_BehavAnticipationSZL_Params", &ClassOf<CZL_BehavAnticipation::SZL_Params>,
     &Make<CZL_BehavAnticipation>},
    {"cameralib::CZL_RealTvBehaviourSZL_Params", &ClassOf<CZL_RealTvBehaviour::SZL_Params>, nullptr},
};

// Matches the attribute against kKinds exactly, case included. Each 16-bit unit is cut to its low
// byte and at most 127 are copied, so the zeroed buffer stays terminated. Null, for a missing or
// unknown name, sends the caller to the target provider branch.
const Kind* FindKind(CZL_XmlElement* element) {
  if (!element->HasAttribute(u"Record")) return nullptr;
  const char16_t* wide = element->GetAttributeW(u"Record");
  char name[128] = {};
  for (int i = 0; wide != nullptr && wide[i] != 0 && i < 127; ++i) name[i] = static_cast<char>(wide[i]);
  for (const Kind& kind : kKinds) {
    if (std::strcmp(kind.name, name) == 0) return &kind;
  }
  return nullptr;
}

void CheckFinite(const SZL_CameraData& context) {
  const float values[] = {context.m_vPosition.x, context.m_vPosition.y, context.m_vPosition.z,
                          context.m_vInterest.x, context.m_vInterest.y, context.m_vInterest.z};
  for (float v : values) {
    // Records may hold any number (infinities, huge factors): only NaN from finite input is a fault.
    if (std::isnan(v)) std::abort();
  }
}

// Walks the record's raw memory in steps of four bytes instead of its fields, so integers and
// pointers are judged as floats too. An integer -1 has all bits set, reads as NaN and gives false,
// while 5 reads as a tiny number and passes. False only turns the NaN check off for that record;
// values beyond 1e6 in size do the same.
bool FiniteRecord(const void* record, size_t size) {
  // A record whose reals are all finite must give a finite view.
  const auto* bytes = static_cast<const unsigned char*>(record);
  // The first pointer-sized bytes are left out, and so is a tail shorter than a float.
  for (size_t offset = sizeof(void*); offset + sizeof(float) <= size; offset += sizeof(float)) {
    float value;
    std::memcpy(&value, bytes + offset, sizeof value);
    if (!std::isfinite(value) || std::fabs(value) > 1e6f) return false;
  }
  return true;
}

// Each caller passes either a behaviour or a provider and null for the other. The context points
// at the local mover, so that target lasts only for this call.
void Drive(CZL_Behaviour* behaviour, CZL_TargetProvider* provider, bool checkFinite) {
  Mover mover;
  SZL_CameraData context;
  context.m_pTarget = &mover;
  context.m_vPosition = {0.0f, 2.0f, -6.0f};
  if (behaviour != nullptr) behaviour->Activate(context);
  if (provider != nullptr) provider->Activate(context);
  for (int frame = 0; frame < 8; ++frame) {
    // The step agrees with the mover's speed: 12 * 1/60 = 0.2 per frame.
    mover.frame.m[3][2] = 0.2f * static_cast<float>(frame);
    context.m_vTargetPosition = {0.0f, 0.0f, mover.frame.m[3][2]};
    // The interest is put back on the target every frame, while the position carries over from the
    // previous update.
    context.m_vInterest = context.m_vTargetPosition;
    // Frame 3 has no elapsed time although the target still moves, which exercises divisions by
    // the time step; frame 5 asks for a reset in mid-run.
    context.m_fTimeStep = frame == 3 ? 0.0f : 1.0f / 60.0f;
    context.m_bReset = frame == 5;
    if (provider != nullptr) {
      provider->Update(context);
      context.m_pTargetProvider = provider;
    }
    if (behaviour != nullptr) behaviour->Update(context);
    if (checkFinite) CheckFinite(context);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CZL_TargetProviderFactory s_factory;
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
    if (CZL_XmlDoc* doc = xml->OpenDocument("Fuzz.xml", true)) {
      if (xml->ReadOrWrite(doc, false) && doc->GetRoot() != nullptr) {
        int elements = 0;
        // The cap counts elements whose record could not be read as well, but not other nodes such
        // as text.
        for (CZL_XmlElement* e = doc->GetRoot()->GetFirstChild(); e != nullptr && elements < 64; e = e->GetNext()) {
          if (!e->IsElement()) continue;
          ++elements;
          const Kind* kind = FindKind(e);
          const KIV::Metadata::Class* cls = kind != nullptr ? kind->cls() : CZL_TargetProvider::SZL_Params::GetMetadata();
          XmlMetadataReader reader;
          void* record = reader.ReadElement(e, nullptr, cls);
          if (record == nullptr) continue;
          // The record may be of a class derived from the one asked for. Its own class supplies
          // the size to scan and the instancer that destroys it; cls stands in when none is
          // resolved.
          const KIV::Metadata::Class* made = cls->ResolveType(record, nullptr);
          if (made == nullptr) made = cls;
          // Judged before the record is put to use, so the answer describes the values as read.
          const bool finite = FiniteRecord(record, made->GetSize());
          if (kind != nullptr) {
            CZL_Behaviour* behaviour = kind->make != nullptr ? kind->make() : nullptr;
            if (behaviour != nullptr) {
              behaviour->SetParams(static_cast<CZL_Behaviour::SZL_Params*>(record));
              behaviour->SetOwner(nullptr, nullptr);
              Drive(behaviour, nullptr, finite);
              // The behaviour was handed the record through SetParams, so it goes first and the
              // record is destroyed after it.
              MemDelete(behaviour);
            }
          } else {
            CZL_TargetProvider* provider =
                CZL_TargetProviderFactory::Instance()->Create(static_cast<CZL_TargetProvider::SZL_Params*>(record));
            if (provider != nullptr) {
              Drive(nullptr, provider, finite);
              MemDelete(provider);
            }
          }
          // Reached from both branches, also when no behaviour or provider was made, so each
          // record read is destroyed once.
          made->GetInstancer()->Destroy(record);
        }
      }
      xml->Close(doc);
    }
  }
  // Runs even when the input was not served or the document did not open, so the next input starts
  // from a reset file layer.
  fuzzsupport::ResetFileLayer();
  return 0;
}
