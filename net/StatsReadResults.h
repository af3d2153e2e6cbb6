#pragma once
// The outcome of one online statistics read, as the reader's listener gets it: the table, its total
// row count on the service, the columns asked for and the rows, each with one field per column in
// the order of the columns, the player's nick, its hash and the row's rank.
#include <cstdint>

#include "kiv/core/GrowableArray.h"
#include "net/CStatField.h"

namespace NET {

class StatsReadResults {
 public:
  static constexpr int kNickLength = 64;  // with the terminator

  struct ColumnEntry {
    int32_t m_index = 0;
    char m_name[64] = {};
  };
  struct Row {
    KIV::CGrowableArray<CStatField> m_fields;
    uint32_t m_nickHash = 0;
    uint32_t m_rank = 0;
    char16_t m_nick[kNickLength] = {};
  };

  // The sdbm hash of a narrow nick, each byte taken as a signed character.
  static uint32_t NickHash(const char* nick);

  void Clear();

  int32_t m_customTableId = -1;
  uint32_t m_totalCount = 0;
  KIV::CGrowableArray<ColumnEntry> m_columns;
  KIV::CGrowableArray<Row> m_rows;
};

// Told how a read ended: status 0 success, -1 failure (with what was read before it failed); the
// results are valid only during the call. detail is always 1.
class IStatsReadListener {
 public:
  virtual ~IStatsReadListener() = default;
  virtual void OnStatsComplete(int32_t status, const StatsReadResults* results, int32_t detail) = 0;
};

// The name the online layer knows the completion callback by.
using CStatsCallbackHandler = IStatsReadListener;

}  // namespace NET
