// raceresults: prints the classification of the quick race weekend the game saved.
//
//   raceresults [--profile] [--game GAME_FOLDER] SAVE_FOLDER
//     SAVE_FOLDER: the player's application-data folder the game ran with ($ZEPH_APPDATA): one table
//     per race of the saved weekend (position, rider, bike, best lap, total time of the winner or the
//     gap to him, status); GAME_FOLDER: the game folder whose save configuration describes the save and
//     whose database and texts name the riders and bikes (without it they show as identifiers).
//     --profile (with --game): the player's statistics of the saved profile instead (per race category and track:
//     races counted, race and Grand Prix placings, pole positions; the career's objectives).
// Exit code 0 when the tables were printed; 1, with a message naming the folder or file, when the
// save folder or its quick race save is missing or damaged or the game folder holds no game; 2 for a
// wrong command line.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "RaceResultsTable.h"

namespace {

int RaceResultsUsage(FILE* out, int code) {
  std::fprintf(out,
               "usage: raceresults [--profile] [--game GAME_FOLDER] SAVE_FOLDER\n"
               "Prints the classification of each race of the quick race weekend the game saved in\n"
               "SAVE_FOLDER (the application-data folder the game ran with, $ZEPH_APPDATA): position,\n"
               "rider, bike, best lap, total time (the winner) or gap, status (finished, retired).\n"
               "With --game the save is read as that game folder's save configuration describes it, and\n"
               "the riders and bikes are named from its database and texts.\n"
               "With --profile (and --game) the player's statistics of the saved profile are printed instead: per race\n"
               "category (\"Any\" counts every race) and per track the races counted, the race and Grand Prix\n"
               "placings and the pole positions, then the career's, and the career's objectives.\n"
               "Exit code 0 when printed, 1 when a folder or the save is missing or damaged.\n");
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    return RaceResultsUsage(stdout, 0);
  }
  std::string game;
  bool gameGiven = false;
  bool profile = false;
  int at = 1;
  while (at < argc - 1) {
    if (std::strcmp(argv[at], "--profile") == 0 && !profile) {
      profile = true;
      ++at;
    } else if (std::strcmp(argv[at], "--game") == 0 && !gameGiven && at + 2 < argc) {
      game = argv[at + 1];
      gameGiven = true;
      at += 2;
    } else {
      return RaceResultsUsage(stderr, 2);
    }
  }
  // The profile's layout follows the game's database: it is read with the game folder only.
  if (at != argc - 1 || argv[at][0] == '-' || (gameGiven && game.empty()) || (profile && !gameGiven)) {
    return RaceResultsUsage(stderr, 2);
  }
  std::vector<raceresults::RaceTable> tables;
  std::string error;
  // The game's data is in place while the save is read: the folder is taken before the game folder
  // becomes the working directory.
  std::error_code ec;
  const std::string folder = argv[at][0] == '/' ? std::string(argv[at]) : std::filesystem::absolute(argv[at], ec).string();
  std::string gameError;
  const bool gameOpen = game.empty() || raceresults::OpenGame(game, gameError);
  if (profile) {
    raceresults::ProfileStats stats;
    bool read = raceresults::ReadProfileStats(folder.empty() ? std::string(argv[at]) : folder, stats, error);
    if (read && !gameOpen) {
      error = gameError;
      read = false;
    }
    raceresults::CloseGame();
    if (!read) {
      std::fprintf(stderr, "raceresults: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s", raceresults::FormatProfileStats(stats).c_str());
    return 0;
  }
  // What is wrong with the save is told first.
  bool done = raceresults::ReadQuickRaceTables(folder.empty() ? std::string(argv[at]) : folder, tables, error);
  if (done && !gameOpen) {
    error = gameError;
    done = false;
  }
  if (done && !game.empty()) {
    done = raceresults::NameRidersOfOpenGame(tables, error);
    if (!done) error = game + ": its database knows none of the saved riders";
  }
  raceresults::CloseGame();
  if (!done) {
    std::fprintf(stderr, "raceresults: %s\n", error.c_str());
    return 1;
  }
  for (const raceresults::RaceTable& table : tables) {
    std::printf("%s: %zu rider(s)\n%s", table.session.c_str(), table.rows.size(),
                raceresults::FormatTable(table).c_str());
  }
  return 0;
}
