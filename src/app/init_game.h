#pragma once
#include "app/app.h"

namespace m4::app {

// Brings every subsystem up in the fixed start-up order; false ends the program
// (the failing step has shown its message through FailStart).
bool InitGame(cApp& app);
// Releases what InitGame created, in the fixed order; safe after a partial start.
void ExitGame(cApp& app);

// One start-up step. Steps that belong to subsystems not built yet are listed
// with a null function: they mark where those subsystems hook in.
struct cInitStep {
  const char* name;
  bool (*run)(cApp& app);
};

}  // namespace m4::app
