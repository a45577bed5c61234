#include "picturecache.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>

namespace zozi {

namespace {

QString stampOf(const QString& path)
{
    const QFileInfo f(path);
    if (path.isEmpty() || !f.isFile()) return QStringLiteral("-");
    return QString::number(f.size()) + QLatin1Char('@') + QString::number(f.lastModified().toMSecsSinceEpoch());
}

QImage decode(const QString& path, QSize box)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // Big pictures are scaled while decoding: never more than the box needs.
    if (full.isValid() && box.isValid() && (full.width() > box.width() || full.height() > box.height()))
        reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio));
    QImage img = reader.read();
    // Fitted to the box either way, proportions kept.
    if (!img.isNull() && box.isValid() && img.size() != img.size().scaled(box, Qt::KeepAspectRatio))
        img = img.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return img;
}

} // namespace

void checkPicture(QObject* context, const QString& path, std::function<void(bool)> answer)
{
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([guard, path, answer = std::move(answer)] {
        QImageReader reader(path);
        // Decoded small: enough to know the whole file reads as a picture.
        const QSize full = reader.size();
        if (full.isValid()) reader.setScaledSize(full.scaled(QSize(64, 64), Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        const bool ok = !reader.read().isNull();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, ok, answer] {
                if (guard) answer(ok);
            },
            Qt::QueuedConnection);
    });
}

void checkFiles(QObject* context, const QStringList& paths, std::function<void(const QList<bool>& present)> answer)
{
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([guard, paths, answer = std::move(answer)] {
        QList<bool> present;
        present.reserve(paths.size());
        for (const QString& p : paths) present << (!p.isEmpty() && QFileInfo(p).isFile());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, present, answer] {
                if (guard) answer(present);
            },
            Qt::QueuedConnection);
    });
}

PictureCache& PictureCache::instance()
{
    static QPointer<PictureCache> cache;
    if (!cache) cache = new PictureCache(QCoreApplication::instance());
    return *cache;
}

PictureCache::PictureCache(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("pictureCache"));
    // One thread: pictures come one at a time, and a slow share holds only this thread.
    pool_.setMaxThreadCount(1);
}

PictureCache::~PictureCache() { pool_.waitForDone(); }

QString PictureCache::key(const QString& path, QSize box)
{
    return path + QLatin1Char('|') + QString::number(box.width()) + QLatin1Char('x') + QString::number(box.height());
}

QImage PictureCache::get(const QString& path, QSize box)
{
    check(path, box);
    return entries_.value(key(path, box)).image;
}

bool PictureCache::known(const QString& path, QSize box) const { return entries_.value(key(path, box)).known; }

void PictureCache::check(const QString& path, QSize box)
{
    const QString k = key(path, box);
    if (checking_.contains(k)) return;
    checking_.insert(k);
    const QString known = entries_.value(k).stamp;
    QPointer<PictureCache> self(this);
    pool_.start([self, k, path, box, known] {
        const QString stamp = stampOf(path);
        const bool changed = stamp != known;
        QImage img;
        if (changed && stamp != QLatin1String("-")) img = decode(path, box);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, k, path, stamp, changed, img = std::move(img)] {
                if (!self) return;
                self->checking_.remove(k);
                if (!changed) return;
                Entry& e = self->entries_[k];
                e.image = img;
                e.stamp = stamp;
                e.known = true;
                if (stamp != QLatin1String("-")) ++self->decodes_;
                emit self->ready(path);
            },
            Qt::QueuedConnection);
    });
}

} // namespace zozi
