#include "common/media.h"
#include "main/sound.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace zozi;

class TestSound : public QObject {
    Q_OBJECT
private slots:
    void recorderNotesWhatWasAskedFor()
    {
        {
            Sound::Recorder recorder;
            Sound::play("euro");
            Sound::play("chamar_empregado");
            Sound::play("euro");
            QCOMPARE(recorder.played(), QStringList({"euro", "chamar_empregado", "euro"}));
        }
        Sound::Recorder later;
        QVERIFY(later.played().isEmpty());
    }

    // With or without a sound card and with or without the file, play returns and the
    // program goes on.
    void playsWhateverTheMachine()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString before = QDir::currentPath();
        media::ensureAssets(folder.path());
        QDir::setCurrent(folder.path());
        Sound::play("beep");
        Sound::play("sons/beep.wav");
        Sound::play("missing");
        QTest::qWait(50);
        QDir::setCurrent(before);
    }
};

QTEST_MAIN(TestSound)
#include "test_sound.moc"
