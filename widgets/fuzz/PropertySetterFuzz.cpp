// Fuzz target of the descriptor property setters: any text into a setter of every value type,
// through the property register as the factories call it. Nothing may crash, leak or overflow.
#include <cstdint>
#include <string>

#include "flow/properties/SetPropertyFunctor.h"

namespace {

// One text is offered to twenty typed setters through a register that is filled once and kept,
// while the receiving Target is new for each input. The register finds a setter by class id and
// property name, turns the text into the setter's value type and calls it. Each setter reads its
// value and folds it into a few plain totals, so the converted result is really used.
struct Target {
  static const ClassID s_ClassID;
  template <class T>
  void Keep(T) {}
  void Text(const KIV::TString<char>& v) { length += v.Length(); }
  // A null pointer counts as empty text, because building a std::string from null is undefined.
  void Pointer(const char* v) { length += static_cast<int>(std::string(v != nullptr ? v : "").size()); }
  void Id(const CObjectId& v) { ids ^= v.ToUInt64(); }
  void Flag(bool v) { flags += v ? 1 : 0; }
  void Int(int v) { sum += v; }
  void Short(short v) { sum += v; }
  // Widened before adding, so values above the int range, such as 4294967295, stay positive in the
  // sum.
  void UInt(unsigned int v) { sum += static_cast<long long>(v); }
  void Byte(unsigned char v) { sum += v; }
  // The vector setters write this field as well, so it holds the value of whichever ran last.
  void Real(float v) { real = v; }
  void V2(const KIV::GVector2& v) { real = v.x + v.y; }
  void V3(const KIV::GVector3& v) { real = v.z; }
  void V4(const KIV::GVector4& v) { real = v.w; }
  void Entry(const TextLib::TextEntry& v) { sum += v.GetRow(); }
  void List32(const CsvStringList<32>& v) { sum += v.Count(); }
  void List64(const CsvStringList<64>& v) { sum += v.Count(); }
  void List128(const CsvStringList<128>& v) { sum += v.Count(); }
  void List256(const CsvStringList<256>& v) { sum += v.Count(); }
  void Array64(const KIV::CGrowableArray<KIV::TString<char, KIV::FixedArray<char, 64>>>& v) { sum += v.Count(); }
  void Numbers(const KIV::CGrowableArray<KIV::uint32>& v) { sum += v.Count(); }
  void UIntList(const CsvUIntList& v) { sum += v.Count(); }

  int length = 0;
  KIV::uint64 ids = 0;
  int flags = 0;
  long long sum = 0;
  float real = 0.0f;
};
const ClassID Target::s_ClassID("PropertySetterFuzzTarget", nullptr);

// These names must match the ones given to RegisterProperty below, letter for letter; a property
// registered there but absent here would never receive the input.
const char* const kNames[] = {"Text", "Pointer", "Id",  "Flag",    "Int",     "Short",   "UInt",
                              "Byte", "Real",    "V2",  "V3",      "V4",      "Entry",   "List32",
                              "List64", "List128", "List256", "Array64", "Numbers", "UIntList"};

// Both statics are built on the first call, in this order, so the register exists before the
// lambda fills it, and later calls return it without registering anything twice.
CPropertiesRegister& Register() {
  static CPropertiesRegister s_register;
  static const bool s_filled = [] {
    using T = Target;
    // The template argument chooses the type the text is converted to, and the member pointer the
    // setter that receives it; the two have to agree.
    s_register.RegisterProperty<T, KIV::TString<char>>("Text", &T::Text, "%NULL_VALUE%");
    s_register.RegisterProperty<T, const char*>("Pointer", &T::Pointer, "");
    s_register.RegisterProperty<T, CObjectId>("Id", &T::Id, "USE_DEFAULT");
    s_register.RegisterProperty<T, bool>("Flag", &T::Flag, "true");
    s_register.RegisterProperty<T, int>("Int", &T::Int, "");
    s_register.RegisterProperty<T, short>("Short", &T::Short, "");
    s_register.RegisterProperty<T, unsigned int>("UInt", &T::UInt, "");
    s_register.RegisterProperty<T, unsigned char>("Byte", &T::Byte, "");
    s_register.RegisterProperty<T, float>("Real", &T::Real, "");
    s_register.RegisterProperty<T, KIV::GVector2>("V2", &T::V2, "");
    s_register.RegisterProperty<T, KIV::GVector3>("V3", &T::V3, "");
    s_register.RegisterProperty<T, KIV::GVector4>("V4", &T::V4, "");
    s_register.RegisterProperty<T, TextLib::TextEntry>("Entry", &T::Entry, "");
    s_register.RegisterProperty<T, CsvStringList<32>>("List32", &T::List32, "");
    s_register.RegisterProperty<T, CsvStringList<64>>("List64", &T::List64, "");
    s_register.RegisterProperty<T, CsvStringList<128>>("List128", &T::List128, "");
    s_register.RegisterProperty<T, CsvStringList<256>>("List256", &T::List256, "");
    s_register.RegisterProperty<T, KIV::CGrowableArray<KIV::TString<char, KIV::FixedArray<char, 64>>>>("Array64",
                                                                                                       &T::Array64, "");
    s_register.RegisterProperty<T, KIV::CGrowableArray<KIV::uint32>>("Numbers", &T::Numbers, "");
    s_register.RegisterProperty<T, CsvUIntList>("UIntList", &T::UIntList, "");
    return true;
  }();
  (void)s_filled;
  return s_register;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  // The copy supplies the terminating zero that the raw input lacks. Zero bytes inside the input
  // are copied too, but c_str() readers stop at the first: the five bytes 'a', 'b', 0, 'c', 'd'
  // are read as "ab".
  const std::string text(reinterpret_cast<const char*>(data), size);
  // A new target for each input keeps the totals from carrying over, so a result depends on the
  // current bytes alone.
  Target target;
  // Every setter gets the same whole text, so "12" is tried as a number, a flag, a vector, an id
  // and a list in one run.
  for (const char* name : kNames) {
    Register().SetProperty(Target::s_ClassID.GetId(), &target, CObjectId(name), text.c_str());
  }
  return 0;
}
