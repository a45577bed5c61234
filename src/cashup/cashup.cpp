#include "cashup.h"

#include "common/crashpoint.h"
#include "common/db.h"
#include "common/language.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "link/state.h"
#include "workbook.h"

#include <QLocale>
#include <QSet>
#include <algorithm>

namespace zozi::cashup {

namespace {

const Captions kAttentionTitle{"Atenção!", "Attention!", "Atención!", "Attention!"};
const Captions kRefusal{"Existem contadores em jogo ou por pagar! Não pode fazer o fecho!",
                        "There are pool timers counting or in payment! You cannot cash-up!",
                        "Este contador está  funcionando ó en proceso de pago, no puede cobrarlo!",
                        "Il existe comptoir en comptent ou en paiement! Ne peut pas cash-up!"};

const Captions kFreeModeOwes{
    "Mesa %1 tem um jogo por pagar em Modo Grátis: receba primeiro o pagamento no botão de pagar da mesa e faça o fecho depois.",
    "Billiard %1 has a game to pay in free mode: take the payment first with the table's pay button, then cash-up.",
    "Billar %1 tiene un juego por pagar en modo libre: cobre primero el pago con el botón de pago de la mesa y luego cierre la caja.",
    "Billard %1 a une partie à payer en mode libre : encaissez d'abord le paiement avec le bouton de paiement de la table, puis faites la clôture."};

// The tiles' word for a table.
const Captions kTablePrefix{"Mesa ", "Billiard ", "Billar ", "Billard "};

const Captions kLeftInDevice{"%1 não foi apagado: os seus contadores entram no próximo fecho.",
                             "%1 was not cleared: its counters go into the next cash-up.",
                             "%1 no fue borrado: sus contadores entran en el próximo cierre.",
                             "%1 n'a pas été effacé: ses compteurs entrent dans la prochaine clôture."};

constexpr std::uint8_t reg_chamada_empregado = 35; // 5 bytes: call, state, amount (3)
constexpr std::uint8_t reg_pago = 185;
constexpr std::uint8_t estado_a_jogar = 1;
constexpr std::uint8_t estado_parado = 0;
constexpr std::uint8_t estado_livre = 6;
// Reads of a device's counters between two equal reads of its accumulated register.
constexpr int kQuietReadTries = 3;

// One clearing write of the device's plan.
struct Step {
    std::uint8_t reg;
    int bytes;
    int bit;            // counter bit it clears; -1 for the registers that are not booked
    bool pauseBefore;   // the timers want 10 ms between these writes
};

std::vector<Step> clearingPlan(Kind k)
{
    if (k == Kind::Table)
        return {{55, 3, 0, false}, {58, 3, 1, true}, {61, 3, 2, true}, {64, 3, 3, true}, {67, 3, 4, true},
                {reg_numero_jogos, 2, kGamesBit, true}, {reg_subtotal, 3, -1, true}, {reg_valor_jogo, 3, -1, false}};
    return {{90, 2, 0, false}, {92, 2, 1, false}, {94, 2, 2, false}, {96, 2, 3, false}, {98, 2, 4, false},
            {reg_creditos, 2, -1, false}};
}

// A counter is known to be cleared when the device now holds 0 or less than was read before.
bool readBackCleared(quint64 now, qint64 journaled) { return now == 0 || qint64(now) < journaled; }

class LinkLine : public CashUpLine {
public:
    LinkLine(Link& link, SharedState& s) : link_(link), s_(s) {}

    QCoro::Task<std::optional<quint64>> read(Kind k, int indice, QString endereco, std::uint8_t reg, int bytes) override
    {
        aim(k, indice, endereco);
        const bool ok1 = co_await link_.ENVIATRAMA(endereco, frame::cmd_ler, reg, std::uint8_t(bytes));
        if (!ok1) co_return std::nullopt;
        co_return frame::littleEndian(link_.replyData(), 0, bytes);
    }

    QCoro::Task<bool> write(Kind k, int indice, QString endereco, std::uint8_t reg, int bytes, quint64 value) override
    {
        aim(k, indice, endereco);
        std::array<std::uint8_t, frame::kDataBytes> payload{};
        for (int i = 0; i < bytes && i < frame::kDataBytes; ++i) payload[std::size_t(i)] = std::uint8_t(value >> (8 * i));
        link_.setPayloadBytes(payload);
        co_return co_await link_.ENVIATRAMA(endereco, frame::cmd_escrever, reg, std::uint8_t(bytes)) == 1;
    }

private:
    void aim(Kind k, int indice, const QString& endereco)
    {
        s_.modo_mesas = k == Kind::Table;
        if (k == Kind::Table) s_.mesa_actual = indice;
        else s_.maquina_actual = indice;
        s_.endereco_actual = endereco;
    }
    Link& link_;
    SharedState& s_;
};

} // namespace

std::unique_ptr<CashUpLine> lineFor(Link& link, SharedState& s) { return std::make_unique<LinkLine>(link, s); }

CashUp::CashUp(SharedState& s, CashUpLine& line, CashUpHost& host, CashUpTiming timing)
    : s_(s), line_(line), host_(host), timing_(timing)
{
}

QString CashUp::carimbo() const
{
    const QDateTime now = host_.clock ? host_.clock() : QDateTime::currentDateTime();
    // The machine's form, not the language's: stamps of every language sit side by side.
    return machineLocale().toString(now.date(), QLocale::ShortFormat) + QStringLiteral(" @ ")
           + now.time().toString(QStringLiteral("HH:mm:ss"));
}

bool CashUp::refused() const
{
    for (int r = 0; r < kMaxTables; ++r) {
        const registo_mesa& m = s_.mesas[r];
        if (m.activo && (m.estado_jogo == 1 || !m.jogo_pago)) return true;
    }
    // A payment not yet handed to its timer is still a payment in progress.
    for (int k = 0; k < kMaxTables; ++k)
        if (!s_.pagamento_enviado[k]) return true;
    return false;
}

QString CashUp::refusalText(const DeviceReading* found, bool foundOwes) const
{
    QStringList tables;
    QStringList freeMode;
    for (int r = 0; r < kMaxTables; ++r) {
        const registo_mesa& m = s_.mesas[r];
        if (!m.activo || (found && found->indice != r)) continue;
        bool numbered = false;
        const int k = m.numero.toInt(&numbered) - 1;
        const bool handing = numbered && k >= 0 && k < kMaxTables && !s_.pagamento_enviado[k];
        const bool owes = found ? foundOwes : !m.jogo_pago;
        if (found || m.estado_jogo == 1 || owes || handing) tables << tr4(kTablePrefix, host_.idioma) + m.numero;
        // Free mode hides the amount: without a word the operator would not look for its pay button.
        // A game still in play under it has no button yet: it is named as in play.
        const bool inPlay = numbered && k >= 0 && k < kMaxTables && s_.estado_contador[k] == estado_a_jogar;
        if (owes && m.estado_jogo == estado_livre && !inPlay) freeMode << tr4(kFreeModeOwes, host_.idioma).arg(m.numero);
    }
    QStringList text{tr4(kRefusal, host_.idioma)};
    // On a line of its own, so that the operator knows which tiles to look at.
    if (!tables.isEmpty()) text << tables.join(QStringLiteral(", "));
    text << freeMode;
    return text.join(QLatin1Char('\n'));
}

void CashUp::refusal()
{
    if (host_.idioma >= 0 && host_.idioma <= 3 && host_.message)
        host_.message(tr4(kAttentionTitle, host_.idioma), refusalText(nullptr, false));
    s_.mesa_actual = 0;
    if (host_.resumePolling) host_.resumePolling();
    endSteps();
}

void CashUp::endSteps()
{
    if (host_.closeConfirmation) host_.closeConfirmation();
    if (host_.lightingBack) host_.lightingBack();
    if (host_.headerButtons) host_.headerButtons(true);
}

void CashUp::tell(const QStringList& problems)
{
    if (problems.isEmpty() || !host_.message) return;
    host_.message(tr4({"Fecho", "Cash-up", "Cierre de caja", "Clôture de caisse"}, host_.idioma), problems.join(QLatin1Char('\n')));
}

std::vector<DeviceReading> CashUp::activeDevices() const
{
    std::vector<DeviceReading> out;
    // One device, one booking: a second record of an address adds nothing.
    QSet<QString> seen;
    for (int r = 0; r < kMaxTables; ++r) {
        const registo_mesa& m = s_.mesas[r];
        if (!m.activo || seen.contains(m.endereco)) continue;
        seen.insert(m.endereco);
        DeviceReading d;
        d.kind = Kind::Table;
        d.indice = r;
        d.endereco = m.endereco;
        d.numero = m.numero;
        out.push_back(d);
    }
    seen.clear();
    for (int q = 0; q < kMaxMachines; ++q) {
        const registo_maquina& m = s_.maquinas[q];
        if (!m.activa || seen.contains(m.endereco)) continue;
        seen.insert(m.endereco);
        DeviceReading d;
        d.kind = Kind::Machine;
        d.indice = q;
        d.endereco = m.endereco;
        d.numero = m.numero;
        d.descricao = m.descricao;
        out.push_back(d);
    }
    return out;
}

QCoro::Task<> CashUp::pause(int ms)
{
    if (host_.pause) co_await host_.pause(ms);
}

QCoro::Task<bool> CashUp::readDevice(DeviceReading& d)
{
    bool ok = true;
    const bool table = d.kind == Kind::Table;
    const int width = table ? 3 : 2;
    // The accumulated total, then the bands, then (timers only) the number of games.
    std::vector<std::pair<std::uint8_t, qint64*>> plan;
    plan.push_back({table ? reg_total_acumulado_mesa : reg_total_acumulado_maq, &d.total_acu});
    for (int b = 0; b < kBands; ++b) plan.push_back({counterReg(d.kind, b).reg, &d.bandas[std::size_t(b)]});
    for (const auto& [reg, into] : plan) {
        const std::optional<quint64> v = co_await line_.read(d.kind, d.indice, d.endereco, reg, width);
        if (v) *into = qint64(*v);
        else ok = false;
    }
    if (table) {
        const std::optional<quint64> v = co_await line_.read(d.kind, d.indice, d.endereco, reg_numero_jogos, 2);
        if (v) d.N_jogos = qint64(*v);
        else ok = false;
        if (host_.showDaySum) host_.showDaySum(d.somaDia());
    }
    co_return ok;
}

QCoro::Task<CashUp::Look> CashUp::lookAt(const DeviceReading& d)
{
    const auto seen = co_await line_.read(Kind::Table, d.indice, d.endereco, reg_chamada_empregado, 5);
    if (!seen) co_return Look::Unknown;
    const auto estado = std::uint8_t(*seen >> 8);
    const quint64 valor = (*seen >> 16) & 0xFFFFFF;
    if (estado == estado_a_jogar) co_return Look::InPlay;
    if (estado != estado_parado || valor == 0) co_return Look::Clear;
    // A payment on its way to this timer pays its game.
    bool numbered = false;
    const int k = d.numero.toInt(&numbered) - 1;
    if (numbered && k >= 0 && k < kMaxTables && !s_.pagamento_enviado[k]) co_return Look::Clear;
    // Nor is a game started under free mode owed, whatever its paid flag says.
    if (numbered && k >= 0 && k < kMaxTables && s_.valor_jogo_gratis[k] == qint32(valor)) co_return Look::Clear;
    const auto pago = co_await line_.read(Kind::Table, d.indice, d.endereco, reg_pago, 1);
    if (!pago) co_return Look::Unknown;
    co_return *pago == 0 ? Look::Owed : Look::Clear;
}

QCoro::Task<CashUp::PlayCheck> CashUp::playCheck(const std::vector<DeviceReading>& devices)
{
    PlayCheck out;
    for (int k = 0; k < kMaxTables; ++k)
        if (!s_.pagamento_enviado[k]) {
            out.refusal = refusalText(nullptr, false);
            co_return out;
        }
    for (const DeviceReading& d : devices) {
        if (d.kind != Kind::Table) continue;
        const Look look = co_await lookAt(d);
        if (look == Look::Unknown) {
            out.failedRead = true;
            co_return out;
        }
        if (look != Look::Clear) {
            out.refusal = refusalText(&d, look == Look::Owed);
            co_return out;
        }
    }
    co_return out;
}

QCoro::Task<bool> CashUp::writeUntilAcknowledged(const JournalDevice& dev, std::uint8_t reg, int bytes, quint64 value)
{
    for (int t = 0; t < timing_.writeTries; ++t) {
        const bool ok4 = co_await line_.write(dev.kind, dev.indice, dev.endereco, reg, bytes, value);
        if (ok4) co_return true;
        co_await pause(timing_.retryPauseMs);
    }
    co_return false;
}

QCoro::Task<std::pair<int, int>> CashUp::clearDevice(const JournalDevice& dev)
{
    const std::uint8_t mode = dev.kind == Kind::Table ? reg_modo_programacao_mesa : reg_modo_programacao_maq;
    int limpos = 0;
    int incertos = 0;
    const bool ok5 = co_await writeUntilAcknowledged(dev, mode, 1, 1);
    if (ok5) {
        for (const Step& st : clearingPlan(dev.kind)) {
            if (st.pauseBefore) co_await pause(timing_.retryPauseMs);
            const bool ok6 = co_await writeUntilAcknowledged(dev, st.reg, st.bytes, 0);
            if (ok6) {
                if (st.bit >= 0) limpos |= 1 << st.bit;
                if (st.bit == 0) crashPoint("cashup-after-first-clear");
                continue;
            }
            if (st.bit < 0) continue; // not booked: the device keeps it, nothing is lost
            // Not acknowledged: asked once what the counter holds now.
            const auto now = co_await line_.read(dev.kind, dev.indice, dev.endereco, st.reg, st.bytes);
            if (!now) {
                incertos |= 1 << st.bit;
                break; // the device is gone: its other counters stay in it untouched
            }
            if (readBackCleared(*now, dev.counter(st.bit))) limpos |= 1 << st.bit;
        }
        if (dev.kind == Kind::Table) co_await pause(timing_.retryPauseMs);
        co_await writeUntilAcknowledged(dev, mode, 1, 0);
    }
    co_return std::pair<int, int>{limpos, incertos};
}

QCoro::Task<> CashUp::resolveUncertain(Journal& j)
{
    for (JournalDevice& dev : j.devices) {
        if (!dev.incertos) continue;
        // Every counter between two reads of the accumulated register: the growth of the one
        // tells what the others held before play added to them. Play that lands between the
        // reads (the register moved) makes the counters disagree with it: read again, and judge
        // only a quiet pair; otherwise the clears stay uncertain for the next read.
        const bool table = dev.kind == Kind::Table;
        const std::uint8_t acuReg = table ? reg_total_acumulado_mesa : reg_total_acumulado_maq;
        const int acuBytes = table ? 3 : 2;
        for (int attempt = 0; attempt < kQuietReadTries; ++attempt) {
            const auto acu = co_await line_.read(dev.kind, dev.indice, dev.endereco, acuReg, acuBytes);
            if (!acu) break;
            std::vector<quint64> now;
            for (int b = 0; b < counterCount(dev.kind); ++b) {
                const CounterReg r = counterReg(dev.kind, b);
                const auto v = co_await line_.read(dev.kind, dev.indice, dev.endereco, r.reg, r.bytes);
                if (!v) break;
                now.push_back(*v);
            }
            if (int(now.size()) != counterCount(dev.kind)) break;
            const auto after = co_await line_.read(dev.kind, dev.indice, dev.endereco, acuReg, acuBytes);
            if (!after) break;
            if (*after != *acu) continue;
            const std::pair<int, int> judged = judgeUncertain(dev, *acu, now);
            if (judged.first != dev.limpos || judged.second != dev.incertos) markCleared(dev, judged.first, judged.second);
            break;
        }
    }
}

QCoro::Task<> CashUp::settleUncertain(Journal& j)
{
    for (int t = 0; t < timing_.writeTries; ++t) {
        bool open = false;
        for (const JournalDevice& dev : j.devices) open = open || dev.incertos != 0;
        if (!open) co_return;
        co_await pause(timing_.retryPauseMs);
        co_await resolveUncertain(j);
    }
}

QCoro::Task<> CashUp::printTickets(const Booking& b, QStringList& problems)
{
    if (!host_.printTicket) co_return;
    const QDateTime now = host_.clock ? host_.clock() : QDateTime::currentDateTime();
    for (const BookedTable& t : b.tables) {
        // Named, not a temporary of the co_await: GCC 12 destroys such a temporary twice.
        std::function<QCoro::Task<>()> beforeEnd = [this] { return pause(timing_.ticketWaitMs); };
        const QString error = co_await host_.printTicket(ticketLines(t.cents, now),
                                                         QStringLiteral("fecho-mesa-%1").arg(t.numero),
                                                         std::move(beforeEnd));
        if (!error.isEmpty()) {
            problems << tr4({"Os talões do fecho não foram impressos: %1", "The cash-up tickets were not printed: %1",
                             "Los tickets del cierre no se imprimieron: %1", "Les tickets de clôture n'ont pas été imprimés: %1"},
                            host_.idioma).arg(error);
            co_return;
        }
    }
}

QCoro::Task<> CashUp::afterBooking(const Booking& b, QStringList& problems)
{
    if (b.firstBooking) {
        // The booking stored the money kept unsaved. An amount a tile still holds only in
        // memory is stored later, into the next day; so is what came after the cash-up.
        s_.recebido_por_guardar = qint32(std::max<qint64>(0, s_.recebido_por_guardar - b.unsavedTaken));
        s_.recebido_a_parte = qint32(std::max<qint64>(0, s_.recebido_a_parte - b.unsavedTaken));
        s_.total_recebido = qint32(b.receivedLeft) + s_.recebido_por_guardar;
    }
    problems << b.problems;
    // Written behind the tickets and the polling; the writer tells when it is done.
    if (host_.workbook) host_.workbook->request(host_.dataFolder, host_.idioma);
    co_await printTickets(b, problems);
}

QCoro::Task<QStringList> CashUp::resolveAndBook()
{
    QStringList problems;
    for (Journal& j : openJournals()) {
        co_await resolveUncertain(j);
        const Booking b = book(j, host_.idioma);
        co_await afterBooking(b, problems);
    }
    co_return problems;
}

QCoro::Task<QStringList> CashUp::recover()
{
    QStringList told;
    try {
        if (openJournals().empty()) co_return QStringList();
        told << tr4({"Um fecho interrompido foi recuperado: os contadores apagados foram lançados.",
                     "An interrupted cash-up was recovered: the counters that were cleared have been booked.",
                     "Se recuperó un cierre interrumpido: los contadores borrados fueron registrados.",
                     "Une clôture interrompue a été récupérée: les compteurs effacés ont été comptabilisés."},
                    host_.idioma);
        told << co_await resolveAndBook();
    } catch (const db::DbError& e) {
        told << e.message();
    }
    co_return told;
}

QCoro::Task<bool> CashUp::run()
{
    if (refused()) {
        refusal();
        ending_ = Ending::Refused;
        co_return false;
    }
    if (host_.showConfirmation) host_.showConfirmation();
    co_await pause(timing_.startPauseMs);

    QStringList problems;
    bool journaled = false;
    try {
        // A cash-up cut off before is settled first: read back, never cleared again.
        problems << co_await resolveAndBook();
        // A device whose earlier clear is still unknown is not cleared again: a second clear
        // would leave nothing to judge the first one by.
        QSet<QString> unresolved;
        for (const Journal& open : openJournals())
            for (const JournalDevice& dev : open.devices)
                if (dev.incertos) unresolved.insert(dev.tipo() + dev.endereco);

        std::vector<DeviceReading> devices;
        QStringList silent;
        int namedSilent = 0;
        for (int attempt = 0;; ++attempt) {
            devices = activeDevices();
            findInstallationRows(devices);
            bool ok = true;
            for (DeviceReading& d : devices) {
                const bool read = co_await readDevice(d);
                if (!read) {
                    if (!silent.contains(deviceName(d, host_.idioma))) silent << deviceName(d, host_.idioma);
                    ok = false;
                    break;
                }
            }
            if (ok) {
                // Nothing may be cleared under a game that started meanwhile.
                const PlayCheck check = co_await playCheck(devices);
                if (check.refusal) {
                    problems << *check.refusal;
                    ending_ = Ending::GameStarted;
                    tell(problems);
                    endSteps();
                    co_return true;
                }
                if (!check.failedRead) break;
                silent << tr4({"um contador de mesa", "a table timer", "un contador de mesa", "un compteur de table"},
                              host_.idioma);
            }
            if (attempt >= timing_.maxRestarts) {
                problems << tr4({"O fecho não foi feito: não responderam %1. Nada foi apagado nem lançado.",
                                 "The cash-up was not done: %1 did not answer. Nothing was cleared or booked.",
                                 "El cierre no se hizo: no respondieron %1. Nada fue borrado ni registrado.",
                                 "La clôture n'a pas été faite: %1 n'ont pas répondu. Rien n'a été effacé ni comptabilisé."},
                                host_.idioma).arg(silent.join(QStringLiteral(", ")));
                ending_ = Ending::ReadsFailed;
                tell(problems);
                endSteps();
                co_return true;
            }
            // Named at once: without a word the operator only sees the question come back.
            if (silent.size() > namedSilent) {
                namedSilent = int(silent.size());
                QStringList named;
                named << tr4({"Não responderam: %1. O fecho vai tentar de novo.", "%1 did not answer. The cash-up will try again.",
                              "No respondieron: %1. El cierre lo intentará de nuevo.", "%1 n'ont pas répondu. La clôture va réessayer."},
                             host_.idioma).arg(silent.join(QStringLiteral(", ")));
                tell(named);
            }
            // The attempt is given up and started again on a fresh confirmation screen.
            if (host_.closeConfirmation) host_.closeConfirmation();
            if (host_.showConfirmation) host_.showConfirmation();
        }

        bool comMesas = false;
        bool comMaquinas = false;
        for (const DeviceReading& d : devices) (d.kind == Kind::Table ? comMesas : comMaquinas) = true;
        Journal j = openJournal(carimbo(), comMesas, comMaquinas, devices);
        journaled = true;
        // All tables are cleared before the machines. Each device's outcome is committed with
        // the start of the next one's clear, on one connection held for the whole clearing.
        {
            std::vector<JournalDevice*> order;
            for (Kind k : {Kind::Table, Kind::Machine})
                for (JournalDevice& d : j.devices)
                    if (d.kind == k) order.push_back(&d);
            db::Db journal(QString::fromLatin1(db::kComunicacao));
            JournalDevice* ended = nullptr;
            std::pair<int, int> outcome{0, 0};
            for (JournalDevice* d : order) {
                if (unresolved.contains(d->tipo() + d->endereco)) {
                    problems << tr4(kLeftInDevice, host_.idioma).arg(deviceName(*d, host_.idioma));
                    continue;
                }
                if (d->kind == Kind::Table) {
                    // Looked at again right before its clear: a game may have started and ended since.
                    const Look look = co_await lookAt(*d);
                    if (look != Look::Clear) {
                        if (look != Look::Unknown) problems << refusalText(d, look == Look::Owed);
                        problems << tr4(kLeftInDevice, host_.idioma).arg(deviceName(*d, host_.idioma));
                        continue;
                    }
                }
                recordClearing(journal, ended, outcome.first, outcome.second, d, allBits(counterCount(d->kind)));
                outcome = co_await clearDevice(*d);
                ended = d;
            }
            if (ended) recordClearing(journal, ended, outcome.first, outcome.second, nullptr, 0);
        }
        // A clear whose reply was lost is read back now, before play can add to the counter.
        co_await settleUncertain(j);
        const Booking b = book(j, host_.idioma);
        co_await afterBooking(b, problems);
        ending_ = Ending::Booked;
    } catch (const db::DbError& e) {
        problems << e.message();
        if (journaled)
            problems << tr4({"Os valores lidos ficaram no diário do fecho e serão lançados no próximo arranque.",
                             "The values read are kept in the cash-up journal and will be booked at the next start.",
                             "Los valores leídos quedan en el diario del cierre y se registrarán en el próximo arranque.",
                             "Les valeurs lues restent dans le journal de clôture et seront comptabilisées au prochain démarrage."},
                            host_.idioma);
        ending_ = Ending::DatabaseFailed;
    }
    tell(problems);
    endSteps();
    co_return true;
}

} // namespace zozi::cashup
