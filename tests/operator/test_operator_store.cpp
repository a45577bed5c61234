// The operator settings store: the password's forms and check, the start-up conversion, the
// fresh installation, and the settings read at start-up with their sound defaults.
#include "common/db.h"
#include "program/startup.h"
#include "operator/settings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace zozi;

namespace {

// Prefix that tells a hashed password from older plain text. The tests compare only this prefix,
// since the salt makes the rest differ on each store.
const QString kHashMark = QStringLiteral("$argon2id$");

// Reads the raw column, past the store's own functions, so a test sees the form actually stored. A
// null stays a null QVariant, distinct from an empty string.
QVariant pwd()
{
    db::Db d(QString::fromLatin1(db::kComunicacao));
    return d.scalar(QStringLiteral("SELECT pwd FROM Parametros ORDER BY id LIMIT 1"));
}

// Writes the column directly, so plain text or null can be planted as it is. Clearing
// pwd_por_definir as well means a null set here does not count as a fresh installation waiting for
// its first password.
void setPwd(const QVariant& v)
{
    db::Db d(QString::fromLatin1(db::kComunicacao));
    d.exec(QStringLiteral("UPDATE Parametros SET pwd=?, pwd_por_definir=0"), {v});
}

// A placeholder can bind a value but not a column name, so the field goes into the SQL text. Pass
// only fixed column names.
void setUser1(const QString& field, const QVariant& v)
{
    db::Db d(QString::fromLatin1(db::kConfig));
    d.exec(QStringLiteral("UPDATE user1 SET %1=?").arg(field), {v});
}

} // namespace

class TestOperatorStore : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;

private slots:
    // Qt Test runs this before every test function and again before every data row, so no row sees
    // what another stored. The directory change comes before prepareDatabases(), whose empty
    // result means success.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir::setCurrent(dir->path()));
        QCOMPARE(prepareDatabases(), QString());
    }

    void check_data()
    {
        QTest::addColumn<QVariant>("stored"); // "hash:x" stores x through the password change
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("older, typed in capitals") << QVariant("segredo") << "SEGREDO" << true;
        QTest::newRow("older, typed mixed") << QVariant("segredo") << "SeGreDo" << true;
        QTest::newRow("older, blank in front") << QVariant("segredo") << " segredo" << false;
        QTest::newRow("older, blank behind") << QVariant("segredo") << "segredo " << false;
        // Only the typed text is lowered: "Segredo" becomes "segredo", which differs from the
        // stored "Segredo". Even the exact spelling is therefore refused.
        QTest::newRow("older with a capital matches nothing") << QVariant("Segredo") << "Segredo" << false;
        QTest::newRow("older accented") << QVariant("ação") << "AÇÃO" << true;
        QTest::newRow("older empty accepts empty") << QVariant("") << "" << true;
        QTest::newRow("older empty refuses text") << QVariant("") << "x" << false;
        QTest::newRow("hashed, typed in capitals") << QVariant("hash:Segredo") << "SEGREDO" << true;
        QTest::newRow("hashed, blank behind") << QVariant("hash:segredo") << "segredo " << false;
        QTest::newRow("hashed, another password") << QVariant("hash:segredo") << "segredo1" << false;
        QTest::newRow("hashed empty accepts empty") << QVariant("hash:") << "" << true;
        // Null is not the empty password: an empty entry matches a stored "" but never a null.
        QTest::newRow("null refuses empty") << QVariant() << "" << false;
    }
    void check()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        const QString s = stored.toString();
        if (s.startsWith(QLatin1String("hash:"))) {
            // Starts from null, so a match can only come from what storeOperatorPassword() writes.
            setPwd(QVariant());
            // mid(5) drops "hash:", so the row "hash:" stores an empty password.
            QVERIFY(storeOperatorPassword(s.mid(5)));
            QVERIFY(pwd().toString().startsWith(kHashMark));
        } else {
            setPwd(stored);
        }
        QCOMPARE(checkOperatorPassword(typed), accepted);
    }

    void conversionKeepsWhatIsAccepted_data()
    {
        QTest::addColumn<QString>("older");
        QTest::newRow("lower case") << "segredo";
        QTest::newRow("with a capital") << "Segredo";
        QTest::newRow("empty") << "";
    }
    // Conversion must change the stored form without changing any answer. For "segredo" the five
    // entries give true, true, true, false, false; for "Segredo" all five are refused and must
    // stay so, which rules out simply lowering the old text before hashing it.
    void conversionKeepsWhatIsAccepted()
    {
        QFETCH(QString, older);
        setPwd(older);
        const QStringList entries{"segredo", "SEGREDO", "Segredo", "", "segredo "};
        QList<bool> before;
        for (const QString& e : entries) before << checkOperatorPassword(e);

        QVERIFY(convertOlderPassword());
        const QString stored = pwd().toString();
        QVERIFY(stored.startsWith(kHashMark));
        // Every string contains the empty one, so this check would always fail for the empty
        // password.
        if (!older.isEmpty()) QVERIFY(!stored.contains(older, Qt::CaseInsensitive));
        for (int i = 0; i < entries.size(); ++i) QCOMPARE(checkOperatorPassword(entries[i]), before[i]);
        // A hash taken for plain text would be hashed again and lock the operator out, so the
        // second call must return false and leave the column untouched.
        QVERIFY(!convertOlderPassword()); // the next start finds nothing to convert
        QCOMPARE(pwd().toString(), stored);
    }

    // With pwd_por_definir at 0, a null counts as Set: no entry matches it, yet the operator is
    // not offered a first choice.
    void nullIsNotConverted()
    {
        setPwd(QVariant());
        QVERIFY(!convertOlderPassword());
        QVERIFY(pwd().isNull());
        QCOMPARE(operatorPasswordState(), PasswordState::Set);
    }

    void changeStoresLowerCaseWithFreshSalt()
    {
        QVERIFY(storeOperatorPassword(QStringLiteral("NovaPass")));
        const QString first = pwd().toString();
        QVERIFY(storeOperatorPassword(QStringLiteral("NovaPass")));
        const QString second = pwd().toString();
        QVERIFY(first.startsWith(kHashMark) && second.startsWith(kHashMark));
        // The same password twice must give two different values, which shows that the salt is not
        // reused.
        QVERIFY(first != second);
        QVERIFY(!second.contains(QLatin1String("nova"), Qt::CaseInsensitive));
        QVERIFY(checkOperatorPassword(QStringLiteral("novapass")));
        QVERIFY(checkOperatorPassword(QStringLiteral("NOVAPASS")));
    }

    // Leaves the row as prepareDatabases() made it, without setPwd(), because that would clear the
    // flag behind ToChoose.
    void freshInstallationHasNoPassword()
    {
        QVERIFY(pwd().isNull());
        QCOMPARE(operatorPasswordState(), PasswordState::ToChoose);
        QVERIFY(!checkOperatorPassword(QString()));

        QVERIFY(chooseOperatorPassword(QStringLiteral("Dono")));
        QCOMPARE(operatorPasswordState(), PasswordState::Set);
        QVERIFY(pwd().toString().startsWith(kHashMark));
        QVERIFY(checkOperatorPassword(QStringLiteral("DONO")));
        // A chosen password is never replaced by a second first choice.
        QVERIFY(!chooseOperatorPassword(QStringLiteral("outra")));
        QVERIFY(checkOperatorPassword(QStringLiteral("dono")));
        QVERIFY(!checkOperatorPassword(QStringLiteral("outra")));
    }

    // Languages map as PT 0, EN 1, ES 2, FR 3. Seconds from 1 to 65 are kept; anything else gives
    // 5 and one message in the chosen language.
    void startupSettings_data()
    {
        QTest::addColumn<QVariant>("idioma");
        QTest::addColumn<QVariant>("tmp_totais");
        QTest::addColumn<int>("expectedIdioma");
        QTest::addColumn<int>("expectedSeconds");
        QTest::addColumn<QString>("problem"); // start of the one message, empty for none
        QTest::newRow("valid") << QVariant("EN") << QVariant(30) << 1 << 30 << "";
        QTest::newRow("1 s") << QVariant("FR") << QVariant(1) << 3 << 1 << "";
        QTest::newRow("65 s") << QVariant("ES") << QVariant(65) << 2 << 65 << "";
        QTest::newRow("0 s") << QVariant("PT") << QVariant(0) << 0 << 5 << "config.db: tempo dos totais \"0\"";
        QTest::newRow("66 s, English message") << QVariant("EN") << QVariant(66) << 1 << 5 << "config.db: totals time \"66\"";
        QTest::newRow("negative") << QVariant("PT") << QVariant(-3) << 0 << 5 << "config.db: tempo";
        // Cutting 5.5 down would also give 5, so only the expected message shows that the fraction
        // was refused.
        QTest::newRow("fraction") << QVariant("PT") << QVariant(5.5) << 0 << 5 << "config.db: tempo";
        QTest::newRow("text") << QVariant("PT") << QVariant("abc") << 0 << 5 << "config.db: tempo";
        QTest::newRow("null") << QVariant("PT") << QVariant() << 0 << 5 << "config.db: tempo";
        // Any other language code starts in Portuguese without a word, at every start.
        QTest::newRow("small letters") << QVariant("en") << QVariant(10) << 0 << 10 << "";
        QTest::newRow("blank after") << QVariant("EN ") << QVariant(10) << 0 << 10 << "";
        QTest::newRow("empty") << QVariant("") << QVariant(10) << 0 << 10 << "";
    }
    void startupSettings()
    {
        QFETCH(QVariant, idioma);
        QFETCH(QVariant, tmp_totais);
        QFETCH(int, expectedIdioma);
        QFETCH(int, expectedSeconds);
        QFETCH(QString, problem);
        setUser1(QStringLiteral("idioma"), idioma);
        setUser1(QStringLiteral("tmp_totais"), tmp_totais);
        QStringList problems;
        const OperatorSettings s = readOperatorSettings(&problems);
        QCOMPARE(s.idioma, expectedIdioma);
        QCOMPARE(s.tmp_totais, expectedSeconds);
        // A failed QCOMPARE leaves the function, so problems[0] below is read only when it exists.
        QCOMPARE(problems.size(), problem.isEmpty() ? 0 : 1);
        if (!problem.isEmpty()) QVERIFY2(problems[0].startsWith(problem), qPrintable(problems[0]));
    }

    // A bad value falls back to a default, but a missing row is an error, even when the caller
    // passes no list for messages.
    void missingRowThrows()
    {
        {
            db::Db d(QString::fromLatin1(db::kConfig));
            d.exec(QStringLiteral("DELETE FROM user1"));
        }
        QVERIFY_THROWS_EXCEPTION(db::DbError, readOperatorSettings(nullptr));
    }

    void totalTimeWrittenOnlyInRange()
    {
        QVERIFY(!writeTmpTotais(66));
        QVERIFY(!writeTmpTotais(0));
        QCOMPARE(readOperatorSettings(nullptr).tmp_totais, 5);
        // 65 is the highest value accepted, and it differs from the 5 read before, so the next
        // read proves that the write arrived.
        QVERIFY(writeTmpTotais(65));
        QCOMPARE(readOperatorSettings(nullptr).tmp_totais, 65);
    }
};

QTEST_MAIN(TestOperatorStore)
#include "test_operator_store.moc"
