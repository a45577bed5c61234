// The machine tile on its own: digit rules, colours and the stored properties.
#include "common/vbcolor.h"
#include "machines/usercontrol2.h"

#include <QApplication>
#include <QtTest>

using namespace zozi;

// Drives one tile directly, with no hall or program behind it, and reads the result back from its
// public fields and its widgets. Each test builds its own tile, so amounts, colours and the
// picture count start from their creation values; only the working directory is shared.
class TestUserControl2 : public QObject {
    Q_OBJECT
private slots:
    // The current directory belongs to the whole process: moving it to a temporary folder keeps
    // relative paths away from wherever the run was started.
    void initTestCase() { QDir::setCurrent(dir_.path()); }

    void digits_data()
    {
        // Digits hundreds .. cents; -1 hidden. Only the lowest five digits are drawn.
        QTest::addColumn<qint32>("cents");
        QTest::addColumn<QList<int>>("digits");
        QTest::newRow("0 shows 0.00") << 0 << QList<int>{-1, -1, 0, 0, 0};
        QTest::newRow("5 shows 0.05") << 5 << QList<int>{-1, -1, 0, 0, 5};
        QTest::newRow("950 shows 9.50") << 950 << QList<int>{-1, -1, 9, 5, 0};
        QTest::newRow("1000 shows 10.00") << 1000 << QList<int>{-1, 1, 0, 0, 0};
        QTest::newRow("10000 shows 100.00") << 10000 << QList<int>{1, 0, 0, 0, 0};
        QTest::newRow("99950 shows 999.50") << 99950 << QList<int>{9, 9, 9, 5, 0};
        // The tens stay "0" under a higher digit; the hundreds go blank when 0.
        QTest::newRow("100000 shows 00.00") << 100000 << QList<int>{-1, 0, 0, 0, 0};
        // Six digits: the leading 1 is dropped and 23450 is drawn as 2, 3, 4 and, after the point,
        // 5, 0.
        QTest::newRow("123450 shows 234.50") << 123450 << QList<int>{2, 3, 4, 5, 0};
    }

    void digits()
    {
        QFETCH(qint32, cents);
        QFETCH(QList<int>, digits);
        UserControl2 t;
        t.Actualizar(cents);
        QList<int> shown;
        for (int i = 0; i < 5; ++i) shown << t.digitAt(i);
        QCOMPARE(shown, digits);
        // The tile is never shown here, so isVisible() would be false for both pictures;
        // isVisibleTo() tells whether they would appear with the tile.
        QCOMPARE(t.Picture[0]->isVisibleTo(&t), digits[0] >= 0);
        QCOMPARE(t.Picture[1]->isVisibleTo(&t), digits[1] >= 0);
        QCOMPARE(t.pic1_vis, digits[0] >= 0);
        QCOMPARE(t.pic2_vis, digits[1] >= 0);
        // The whole amount is remembered, not the five digits drawn: 123450 stays 123450.
        QCOMPARE(t.valor_ant, cents);
    }

    // valor_ant decides whether Actualizar draws: an amount equal to it loads no picture.
    void redrawOnlyForANewAmount()
    {
        UserControl2 t;
        QCOMPARE(t.valor_ant, 99999);
        t.Actualizar(99999); // the creation value: nothing drawn, still 0.00
        QCOMPARE(t.pictureLoads(), 0);
        QCOMPARE(t.digitAt(2), 0);
        t.Actualizar(1250);
        // The number of pictures one redraw loads is not fixed here; what counts is that repeating
        // 1250 does not raise it.
        const int loads = t.pictureLoads();
        QVERIFY(loads > 0);
        t.Actualizar(1250);
        QCOMPARE(t.pictureLoads(), loads);
        // Back down to a small amount hides the tens again.
        t.Actualizar(50);
        QCOMPARE(t.digitAt(1), -1);
        QVERIFY(!t.pic2_vis);
    }

    // Cor is the colour as decimal text with red in the low byte: "255" is 0x0000FF, and
    // "12632256" is 0xC0C0C0.
    void colours()
    {
        UserControl2 t;
        QCOMPARE(t.Cor(), QStringLiteral("16777215")); // white until a caller sets it
        t.activa(true);
        QCOMPARE(t.Cor(), QStringLiteral("255"));
        QCOMPARE(background(t.Label_maq), 0x0000FFu);
        t.setCor(QStringLiteral("12632256"));
        QCOMPARE(t.Cor(), QStringLiteral("12632256"));
        QCOMPARE(background(t.Label_maq), 0xC0C0C0u);
        // Switching off keeps the colour last set and does not bring white back.
        t.activa(false);
        QCOMPARE(t.Cor(), QStringLiteral("12632256"));
    }

    void labelTipAndHiddenDescription()
    {
        UserControl2 t;
        QCOMPARE(t.Maq(), QStringLiteral("Inactiva"));
        QCOMPARE(t.Tip(), QString());
        QCOMPARE(t.descricao(), QString());
        t.setMaq(QStringLiteral("Maq. 7"));
        t.setTip(QStringLiteral("SN: B400007"));
        t.setDescricao(QStringLiteral("Flippers"));
        QCOMPARE(t.Label_maq->text(), QStringLiteral("Maq. 7"));
        QCOMPARE(t.Label_maq->toolTip(), QStringLiteral("SN: B400007"));
        QCOMPARE(t.descricao(), QStringLiteral("Flippers"));
        // Kept, never on the tile.
        QVERIFY(!t.Label_descricao->isVisibleTo(&t));
        QCOMPARE(t.size(), QSize(131, 260));
    }

    void storedProperties_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("comesBack");
        QTest::newRow("the stored default comes back as Inactiva") << "Maq X" << "Inactiva";
        QTest::newRow("another label is kept") << "Maq. 3" << "Maq. 3";
    }

    // WriteProperties leaves out a label equal to its default "Maq X", and ReadProperties puts
    // "Inactiva" for a missing one, so that label does not survive the round trip while "Maq. 3"
    // does.
    void storedProperties()
    {
        QFETCH(QString, label);
        QFETCH(QString, comesBack);
        UserControl2 saved;
        saved.setMaq(label);
        const QVariantMap stored = saved.WriteProperties();
        QCOMPARE(stored.contains(QStringLiteral("Maq")), label != QLatin1String("Maq X"));
        QVERIFY(!stored.contains(QStringLiteral("Tip")));
        UserControl2 loaded;
        // An amount is drawn first, so the 99999 checked at the end can only come from
        // ReadProperties.
        loaded.Actualizar(500);
        loaded.ReadProperties(stored);
        QCOMPARE(loaded.Maq(), comesBack);
        QCOMPARE(loaded.Tip(), QString());
        QCOMPARE(loaded.valor_ant, 99999);
    }

private:
    QTemporaryDir dir_;
};

QTEST_MAIN(TestUserControl2)
#include "test_usercontrol2.moc"
