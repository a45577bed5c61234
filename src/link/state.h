#pragma once
// The state the screens, the tiles and the polling share for the whole run: device
// records, per-table hand-over slots, request flags and the money received.
#include <QString>
#include <array>
#include <cstdint>

namespace zozi {

constexpr int kMaxTables = 48;
constexpr int kTableRecords = 50;
constexpr int kMaxMachines = 102;
constexpr int kMachineRecords = 103;
constexpr int kTablesPerPage = 10;
constexpr int kMachinesPerPage = 14;

// Consecutive-timeout thresholds that switch a device off.
constexpr int kTimerTimeoutLimit = 300;
constexpr int kDisplayTimeoutLimit = 30;
constexpr int kLightTimeoutLimit = 40;
constexpr int kMachineTimeoutLimit = 30;

struct registo_mesa {
    QString numero;
    QString endereco;
    qint16 timeouts_contador = 0;
    qint16 timeouts_disp = 0;
    qint16 timeouts_luz = 0;
    bool activo = false;
    std::uint8_t estado_jogo = 0;
    bool jogo_pago = false;
    QString endereco_disp;
    bool activo_disp = false;
    QString endereco_luz;
    bool activo_luz = false;
    bool acertar_relogio = false;
    bool luz_lida = false;
    bool pedido_confirmacao = false;
};

struct registo_maquina {
    QString numero;
    QString endereco;
    qint16 timeouts = 0;
    bool activa = false;
    QString descricao;
};

// What a machine tile shows, kept beside the machine records (slot n - 1 for machine n): a
// machines screen loaded afresh shows what the loader, the polling and the switch-off set,
// not a blank tile, until the next load of the installation.
struct tile_maquina {
    QString Maq = QStringLiteral("Inactiva");
    QString Tip;
    QString descricao;
    QString Cor;          // decimal colour number; empty: none set yet (white)
    qint32 valor = 0;     // cents last handed to the tile
};

struct registo_luz {
    std::uint8_t mesa = 0;
    std::uint8_t estado = 0;
};

// Fixed-size array whose out-of-range access lands on a scratch element instead of
// outside memory: a bad table number from a device or a row never corrupts a neighbour.
template <typename T, int N>
class Slots {
public:
    T& operator[](int i) { return valid(i) ? items_[std::size_t(i)] : scratch(); }
    const T& operator[](int i) const { return valid(i) ? items_[std::size_t(i)] : scratchConst(); }
    static constexpr bool valid(int i) { return i >= 0 && i < N; }
    static constexpr int size() { return N; }
    void fill(const T& v) { items_.fill(v); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }

private:
    T& scratch() { scratch_ = T{}; return scratch_; }
    const T& scratchConst() const { static const T empty{}; return empty; }
    std::array<T, std::size_t(N)> items_{};
    T scratch_{};
};

// A game as the timer shows it: its amount and the games count read with it.
struct IdentidadeJogo {
    qint32 valor = -1;
    qint32 jogos = -1;
};

// The paid game of a booked hand-over whose paid flag is still to be checked.
struct ConferirPago {
    bool activo = false;
    IdentidadeJogo jogo;
    bool limpo = false; // its amount was cleared this run: a game in play got the clear
};

// Codes of janela_config.
enum JanelaConfig : qint16 { janela_nenhuma = 0, janela_comunicacao = 1, janela_contador = 2, janela_maquina = 3 };

struct SharedState {
    Slots<registo_mesa, kTableRecords> mesas;
    Slots<registo_maquina, kMachineRecords> maquinas;
    Slots<tile_maquina, kMaxMachines> tiles_maquinas;

    // Per-table slots; the index column of each says whether table n sits at n - 1 or n.
    Slots<std::uint8_t, 49> estado_pagamento;        // n - 1
    Slots<bool, 49> pagamento_enviado;               // n - 1
    Slots<qint32, 49> valor_pago;                    // n - 1, cents
    // n - 1: the paid game's amount as its timer showed it. The hand-over tells the timer
    // only while it still shows that stopped game; otherwise the game is gone and it only books.
    Slots<qint32, 49> valor_jogo_pago;
    // n - 1: the paid game's games count (the timer's register 72 read with it), -1 unknown. A
    // stopped game that shows the same amount under another count is another game.
    Slots<qint32, 49> jogos_jogo_pago;
    // n - 1: the stopped game the timer showed at the last look, amount and games count read
    // together (jogos -1 when not read), for the payment and the debt to name their game.
    Slots<IdentidadeJogo, 49> jogo_visto;
    // n - 1: the game state the timer showed at the last look. In free mode the tile is handed
    // free mode in its place, and follows the game's money by this.
    Slots<std::uint8_t, 49> estado_contador;
    // n - 1: the amount of the stopped game its tile found started under free mode (0 none). It
    // owes nothing, whatever the timer's paid flag says.
    Slots<qint32, 49> valor_jogo_gratis;
    // n - 1: a hand-over was booked and the paid flag may sit on another game; checked (and
    // mended) before the flag is trusted. Kept in comunicacao.db until it is done.
    Slots<ConferirPago, 49> conferir_pago;
    Slots<bool, 49> valor_enviado_display;           // n - 1
    Slots<std::uint8_t, 49> modo_display;            // n - 1
    Slots<bool, 49> modo_display_enviado;            // n - 1
    Slots<bool, 49> jogo_iniciado;                   // n - 1
    Slots<bool, 49> luz_por_ligar;                   // n
    Slots<bool, 49> luz_ligada_jogo;                 // n
    Slots<registo_luz, 49> comandos_luz;             // n
    Slots<bool, 100> tarifa_esp_activa_mesa;         // n
    Slots<bool, 100> programar_tarifa_normal;        // n
    Slots<bool, 100> programar_tarifa_especial;      // n

    // Request flags.
    std::uint8_t pedido_luz = 0;
    bool ler_luzes = false;
    bool acertar_relogio_maquinas = false;
    bool pedido_fecho = false;
    bool pedido_envio_mensagens = false;
    bool pedido_leitura_mensagens = false;
    bool pedido_iluminacao = false;
    qint16 janela_config = janela_nenhuma;
    bool pedido_ler = false;

    qint32 total_recebido = 0;   // cents since the last cash-up; mirrored in Tbrecebido
    // Counted as received but not yet stored (Tbrecebido could not be written); the polling
    // stores it as soon as it can, so no later booking loses it.
    qint32 recebido_por_guardar = 0;
    // Of that, what is kept on disk (RecebidoPorGuardar, and rows of MesasEmDivida marked
    // counted); the rest is still only in its tile.
    qint32 recebido_a_parte = 0;

    int pagina_mesas = 0;
    int ultima_pagina_mesas = 0;
    int pagina_maquinas = 0;
    int ultima_pagina_maquinas = 0;

    std::uint8_t velocidade_com = 10;
    bool mostra_estatistica = false;

    bool usa_monitor2 = false;
    int modo_edicao = 0;
    bool contador_a_recarregar = false;
    QString mensagem_publicitaria;
    bool fecho_em_curso = false;
    int ciclo_maquinas = 0;

    // Current row of the caller, read by the exchange and the timeout.
    bool modo_mesas = true;
    int mesa_actual = 0;
    int maquina_actual = 0;
    QString endereco_actual;
};

} // namespace zozi
