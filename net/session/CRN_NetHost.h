#pragma once
// A found session on the online service: a read-only view of one row of the search reply. The row
// is checked once, when the host is made (CheckRow), so the getters never meet a value they cannot
// hold.
#include <cstdint>
#include <string>
#include <vector>

#include "kiv/core/TString.h"
#include "net/session/INetHost.h"

typedef struct json_t json_t;

namespace NET {

class CRN_NetHost : public INetHost {
 public:
  // Session names are player names of at most 31 characters; other texts of a row are short too.
  static constexpr int kMaxNameLength = 31;
  static constexpr size_t kMaxTextBytes = 255;
  // A session's slot counts: more than the peer takes connections is no session.
  static constexpr int64_t kMaxSlots = 1024;

  // Whether the row can be a host: an object with a host id ("__rowId", an integer other than 0 and
  // the unassigned id), slot counts, match type and game mode that are integers within range,
  // "m_bStarted" an integer or true/false, a session name of at most 31 characters and no text member
  // longer than 255 bytes. False with the reason in why.
  static bool CheckRow(const json_t* row, std::string& why);

  // Takes a reference to the row.
  explicit CRN_NetHost(json_t* row);
  ~CRN_NetHost() override;
  CRN_NetHost(const CRN_NetHost&) = delete;
  CRN_NetHost& operator=(const CRN_NetHost&) = delete;

  int32_t GetTotalPublic() const override;
  int32_t GetTotalPrivate() const override;
  int32_t GetFreePublic() const override;
  int32_t GetFreePrivate() const override;
  int32_t GetFilledPrivate() const override;
  // The host itself counts: a row that says 0 reads 1.
  int32_t GetFilledPublic() const override;
  int32_t GetFilledTotal() const override;
  void GetAttribute(NetAttribute& out, const char* name) const override;
  const char16_t* GetName(int& length) const override;
  int32_t GetMatchType() const override;
  // -1 when the row has none.
  int32_t GetGameMode() const override;
  int32_t GetExtraInfo() const override { return -1; }
  bool IsStarted() const override;
  int32_t GetAttributeInt32(const char* name) const override;
  int64_t GetAttributeInt64(const char* name) const override;
  int32_t GetAttributeFlag(const char* name) const override { return GetAttributeInt32(name); }
  uint64_t GetRowId() const override;

  const json_t* GetRow() const { return m_row; }
  // The names of the row's members in the row's order, but for the service's own ("__" first).
  std::vector<std::string> GetAttributeNames() const;

 private:
  int64_t Integer(const char* name) const;

  json_t* m_row;
  KIV::TString<char16_t> m_name;
};

}  // namespace NET
