// Where the players' window goes: never over the counter's screen.
#include "common/secondscreen.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace zozi;

class TestSecondScreen : public QObject {
    Q_OBJECT
private slots:
    void pick_data()
    {
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("counter");
        QTest::addColumn<QList<bool>>("sameDesktop");
        QTest::addColumn<int>("expected");
        const QRect left(0, 0, 1024, 768), right(1024, 0, 1280, 1024), below(0, 768, 1920, 1080);
        QTest::newRow("one monitor") << QList<QRect>{left} << left << QList<bool>{} << -1;
        QTest::newRow("counter on the first") << QList<QRect>{left, right} << left << QList<bool>{} << 1;
        QTest::newRow("counter on the second") << QList<QRect>{left, right} << right << QList<bool>{} << 0;
        QTest::newRow("mirrored monitors") << QList<QRect>{left, left} << left << QList<bool>{} << -1;
        QTest::newRow("third one below") << QList<QRect>{left, left, below} << left << QList<bool>{} << 2;
        QTest::newRow("no monitor") << QList<QRect>{} << left << QList<bool>{} << -1;
        // Two X screens each have their own 0,0: the other one is a monitor of its own.
        QTest::newRow("second X screen at 0,0") << QList<QRect>{left, left} << left << QList<bool>{true, false} << 1;
        QTest::newRow("second X screen, counter on it") << QList<QRect>{left, left} << left << QList<bool>{false, true} << 0;
        QTest::newRow("mirrored siblings") << QList<QRect>{left, left} << left << QList<bool>{true, true} << -1;
    }
    void pick()
    {
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, counter);
        QFETCH(QList<bool>, sameDesktop);
        QFETCH(int, expected);
        QCOMPARE(secondscreen::pick(screens, counter, sameDesktop), expected);
    }

    // This run has the two monitors its main() configured: the players' window fills the one
    // the counter is not on.
    void fillsTheOtherMonitor()
    {
        const QList<QScreen*> screens = QGuiApplication::screens();
        QCOMPARE(screens.size(), 2);
        QWidget counter;
        counter.setGeometry(screens[0]->geometry().adjusted(0, 0, -100, -100));
        counter.show();
        QWidget players;
        secondscreen::keepApart(&players, &counter);
        QVERIFY(players.isVisible());
        QCOMPARE(players.geometry(), screens[1]->geometry());
        QVERIFY(!players.geometry().intersects(counter.geometry()));

        // The trial window is for a single monitor only: with two, the second is used as ever.
        QWidget trial(nullptr, Qt::Window | Qt::FramelessWindowHint);
        secondscreen::keepApart(&trial, &counter, true);
        QVERIFY(trial.isVisible());
        QCOMPARE(trial.geometry(), screens[1]->geometry());
        QVERIFY(trial.windowFlags() & Qt::FramelessWindowHint);
    }

    // On one monitor: a framed window of its own in a corner, never the whole screen.
    void trialWindowOnOneMonitor_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("1024x768") << QRect(0, 0, 1024, 768) << QRect(512, 480, 512, 288);
        QTest::newRow("1920x1040 below a panel") << QRect(0, 40, 1920, 1040) << QRect(960, 540, 960, 540);
    }
    void trialWindowOnOneMonitor()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        QCOMPARE(secondscreen::trialGeometry(available), expected);
    }
};

// Two monitors side by side, through the headless platform's configuration file.
int main(int argc, char** argv)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)) return 1;
    f.write(R"({"screens": [
        {"name": "counter", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "dpr": 1},
        {"name": "players", "x": 1024, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96, "dpr": 1}]})");
    f.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toLocal8Bit());
    QApplication app(argc, argv);
    TestSecondScreen t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_secondscreen.moc"
