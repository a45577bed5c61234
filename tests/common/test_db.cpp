// The data folder's databases: created on first start with their rows, and a broken file
// reported by name instead of crashing the program or blaming the serial port.
#include "cashup/report_tables.h"
#include "tournament/tables.h"
#include "common/db.h"
#include "link/owed.h"
#include "install/linksettings.h"
#include "livetv/tables.h"
#include "program/program.h"
#include "program/startup.h"
#include "support/program_fixture.h"

#include <QFile>

using namespace zozi;

namespace {
int count(const char* file, const QString& sql)
{
    return db::Db(QString::fromLatin1(file)).scalar(sql).toInt();
}

const QStringList kCashUpTables{"TBValoresDiarios", "TBValoresDiariosMaq", "TBDatas", "TbFechoJornal", "TbFechoLeituras"};

// Every row of every table of the file, as text ("table: v1|v2|..."), in a fixed order.
QStringList rowsOf(const char* file)
{
    db::Db d(QString::fromLatin1(file));
    QStringList tables;
    QSqlQuery q = d.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
    while (q.next()) tables << q.value(0).toString();
    QStringList out;
    for (const QString& t : tables) {
        QSqlQuery r = d.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t));
        while (r.next()) {
            QStringList values;
            for (int c = 0; c < r.record().count(); ++c) values << r.value(c).toString();
            out << t + QStringLiteral(": ") + values.join(QLatin1Char('|'));
        }
    }
    return out;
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
        for (const char* t : {"TBValoresDiarios", "TBValoresDiariosMaq", "TBDatas", "TbFechoJornal", "TbFechoLeituras",
                              "RecebidoPorGuardar"})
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
        // Every file carries the schema's version.
        for (const char* f : {db::kConfig, db::kComunicacao, db::kTarifas, db::kTaloes, cashup::kRptContadores, cashup::kReports,
                              tournament::kCampeonato, livetv::kDbLivetv})
            QVERIFY2(count(f, QStringLiteral("PRAGMA user_version")) == db::kSchemaVersion, f);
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
        QTest::addColumn<QString>("damage");   // SQL statements split by ';', or "truncate"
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
        // The file's version says it had them all: none is made again.
        QTest::newRow("every cash-up table dropped at this version")
            << "comunicacao.db"
            << "DROP TABLE TBValoresDiarios;DROP TABLE TBValoresDiariosMaq;DROP TABLE TBDatas;DROP TABLE TbFechoJornal;"
               "DROP TABLE TbFechoLeituras"
            << "TBValoresDiarios, TBValoresDiariosMaq, TBDatas, TbFechoJornal, TbFechoLeituras";
        // A file from before versions were kept that has day rows but lost the cash-ups' dates.
        QTest::newRow("cash-up dates dropped next to day rows, version 0")
            << "comunicacao.db"
            << "INSERT INTO TBValoresDiarios (sn, Data, Mesa, valor) VALUES ('A100001', '17/12/26 @ 20:05:31', '1', 450);"
               "DROP TABLE TBDatas;PRAGMA user_version=0"
            << "TBDatas";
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
            db::Db d(file);
            for (const QString& sql : damage.split(QLatin1Char(';'))) d.exec(sql);
        }
        const QString message = prepareDatabases();
        QVERIFY2(message.startsWith(file) && message.contains(named), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("cópia de segurança")), qPrintable(message));
        // Nothing was made afresh behind the operator's back.
        QCOMPARE(prepareDatabases(), message);
    }

    // A folder from before the cash-up tables (every file at version 0, none of the five tables)
    // gets them, with one notice, and keeps every row it had.
    void olderFolderGetsTheNewerTables()
    {
        QCOMPARE(prepareDatabases(), QString());
        seedDemoInstallation(3, 2);
        {
            db::Db d(QString::fromLatin1(db::kComunicacao));
            d.exec(QStringLiteral("UPDATE Tbrecebido SET valor=4550"));
            d.exec(QStringLiteral("INSERT INTO PagamentosPendentes (mesa, estado, valor) VALUES (2, 1, 300)"));
            for (const QString& t : kCashUpTables) d.exec(QStringLiteral("DROP TABLE %1").arg(t));
        }
        db::Db(QString::fromLatin1(db::kTaloes))
            .exec(QStringLiteral("INSERT INTO historico (numero, Data, total) VALUES (7, '2026-12-17 21:00:00', '3,00')"));
        const std::vector<const char*> files{db::kConfig, db::kComunicacao, db::kTarifas, db::kTaloes};
        std::vector<QStringList> before;
        for (const char* f : files) {
            db::Db(QString::fromLatin1(f)).exec(QStringLiteral("PRAGMA user_version=0"));
            before.push_back(rowsOf(f));
        }

        db::Notices notices;
        QCOMPARE(prepareDatabases(&notices), QString());
        QVERIFY(notices.restored.isEmpty());
        // In words: what came and that nothing was lost, not the tables' names.
        QVERIFY2(notices.added.contains(QStringLiteral("o registo do fecho de caixa"))
                     && notices.added.contains(QStringLiteral("Nada do que já tinham se perdeu")),
                 qPrintable(notices.added));
        for (const QString& t : kCashUpTables) {
            QVERIFY2(!notices.added.contains(t), qPrintable(notices.added));
            QCOMPARE(count(db::kComunicacao, QStringLiteral("SELECT count(*) FROM %1").arg(t)), 0);
        }
        for (std::size_t k = 0; k < files.size(); ++k) {
            QCOMPARE(rowsOf(files[k]), before[k]);
            QCOMPARE(count(files[k], QStringLiteral("PRAGMA user_version")), db::kSchemaVersion);
        }
        QVERIFY(before[1].filter(QStringLiteral("Tbrecebido: ")).join(QString()).contains(QStringLiteral("4550")));
        QCOMPARE(before[1].filter(QStringLiteral("PagamentosPendentes: ")).size(), 1);
        // Said once: the next start finds the folder at this version.
        notices = {};
        QCOMPARE(prepareDatabases(&notices), QString());
        QVERIFY(notices.added.isEmpty());
    }

    // A later version's step runs once on a file below it, in one transaction, and keeps its rows;
    // its new table is made with a notice; the file is stamped only once all is ready.
    void laterStepRunsOnceAndStamps()
    {
        const QString f = QStringLiteral("x.db");
        db::TableDef owed{f, QStringLiteral("Devidos"), QStringLiteral("mesa INTEGER, valor INTEGER"),
                          {QStringLiteral("mesa"), QStringLiteral("valor")}, {}, {}};
        owed.kept = true;
        db::ensureTables({owed}, false, nullptr, {}, 1);
        db::Db(f).exec(QStringLiteral("INSERT INTO Devidos (mesa, valor) VALUES (4, 300)"));

        // Version 2: a column on the table halls have, required from then on, and a new table.
        db::TableDef owed2 = owed;
        owed2.ddlColumns += QStringLiteral(", jogo INTEGER NOT NULL DEFAULT 0");
        owed2.requiredColumns << QStringLiteral("jogo");
        db::TableDef marks{f, QStringLiteral("Marcas"), QStringLiteral("nome TEXT"), {QStringLiteral("nome")}, {}, {}};
        marks.kept = true;
        marks.since = 2;
        int runs = 0;
        bool fail = true;
        const std::vector<db::SchemaStep> steps{{2, f, [&](db::Db& d) {
            ++runs;
            db::addColumn(d, QStringLiteral("Devidos"), QStringLiteral("jogo INTEGER NOT NULL DEFAULT 0"));
            if (fail) d.exec(QStringLiteral("SELECT nothing FROM nowhere"));
        }}};
        auto ensure = [&](db::Notices* notices) -> QString {
            try {
                db::ensureTables({owed2, marks}, true, notices, steps, 2);
            } catch (const db::DbError& e) {
                return e.message();
            }
            return {};
        };
        auto version = [&] { return db::Db(f).scalar(QStringLiteral("PRAGMA user_version")).toInt(); };

        // A step that fails leaves the file as it was, at its version, to be tried again.
        QVERIFY(ensure(nullptr).startsWith(f));
        QCOMPARE(runs, 1);
        QCOMPARE(db::Db(f).columns(QStringLiteral("Devidos")).contains(QStringLiteral("jogo")), false);
        QCOMPARE(version(), 1);

        fail = false;
        db::Notices notices;
        QCOMPARE(ensure(&notices), QString());
        QCOMPARE(runs, 2);
        QCOMPARE(db::Db(f).scalar(QStringLiteral("SELECT mesa||'/'||valor||'/'||jogo FROM Devidos")).toString(),
                 QStringLiteral("4/300/0"));
        // A table with no words of its own is named, with its file.
        QVERIFY2(notices.added.contains(QStringLiteral("Marcas de x.db")), qPrintable(notices.added));
        QCOMPARE(version(), 2);

        // At version 2 the step is done and the new table is one the file had: lost, it stops.
        db::Db(f).exec(QStringLiteral("DROP TABLE Marcas"));
        QVERIFY(ensure(nullptr).contains(QStringLiteral("Marcas")));
        QCOMPARE(runs, 2);
    }

    // A version's tables are made all or none: one that cannot be made leaves none of them, and
    // the next start makes them all instead of taking those made for the only ones it had.
    void newerTablesAreMadeTogether()
    {
        const QString f = QStringLiteral("x.db");
        db::TableDef old{f, QStringLiteral("Antiga"), QStringLiteral("nome TEXT"), {QStringLiteral("nome")}, {}, {}};
        old.kept = true;
        db::ensureTables({old}, false, nullptr, {}, 1);
        db::TableDef a{f, QStringLiteral("NovaA"), QStringLiteral("valor INTEGER"), {QStringLiteral("valor")}, {}, {}};
        db::TableDef b = a;
        b.name = QStringLiteral("NovaB");
        for (db::TableDef* t : {&a, &b}) {
            t->kept = true;
            t->since = 2;
        }
        b.ddlColumns = QStringLiteral("valor INTEGER REFERENCES"); // cannot be made
        QVERIFY_THROWS_EXCEPTION(db::DbError, db::ensureTables({old, a, b}, true, nullptr, {}, 2));
        QVERIFY(!db::Db(f).hasTable(QStringLiteral("NovaA")));
        QCOMPARE(db::Db(f).scalar(QStringLiteral("PRAGMA user_version")).toInt(), 1);

        b.ddlColumns = a.ddlColumns;
        db::Notices notices;
        db::ensureTables({old, a, b}, true, &notices, {}, 2);
        QVERIFY2(notices.added.contains(QStringLiteral("NovaA, NovaB")), qPrintable(notices.added));
        QCOMPARE(db::Db(f).scalar(QStringLiteral("PRAGMA user_version")).toInt(), 2);
    }

    // A folder of version 1 keeps its owed row, and its owed table then takes an amount counted
    // beside the asked one (RecebidoPorGuardar refusing it).
    void olderOwedTableTakesAnAmountBeside()
    {
        QCOMPARE(prepareDatabases(), QString());
        const QString f = QString::fromLatin1(db::kComunicacao);
        {
            db::Db d(f);
            d.exec(QStringLiteral("DROP TABLE MesasEmDivida"));
            d.exec(QStringLiteral("CREATE TABLE MesasEmDivida (id INTEGER PRIMARY KEY, mesa INTEGER UNIQUE NOT NULL, "
                                  "valor INTEGER NOT NULL, Data TEXT, jogos INTEGER NOT NULL DEFAULT -1)"));
            d.exec(QStringLiteral("INSERT INTO MesasEmDivida (mesa, valor, jogos) VALUES (3, 450, 7)"));
            d.exec(QStringLiteral("PRAGMA user_version=1"));
        }
        QCOMPARE(prepareDatabases(), QString());
        QCOMPARE(db::Db(f).scalar(QStringLiteral("PRAGMA user_version")).toInt(), db::kSchemaVersion);
        QCOMPARE(owedGame(3).value_or(OwedGame{}).jogos, 7);
        db::Db(f).exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON RecebidoPorGuardar BEGIN "
                                      "SELECT RAISE(ABORT, 'database or disk is full'); END"));
        keepUnsaved(3, {{450, true, true}}, OwedGame{120, 8});
        QCOMPARE(owedGame(3).value_or(OwedGame{}).valor, 120);
        db::Db d(f);
        QCOMPARE(unsavedTotal(d), qint64(450));
        int receipts = 0;
        QCOMPARE(takeUnsaved(d, &receipts), qint64(450));
        QCOMPARE(receipts, 1);
        QCOMPARE(d.scalar(QStringLiteral("SELECT count(*) FROM MesasEmDivida")).toInt(), 1);
    }

    // A shipped single-row table that holds no money gets its row back.
    void settingsRowComesBack()
    {
        QCOMPARE(prepareDatabases(), QString());
        db::Db(QString::fromLatin1(db::kComunicacao)).exec(QStringLiteral("DELETE FROM Parametros"));
        db::Notices notices;
        QCOMPARE(prepareDatabases(&notices), QString());
        QCOMPARE(count(db::kComunicacao, QStringLiteral("SELECT count(*) FROM Parametros")), 1);
        // Said once, naming the file and the table.
        QCOMPARE(notices.restored.size(), 1);
        QVERIFY2(notices.restored[0].startsWith(QStringLiteral("comunicacao.db: "))
                     && notices.restored[0].contains(QStringLiteral("Parametros")),
                 qPrintable(notices.restored[0]));
        notices = {};
        QCOMPARE(prepareDatabases(&notices), QString());
        QVERIFY(notices.restored.isEmpty());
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
