// Loading the installation into the records: a re-read keeps what the run learnt of devices
// that are still there, and skips rows that would make two records answer to one number.
#include "link/installation.h"
#include "program/startup.h"
#include "main/tile_fixture.h"

using namespace zozi;
using namespace zozi::testing;

class TestInstallationLoad : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;

    void addTable(int n, const QString& sn, const QString& luz)
    {
        execSql(db::kComunicacao, QStringLiteral("INSERT INTO TbContadores (sn, NMESA, activo, sn_Luz, activo_Luz) "
                                                 "VALUES (?, ?, 1, ?, 1)"),
                {sn, QString::number(n), luz});
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir::setCurrent(dir->path()));
        QCOMPARE(prepareDatabases(), QString());
    }

    void rereadKeepsRunTimeStateOfDevicesStillThere()
    {
        addTable(1, QStringLiteral("A10001"), QStringLiteral("F10001"));
        addTable(2, QStringLiteral("A10002"), QStringLiteral("F10002"));
        SharedState s;
        loadInstallation(s);
        for (int i : {0, 1}) {
            s.mesas[i].luz_lida = true;
            s.mesas[i].pedido_confirmacao = true;
            s.mesas[i].timeouts_contador = 12;
            s.mesas[i].timeouts_luz = 3;
            s.mesas[i].estado_jogo = 1;
            s.mesas[i].jogo_pago = false;
        }
        // Table 2 gets another timer and another lighting interface.
        execSql(db::kComunicacao, QStringLiteral("UPDATE TbContadores SET sn='A20002', sn_Luz='F20002' WHERE NMESA='2'"));
        loadInstallation(s);

        const registo_mesa& kept = s.mesas[0];
        QVERIFY(kept.luz_lida);
        QVERIFY(kept.pedido_confirmacao);
        QCOMPARE(kept.timeouts_contador, qint16(12));
        QCOMPARE(kept.timeouts_luz, qint16(3));
        QCOMPARE(int(kept.estado_jogo), 1);
        QVERIFY(!kept.jogo_pago);
        const registo_mesa& changed = s.mesas[1];
        QVERIFY(!changed.luz_lida);
        QVERIFY(!changed.pedido_confirmacao);
        QCOMPARE(changed.timeouts_contador, qint16(0));
        QCOMPARE(int(changed.estado_jogo), 0);
        QVERIFY(changed.jogo_pago);
    }

    // The polling switches a silent timer off in memory and asks for a re-read; the row turns it
    // on again and the game it owes is still owed. A row that is gone leaves nothing behind.
    void rereadAfterSwitchOffKeepsTheUnpaidGame()
    {
        addTable(1, QStringLiteral("A10001"), QStringLiteral("F10001"));
        addTable(2, QStringLiteral("A10002"), QString());
        SharedState s;
        loadInstallation(s);
        registo_mesa& t = s.mesas[0];
        t.estado_jogo = 2;
        t.jogo_pago = false;
        t.luz_lida = true;
        t.activo = false; // what the reply timeout does
        s.mesas[1].estado_jogo = 1;
        execSql(db::kComunicacao, QStringLiteral("DELETE FROM TbContadores WHERE NMESA='2'"));
        loadInstallation(s);
        QVERIFY(t.activo);
        QCOMPARE(int(t.estado_jogo), 2);
        QVERIFY(!t.jogo_pago);
        QVERIFY(t.luz_lida);
        QVERIFY(t.acertar_relogio);
        QVERIFY(s.mesas[1].endereco.isEmpty());
        QCOMPARE(int(s.mesas[1].estado_jogo), 0);
        QVERIFY(!s.mesas[1].activo);
    }

    void repeatedMachineNumberIsSkipped()
    {
        for (const auto& [n, sn] : {std::pair{"3", "B10003"}, std::pair{"3", "B20003"}, std::pair{"4", "B10004"}})
            execSql(db::kComunicacao, QStringLiteral("INSERT INTO TbMaquinas (sn, NMaq, descricao, activa) VALUES (?, ?, 'x', 1)"),
                    {QString::fromLatin1(sn), QString::fromLatin1(n)});
        SharedState s;
        const InstallationLoad load = loadInstallation(s);
        QCOMPARE(load.machines.size(), std::size_t(2));
        QCOMPARE(load.machines[0].sn, QStringLiteral("B10003"));
        QCOMPARE(load.machines[1].numero, 4);
        QCOMPARE(s.maquinas[1].numero, QStringLiteral("4"));
        QVERIFY(s.maquinas[2].endereco.isEmpty());
        QVERIFY(load.problems.join('\n').contains(QStringLiteral("Máquina 3 (SN: B20003): número repetido")));
    }
};

QTEST_MAIN(TestInstallationLoad)
#include "test_installation_load.moc"
