#pragma once
// The main screen's public variables that the tiles and the other screens read.
#include "link/state.h"

namespace zozi {

class Link;
class MainServices;
class Screens;
class TileServices;

struct MainContext {
    explicit MainContext(SharedState& s) : state(s) {}
    SharedState& state;
    Link* link = nullptr;

    int idioma = 0;                  // 0 Portuguese, 1 English, 2 Spanish, 3 French
    int n_contadores_existentes = 0;
    int epson_tm220 = 0;             // 1: a receipt printer is present
    qint32 numtal = 0;               // last receipt number
    bool numtalValid = false;        // numtal was read: receipts may be numbered from it
    int mostra_valores = 0;
    bool usa_dupla_tarifa = false;   // tiles offer the special-price button
    qint32 tempo_totais_ms = 5000;
    int largura_letreiro = 102;      // visible length of the advertising ticker
    bool luzes = false;              // lighting enabled (the second menu's check mark)
    bool aguardeVisible = false;     // the please-wait window is up: tiles start no device work

    MainServices* main = nullptr;    // the main screen, once it exists
    Screens* screens = nullptr;      // every screen by name

    // Login destination flags, in the order the login serves them.
    bool destino_consultas = false;
    bool destino_prog_contadores = false;
    bool destino_prog_maquinas = false;
    bool destino_palavra_passe = false;
    bool destino_menu = false;
    TileServices* services = nullptr; // what the tiles need of the main screen
};

} // namespace zozi
