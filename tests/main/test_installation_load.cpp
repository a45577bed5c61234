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

    void addTable(int n, const QString& sn, const QString& luz, const QString& disp = {})
    {
        execSql(db::kComunicacao, QStringLiteral("INSERT INTO TbContadores (sn, NMESA, activo, sn_Luz, activo_Luz, sn_disp, activo_disp) "
                                                 "VALUES (?, ?, 1, ?, 1, ?, 1)"),
                {sn, QString::number(n), luz, disp});
    }

    void addMachine(int n, const QString& sn)
    {
        execSql(db::kComunicacao, QStringLiteral("INSERT INTO TbMaquinas (sn, NMaq, descricao, activa) VALUES (?, ?, 'x', 1)"),
                {sn, QString::number(n)});
    }

    // What the polling and the tiles learn while the hall runs: every table in play with an owed
    // game, an acknowledge to send, its lamp read and some timeouts; a payment of table 1 waiting
    // for its hand-over; credits on every machine tile.
    static void runTheHall(SharedState& s, int tables, int machines)
    {
        for (int i = 0; i < tables; ++i) {
            registo_mesa& m = s.mesas[i];
            m.estado_jogo = 1;
            m.jogo_pago = false;
            m.pedido_confirmacao = true;
            m.timeouts_contador = 7;
            m.timeouts_disp = 2;
            m.timeouts_luz = 3;
            m.luz_lida = true;
            m.acertar_relogio = false;
        }
        db::Db d(QString::fromLatin1(db::kComunicacao));
        storePendingHandover(d, PendingHandover{1, 1, 250, 250});
        s.pagamento_enviado[0] = false;
        s.valor_pago[0] = 250;
        s.valor_jogo_pago[0] = 250;
        for (int j = 0; j < machines; ++j) {
            s.maquinas[j].timeouts = 5;
            s.tiles_maquinas[j].valor = 100 * (j + 1);
        }
    }

    static bool keepsItsGame(const registo_mesa& m)
    {
        return m.estado_jogo == 1 && !m.jogo_pago && m.pedido_confirmacao && m.timeouts_contador == 7;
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

    // A re-read resets only what the rows change. Table 1 stays as it was, table 2 gets another
    // timer, table 3's row goes, table 4 is turned off in the editor, table 5 gets another lighting
    // interface, table 6 loses its display. Machine 1 stays, machine 2 is described anew, machine 3's
    // row goes and machine 4 gets another serial.
    void rereadResetsOnlyWhatTheRowsChange()
    {
        for (int n = 1; n <= 6; ++n)
            addTable(n, QStringLiteral("A1000%1").arg(n), QStringLiteral("F1000%1").arg(n), QStringLiteral("D1000%1").arg(n));
        for (int n = 1; n <= 4; ++n) addMachine(n, QStringLiteral("B1000%1").arg(n));
        SharedState s;
        loadInstallation(s);
        runTheHall(s, 6, 4);
        const QString luzBefore = s.mesas[4].endereco_luz;
        for (const char* sql : {"UPDATE TbContadores SET sn='A20002' WHERE NMESA='2'", "DELETE FROM TbContadores WHERE NMESA='3'",
                                "UPDATE TbContadores SET activo=0 WHERE NMESA='4'",
                                "UPDATE TbContadores SET sn_Luz='F20005' WHERE NMESA='5'",
                                "UPDATE TbContadores SET sn_disp='' WHERE NMESA='6'",
                                "UPDATE TbMaquinas SET descricao='y' WHERE NMaq='2'", "DELETE FROM TbMaquinas WHERE NMaq='3'",
                                "UPDATE TbMaquinas SET sn='B20004' WHERE NMaq='4'"})
            execSql(db::kComunicacao, QString::fromLatin1(sql));
        loadInstallation(s);

        const registo_mesa& same = s.mesas[0];
        QVERIFY(keepsItsGame(same));
        QVERIFY(same.activo && same.activo_disp && same.activo_luz && same.luz_lida);
        QCOMPARE(same.timeouts_disp, qint16(2));
        QCOMPARE(same.timeouts_luz, qint16(3));
        QVERIFY(same.acertar_relogio); // every load sets the clocks again
        QVERIFY(!s.pagamento_enviado[0]);
        QCOMPARE(s.valor_pago[0], 250);
        QCOMPARE(s.valor_jogo_pago[0], 250);

        const registo_mesa& otherTimer = s.mesas[1];
        QVERIFY(otherTimer.activo);
        QCOMPARE(int(otherTimer.estado_jogo), 0);
        QVERIFY(otherTimer.jogo_pago);
        QVERIFY(!otherTimer.pedido_confirmacao);
        QCOMPARE(otherTimer.timeouts_contador, qint16(0));

        const registo_mesa& gone = s.mesas[2];
        QVERIFY(gone.numero.isEmpty() && gone.endereco.isEmpty() && gone.endereco_disp.isEmpty() && gone.endereco_luz.isEmpty());
        QVERIFY(!gone.activo && !gone.activo_disp && !gone.activo_luz);
        QCOMPARE(int(gone.estado_jogo), 0);
        QVERIFY(gone.jogo_pago);

        const registo_mesa& off = s.mesas[3];
        QVERIFY(!off.activo);
        QVERIFY(keepsItsGame(off)); // still owed when the table is turned on again

        const registo_mesa& otherLight = s.mesas[4];
        QVERIFY(keepsItsGame(otherLight));
        QVERIFY(!otherLight.luz_lida);
        QCOMPARE(otherLight.timeouts_luz, qint16(0));
        QVERIFY(otherLight.activo_luz && !otherLight.endereco_luz.isEmpty() && otherLight.endereco_luz != luzBefore);
        QCOMPARE(otherLight.timeouts_disp, qint16(2));

        const registo_mesa& noDisplay = s.mesas[5];
        QVERIFY(keepsItsGame(noDisplay));
        QVERIFY(noDisplay.endereco_disp.isEmpty() && !noDisplay.activo_disp);
        QVERIFY(noDisplay.luz_lida);

        QCOMPARE(s.maquinas[0].numero, QStringLiteral("1"));
        QCOMPARE(s.maquinas[0].timeouts, qint16(5));
        QCOMPARE(s.maquinas[1].descricao, QStringLiteral("y"));
        QCOMPARE(s.maquinas[1].timeouts, qint16(5));
        QCOMPARE(s.maquinas[2].numero, QStringLiteral("4"));
        QCOMPARE(s.maquinas[2].timeouts, qint16(0));
        QVERIFY(s.maquinas[3].numero.isEmpty() && s.maquinas[3].endereco.isEmpty());
        // The credits shown stay with the machines still there and go with the others.
        QCOMPARE(s.tiles_maquinas[0].valor, 100);
        QCOMPARE(s.tiles_maquinas[1].valor, 200);
        QCOMPARE(s.tiles_maquinas[2].valor, 0);
        QCOMPARE(s.tiles_maquinas[3].valor, 0);
    }

    // A re-read that cannot read the whole installation changes nothing: the polling goes on with
    // the records, the payment and the owed games it had.
    void failedRereadChangesNothing()
    {
        addTable(1, QStringLiteral("A10001"), QStringLiteral("F10001"));
        addTable(2, QStringLiteral("A10002"), QString());
        addMachine(1, QStringLiteral("B10001"));
        SharedState s;
        loadInstallation(s);
        runTheHall(s, 2, 1);
        execSql(db::kComunicacao, QStringLiteral("DELETE FROM TbContadores WHERE NMESA='2'"));
        execSql(db::kComunicacao, QStringLiteral("ALTER TABLE TbMaquinas RENAME TO TbMaquinasFora"));
        QVERIFY_THROWS_EXCEPTION(db::DbError, loadInstallation(s));
        QVERIFY(keepsItsGame(s.mesas[0]) && keepsItsGame(s.mesas[1]));
        QCOMPARE(s.mesas[1].numero, QStringLiteral("2"));
        QVERIFY(!s.pagamento_enviado[0]);
        QCOMPARE(s.valor_pago[0], 250);
        QCOMPARE(s.maquinas[0].numero, QStringLiteral("1"));
        QVERIFY(s.maquinas[0].activa);
        QCOMPARE(s.tiles_maquinas[0].valor, 100);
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
