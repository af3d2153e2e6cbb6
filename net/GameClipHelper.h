#pragma once
// The online manager's access to game-clip recording: its listeners are told of results, and it owns
// the platform's implementation (made in the NET memory pool).
#include <cstdint>
#include <string>

#include "genericlib/IObject.h"
#include "genericlib/ListenableObj.h"

namespace NET {

class GameClipHelperImpl;

struct GameClipHelperResult {
  uint32_t status = 0;
};

class GameClipHelper : public ListenableObj<GameClipHelperResult>, public IObject {
 public:
  static constexpr int kListenerRoom = 16;

  explicit GameClipHelper(const char* name = "");
  ~GameClipHelper() override;
  GameClipHelper(const GameClipHelper&) = delete;
  GameClipHelper& operator=(const GameClipHelper&) = delete;

  const char* GetName() const { return m_name.c_str(); }
  // Null when the pool had no room for it.
  GameClipHelperImpl* GetImpl() const { return m_impl; }

 private:
  std::string m_name;
  uint32_t m_values[3] = {0, 0, 0};
  GameClipHelperImpl* m_impl = nullptr;
};

}  // namespace NET
