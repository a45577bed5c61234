// Messages stay over the window the operator looks at: which window a box belongs to as windows
// come and go.
#include "common/messagebox.h"

#include <QtTest>
#include <map>
#include <memory>

using namespace zozi;

class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { messagebox::track(); }

    void parentIsTheWindowInFront_data()
    {
        QTest::addColumn<QString>("before");   // windows shown before the box opens, in order
        QTest::addColumn<bool>("question");    // a question stays with the window that asks (A)
        QTest::addColumn<QString>("then");     // "+C": C shown; "-B": B hidden
        QTest::addColumn<QString>("front");    // where a message opened by A is at the end
        QTest::addColumn<QString>("parent");   // where the box is at the end
        QTest::newRow("opened over the window in front") << "AB" << false << "" << "B" << "B";
        QTest::newRow("the players' window is never in front") << "AP" << false << "" << "A" << "A";
        QTest::newRow("follows a window shown after it") << "A" << false << "+C" << "C" << "C";
        QTest::newRow("moves to the next window when its own goes") << "AB" << false << "-B" << "A" << "A";
        QTest::newRow("a question stays with its asker") << "AB" << true << "+C" << "C" << "A";
    }
    void parentIsTheWindowInFront()
    {
        QFETCH(QString, before);
        QFETCH(bool, question);
        QFETCH(QString, then);
        QFETCH(QString, front);
        QFETCH(QString, parent);
        std::map<QChar, std::unique_ptr<QWidget>> windows;
        for (QChar name : QStringLiteral("ABCP")) {
            auto& w = windows[name];
            w = std::make_unique<QWidget>();
            w->setObjectName(QString(name));
            w->resize(300, 200);
        }
        messagebox::notOperatorWindow(windows[QLatin1Char('P')].get());
        for (QChar name : before) {
            windows[name]->show();
            QTRY_VERIFY(windows[name]->isVisible());
        }
        QWidget* asker = windows[QLatin1Char('A')].get();
        QMessageBox* box = messagebox::make(asker, QMessageBox::NoIcon, QStringLiteral("t"), QStringLiteral("box"),
                                            QMessageBox::Ok,
                                            question ? messagebox::Parent::Asker : messagebox::Parent::Front);
        box->show();
        // A message opened by the same screen: where it ends proves the windows' moves were seen.
        QMessageBox* witness = messagebox::make(asker, QMessageBox::NoIcon, QStringLiteral("t"), QStringLiteral("witness"),
                                                QMessageBox::Ok);
        witness->show();
        if (then.startsWith(QLatin1Char('+'))) windows[then.at(1)]->show();
        if (then.startsWith(QLatin1Char('-'))) windows[then.at(1)]->hide();
        QTRY_COMPARE(witness->parentWidget() ? witness->parentWidget()->objectName() : QString(), front);
        QCOMPARE(box->parentWidget() ? box->parentWidget()->objectName() : QString(), parent);
        QVERIFY(box->isVisible());
        QVERIFY(witness->isVisible());
    }

    // A notice window of its own goes as a message does, and is never the window in front.
    void noticeWindowFollowsTheFront()
    {
        QWidget a;
        QWidget b;
        for (QWidget* w : {&a, &b}) {
            w->resize(300, 200);
            w->show();
            QTRY_VERIFY(w->isVisible());
        }
        auto* notice = new QWidget(messagebox::frontWindow(&a), Qt::Dialog);
        notice->setAttribute(Qt::WA_DeleteOnClose);
        messagebox::follow(notice);
        notice->show();
        QCOMPARE(notice->parentWidget(), &b);
        QCOMPARE(messagebox::frontWindow(&a), &b);
        QWidget c;
        c.resize(300, 200);
        c.show();
        QTRY_COMPARE(notice->parentWidget(), &c);
        QVERIFY(notice->isVisible());
        c.hide();
        QTRY_COMPARE(notice->parentWidget(), &b);
        QVERIFY(notice->isVisible());
        notice->close();
    }

    // A notice kept above: whatever box or window comes after it, it is the last one raised.
    void noticeKeptAboveStaysInFront_data()
    {
        QTest::addColumn<QString>("order"); // N: the notice, Q: a question, W: a window, in the order shown
        QTest::newRow("question opened before it") << "QN";
        QTest::newRow("question opened after it") << "NQ";
        QTest::newRow("questions and a window after it") << "NQWQ";
    }
    void noticeKeptAboveStaysInFront()
    {
        QFETCH(QString, order);
        QWidget asker;
        asker.resize(300, 200);
        asker.show();
        QTRY_VERIFY(asker.isVisible());
        // The box in front: the last one mapped or raised.
        struct Front : QObject {
            QString top;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if ((e->type() == QEvent::Show || e->type() == QEvent::ZOrderChange) && qobject_cast<QMessageBox*>(o))
                    top = o->objectName();
                return false;
            }
        } front;
        qApp->installEventFilter(&front);
        std::vector<std::unique_ptr<QWidget>> windows;
        int questions = 0;
        for (QChar c : order) {
            if (c == QLatin1Char('W')) {
                windows.push_back(std::make_unique<QWidget>());
                windows.back()->show();
                continue;
            }
            const bool notice = c == QLatin1Char('N');
            QMessageBox* box = messagebox::make(&asker, QMessageBox::NoIcon, QStringLiteral("t"), QStringLiteral("box"),
                                                QMessageBox::Ok,
                                                notice ? messagebox::Parent::Front : messagebox::Parent::Asker);
            box->setObjectName(notice ? QStringLiteral("notice") : QStringLiteral("question%1").arg(++questions));
            if (notice) messagebox::keepAbove(box);
            box->show();
        }
        QTRY_COMPARE(front.top, QStringLiteral("notice"));
        qApp->removeEventFilter(&front);
    }

    // A notice kept clear is never covered by a box: the box goes where the screen has room
    // beside the notice, and on a screen without room the notice stays the last one raised.
    void noticeKeptClearIsNeverCovered_data()
    {
        QTest::addColumn<QRectF>("notice"); // as parts of the screen's width and height
        QTest::addColumn<bool>("room");
        QTest::newRow("in the middle") << QRectF(0.3, 0.35, 0.4, 0.3) << true;
        QTest::newRow("at the foot of the screen") << QRectF(0.3, 0.7, 0.4, 0.3) << true;
        QTest::newRow("as tall as the screen") << QRectF(0, 0, 0.4, 1) << true;
        QTest::newRow("the whole screen but a strip") << QRectF(0.05, 0.05, 0.9, 0.9) << false;
    }
    void noticeKeptClearIsNeverCovered()
    {
        QFETCH(QRectF, notice);
        QFETCH(bool, room);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget screen;
        screen.setGeometry(area);
        screen.show();
        QTRY_VERIFY(screen.isVisible());
        struct Raised : QObject {
            QObject* top = nullptr;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if ((e->type() == QEvent::Show || e->type() == QEvent::ZOrderChange) && o->objectName() == QLatin1String("on top"))
                    top = o;
                return false;
            }
        } raised;
        auto* n = new QWidget(messagebox::frontWindow(&screen), Qt::Dialog);
        n->setAttribute(Qt::WA_DeleteOnClose);
        n->setObjectName(QStringLiteral("on top"));
        n->setGeometry(QRect(area.x() + int(notice.x() * area.width()), area.y() + int(notice.y() * area.height()),
                             int(notice.width() * area.width()), int(notice.height() * area.height())));
        messagebox::follow(n);
        messagebox::keepClear(n);
        n->show();
        qApp->installEventFilter(&raised);
        QMessageBox* box = messagebox::make(&screen, QMessageBox::Warning, QStringLiteral("t"),
                                            QStringLiteral("No printer available: payments are recorded."), QMessageBox::Ok);
        box->setObjectName(QStringLiteral("on top"));
        box->show();
        QTRY_COMPARE(raised.top, static_cast<QObject*>(n));
        QCOMPARE(!box->frameGeometry().intersects(n->frameGeometry()), room);
        QVERIFY(area.contains(box->frameGeometry()));
        qApp->removeEventFilter(&raised);
        box->close();
        n->close();
    }
};

QTEST_MAIN(TestMessageBox)
#include "test_messagebox.moc"
