#pragma once
class QWidget;
namespace zozi {
struct MainContext;
class Screens;
// The tournament and players screens, in place of the tournament's stand-in.
void registerTournamentScreens(MainContext& ctx, Screens& screens);
namespace tournament {
class ScoreboardHost;
// The live screen as the tournament drives it; null when there is none.
ScoreboardHost* boardOf(QWidget* live);
} // namespace tournament
} // namespace zozi
