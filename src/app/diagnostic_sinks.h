#pragma once
// Routes what the data and graphics libraries have to say to the player's logs,
// message boxes and main window.
namespace m4::app {

// Installs the routes for the life of the program (they stay valid after exit).
void InstallDiagnosticSinks();
void RemoveDiagnosticSinks();

}  // namespace m4::app
