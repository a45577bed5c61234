#pragma once
// What the main screen's end-of-tick hooks call: the configuration screen named by
// janela_config, and the display-message send and read-back with a bounded wait.
#include "link/requests.h"

namespace zozi {

struct MainContext;

// Loads and shows the screen of a janela_config code (1 serial settings, 2 table-timer
// editor, 3 machine editor); a screen already open stays as it is; other codes show nothing.
void showConfigScreen(MainContext& ctx, int code);

enum class MessageRun { Send, Read };
// Runs the display-messages screen's send or read-back and waits for it to end, at most
// for the bound the screen gives. Without such a screen nothing happens. When the run does
// not end well the please-wait window is closed, so the tiles are not left waiting on it.
QCoro::Task<WorkOutcome> serveMessageRequest(MainContext& ctx, MessageRun run, QObject* context);

} // namespace zozi
