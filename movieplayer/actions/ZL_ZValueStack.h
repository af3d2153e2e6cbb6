#pragma once
// CZL_ZValueStack: the value stack of one movie's actions. Values are small: an 8-byte payload and
// a type. Strings point into the movie buffer, objects at clips (placed objects or the movie root).
#include "kiv/core/Types.h"

class IZL_ZActionScriptInterface;

struct ZValue {
  enum Type : KIV::int32 {
    kString = 0,
    kFloat = 1,
    kNull = 2,
    kUndefined = 3,
    kRegister = 4,
    kBoolean = 5,
    kDouble = 6,
    kInteger = 7,
    kConstant8 = 8,
    kConstant16 = 9,
    kObject = 10,
  };
  union Payload {
    const char* string;
    float f;
    KIV::uint8 b;
    double d;
    KIV::int32 i;
    KIV::uint8 u8;
    KIV::uint16 u16;
    IZL_ZActionScriptInterface* object;
  };
  Payload value{};
  KIV::int32 type = kNull;

  static ZValue String(const char* s) {
    ZValue v;
    v.type = kString;
    v.value.string = s;
    return v;
  }
  static ZValue Integer(KIV::int32 i) {
    ZValue v;
    v.type = kInteger;
    v.value.i = i;
    return v;
  }
  static ZValue Object(IZL_ZActionScriptInterface* o) {
    ZValue v;
    v.type = kObject;
    v.value.object = o;
    return v;
  }
};

class CZL_ZValueStack {
 public:
  static constexpr int kInitialCapacity = 10;
  // A movie that pushes without popping stops growing the stack here.
  static constexpr int kMaxValues = 4096;

  CZL_ZValueStack();
  ~CZL_ZValueStack();
  CZL_ZValueStack(const CZL_ZValueStack&) = delete;
  CZL_ZValueStack& operator=(const CZL_ZValueStack&) = delete;

  // False (the value dropped) when the stack holds kMaxValues already.
  bool Push(const ZValue& value);
  // False on an empty stack (out untouched).
  bool Pop(ZValue* out = nullptr);
  int Count() const { return m_iCount; }
  int Capacity() const { return m_iCapacity; }
  const ZValue& At(int index) const { return m_pValues[index]; }
  const ZValue& Top() const { return m_pValues[m_iCount - 1]; }
  // Values naming the object become null objects (the object is going).
  void Forget(const IZL_ZActionScriptInterface* object);
  void Clear() { m_iCount = 0; }

 private:
  ZValue* m_pValues;
  int m_iCount = 0;
  int m_iCapacity = kInitialCapacity;
};
