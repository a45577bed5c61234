// The tariff screen's device runs end through their own code, whatever breaks under them: the
// screen is told which timer failed, and the line and the polling are given back.
#include "support/program_fixture.h"
#include "tariffs/tariffruns.h"

#include <QSignalSpy>
#include <stdexcept>

using namespace zozi;
using namespace zozi::testing;

Q_DECLARE_METATYPE(TariffRuns::Step)

class TestTariffRuns : public QObject {
    Q_OBJECT
private slots:
    void runsEndWhateverBreaks_data()
    {
        QTest::addColumn<bool>("program");
        QTest::addColumn<bool>("linkGoes");   // else the exchange throws
        QTest::addColumn<TariffRuns::Step>("step");
        QTest::newRow("programming, an exchange throws") << true << false << TariffRuns::Step::Unexpected;
        QTest::newRow("reading, an exchange throws") << false << false << TariffRuns::Step::Unexpected;
        QTest::newRow("programming, the link goes during the state read") << true << true << TariffRuns::Step::StateRead;
    }
    void runsEndWhateverBreaks()
    {
        QFETCH(bool, program);
        QFETCH(bool, linkGoes);
        QFETCH(TariffRuns::Step, step);
        ProgramRun run({1}, {});
        QVERIFY(run.start(1, 0));
        QVERIFY(run.ticks(1));
        Poller& poller = run.main().poller();
        // A link of its own when it is to go: the program's stays.
        QPointer<Link> link = linkGoes ? new Link(run.state()) : &run.program->link();
        TariffRuns runs(run.state(), link, &poller);
        timerprog::Exchange broken = [&](QString, std::uint8_t, std::uint8_t, std::uint8_t,
                                         std::string) -> QCoro::Task<timerprog::Answer> {
            if (!linkGoes) throw std::runtime_error("port gone");
            delete link.data();
            co_return timerprog::Answer::Silent;
        };
        runs.setExchange(broken);
        const registo_mesa& m = run.state().mesas[0];
        const TariffRuns::Target t{0, m.numero, m.endereco, m.endereco_disp, m.activo_disp};

        QList<TariffRuns::Failure> failures;
        bool ended = false;
        bool ok = true;
        connect(&runs, &TariffRuns::programDone, this,
                [&](TariffRuns::End end, const QList<TariffRuns::Target>&, const QList<TariffRuns::Failure>& f) {
                    ended = true;
                    ok = end == TariffRuns::End::Done;
                    failures = f;
                });
        connect(&runs, &TariffRuns::readDone, this, [&](bool r, const prices::Set&, const QList<TariffRuns::Failure>& f) {
            ended = true;
            ok = r;
            failures = f;
        });
        QVERIFY(program ? runs.program({t}, prices::Set{}, false) : runs.read(t));
        QTRY_VERIFY(ended);
        QVERIFY(!ok);
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures[0].step, step);
        QCOMPARE(failures[0].target.endereco, m.endereco);
        QVERIFY(!runs.running());
        QVERIFY(poller.running() && !poller.held());
        // The tick may have the line by now, never the run; and the tick gets it again.
        QVERIFY(run.program->link().lineOwner() != &runs);
        QVERIFY(run.ticks(1));
        if (linkGoes) delete link.data();
    }
};

QTEST_MAIN(TestTariffRuns)
#include "test_tariff_runs.moc"
