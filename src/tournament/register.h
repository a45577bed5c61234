#pragma once
namespace zozi {
struct MainContext;
class Screens;
// The tournament and players screens, in place of the tournament's stand-in.
void registerTournamentScreens(MainContext& ctx, Screens& screens);
} // namespace zozi
