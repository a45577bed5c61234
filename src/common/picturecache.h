#pragma once
// Pictures that screens show again and again (players' photos, sponsor pictures): each file is
// decoded once, off the screen thread, and again only when the file changes. The screen
// thread never touches the disk: asking gives the last picture at once and has the file
// checked in the background.
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <QThreadPool>
#include <functional>

namespace zozi {

// Whether the file decodes as a picture, found off the screen thread; answer comes on the
// screen thread, never after context is gone.
void checkPicture(QObject* context, const QString& path, std::function<void(bool)> answer);

// Which of the paths name a file, found off the screen thread (a share that does not answer
// holds only the worker); answer comes on the screen thread, never after context is gone.
void checkFiles(QObject* context, const QStringList& paths, std::function<void(const QList<bool>& present)> answer);

class PictureCache : public QObject {
    Q_OBJECT
public:
    // The program's one cache, a child of the application.
    static PictureCache& instance();

    // The picture of path fitted to box (proportions kept; an invalid box keeps its own size),
    // as last decoded: null while it is first decoded and for a file that is missing or no
    // picture. Starts a check of the file unless one is on its way; ready(path) follows when
    // the picture changed.
    QImage get(const QString& path, QSize box);
    // Whether a decoded answer is there (a null picture included).
    bool known(const QString& path, QSize box) const;
    // Decodes done since the start, for the benchmarks and the tests.
    int decodes() const { return decodes_; }
    // No check on its way.
    bool idle() const { return checking_.isEmpty(); }

signals:
    void ready(const QString& path);

private:
    explicit PictureCache(QObject* parent);
    ~PictureCache() override;

    struct Entry {
        QImage image;
        QString stamp; // size and time of the file decoded; "-" for no file
        bool known = false;
    };
    static QString key(const QString& path, QSize box);
    void check(const QString& path, QSize box);

    QHash<QString, Entry> entries_;
    QSet<QString> checking_;
    QThreadPool pool_;
    int decodes_ = 0;
};

} // namespace zozi
