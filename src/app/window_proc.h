#pragma once
#include <cstdint>

#include "app/app.h"

namespace m4::app {

// The main window's message handler, dispatched through a table by message id.
std::intptr_t WindowProc(cApp& app, const Message& msg);

// The close sequence; `ask` is false when the close needs no quit question.
void CloseSequence(cApp& app, bool ask);

}  // namespace m4::app
