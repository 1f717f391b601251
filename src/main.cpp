/*
 * Program entry: passes the command line to the player and returns its exit code.
 */
#include "app/entry.h"

int main(int argc, char** argv) { return m4::app::RunPlayer(argc, argv); }
