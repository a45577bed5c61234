// The settings page: password, advertising message, other settings, Voltar, and the timers'
// free mode against the simulated hall.
#include "cashup/form_consl_tal.h"
#include "common/language.h"
#include "link/displaytext.h"
#include "operator/form_aguarde.h"
#include "operator/form_menu1.h"
#include "operator/form_palavra_passe.h"
#include "operator/password.h"
#include "operator_fixture.h"
#include "support/hall_fixture.h"
#include "support/program_fixture.h"
#include "sim/simulator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

using namespace zozi;
using namespace zozi::testing;

namespace {

// A column name cannot be bound as a parameter, so it is pasted into the statement. The callers
// pass fixed names from this file; typed text must not come in this way.
QVariant user1(const char* field)
{
    db::Db d(QString::fromLatin1(db::kConfig));
    return d.scalar(QStringLiteral("SELECT %1 FROM user1 ORDER BY id LIMIT 1").arg(QLatin1String(field)));
}

// The message lies in the communication database, not in the configuration one that `user1` reads.
QVariant storedMensagem()
{
    db::Db d(QString::fromLatin1(db::kComunicacao));
    return d.scalar(QStringLiteral("SELECT mensagem FROM Parametros ORDER BY id LIMIT 1"));
}

Form_palavra_passe* openPage(OperatorHall& hall)
{
    return qobject_cast<Form_palavra_passe*>(hall.screens().show(QString::fromLatin1(Form_palavra_passe::kName)));
}

// Acknowledges the operator message on screen and returns "title|text".
QString acknowledge()
{
    QMessageBox* box = operatorMessage();
    if (!box) return QStringLiteral("<none>");
    // Title and text are copied before the click, because OK ends the box. The pending deletion is
    // then carried out at once, so that the next call does not find this box again.
    const QString seen = box->windowTitle() + QLatin1Char('|') + box->text();
    box->button(QMessageBox::Ok)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return seen;
}

// Expected frames are built with `frame::buildRequest`, so the tests compare registers, order and
// payload and do not spell out the framing. `sn` is the timer's serial, which `addressOf` turns
// into its address on the line.
QString request(const QString& sn, int command, int reg, int count, const char* payload)
{
    return QString::fromStdString(frame::buildRequest(addressOf(sn).toStdString(), std::uint8_t(command),
                                                      std::uint8_t(reg), std::uint8_t(count), payload));
}

// The free-mode frames of one timer, in order.
QStringList singleWrite(const QString& sn, bool on)
{
    // Register 186 turns programming mode on before the write and off after it, and 191 holds the
    // free mode. A single timer gets three frames: 186 on, 191 with the mode, 186 off.
    return {request(sn, 2, 186, 1, "100000000000"), request(sn, 2, 191, 1, on ? "100000000000" : "000000000000"),
            request(sn, 2, 186, 1, "000000000000")};
}
QStringList allWrite(const QString& sn, bool on)
{
    // A run over all timers sends the mode frame twice within one programming mode, so each timer
    // gets four frames instead of three.
    const QString mode = request(sn, 2, 191, 1, on ? "100000000000" : "000000000000");
    return {request(sn, 2, 186, 1, "100000000000"), mode, mode, request(sn, 2, 186, 1, "000000000000")};
}

// Asks the simulator's memory directly, not over the line, so it adds no frame to the list of
// requests. 0xEE marks a failed read and cannot be mistaken for the 0 or 1 the tests expect.
std::uint8_t freeMode(SimHall& sim, int table)
{
    const auto m = sim.sim.readMemory(sim::Simulator::tableTimerSerial(table), sim::MemorySpace::Registers, 191, 1);
    return m ? (*m)[0] : 0xEE;
}

// The requests since `from`, between the first and the last one to a free-mode register.
QStringList runFrames(SimHall& sim, qsizetype from)
{
    // Polling frames before and after the run are cut off, but a foreign frame inside it is kept
    // and makes the comparison fail. For poll, poll, 186, 191, 186, poll the result is the middle
    // three. The check for command 2 leaves out plain reads of these registers.
    const QStringList all = sim.requests().mid(from);
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const auto r = frame::parseRequest(all[i].toStdString());
        if (r && r->command == 2 && (r->p2 == 186 || r->p2 == 191)) {
            if (first < 0) first = i;
            last = i;
        }
    }
    // -1 in `first` means no such write was seen, giving an empty list. With first 2 and last 4
    // the length is 4 - 2 + 1 = 3.
    return first < 0 ? QStringList() : all.mid(first, last - first + 1);
}

// Three simulated table timers behind one device, with the settings page open. `sim` comes before
// `hall` in the members, so the program is destroyed first and the line stays valid until then.
struct FreeModeHall {
    SimHall sim{{1, 2, 3}, {}};
    OperatorHall hall;
    Form_palavra_passe* page = nullptr;

    bool start()
    {
        if (!hall.start({}, {{1, sim.link}}, 3)) return false;
        // Takes out the wait after a frame, so that the runs do not stretch the tests.
        hall.program->link().timing().afterWaitMs = 0;
        // A completed tick shows that the line works before the page starts runs of its own on it.
        if (!QTest::qWaitFor([&] { return hall.main().poller().ticks() >= 1; }, 20000)) return false;
        page = openPage(hall);
        return page != nullptr;
    }
    Poller& poller() { return hall.main().poller(); }
    // `setCurrentIndex` does not emit `activated`, the signal of a choice by the user, so it is
    // emitted by hand. Picking starts a read of the timer's free mode, and true means that run has
    // ended, not that the timer answered.
    bool pick(const QString& entry)
    {
        const int i = page->Combo_contadores->findText(entry);
        if (i < 0) return false;
        page->Combo_contadores->setCurrentIndex(i);
        emit page->Combo_contadores->activated(i);
        return QTest::qWaitFor([&] { return !page->runGoing(); }, 20000);
    }
    // True means the run ended within the limit. Whether the writes succeeded has to be checked
    // from the frames, the registers or the message.
    bool confirm()
    {
        page->Command3->click();
        return QTest::qWaitFor([&] { return !page->runGoing(); }, 60000);
    }
    // A run holds the poller, so both parts are needed: `running()` alone would not show that the
    // hold was released.
    bool pollingBack() { return poller().running() && !poller().held(); }
    // The tick runs alongside the test: its own frames to the table come before a run's.
    bool betweenTicks() { return QTest::qWaitFor([&] { return !poller().inTick(); }, 20000); }
};

} // namespace

class TestOperatorSettings : public QObject {
    Q_OBJECT
private slots:
    void passwordChange_data()
    {
        QTest::addColumn<int>("idioma");
        QTest::addColumn<QString>("oldTyped");
        QTest::addColumn<QString>("newTyped");
        QTest::addColumn<QString>("confirmTyped");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("changed");
        QTest::newRow("PT stored, capitals do not matter")
            << 0 << "Velha" << "Nova1" << "NOVA1" << "Aviso|Password correctamente alterada!" << true;
        QTest::newRow("EN stored") << 1 << "velha" << "bola8" << "bola8" << "Warning|Password successfully changed!" << true;
        QTest::newRow("EN wrong old") << 1 << "outra" << "bola8" << "bola8" << "Error|Wrong password!" << false;
        // The old password is checked first: the new entries "x" and "y" differ as well, but the
        // message is about the wrong old one.
        QTest::newRow("FR wrong old") << 3 << "outra" << "x" << "y" << "Erreur|Mot de passe incorrect!" << false;
        QTest::newRow("FR confirmation differs")
            << 3 << "velha" << "bola8" << "bola9" << "Attention|Erreur dans la confirmation de mot de passe!" << false;
        // The two empty entries agree with each other and the old password is right, so emptiness
        // alone is the reason for refusal.
        QTest::newRow("PT empty refused")
            << 0 << "velha" << "" << "" << "Erro|A nova password não pode ficar vazia!" << false;
        QTest::newRow("EN empty refused") << 1 << "velha" << "" << "" << "Error|The new password cannot be empty!" << false;
    }
    void passwordChange()
    {
        QFETCH(int, idioma);
        QFETCH(QString, oldTyped);
        QFETCH(QString, newTyped);
        QFETCH(QString, confirmTyped);
        QFETCH(QString, message);
        QFETCH(bool, changed);
        OperatorHall hall;
        // The older, plain form of an earlier installation.
        QVERIFY(hall.start([&] {
            writeIdioma(idioma);
            setStoredPwd(QStringLiteral("velha"));
        }));
        // Stored once more after the start, so that the page meets the plain form whatever the
        // start did with it. The page has to accept the old password in that form and store the
        // new one hashed.
        setStoredPwd(QStringLiteral("velha"));
        Form_palavra_passe* page = openPage(hall);
        QVERIFY(page);
        // Disabled on purpose: if the page gave the header back after a message, the check for 0
        // below would see it.
        hall.main().setHeaderButtonsEnabled(false);
        page->Text_old_pwd->setText(oldTyped);
        page->Text_new_pwd->setText(newTyped);
        page->Text_new1_pwd->setText(confirmTyped);
        page->Command_ok->click();
        QCOMPARE(acknowledge(), message);
        // The page closes after each message; the header and the polling are left as they are.
        QTRY_VERIFY(!hall.screens().isLoaded(QString::fromLatin1(Form_palavra_passe::kName)));
        QCOMPARE(hall.header(), 0);

        // A successful change must leave a hash that accepts the new word and refuses both the old
        // and an empty one. A refused change must leave the stored value exactly as it was, still
        // plain.
        const QString pwd = storedPwd().toString();
        if (changed) {
            QVERIFY(password::isHashed(pwd));
            QVERIFY(checkOperatorPassword(newTyped));
            QVERIFY(!checkOperatorPassword(QStringLiteral("velha")));
            QVERIFY(!checkOperatorPassword(QString()));
        } else {
            QCOMPARE(pwd, QStringLiteral("velha"));
            QVERIFY(checkOperatorPassword(QStringLiteral("velha")));
            QVERIFY(!checkOperatorPassword(QString()));
        }
    }

    // Changes the password from "a" to "b" and then from "b" to "b". The same word stored twice
    // must give two different strings, which is so when each hash gets a fresh salt.
    void eachChangeHasItsOwnSalt()
    {
        OperatorHall hall;
        QVERIFY(hall.start());
        setStoredPwd(password::hash(QStringLiteral("a")));
        QStringList stored;
        for (const char* next : {"b", "b"}) {
            Form_palavra_passe* page = openPage(hall);
            // `stored` is empty in the first round, so the old password is "a"; in the second
            // round it is the "b" just set.
            page->Text_old_pwd->setText(stored.isEmpty() ? QStringLiteral("a") : QStringLiteral("b"));
            page->Text_new_pwd->setText(QLatin1String(next));
            page->Text_new1_pwd->setText(QLatin1String(next));
            page->Command_ok->click();
            QCOMPARE(acknowledge(), QStringLiteral("Aviso|Password correctamente alterada!"));
            QTRY_VERIFY(!hall.screens().isLoaded(QString::fromLatin1(Form_palavra_passe::kName)));
            stored << storedPwd().toString();
        }
        QVERIFY(stored[0] != stored[1]);
    }

    // Whole numbers from 1 to 65 are accepted, and the rows stand on both sides of each limit. For
    // refused entries the expected value is 5, the setting of a fresh installation.
    void seconds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("refused");
        QTest::newRow("12") << "12" << 12 << false;
        QTest::newRow("1") << "1" << 1 << false;
        QTest::newRow("65") << "65" << 65 << false;
        QTest::newRow("letters") << "abc" << 5 << true;
        QTest::newRow("0") << "0" << 5 << true;
        QTest::newRow("66") << "66" << 5 << true;
        QTest::newRow("empty") << "" << 5 << true;
        QTest::newRow("decimal") << "1,5" << 5 << true;
        QTest::newRow("negative") << "-3" << 5 << true;
    }
    void seconds()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        QFETCH(bool, refused);
        OperatorHall hall;
        QVERIFY(hall.start([] { writeIdioma(1); }));
        Form_palavra_passe* page = openPage(hall);
        QCOMPARE(page->Text2->text(), QStringLiteral("5"));
        page->Text2->setText(typed);
        // Enter in the box is what stores the value; there is no separate button for it.
        QTest::keyClick(page->Text2, Qt::Key_Return);
        if (refused)
            QCOMPARE(acknowledge(), QStringLiteral("Error|The time must be a whole number from 1 to 65 seconds!"));
        QCOMPARE(user1("tmp_totais").toInt(), stored);
        // After a refusal the box goes back to the stored value: typing 66 shows the message and
        // then 5 again.
        QCOMPARE(page->Text2->text(), QString::number(stored));
        // Nothing is written by leaving without Enter.
        page->Text2->setText(QStringLiteral("33"));
        page->Command_cancelar->click();
        QCOMPARE(user1("tmp_totais").toInt(), stored);
    }

    void advertisingMessage_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("as typed") << "Torneio hoje às 21h - 5€/hora" << "Torneio hoje às 21h - 5€/hora";
        // The arrow and the check mark become question marks while "á" stays, so accented letters
        // are not lost along with the unsupported characters.
        QTest::newRow("characters the displays lack") << "Promo → já ✓" << "Promo ? já ?";
        // The ball is two UTF-16 units in a `QString` but must give one question mark. Replacing
        // unit by unit would give two.
        QTest::newRow("outside the basic plane is one character") << "Bola 🎱 8" << "Bola ? 8";
        // The expected text is built from `kDisplayTextMax`, so this row follows the constant if
        // the size of the display block changes.
        QTest::newRow("cut to the display block") << QString(80, QLatin1Char('x')) << QString(kDisplayTextMax, QLatin1Char('x'));
    }
    void advertisingMessage()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        OperatorHall hall;
        QVERIFY(hall.start());
        Form_palavra_passe* page = openPage(hall);
        page->Text_mensagem->setText(typed);
        page->Command1->click();
        // The cleaned text, not the typed one, must be in the database, in the running state and
        // back in the box, so that the operator sees what will really be shown.
        QCOMPARE(storedMensagem().toString(), kept);
        QCOMPARE(hall.ctx().state.mensagem_publicitaria, kept);
        QCOMPARE(page->Text_mensagem->text(), kept);
        QVERIFY(page->isVisible());
        // The ticker starts over with the new text at once.
        QTRY_VERIFY_WITH_TIMEOUT(hall.main().Text1->text().contains(kept.left(5)), 10000);
        // What the displays receive is that text, byte for byte in their code page.
        const QByteArray bytes = displayBytes(kept);
        // One byte for each character, and no zero byte among them. Equal sizes also show that no
        // character of the kept text needs more than one byte.
        QCOMPARE(bytes.size(), kept.size());
        QVERIFY(!bytes.contains('\0'));
    }

    void load_data()
    {
        QTest::addColumn<int>("idioma");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("voltar");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("history");
        QTest::newRow("PT off") << 0 << false << "Português" << "Voltar" << "Mesa " << "Histórico";
        QTest::newRow("EN on") << 1 << true << "English" << "Back" << "Billiard " << "History";
        QTest::newRow("ES on") << 2 << true << "Español" << "Volver" << "Billar " << "Historia";
        QTest::newRow("FR off") << 3 << false << "Française" << "Retourner" << "Billard " << "Historiques";
    }
    void load()
    {
        QFETCH(int, idioma);
        QFETCH(bool, on);
        QFETCH(QString, language);
        QFETCH(QString, voltar);
        QFETCH(QString, prefix);
        QFETCH(QString, history);
        OperatorHall hall;
        QVERIFY(hall.start(
            [&] {
                writeIdioma(idioma);
                writeMonitor2(on);
                writeDuplaTarifa(on);
                writeTmpTotais(17);
                writeMensagem(QStringLiteral("Olá"));
            },
            {}, 3));
        // Index 1 is the second table, "Mesa 2" in Portuguese, which must therefore be missing
        // from the list of timers.
        hall.ctx().state.mesas[1].activo = false;
        // These two are set to false after the start, so in the rows with `on` the page itself
        // must bring the stored values back into the context when it loads.
        hall.ctx().usa_dupla_tarifa = false;
        hall.ctx().state.usa_monitor2 = false;
        // Opened so that the check below can show that the page closes the please-wait window on
        // loading.
        showAguarde(hall.screens());
        Form_palavra_passe* page = openPage(hall);
        QVERIFY(!hall.screens().isLoaded(QStringLiteral("Form_Aguarde")));
        QCOMPARE(page->Command_cancelar->text(), voltar);
        QCOMPARE(page->Combo_idioma->currentText(), language);
        QCOMPARE(page->Check1->isChecked(), on);
        // The second-monitor box shows the stored setting but cannot be changed here.
        QVERIFY(!page->Check1->isEnabled());
        QCOMPARE(hall.ctx().state.usa_monitor2, on);
        QCOMPARE(page->Check_dupla_tarifa->isChecked(), on);
        QCOMPARE(hall.ctx().usa_dupla_tarifa, on);
        QCOMPARE(page->Text2->text(), QStringLiteral("17"));
        QCOMPARE(page->Text_mensagem->text(), QStringLiteral("Olá"));
        // The receipt history is offered, so the receipts query has a way in.
        QVERIFY(page->Command5->isVisible());
        QVERIFY(page->Command5->isEnabled());
        QCOMPARE(page->Command5->text(), history);
        // Inactive timers have no entry; nothing is chosen.
        QCOMPARE(page->Combo_contadores->count(), 2);
        // Entries carry the table's own number and not the place in the list: position 1 is table
        // 3, as table 2 is inactive.
        QCOMPARE(page->Combo_contadores->itemText(0), prefix + QStringLiteral("1"));
        QCOMPARE(page->Combo_contadores->itemText(1), prefix + QStringLiteral("3"));
        QCOMPARE(page->Combo_contadores->currentText(), QString());
        // With no timer chosen there is no free mode to show, so its box stays disabled until a
        // read succeeds.
        QVERIFY(!page->Check_modo->isEnabled());

        // The double tariff follows the box at once; the language is stored for the next start.
        page->Check_dupla_tarifa->click();
        QCOMPARE(hall.ctx().usa_dupla_tarifa, !on);
        QCOMPARE(db::yes(user1("dupla_tarifa")), !on);
        // Two steps on, wrapping at four: 0 goes to 2, 1 to 3, 2 to 0 and 3 to 1. The chosen
        // language therefore differs from the current one in each row.
        const int other = (idioma + 2) % 4;
        emit page->Combo_idioma->activated(other);
        QCOMPARE(user1("idioma").toString(), codeFromIdioma(other));
        // The choice is written to the database while the running program and the page's captions
        // keep the old language until the next start.
        QCOMPARE(hall.ctx().idioma, idioma);
        QCOMPARE(page->Command_cancelar->text(), voltar);
        // ... and the operator is told so, in the page's language and in the chosen one.
        static const char* nextStart[] = {"quando o programa voltar a arrancar", "when the program starts again",
                                          "cuando el programa vuelva a arrancar", "au prochain démarrage"};
        auto* told = page->findChild<QMessageBox*>(QStringLiteral("operatorMessage"));
        QVERIFY(told);
        QVERIFY2(told->text().contains(QString::fromUtf8(nextStart[idioma])), qPrintable(told->text()));
        QVERIFY2(told->text().contains(QString::fromUtf8(nextStart[other])), qPrintable(told->text()));
    }

    // However the language list is walked, the restart notice shows once a visit of the page.
    void languageNoticeOnceAVisit_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("stored");
        // From Portuguese the keys pass English and Spanish and end at French. In the next row
        // they go to English, back to Portuguese and to English again.
        QTest::newRow("three steps down") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << "FR";
        QTest::newRow("down, back to the current one, down") << QList<int>{Qt::Key_Down, Qt::Key_Up, Qt::Key_Down} << "EN";
    }
    void languageNoticeOnceAVisit()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, stored);
        OperatorHall hall;
        QVERIFY(hall.start([] { writeIdioma(0); }, {}, 1));
        // Counts the visible message boxes that carry the Portuguese restart text. The program
        // runs in Portuguese here, so each restart notice contains it whichever language was
        // chosen.
        auto notices = [] {
            int n = 0;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible() && b->text().contains(QStringLiteral("voltar a arrancar")))
                    ++n;
            return n;
        };
        // The second visit must show the notice again, so the limit is one per visit and not one
        // per program. The same keys must also reach the same language, so the list has to start
        // from the running language and not from the stored one.
        for (int visit = 0; visit < 2; ++visit) {
            Form_palavra_passe* page = openPage(hall);
            QVERIFY(page);
            for (int key : keys) QTest::keyClick(page->Combo_idioma, Qt::Key(key));
            // Every key has stored its language by now.
            QCOMPARE(user1("idioma").toString(), stored);
            QCOMPARE(notices(), 1);
            // Clears the boxes away, otherwise the first visit's notice would be counted in the
            // second.
            takeMessages();
            page->Command_cancelar->click();
            QTRY_VERIFY(!hall.screens().isLoaded(QString::fromLatin1(Form_palavra_passe::kName)));
        }
    }

    void voltarResumesAndClosesNothingElse()
    {
        QFETCH(bool, byWindow);
        SimHall sim({1}, {});
        OperatorHall hall;
        QVERIFY(hall.start({}, {{1, sim.link}}, 1));
        Poller& poller = hall.main().poller();
        hall.main().setHeaderButtonsEnabled(false);
        auto* menu = qobject_cast<Form_menu1*>(hall.screens().show(QStringLiteral("Form_menu1")));
        // Set by hand as if the login had led here, so that leaving the page can be seen to clear
        // it.
        hall.ctx().destino_palavra_passe = true;
        menu->Command7->click();
        auto* page = hall.screen<Form_palavra_passe>(Form_palavra_passe::kName);
        QVERIFY(page && page->isVisible());
        // The page does not stop the polling.
        QVERIFY(poller.running());
        // Stopped by hand, so that the poller running afterwards is the work of leaving the page
        // and not a leftover.
        poller.setEnabled(false);
        if (byWindow)
            page->close();
        else
            page->Command_cancelar->click();
        QVERIFY(poller.running());
        QCOMPARE(hall.header(), 1);
        QVERIFY(!hall.ctx().destino_palavra_passe);
        QTRY_VERIFY(!hall.screens().isLoaded(QString::fromLatin1(Form_palavra_passe::kName)));
        // Leaving the page gives back the header and the polling but must not close the menu it
        // was opened from.
        QVERIFY(hall.visible("Form_menu1"));
        // Leaving also asks for a fresh reading of the timers.
        QVERIFY(hall.ctx().state.pedido_ler);
    }
    // From the configuration menu through the settings page to the receipts query and a query
    // there; its Voltar leaves the menu, and the settings page comes back from the menu.
    void receiptsQueryIsReachedFromTheSettingsPage()
    {
        OperatorHall hall;
        QVERIFY(hall.start());
        {
            // A single receipt, with its total stored as text with a decimal comma. The query must
            // show it as "12,5 €", without the trailing zero.
            db::Db d(QString::fromLatin1(db::kTaloes));
            d.exec(QStringLiteral("INSERT INTO historico (numero, Data, total) VALUES (?,?,?)"),
                   {41, QStringLiteral("2026-03-10 09:15:00"), QStringLiteral("12,50")});
        }
        auto* menu = qobject_cast<Form_menu1*>(hall.screens().show(QStringLiteral("Form_menu1")));
        menu->Command7->click();
        auto* page = hall.screen<Form_palavra_passe>(Form_palavra_passe::kName);
        QVERIFY(page && page->isVisible());
        page->Command5->click();
        auto* query = hall.screen<form_consl_tal>(form_consl_tal::kName);
        QVERIFY(query && query->isVisible());
        QVERIFY(!page->isVisible());
        // The page is hidden but stays loaded while the query is open. That keeps the `page`
        // pointer valid for the last check.
        QVERIFY(hall.screens().isLoaded(QString::fromLatin1(Form_palavra_passe::kName)));

        // The range from 10 to 11 March takes in the receipt of 10 March at 09:15.
        query->MonthView1_DateClick(QDate(2026, 3, 10));
        query->MonthView2_DateClick(QDate(2026, 3, 11));
        query->Command3->click();
        QCOMPARE(query->table1->text(1, 0), QStringLiteral("41"));
        QCOMPARE(query->Label3->text(), QStringLiteral("Total: 12,5 €"));

        // The query's Voltar goes to the menu and does not reopen the settings page, which takes
        // another click on `Command7`.
        query->Command2->click();
        QVERIFY(!query->isVisible());
        QVERIFY(hall.visible("Form_menu1"));
        menu->Command7->click();
        QVERIFY(page->isVisible());
    }

    // Qt Test pairs rows and test by name, so it does not matter that this stands below the test
    // it serves.
    void voltarResumesAndClosesNothingElse_data()
    {
        QTest::addColumn<bool>("byWindow");
        QTest::newRow("Voltar") << false;
        QTest::newRow("window closed") << true;
    }

    void freeModeOneTable_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("on");
        QTest::newRow("off to on") << 0 << false << true;
        QTest::newRow("on to off") << 1 << true << false;
        // Just 0 means off. The write that follows stores a plain 1, so 255 is brought back to the
        // ordinary value.
        QTest::newRow("any other value reads as on") << 255 << true << true;
    }
    void freeModeOneTable()
    {
        QFETCH(int, before);
        QFETCH(bool, ticked);
        QFETCH(bool, on);
        FreeModeHall f;
        QVERIFY(f.start());
        const QString sn = sim::Simulator::tableTimerSerial(2);
        const std::uint8_t b = std::uint8_t(before);
        QVERIFY(f.sim.sim.writeMemory(sn, sim::MemorySpace::Registers, 191, std::span(&b, 1)));

        // Waiting for the end of the tick and taking the count right after it keeps the tick's own
        // frames to this timer out of the ones examined.
        QVERIFY(f.betweenTicks());
        qsizetype from = f.sim.requests().size();
        QVERIFY(f.pick(QStringLiteral("Mesa 2")));
        // Exactly one read of register 191: an answered read is not repeated.
        QCOMPARE(f.sim.requests().mid(from).filter(request(sn, 1, 191, 1, "000000000000")).size(), 1);
        QCOMPARE(f.page->Check_modo->isChecked(), ticked);
        QVERIFY(f.page->Check_modo->isEnabled());
        QVERIFY(f.pollingBack());

        f.page->Check_modo->setChecked(on);
        // Counted anew, so that the read made by the pick does not mix with the frames of the
        // write.
        from = f.sim.requests().size();
        f.page->Command3->click();
        // Buttons are off while the run goes; the page cannot be left for the receipts query.
        QVERIFY(!f.page->Command_cancelar->isEnabled());
        QVERIFY(!f.page->Command5->isEnabled());
        // The run was started above; `confirm` clicks again and then waits. The comparison that
        // follows shows that this second click adds no frames.
        QVERIFY(f.confirm());
        QCOMPARE(runFrames(f.sim, from), singleWrite(sn, on));
        QCOMPARE(freeMode(f.sim, 2), std::uint8_t(on ? 1 : 0));
        QVERIFY(f.pollingBack());
        QVERIFY(f.page->Command_cancelar->isEnabled());
        QVERIFY(f.page->Command5->isEnabled());
        // Success is silent: there is either no message box at all or none on screen.
        QVERIFY(!operatorMessage() || !operatorMessage()->isVisible());
    }

    void freeModeAllTables()
    {
        FreeModeHall f;
        QVERIFY(f.start());
        f.page->Check_todos->click();
        QVERIFY(f.page->Check_modo->isEnabled());
        // With "all" ticked the list of single timers is off, and the free-mode box can be used
        // without a read beforehand.
        QVERIFY(!f.page->Combo_contadores->isEnabled());
        f.page->Check_modo->setChecked(true);
        const qsizetype from = f.sim.requests().size();
        QVERIFY(f.confirm());
        QStringList expected;
        // The timers are done in table order, four frames each, so 12 frames are expected with
        // nothing in between.
        for (int t : {1, 2, 3}) expected << allWrite(sim::Simulator::tableTimerSerial(t), true);
        QCOMPARE(runFrames(f.sim, from), expected);
        for (int t : {1, 2, 3}) QCOMPARE(freeMode(f.sim, t), std::uint8_t(1));
        // The run leaves `mesa_actual` at `kMaxTables` and not at the last table written, which is
        // 3 here.
        QCOMPARE(f.hall.ctx().state.mesa_actual, kMaxTables);
        QVERIFY(f.pollingBack());

        // The "all" run leaves no choice behind: a single confirm needs a fresh pick.
        f.page->Check_todos->click();
        const qsizetype after = f.sim.requests().size();
        f.page->Command3->click();
        QCOMPARE(acknowledge(), QStringLiteral("Atenção!|Selecione um contador"));
        QVERIFY(runFrames(f.sim, after).isEmpty());
    }

    void freeModeSilentTimer()
    {
        FreeModeHall f;
        QVERIFY(f.start());
        // Shortens the wait for a timer that does not answer, so that the repeated tries against
        // the silent one do not take up the test.
        shortTimeoutForUnanswered(f.hall.program->link(), f.sim.sim, f.hall.program.get(), 150);
        const QString dead = sim::Simulator::tableTimerSerial(2);
        QVERIFY(f.sim.sim.setFault(dead, {sim::FaultKind::Silent, -1}));

        // A failed read decodes nothing and says so.
        QVERIFY(f.pick(QStringLiteral("Mesa 2")));
        QVERIFY(!f.page->Check_modo->isChecked());
        QVERIFY(!f.page->Check_modo->isEnabled());
        QCOMPARE(acknowledge(), QStringLiteral("Atenção!|Sem resposta do contador: o modo grátis não foi lido.\n"
                                               "Mesa 2 (A100002)"));
        // A failed read does not count as a choice, so confirming asks for a timer instead of
        // writing a mode the operator has not seen.
        f.page->Command3->click();
        QCOMPARE(acknowledge(), QStringLiteral("Atenção!|Selecione um contador"));

        // The all run gives the dead timer up within its bound and goes on with the others.
        f.page->Check_todos->click();
        f.page->Check_modo->setChecked(true);
        // The tick runs alongside the test: its own frames to the dead timer come before the run's.
        QVERIFY(f.betweenTicks());
        const qsizetype from = f.sim.requests().size();
        f.page->Command3->click();
        // Neither Voltar nor the window's close button leaves a run half done.
        QVERIFY(!f.page->Command_cancelar->isEnabled());
        f.page->close();
        QVERIFY(f.page->isVisible());
        // The first click already started the run; this one waits for its end, which needs the
        // tries against the dead timer to be bounded.
        QVERIFY(f.confirm());
        QCOMPARE(acknowledge(), QStringLiteral("Atenção!|Modo grátis não programado em:\nMesa 2 (A100002)"));
        const QStringList frames = runFrames(f.sim, from);
        // In a frame the address takes the seven characters after the first one, which is what the
        // loop below compares.
        const QString deadAddress = addressOf(dead);
        QStringList toDead;
        for (const QString& fr : frames)
            if (fr.mid(1, 7) == deadAddress) toDead << fr;
        // Programming mode on and off, each tried a bounded number of times; no free-mode frame
        // without programming mode.
        QCOMPARE(toDead.size(), 2 * FreeModeRuns::kTries);
        // Tables 1 and 3 lie on either side of the dead one, so both values show that the run went
        // on past the failure.
        QCOMPARE(freeMode(f.sim, 1), std::uint8_t(1));
        QCOMPARE(freeMode(f.sim, 3), std::uint8_t(1));
        QVERIFY(f.pollingBack());
    }

    // The page goes in the middle of an "all" run (its password message's OK can close it): the
    // run stops with it, touches nothing freed, and the line and the polling come back.
    void pageClosedMidRunGivesTheLineBack()
    {
        FreeModeHall f;
        QVERIFY(f.start());
        // A slow answer from table 2 keeps the run going long enough for the page to be deleted in
        // the middle of it.
        QVERIFY(f.sim.sim.setFault(sim::Simulator::tableTimerSerial(2), {sim::FaultKind::Delay, -1, 200}));
        f.page->Check_todos->click();
        f.page->Check_modo->setChecked(true);
        f.page->Command3->click();
        // First the run must own the line and hold the poller, then an exchange must be under way.
        // Deleting earlier would not test the hard case, an answer still due for a page that is
        // gone.
        QTRY_VERIFY(f.hall.program->link().lineOwner() != nullptr && f.poller().held());
        QTRY_VERIFY(f.hall.program->link().busy());
        delete f.page;
        // Cleared at once, so that nothing in the fixture can use the deleted page.
        f.page = nullptr;
        // Free, or passed on to the tick that was waiting for it.
        Link& link = f.hall.program->link();
        QVERIFY(!link.lineTaken() || link.lineOwner() == &f.poller());
        QVERIFY(f.pollingBack());
        const quint64 ticks = f.poller().ticks();
        // More than one tick further, because a single one could have been counted from work that
        // was already under way.
        QTRY_VERIFY(f.poller().ticks() > ticks + 1);
    }

    // Whatever escapes a read or a write, the run ends through its own code: the page is told
    // and usable again, and the line and the polling come back.
    void aRunThatThrowsGivesEverythingBack_data()
    {
        QTest::addColumn<bool>("write");
        QTest::addColumn<QString>("told");
        QTest::newRow("read") << false
                              << QStringLiteral("Atenção!|Sem resposta do contador: o modo grátis não foi lido.\n"
                                                "Mesa 2 (A100002)");
        QTest::newRow("write") << true << QStringLiteral("Atenção!|Modo grátis não programado em:\nMesa 2 (A100002)");
    }
    void aRunThatThrowsGivesEverythingBack()
    {
        QFETCH(bool, write);
        QFETCH(QString, told);
        FreeModeHall f;
        QVERIFY(f.start());
        Link& link = f.hall.program->link();
        // For the read the trap is set from the start. For the write it stays off until the pick
        // has succeeded, as picking sends a read of the same register.
        bool armed = !write;
        bool thrown = false;
        // The connection ends with this object. It is declared after `f` and the two flags, so it
        // goes first and the lambda cannot run with references to destroyed locals.
        QObject context;
        connect(&link, &Link::frameSent, &context, [&](const QByteArray& fr) {
            const auto r = frame::parseRequest(fr.toStdString());
            // The run's own frame: the tick reads that register too.
            if (!armed || thrown || link.lineOwner() == &f.poller() || !r || r->p2 != FreeModeRuns::reg_modo_gratis)
                return;
            // Marked before throwing, so the exception comes once and later frames pass as usual.
            thrown = true;
            throw std::runtime_error("injected");
        });
        QVERIFY(f.pick(QStringLiteral("Mesa 2")));
        if (write) {
            QVERIFY(f.page->Check_modo->isEnabled()); // the read went well
            armed = true;
            f.page->Check_modo->setChecked(true);
            QVERIFY(f.confirm());
        }
        // Without this the test could pass with no exception raised. The message must be the same
        // as for a timer that does not answer, so an exception counts as an ordinary failure.
        QVERIFY(thrown);
        QCOMPARE(acknowledge(), told);
        QVERIFY(f.page->Command_cancelar->isEnabled());
        QVERIFY(!link.lineTaken() || link.lineOwner() == &f.poller());
        QVERIFY(f.pollingBack());
        // The line works on: the next tick ends.
        QSignalSpy tick(&f.poller(), &Poller::tickFinished);
        // The spy sees ticks that finish after it was made, so a true result means the line
        // carried a tick to its end after the exception.
        QVERIFY(tick.wait(10000));
    }

    void freeModePairRepeatsOnlyOnASecondFailure()
    {
        FreeModeHall f;
        QVERIFY(f.start());
        shortTimeoutForUnanswered(f.hall.program->link(), f.sim.sim, f.hall.program.get(), 150);
        f.page->Check_todos->click();
        f.page->Check_modo->setChecked(true);
        const QString sn = sim::Simulator::tableTimerSerial(1);
        // The first pair of free-mode frames goes unanswered, the next pair is answered.
        QVERIFY(f.betweenTicks());
        const qsizetype from = f.sim.requests().size();
        bool armed = false;
        // The first frame to register 191 of table 1 silences that timer for two frames, which
        // covers the first pair. `armed` keeps the fault from being set again when the second pair
        // is sent.
        connect(&f.hall.program->link(), &Link::frameSent, this, [&](const QByteArray& fr) {
            const auto r = frame::parseRequest(fr.toStdString());
            if (!armed && r && r->p2 == 191 && r->address == addressOf(sn).toStdString()) {
                armed = true;
                f.sim.sim.setFault(sn, {sim::FaultKind::Silent, 2});
            }
        });
        QVERIFY(f.confirm());
        const QStringList frames = runFrames(f.sim, from);
        const QString mode = request(sn, 2, 191, 1, "100000000000");
        // Two unanswered frames and two answered ones make four. The filter matches the whole
        // frame including the address, so the writes to tables 2 and 3 are not counted.
        QCOMPARE(frames.filter(mode).size(), 4);
        QCOMPARE(freeMode(f.sim, 1), std::uint8_t(1));
        QVERIFY(f.pollingBack());
    }
};

QTEST_MAIN(TestOperatorSettings)
#include "test_operator_settings.moc"
