// The game program.
#include "app/Launcher.h"

int main(int argc, char** argv) { return ZephMain(argc, argv); }
