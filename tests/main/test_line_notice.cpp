// The main screen's line notice against a hall whose devices fall silent while the port stays
// open (a cable cut behind a working adapter), with the players' screen up beside it.
#include "common/language.h"
#include "support/program_fixture.h"

#include <QLabel>

using namespace zozi;
using namespace zozi::testing;

class TestLineNotice : public QObject {
    Q_OBJECT

private slots:
    void silentDevices_data()
    {
        QTest::addColumn<QStringList>("silent");
        QTest::addColumn<bool>("told");
        QStringList every;
        for (int n : {1, 2})
            every << sim::Simulator::tableTimerSerial(n) << sim::Simulator::tableDisplaySerial(n)
                  << sim::Simulator::tableLightSerial(n);
        every << sim::Simulator::machineSerial(1);
        QTest::newRow("every device") << every << true;
        // The others still answer: one table switched off is not a cut line.
        QTest::newRow("one table's timer") << QStringList{sim::Simulator::tableTimerSerial(1)} << false;
    }
    void silentDevices()
    {
        QFETCH(QStringList, silent);
        QFETCH(bool, told);
        ProgramRun run({1, 2}, {1});
        QVERIFY(run.start(2, 1));
        QVERIFY(run.ticks(2));
        Link& link = run.program->link();
        link.timing().afterWaitMs = 0;
        link.timing().replyTimeoutMs = 100;
        link.timing().silentBusMs = 1500;
        // Made the first time there is something to say.
        auto shown = [&] {
            auto* notice = run.main().Text1->findChild<QLabel*>(QStringLiteral("Label_linha"));
            return notice && notice->isVisible();
        };
        QVERIFY(!shown());

        const QDateTime armedAt = QDateTime::currentDateTime();
        QElapsedTimer armed;
        armed.start();
        for (const QString& sn : silent) QVERIFY(run.hall.sim.setFault(sn, {sim::FaultKind::Silent, -1}));
        if (!told) {
            // A tick that ended well after silence would have been told proves it was not.
            bool late = false;
            QObject::connect(&run.main().poller(), &Poller::tickFinished, &run.main(),
                             [&] { late = late || armed.elapsed() > 2 * link.timing().silentBusMs; });
            QTRY_VERIFY_WITH_TIMEOUT(late, 30000);
            QVERIFY(run.state().mesas[0].timeouts_contador > 0);
            QVERIFY(!shown());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 30000);
        auto* notice = run.main().Text1->findChild<QLabel*>(QStringLiteral("Label_linha"));
        QVERIFY(link.isOpen() && !link.lineDown());
        // Since the last answer, which came right before the devices fell silent.
        const QDateTime since = link.lastAnswer();
        QVERIFY2(since >= armedAt.addSecs(-3) && since <= armedAt.addSecs(1), qPrintable(since.toString()));
        const QString at = since.toString(QStringLiteral("HH:mm:ss"));
        QCOMPARE(notice->text(),
                 QStringLiteral("Nenhum dispositivo responde desde %1: os valores das mesas são dessa hora").arg(at));
        // Said whole in every language on the message line.
        MainContext& ctx = run.main().context();
        for (int idioma = 0; idioma < 4; ++idioma) {
            ctx.idioma = idioma;
            run.main().applyLanguage();
            QVERIFY2(notice->text().contains(at), qPrintable(notice->text()));
            QVERIFY2(notice->fontMetrics().horizontalAdvance(notice->text()) <= notice->contentsRect().width(),
                     qPrintable(notice->text()));
        }
        ctx.idioma = 0;
        run.main().applyLanguage();

        // The first answer takes it away.
        QVERIFY(run.hall.sim.clearFaults());
        QTRY_VERIFY_WITH_TIMEOUT(!shown(), 30000);
        QVERIFY(!link.busSilent());
        QVERIFY(run.ticks(1));
        QVERIFY(!shown());
    }

    // Many silent devices and one that answers: a pass over them lasts longer than the silence
    // allowed, yet one device answers in every pass, so the line is not cut. Once that device
    // falls silent too, the notice comes with the time of its last answer.
    void oneDeviceStillAnswering()
    {
        QList<int> tables;
        for (int n = 1; n <= 8; ++n) tables << n;
        ProgramRun run(tables, {});
        QVERIFY(run.start(8, 0));
        QVERIFY(run.ticks(2));
        Link& link = run.program->link();
        link.timing().afterWaitMs = 0;
        link.timing().replyTimeoutMs = 100;
        link.timing().silentBusMs = 600;
        QDateTime lastGreen;
        QObject::connect(&link, &Link::ledChanged, &run.main(), [&](bool green) {
            if (green) lastGreen = QDateTime::currentDateTime();
        });
        int toldSilent = 0;
        QObject::connect(&link, &Link::silenceChanged, &run.main(), [&](bool silent) { toldSilent += silent; });
        const QString answering = sim::Simulator::tableTimerSerial(1);
        for (int n : tables)
            for (const QString& sn : {sim::Simulator::tableTimerSerial(n), sim::Simulator::tableDisplaySerial(n),
                                      sim::Simulator::tableLightSerial(n)})
                if (sn != answering) QVERIFY(run.hall.sim.setFault(sn, {sim::FaultKind::Silent, -1}));
        // Whole passes, each longer than the silence allowed (7 timers, 2 reads each at least).
        QElapsedTimer pass;
        qint64 longest = 0;
        QObject::connect(&run.main().poller(), &Poller::tickFinished, &run.main(), [&] {
            if (pass.isValid()) longest = std::max(longest, pass.elapsed());
            pass.start();
        });
        QVERIFY(run.ticks(4, 60000));
        QVERIFY2(longest > link.timing().silentBusMs, qPrintable(QString::number(longest)));
        QCOMPARE(toldSilent, 0);
        QVERIFY(!link.busSilent());

        QVERIFY(run.hall.sim.setFault(answering, {sim::FaultKind::Silent, -1}));
        QTRY_VERIFY_WITH_TIMEOUT(link.busSilent(), 60000);
        QCOMPARE(toldSilent, 1);
        // The time of the last answer, not of any later moment.
        QVERIFY2(qAbs(link.lastAnswer().msecsTo(lastGreen)) < 500,
                 qPrintable(link.lastAnswer().toString(Qt::ISODateWithMs) + QStringLiteral(" / ")
                            + lastGreen.toString(Qt::ISODateWithMs)));
        auto* notice = run.main().Text1->findChild<QLabel*>(QStringLiteral("Label_linha"));
        QVERIFY(notice && notice->isVisible());
        QVERIFY2(notice->text().contains(link.lastAnswer().toString(QStringLiteral("HH:mm:ss"))), qPrintable(notice->text()));
    }
};

QTEST_MAIN(TestLineNotice)
#include "test_line_notice.moc"
