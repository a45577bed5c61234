// The data folder's databases: created on first start with their rows, and a broken file
// reported by name instead of crashing the program or blaming the serial port.
#include "cashup/report_tables.h"
#include "tournament/tables.h"
#include "common/db.h"
#include "install/linksettings.h"
#include "program/startup.h"
#include "support/program_fixture.h"

#include <QFile>

using namespace zozi;

namespace {
int count(const char* file, const QString& sql)
{
    return db::Db(QString::fromLatin1(file)).scalar(sql).toInt();
}
} // namespace

class TestDb : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void init()
    {
        dir.~QTemporaryDir();
        new (&dir) QTemporaryDir;
        QVERIFY(QDir::setCurrent(dir.path()));
    }

    void firstStartCreatesEveryDatabaseOnce()
    {
        QCOMPARE(prepareDatabases(), QString());
        QCOMPARE(prepareDatabases(), QString()); // a second start adds nothing
        for (const char* f : {db::kConfig, db::kComunicacao, db::kTarifas, db::kTaloes})
            QVERIFY2(QFile::exists(QString::fromLatin1(f)), f);
        QCOMPARE(count(db::kComunicacao, QStringLiteral("SELECT count(*) FROM Parametros")), 1);
        QCOMPARE(count(db::kComunicacao, QStringLiteral("SELECT count(*) FROM Tbrecebido WHERE valor=0")), 1);
        QCOMPARE(count(db::kComunicacao, QStringLiteral("SELECT count(*) FROM PortasSerie")), 4);
        QCOMPARE(count(db::kComunicacao, QStringLiteral("SELECT count(*) FROM TbContadores")), 0);
        for (const char* t : {"TBValoresDiarios", "TBValoresDiariosMaq", "TBDatas", "TbFechoJornal", "TbFechoLeituras"})
            QCOMPARE(count(db::kComunicacao, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t))), 0);
        for (const char* t : {"TbContadores", "TbMaquinas"})
            QCOMPARE(count(cashup::kRptContadores, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t))), 0);
        for (const char* t : {"taloes", "valores"})
            QCOMPARE(count(cashup::kReports, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t))), 0);
        // The report queries find their rows by stamp and by time.
        QCOMPARE(count(db::kTaloes, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='historico_Data'")), 1);
        QCOMPARE(count(db::kComunicacao,
                       QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='TBValoresDiarios_Data'")), 1);
        QCOMPARE(count(db::kConfig, QStringLiteral("SELECT count(*) FROM user1 WHERE idioma='PT'")), 1);
        QCOMPARE(count(db::kTarifas, QStringLiteral("SELECT count(*) FROM lista_contadores")), 48);
        QCOMPARE(count(db::kTarifas, QStringLiteral("SELECT max(CONTADOR) FROM lista_contadores")), 48);
        QCOMPARE(count(tournament::kCampeonato, QStringLiteral("SELECT count(*) FROM torneio WHERE Mesa BETWEEN 1 AND 15")), 15);
        QCOMPARE(count(tournament::kCampeonato, QStringLiteral("SELECT count(*) FROM jogadores WHERE ID IN (1, 2)")), 2);
        // Files that hold money are journalled ahead and synced in full.
        for (const char* f : {db::kComunicacao, db::kTaloes}) {
            db::Db d(QString::fromLatin1(f));
            QCOMPARE(d.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
            QCOMPARE(d.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2);
        }
    }

    void brokenFilesAreNamed_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("createSql");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("not a database") << "comunicacao.db" << QByteArray(4096, 'x') << QString() << "comunicacao.db";
        QTest::newRow("table without its field") << "config.db" << QByteArray() << "CREATE TABLE user1 (id INTEGER PRIMARY KEY, idioma TEXT)"
                                                 << "user1";
    }
    void brokenFilesAreNamed()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, createSql);
        QFETCH(QString, mentions);
        if (!content.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        } else {
            db::Db(file).exec(createSql);
        }
        const QString message = prepareDatabases();
        QVERIFY2(message.contains(file), qPrintable(message));
        QVERIFY2(message.contains(mentions), qPrintable(message));
    }

    void programStartsWithABrokenDatabase()
    {
        testing::ProgramRun run({1}, {});
        QFile f(run.data.filePath(QStringLiteral("comunicacao.db")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        QVERIFY(run.start(0, 0));
        QTest::qWait(500); // whatever else tries the file meanwhile
        const QString shown = run.main().shownMessages.join('\n');
        QVERIFY2(shown.contains(QStringLiteral("comunicacao.db")), qPrintable(shown));
        // Said once, in the operator's words: what is wrong and what to do, no SQL.
        QVERIFY2(run.main().shownMessages.filter(QStringLiteral("comunicacao.db")).size() == 1, qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("cópia de segurança")), qPrintable(shown));
        QVERIFY(!shown.contains(QStringLiteral("SELECT")));
        QVERIFY(!shown.contains(QStringLiteral("Porta não disponivel!")));
        QVERIFY(!run.program->loadReport().databasesOk);
        QCOMPARE(QFile(run.data.filePath(QStringLiteral("comunicacao.db"))).size(), 4096); // left as it was
    }

    // A data folder the program has used keeps its money and its installation: a lost money
    // table, its row or a whole money file stops the start with the file's name and what to do.
    void existingFolderIsNeverMadeNew_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("damage");   // SQL, or "truncate"
        QTest::addColumn<QString>("named");
        QTest::newRow("Tbrecebido emptied") << "comunicacao.db" << "DELETE FROM Tbrecebido" << "Tbrecebido";
        QTest::newRow("zero-length comunicacao.db") << "comunicacao.db" << "truncate" << "cópia de segurança";
        QTest::newRow("historico dropped") << "taloes.db" << "DROP TABLE historico" << "historico";
        QTest::newRow("installation dropped") << "comunicacao.db" << "DROP TABLE TbContadores" << "TbContadores";
        QTest::newRow("pending payments dropped") << "comunicacao.db" << "DROP TABLE PagamentosPendentes"
                                                  << "PagamentosPendentes";
        QTest::newRow("day rows dropped") << "comunicacao.db" << "DROP TABLE TBValoresDiarios" << "TBValoresDiarios";
        QTest::newRow("machine day rows dropped") << "comunicacao.db" << "DROP TABLE TBValoresDiariosMaq"
                                                  << "TBValoresDiariosMaq";
        QTest::newRow("cash-up dates dropped") << "comunicacao.db" << "DROP TABLE TBDatas" << "TBDatas";
        QTest::newRow("cash-up journal dropped") << "comunicacao.db" << "DROP TABLE TbFechoJornal" << "TbFechoJornal";
        QTest::newRow("cash-up readings dropped") << "comunicacao.db" << "DROP TABLE TbFechoLeituras"
                                                  << "TbFechoLeituras";
    }
    void existingFolderIsNeverMadeNew()
    {
        QFETCH(QString, file);
        QFETCH(QString, damage);
        QFETCH(QString, named);
        QCOMPARE(prepareDatabases(), QString());
        if (damage == QLatin1String("truncate")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QFile::remove(file + QStringLiteral("-wal"));
            QFile::remove(file + QStringLiteral("-shm"));
        } else {
            db::Db(file).exec(damage);
        }
        const QString message = prepareDatabases();
        QVERIFY2(message.startsWith(file) && message.contains(named), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("cópia de segurança")), qPrintable(message));
        // Nothing was made afresh behind the operator's back.
        QCOMPARE(prepareDatabases(), message);
    }

    // A shipped single-row table that holds no money gets its row back.
    void settingsRowComesBack()
    {
        QCOMPARE(prepareDatabases(), QString());
        db::Db(QString::fromLatin1(db::kComunicacao)).exec(QStringLiteral("DELETE FROM Parametros"));
        QStringList notices;
        QCOMPARE(prepareDatabases(&notices), QString());
        QCOMPARE(count(db::kComunicacao, QStringLiteral("SELECT count(*) FROM Parametros")), 1);
        // Said once, naming the file and the table.
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices[0].startsWith(QStringLiteral("comunicacao.db: ")) && notices[0].contains(QStringLiteral("Parametros")),
                 qPrintable(notices[0]));
        notices.clear();
        QCOMPARE(prepareDatabases(&notices), QString());
        QVERIFY(notices.isEmpty());
    }

    // A damaged file is named in the operator's words, without SQL.
    void damageInTheOperatorsWords()
    {
        QCOMPARE(prepareDatabases(), QString());
        try {
            db::Db(QString::fromLatin1(db::kComunicacao)).exec(QStringLiteral("SELECT valor FROM NoSuchTable"));
            QFAIL("no error");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("comunicacao.db: ")), qPrintable(e.message()));
            QVERIFY2(!e.message().contains(QStringLiteral("SELECT")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("cópia de segurança")), qPrintable(e.message()));
        }
    }

    void storedPositionsOutsideTheirLists()
    {
        QCOMPARE(prepareDatabases(), QString());
        db::Db(QString::fromLatin1(db::kComunicacao)).exec(QStringLiteral("UPDATE Parametros SET Porta=7, baudrate=-1, Vel=11"));
        QString problem;
        const LinkSettings s = readLinkSettings(&problem);
        QCOMPARE(problem, QStringLiteral("Porta, baudrate, Vel"));
        QCOMPARE(s.porta, 0);
        QCOMPARE(s.baudrate, 1);
        QCOMPARE(s.vel, 10);
    }

    void yesNoFields_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("yes");
        QTest::newRow("1") << QVariant(1) << true;
        QTest::newRow("-1 as stored by older tools") << QVariant(-1) << true;
        QTest::newRow("0") << QVariant(0) << false;
        QTest::newRow("null") << QVariant() << false;
        QTest::newRow("text true") << QVariant(QStringLiteral("True")) << true;
    }
    void yesNoFields()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, yes);
        QCOMPARE(db::yes(value), yes);
    }
};

QTEST_MAIN(TestDb)
#include "test_db.moc"
