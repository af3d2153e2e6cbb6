#pragma once
// Graphic::EffectUtils: the reflected records by which graphic effect data names material parameters
// and their values ("ParamsReal", "ParamsVect2", "ParamsVect4") and the materials they apply to
// ("MaterialRef": a name pattern and its parameters; "MaterialGroup": references in document order).
// They are read from XML by property name and carry no behaviour of their own.
#include "gclib/SmallRecord.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace Graphic {
namespace EffectUtils {

using SmallRecord = GCLib::SmallRecord;

struct ParamsReal : SmallRecord {
  static KIV::Metadata::Class* GetMetadata();
  KIV::TString<char> m_Name;
  float m_Value = 0.0f;
};

struct ParamsVect2 : SmallRecord {
  static KIV::Metadata::Class* GetMetadata();
  KIV::TString<char> m_Name;
  float m_Value[2] = {};
};

struct ParamsVect4 : SmallRecord {
  static KIV::Metadata::Class* GetMetadata();
  KIV::TString<char> m_Name;
  float m_Value[4] = {};
};

struct MaterialRef : SmallRecord {
  static KIV::Metadata::Class* GetMetadata();
  // Members go in reverse: the scalar, two- and four-component parameters, then the pattern.
  KIV::TString<char> m_Pattern;
  KIV::CGrowableArray<ParamsVect4> m_ParamVect4;
  KIV::CGrowableArray<ParamsVect2> m_ParamVect2;
  KIV::CGrowableArray<ParamsReal> m_ParamReal;
};

struct MaterialGroup : SmallRecord {
  static KIV::Metadata::Class* GetMetadata();
  KIV::CGrowableArray<MaterialRef> m_Material;
};

}  // namespace EffectUtils
}  // namespace Graphic
