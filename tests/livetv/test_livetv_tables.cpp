// The live screen's database: shipped on first start, read with its conversions, and a
// missing or broken file gives empty lists and start values instead of a crash.
#include "livetv/tables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace zozi;
using namespace zozi::livetv;

namespace {
// Runs one statement on a connection of its own that closes when the call returns. The database
// name is resolved against the current directory, so init() must have moved into the temporary one
// first, and the tables must already exist.
void exec(const QString& sql, const QVariantList& binds = {})
{
    db::Db(QString::fromLatin1(kDbLivetv)).exec(sql, binds);
}
} // namespace

// The tests share nothing but the temporary directory. Reading and writing go through the free
// functions of the live screen's tables, which find the database through the current directory.
class TestLivetvTables : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;

private slots:
    // Qt Test calls this before each test function and again before each data row, so a row never
    // sees the database left by the row before it.
    void init()
    {
        // Replacing the pointer destroys the previous QTemporaryDir, which removes its directory
        // together with the database in it.
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir::setCurrent(dir->path()));
    }

    void firstStartShipsTheSettingsAndLists()
    {
        QCOMPARE(prepareDatabase(), QString());
        QCOMPARE(prepareDatabase(), QString()); // a second start adds nothing
        QStringList problems;
        const LiveConfig c = readConfig(&problems);
        QCOMPARE(problems, QStringList());
        QCOMPARE(c.Visualizacao, QStringLiteral("Imagens"));
        QCOMPARE(c.tempoRotacaoMs, 5000);
        QCOMPARE(c.pub_activo, false);
        // Two messages after two calls of prepareDatabase(): had the second call inserted the
        // shipped rows again, there would be more.
        QCOMPARE(readList(List::Mensagens).size(), 2);
        for (List l : {List::Videos, List::Imagens, List::Publicidade}) QVERIFY(readList(l).isEmpty());
        QVERIFY(readTvChannels().empty());
    }

    void conversions_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<qlonglong>("whole");   // -1: not a number
        QTest::addColumn<qlonglong>("millis");  // -1: not a number
        QTest::newRow("number") << QVariant(7) << 7LL << 7000LL;
        QTest::newRow("text") << QVariant(QStringLiteral("3")) << 3LL << 3000LL;
        // The comma is read as a decimal point. 2.5 lies halfway between 2 and 3 and goes to the
        // even 2, while the milliseconds come from the unrounded value: 2.5 x 1000 = 2500.
        QTest::newRow("decimal comma, half to even") << QVariant(QStringLiteral("2,5")) << 2LL << 2500LL;
        QTest::newRow("half to even upwards") << QVariant(QStringLiteral("3.5")) << 4LL << 3500LL;
        QTest::newRow("rounds to nearest") << QVariant(QStringLiteral("1,9")) << 2LL << 1900LL;
        // 0.0015 s is 1.5 ms and the fraction is cut off, giving 1. Rounding half to even, as for
        // whole numbers, would give 2 here.
        QTest::newRow("whole part of the millis") << QVariant(QStringLiteral("0,0015")) << 0LL << 1LL;
        QTest::newRow("spaces around") << QVariant(QStringLiteral(" 8 ")) << 8LL << 8000LL;
        QTest::newRow("empty") << QVariant(QString()) << -1LL << -1LL;
        QTest::newRow("null") << QVariant() << -1LL << -1LL;
        QTest::newRow("word") << QVariant(QStringLiteral("cinco")) << -1LL << -1LL;
    }
    void conversions()
    {
        QFETCH(QVariant, stored);
        QFETCH(qlonglong, whole);
        QFETCH(qlonglong, millis);
        // Both conversions return an optional. value_or(-1) turns "no value" into the -1 of the
        // table, which is unambiguous because no row stores a negative number.
        QCOMPARE(wholeNumber(stored).value_or(-1), whole);
        QCOMPARE(millisFromSeconds(stored).value_or(-1), millis);
    }

    // Settings as typed into the row, and what the live screen takes from them.
    void configRow_data()
    {
        // A row changes one field of the shipped settings; the other expected columns keep the
        // shipped values: 5000 ms rotation, 5 minutes, 10 seconds and sponsors off. The last
        // column says whether readConfig() must report a problem.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("rotationMs");
        QTest::addColumn<int>("pubMinutes");
        QTest::addColumn<int>("pubSeconds");
        QTest::addColumn<bool>("pubOn");
        QTest::addColumn<bool>("logged");
        const QString rot = QStringLiteral("tempo_rotacao"), pub = QStringLiteral("tempo_pub"),
                      dur = QStringLiteral("duracao_pub"), on = QStringLiteral("pub_activo");
        QTest::newRow("rotation as text") << rot << QVariant(QStringLiteral("3")) << 3000 << 5 << 10 << false << false;
        QTest::newRow("rotation 8 s") << rot << QVariant(8) << 8000 << 5 << 10 << false << false;
        QTest::newRow("rotation 0: never") << rot << QVariant(0) << 0 << 5 << 10 << false << false;
        // Above 65 s the timer still gets it: long settings are applied, not dropped.
        QTest::newRow("rotation 70 s applied") << rot << QVariant(70) << 70000 << 5 << 10 << false << false;
        // An empty field quietly gives the start value, while the text in the next row gives the
        // same 5000 ms but is reported.
        QTest::newRow("rotation empty") << rot << QVariant(QString()) << 5000 << 5 << 10 << false << false;
        QTest::newRow("rotation not a number") << rot << QVariant(QStringLiteral("x")) << 5000 << 5 << 10 << false << true;
        QTest::newRow("rotation negative") << rot << QVariant(-4) << 5000 << 5 << 10 << false << true;
        // 4000 s would be 4,000,000 ms, more than the 3,600,000 of an hour. The setting is not cut
        // down to the limit; it falls back to 5000 ms and is reported.
        QTest::newRow("rotation beyond an hour") << rot << QVariant(4000) << 5000 << 5 << 10 << false << true;
        QTest::newRow("sponsor every 2 minutes") << pub << QVariant(QStringLiteral("2")) << 5000 << 2 << 10 << false << false;
        QTest::newRow("sponsor interval rounds") << pub << QVariant(QStringLiteral("1,6")) << 5000 << 2 << 10 << false << false;
        // An interval out of range becomes 0, not the shipped 5 minutes, unlike the rotation,
        // which falls back to its usual 5000 ms.
        QTest::newRow("sponsor interval too long") << pub << QVariant(5000) << 5000 << 0 << 10 << false << true;
        QTest::newRow("sponsor shows 40 s") << dur << QVariant(QStringLiteral("40")) << 5000 << 5 << 40 << false << false;
        // The flag may be stored as text or as a number; True and 1 both switch the sponsors on.
        QTest::newRow("sponsors on as text") << on << QVariant(QStringLiteral("True")) << 5000 << 5 << 10 << true << false;
        QTest::newRow("sponsors on as number") << on << QVariant(1) << 5000 << 5 << 10 << true << false;
        QTest::newRow("sponsors off as text") << on << QVariant(QStringLiteral("False")) << 5000 << 5 << 10 << false << false;
    }
    void configRow()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, stored);
        QFETCH(int, rotationMs);
        QFETCH(int, pubMinutes);
        QFETCH(int, pubSeconds);
        QFETCH(bool, pubOn);
        QFETCH(bool, logged);
        QCOMPARE(prepareDatabase(), QString());
        writeConfigValue(field, stored);
        QStringList problems;
        const LiveConfig c = readConfig(&problems);
        QCOMPARE(c.tempoRotacaoMs, rotationMs);
        QCOMPARE(c.tempo_pub, pubMinutes);
        QCOMPARE(c.duracao_pub, pubSeconds);
        QCOMPARE(c.pub_activo, pubOn);
        QCOMPARE(!problems.isEmpty(), logged);
    }

    void displayModeIsKeptAsStored()
    {
        QCOMPARE(prepareDatabase(), QString());
        writeConfigValue(QStringLiteral("Visualizacao"), QStringLiteral("videos "));
        // The trailing space must survive the round trip: readConfig() neither trims nor checks
        // the mode.
        QCOMPARE(readConfig().Visualizacao, QStringLiteral("videos "));
    }

    // Damage of every kind: the readers give start values and empty lists, never throw,
    // and say what went wrong.
    void unusableFile_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("sql");        // run on a freshly shipped file
        QTest::newRow("missing file") << QByteArray() << QString();
        QTest::newRow("not a database") << QByteArray(4096, 'z') << QString();
        QTest::newRow("tables dropped") << QByteArray() << QStringLiteral("DROP TABLE config; DROP TABLE Videos");
        // Here the tables exist and config even has a row, but the expected columns are gone, so
        // the failure comes from the fields and not from a missing table.
        QTest::newRow("fields missing") << QByteArray()
                                        << QStringLiteral("DROP TABLE config; CREATE TABLE config (x TEXT); "
                                                          "INSERT INTO config VALUES ('a'); DROP TABLE Videos; "
                                                          "CREATE TABLE Videos (other TEXT)");
        QTest::newRow("empty config") << QByteArray() << QStringLiteral("DELETE FROM config; DELETE FROM Videos");
    }
    void unusableFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, sql);
        const QString file = QString::fromLatin1(kDbLivetv);
        if (!content.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
            f.close();
            // prepareDatabase() reports failure through its returned text, which is empty on
            // success.
            QVERIFY(!prepareDatabase().isEmpty());
        } else if (!sql.isEmpty()) {
            QCOMPARE(prepareDatabase(), QString());
            // The script is cut at "; " and each piece runs as a separate statement, so that
            // separator must not occur inside a statement or a quoted value.
            for (const QString& s : sql.split(QStringLiteral("; "))) exec(s);
        }
        QStringList problems;
        const LiveConfig c = readConfig(&problems);
        QCOMPARE(c.Visualizacao, QString());
        QCOMPARE(c.tempoRotacaoMs, 5000);
        // 0 is the value of a config that could not be read; the shipped row holds 5. This shows
        // that nothing was taken from the shipped settings.
        QCOMPARE(c.tempo_pub, 0);
        QCOMPARE(c.pub_activo, false);
        // The same list collects the problems of both reads, so the check below is met when either
        // of them reports something.
        QVERIFY(readList(List::Videos, &problems).isEmpty());
        QVERIFY(!problems.isEmpty());
        // Reading never makes a file that was not there.
        if (content.isEmpty() && sql.isEmpty()) QVERIFY(!QFile::exists(file));
    }

    void listsKeepStoredOrderAndSkipNulls()
    {
        QCOMPARE(prepareDatabase(), QString());
        // The names are deliberately not in alphabetical order, so a read that sorted them would
        // fail.
        writeList(List::Imagens, {QStringLiteral("c.png"), QStringLiteral("a.png"), QStringLiteral("b.png")});
        // The NULL is inserted by plain SQL and followed by another row, which shows that reading
        // skips it and goes on instead of stopping there.
        exec(QStringLiteral("INSERT INTO imagens (link) VALUES (NULL)"));
        exec(QStringLiteral("INSERT INTO imagens (link) VALUES ('d.png')"));
        QCOMPARE(readList(List::Imagens),
                 QStringList({QStringLiteral("c.png"), QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("d.png")}));
        // A null QString handed to writeList() comes back as an empty entry, unlike the NULL row
        // above. The new list also replaces the two shipped messages instead of adding to them.
        writeList(List::Mensagens, {QStringLiteral("um"), QString()});
        QCOMPARE(readList(List::Mensagens), QStringList({QStringLiteral("um"), QString()}));
    }

    void configWritesOnlyKnownFields()
    {
        QCOMPARE(prepareDatabase(), QString());
        // SQL cannot bind a column name as a parameter, so a name that is not a known field has to
        // be refused with DbError. The config table is still there for the steps below.
        QVERIFY_THROWS_EXCEPTION(db::DbError, writeConfigValue(QStringLiteral("x = 1; DROP TABLE config; --"), 1));
        exec(QStringLiteral("DELETE FROM config"));
        writeConfigValue(QStringLiteral("tempo_pub"), QStringLiteral("3")); // an empty table gets its row
        QCOMPARE(readConfig().tempo_pub, 3);
    }

    void tvAddressComesFromTheChosenChannel_data()
    {
        QTest::addColumn<QString>("canal");
        QTest::addColumn<QString>("address");
        QTest::newRow("chosen channel") << "Desporto" << "http://127.0.0.1:1/desporto.ts";
        QTest::newRow("first of two with the name") << "Dup" << "rtsp://host/one";
        QTest::newRow("unknown channel: configured address") << "Outro" << "http://fallback/tv";
        QTest::newRow("no channel: configured address") << "" << "http://fallback/tv";
        QTest::newRow("channel without a link") << "Vazio" << "http://fallback/tv";
    }
    void tvAddressComesFromTheChosenChannel()
    {
        QFETCH(QString, canal);
        QFETCH(QString, address);
        QCOMPARE(prepareDatabase(), QString());
        // The order of insertion matters: both rows named Dup match the chosen channel, and the
        // first one stored must win.
        for (const auto& [nome, link] : std::vector<std::pair<QString, QString>>{
                 {QStringLiteral("Desporto"), QStringLiteral("http://127.0.0.1:1/desporto.ts")},
                 {QStringLiteral("Dup"), QStringLiteral("rtsp://host/one")},
                 {QStringLiteral("Dup"), QStringLiteral("rtsp://host/two")},
                 {QStringLiteral("Vazio"), QString()}})
            exec(QStringLiteral("INSERT INTO tv (nome, link, TIPO) VALUES (?, ?, '0')"), {nome, link});
        writeConfigValue(QStringLiteral("canal_tv"), canal);
        // The fallback address is set for every row, so the rows with a usable channel also prove
        // that the channel's link goes before it.
        writeConfigValue(QStringLiteral("endereco_tv"), QStringLiteral("http://fallback/tv"));
        QCOMPARE(tvAddress(readConfig()), address);
    }
};

// The guiless main creates a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(TestLivetvTables)
#include "test_livetv_tables.moc"
