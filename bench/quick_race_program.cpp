// The whole game program's demo play, boot to quit: the quick race weekend of the sample field from
// the demo game folder, headless, in fixed steps. Prints the race time the game logged (the sum of
// its races, from "the race is over at" lines), the run's wall time and their ratio (goal: 100 or
// more: a minute of racing in under 0.6 s). On a loaded machine the wall time mostly measures the
// other work; the program's own processor time (user + system) is printed beside it.
//
//   quick_race_program [GAME_FOLDER]   default: the build's demo folder
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#ifndef ZEPH_DEMO_DIR
#define ZEPH_DEMO_DIR "demo"
#endif

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : ZEPH_DEMO_DIR;
  if (!std::filesystem::exists(folder + "/zeph")) {
    std::fprintf(stderr, "quick_race_program: %s/zeph: no demo game folder (build the target demo_folder)\n",
                 folder.c_str());
    return 1;
  }
  char pattern[] = "/tmp/zeph_bench_demo_XXXXXX";
  const char* scratch = ::mkdtemp(pattern);
  if (scratch == nullptr) return 1;
  const std::string log = std::string(scratch) + "/stderr.txt";
  const std::string command = "cd '" + folder + "' && ZEPH_APPDATA='" + scratch +
                              "' ZEPH_LOG=/GAME/STAGE,/GAME/RACE/SESSION ./zeph --fixed-step --frames 72000 "
                              "--input-script DemoPad.txt >/dev/null 2>'" + log + "'";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  struct rusage usage {};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  const double cpu = double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec) +
                     (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1e6;
  std::ifstream in(log);
  double raceTime = 0.0;
  int races = 0;
  std::string summary;
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find("the race is over at ");
    if (at != std::string::npos) {
      raceTime += std::atof(line.c_str() + at + 20);
      ++races;
    }
    if (line.rfind("zeph: ", 0) == 0) summary = line;
  }
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
  std::printf("program run: %s\n", summary.c_str());
  std::printf("races: %d, race time %.1f s, wall time %.2f s, processor time %.2f s\n", races, raceTime, wall, cpu);
  if (races == 0 || wall <= 0.0) {
    std::fprintf(stderr, "quick_race_program: no race was run (exit status %d)\n", status);
    return 1;
  }
  std::printf("%-48s %8.3f  (race time / wall time, goal >= 100)\n", "quick race program: race/wall", raceTime / wall);
  if (cpu > 0.0) {
    std::printf("%-48s %8.3f  (race time / processor time)\n", "quick race program: race/cpu", raceTime / cpu);
  }
  return 0;
}
