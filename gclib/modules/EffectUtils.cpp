/*
 * Describes five effect records to the reflection system, giving each property a name, an offset
 * and a size. The records nest: a MaterialGroup holds an array of MaterialRef, and each of those
 * holds a pattern and three arrays of named parameters, split by value type. A static initializer
 * asks for all the descriptions at start-up, so no effect code has to request them first.
 */
#include "gclib/modules/EffectUtils.h"

#include <cstddef>

#include "genericlib/CObjectId.h"
#include "genericlib/meta/DescribeClass.h"

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Graphic {
namespace EffectUtils {

namespace {

// The effect data is read by class name from the first frame on.
const bool g_effectMetadataForced = [] {
  // Element types come before the records that hold arrays of them: parameters, then MaterialRef,
  // then MaterialGroup.
  ParamsReal::GetMetadata();
  ParamsVect2::GetMetadata();
  ParamsVect4::GetMetadata();
  MaterialRef::GetMetadata();
  MaterialGroup::GetMetadata();
  return true;
}();

}  // namespace

// The number given to DescribeClass equals the count of properties the lambda adds, here 2; keep
// the two in step when adding a property, as in the functions below.
KIV::Metadata::Class* ParamsReal::GetMetadata() {
  (void)g_effectMetadataForced;
  return DescribeClass<ParamsReal, 2>({"ParamsReal", nullptr, CObjectId::ValueOfName("ParamsReal"), "ClassID"},
                                      [](ClassProperties& p) {
                                        p.Add<GString>("Name", offsetof(ParamsReal, m_Name), sizeof(GString));
                                        p.Add<GReal>("Value", offsetof(ParamsReal, m_Value), sizeof(float));
                                      });
}

KIV::Metadata::Class* ParamsVect2::GetMetadata() {
  return DescribeClass<ParamsVect2, 2>({"ParamsVect2", nullptr, CObjectId::ValueOfName("ParamsVect2"), "ClassID"},
                                       [](ClassProperties& p) {
                                         p.Add<GString>("Name", offsetof(ParamsVect2, m_Name), sizeof(GString));
                                         // The size is written as two packed floats, 8 bytes, so
                                         // m_Value must keep that layout; the four-component
                                         // record does the same with 16.
                                         p.Add<GVector2>("Value", offsetof(ParamsVect2, m_Value), sizeof(float[2]));
                                       });
}

KIV::Metadata::Class* ParamsVect4::GetMetadata() {
  return DescribeClass<ParamsVect4, 2>({"ParamsVect4", nullptr, CObjectId::ValueOfName("ParamsVect4"), "ClassID"},
                                       [](ClassProperties& p) {
                                         p.Add<GString>("Name", offsetof(ParamsVect4, m_Name), sizeof(GString));
                                         p.Add<GVector4>("Value", offsetof(ParamsVect4, m_Value), sizeof(float[4]));
                                       });
}

KIV::Metadata::Class* MaterialRef::GetMetadata() {
  return DescribeClass<MaterialRef, 4>(
      {"MaterialRef", nullptr, CObjectId::ValueOfName("MaterialRef"), "ClassID"}, [](ClassProperties& p) {
        p.Add<GString>("Pattern", offsetof(MaterialRef, m_Pattern), sizeof(GString));
        // For arrays the template argument names the element type, while the size is that of the
        // whole member as declared in the record, not of one element.
        p.AddArray<ParamsVect4>("ParamVect4", offsetof(MaterialRef, m_ParamVect4), sizeof(MaterialRef::m_ParamVect4));
        p.AddArray<ParamsVect2>("ParamVect2", offsetof(MaterialRef, m_ParamVect2), sizeof(MaterialRef::m_ParamVect2));
        p.AddArray<ParamsReal>("ParamReal", offsetof(MaterialRef, m_ParamReal), sizeof(MaterialRef::m_ParamReal));
      });
}

KIV::Metadata::Class* MaterialGroup::GetMetadata() {
  return DescribeClass<MaterialGroup, 1>(
      {"MaterialGroup", nullptr, CObjectId::ValueOfName("MaterialGroup"), "ClassID"}, [](ClassProperties& p) {
        p.AddArray<MaterialRef>("Material", offsetof(MaterialGroup, m_Material), sizeof(MaterialGroup::m_Material));
      });
}

}  // namespace EffectUtils
}  // namespace Graphic
