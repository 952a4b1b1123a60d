// The match3 executable.
#include "app/game_main.hpp"

int main(int argc, char** argv) { return GameMain(argc, argv); }
