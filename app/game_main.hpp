// The game's entry point, callable in-process by tests.
#pragma once

int GameMain(int argc, char** argv);
