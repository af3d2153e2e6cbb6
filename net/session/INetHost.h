/*
 * Gives read-only access to a found session through an abstract interface: its slot counts, named
 * attributes, match settings and row id, with const getters that leave the implementation to the
 * derived class.
 */
#pragma once
// One session found by a search, as the match-maker's join and the online layer read it.
#include <cstdint>

#include "net/NetAttribute.h"

namespace NET {

class INetHost {
 public:
  virtual ~INetHost() = default;
  virtual int32_t GetTotalPublic() const = 0;
  virtual int32_t GetTotalPrivate() const = 0;
  virtual int32_t GetFreePublic() const = 0;
  virtual int32_t GetFreePrivate() const = 0;
  virtual int32_t GetFilledPrivate() const = 0;
  virtual int32_t GetFilledPublic() const = 0;
  virtual int32_t GetFilledTotal() const = 0;
  virtual void GetAttribute(NetAttribute& out, const char* name) const = 0;
  // The text is UTF-16, and its length comes back through the reference.
  virtual const char16_t* GetName(int& length) const = 0;
  virtual int32_t GetMatchType() const = 0;
  virtual int32_t GetGameMode() const = 0;
  virtual int32_t GetExtraInfo() const = 0;
  virtual bool IsStarted() const = 0;
  virtual int32_t GetAttributeInt32(const char* name) const = 0;
  virtual int64_t GetAttributeInt64(const char* name) const = 0;
  virtual int32_t GetAttributeFlag(const char* name) const = 0;
  virtual uint64_t GetRowId() const = 0;
};

}  // namespace NET
