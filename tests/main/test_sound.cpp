/*
 * Checks that sounds played while a recorder is alive are noted in order, repeats included, and
 * that each recorder keeps a list of its own.
 */
#include "main/sound.h"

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
        // Made once the first recorder's scope has closed, so its empty list shows that earlier
        // notes are not carried over.
        Sound::Recorder later;
        QVERIFY(later.played().isEmpty());
    }

    // A recorder inside another takes the notes while it lives; the outer one then goes on.
    void nestedRecorders()
    {
        Sound::Recorder outer;
        Sound::play("beep");
        {
            Sound::Recorder inner;
            Sound::play("euro");
            QCOMPARE(inner.played(), QStringList({"euro"}));
        }
        Sound::play("responder_empregado");
        QCOMPARE(outer.played(), QStringList({"beep", "responder_empregado"}));
    }
};

QTEST_MAIN(TestSound)
#include "test_sound.moc"
