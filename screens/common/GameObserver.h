#pragma once
// GameObserver: a statistics observer that follows the game's races through the portals manager: it
// registers there while it lives.
#include "db/statistics/StatisticsRegistry.h"

class GameObserver : public dblib::Observer {
 public:
  GameObserver();
  ~GameObserver() override;
  GameObserver(const GameObserver&) = delete;
  GameObserver& operator=(const GameObserver&) = delete;
};
