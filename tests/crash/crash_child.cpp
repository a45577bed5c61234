// The real program for the crash test, with the test build's crash points: it takes the
// payment of table 1 as the operator would and ends once the money has settled. The crash
// test kills it at a named point (ZOZI_CRASH_AT) and starts it again on the same data folder.
//   crash_child <data folder> <port> <pdf folder> pay|settle|wait|cashup
// pay: pays the game waiting at table 1. settle: prints receipts left unprinted and pays a
// game still owed. wait: leaves the games unpaid and writes "owed" into the data folder once
// the first is asked for, "counted" once the next game started over it has counted it as
// received, and "owed-2" once the next game is asked for in its turn. cashup: asks for
// the cash-up once the hall has been read, and ends with 0 when it was booked, 4 when not.
// Each ends with 0 once nothing is pending, 3 when that does not happen.
#include "common/db.h"
#include "program/program.h"
#include "main/receipt.h"
#include "main/usercontrol1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>

using namespace zozi;

namespace {
int count(const char* file, const char* sql)
{
    try {
        return db::Db(QString::fromLatin1(file)).scalar(QString::fromLatin1(sql)).toInt();
    } catch (const db::DbError&) {
        return -1;
    }
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) return 2;
    ProgramOptions o;
    o.dataFolder = args[1];
    o.splashMs = 0;
    o.devicePaths = {{1, args[2]}};
    const QString pdfs = args[3];
    const bool settle = args[4] == QLatin1String("settle");
    const bool wait = args[4] == QLatin1String("wait");
    const bool cashUp = args[4] == QLatin1String("cashup");

    Program program(o);
    int quietTicks = 0;
    bool paid = false;
    bool counted = false;
    bool askedAgain = false;
    QObject::connect(&program, &Program::mainScreenShown, &program, [&] {
        Form_contadores& main = *program.mainScreen();
        main.receiptPrinter().usePdfFolder(pdfs);
        UserControl1* tile = main.Mesa(0);
        tile->setPaymentWaits(300, 300);
        if (settle && !main.waitingReceipts.empty()) main.printWaitingReceipts();
        auto* pay = tile->findChild<QPushButton*>(QStringLiteral("Command_pagar"));
        auto* watch = new QTimer(&main);
        Form_contadores* screen = &main;
        if (cashUp) {
            main.cashUpTiming.startPauseMs = 0;
            main.cashUpTiming.ticketWaitMs = 0;
            main.lastCashUpEnding = cashup::Ending(-1);
        }
        QObject::connect(watch, &QTimer::timeout, &main, [&, screen, pay, watch] {
            if (cashUp) {
                SharedState& st = program.state();
                if (!paid && screen->poller().ticks() >= 2) {
                    paid = true;
                    st.pedido_fecho = true;
                } else if (paid && !st.pedido_fecho && !st.fecho_em_curso && int(screen->lastCashUpEnding) != -1) {
                    watch->stop();
                    QApplication::exit(screen->lastCashUpEnding == cashup::Ending::Booked ? 0 : 4);
                }
                return;
            }
            if (wait) {
                auto mark = [&](const char* name) { QFile(QDir(o.dataFolder).filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly); };
                if (!pay->isHidden() && !paid) {
                    paid = true; // seen: from now on the money must settle
                    mark("owed");
                } else if (paid && !counted && pay->isHidden()) {
                    counted = true;
                    mark("counted");
                } else if (counted && !askedAgain && !pay->isHidden()) {
                    askedAgain = true;
                    mark("owed-2");
                }
            } else if (!pay->isHidden() && pay->isEnabled() && (settle || !paid)) {
                paid = true;
                pay->click();
                quietTicks = 0;
                return;
            }
            // Paying waits for its game; settling may find nothing left to do.
            // A few whole ticks first: a game still owed shows only once its timer was read.
            const bool settled = (settle || paid) && screen->poller().ticks() >= 4
                                 && program.state().pagamento_enviado[0] && pay->isHidden()
                                 && count(db::kComunicacao, "SELECT count(*) FROM PagamentosPendentes") == 0
                                 && count(db::kComunicacao, "SELECT count(*) FROM TaloesPorImprimir") == 0
                                 && count(db::kComunicacao, "SELECT count(*) FROM RecebidoPorGuardar") == 0
                                 && count(db::kComunicacao, "SELECT count(*) FROM MesasEmDivida WHERE contado<>0") == 0;
            quietTicks = settled ? quietTicks + 1 : 0;
            if (quietTicks >= 10) {
                watch->stop();
                QApplication::exit(0);
            }
        });
        watch->start(100);
    });
    QString error;
    if (!program.start(&error)) return 2;
    QTimer::singleShot(30000, &app, [] { QApplication::exit(3); });
    return app.exec();
}
