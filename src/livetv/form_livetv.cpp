#include "form_livetv.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QTime>
#include <QVBoxLayout>

namespace zozi {

Form_livetv::Form_livetv(std::function<QString(int)> valorAPagar, std::function<int()> tableCount, QWidget* parent)
    : QWidget(parent, Qt::Window), valorAPagar_(std::move(valorAPagar)), tableCount_(std::move(tableCount))
{
    setObjectName(QStringLiteral("Form_livetv"));
    setWindowTitle(QStringLiteral("Zozi TV"));
    setStyleSheet(QStringLiteral("background:#101820; color:#f0f0f0;"));
    auto* root = new QVBoxLayout(this);
    Label_relogio = new QLabel(this);
    Label_relogio->setAlignment(Qt::AlignRight);
    QFont f = Label_relogio->font();
    f.setPointSize(28);
    Label_relogio->setFont(f);
    board_ = new QLabel(this);
    board_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    f.setPointSize(22);
    board_->setFont(f);
    root->addWidget(Label_relogio);
    root->addWidget(board_, 1);
    // Always one primary-screen width to the right: the second monitor.
    if (const QScreen* s = QGuiApplication::primaryScreen()) setGeometry(s->geometry().translated(s->geometry().width(), 0));
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &Form_livetv::refresh);
    timer_.start();
    refresh();
}

QString Form_livetv::tableText(const QString& valorAPagar)
{
    bool ok = false;
    double v = QLocale::system().toDouble(valorAPagar, &ok);
    if (!ok) v = valorAPagar.toDouble();
    if (v == 0) return QStringLiteral("Livre");
    if (v == 9999) return QStringLiteral("Torneio");
    return QString::number(v, 'f', 2);
}

void Form_livetv::refresh()
{
    Label_relogio->setText(QTime::currentTime().toString(QStringLiteral("HH:mm")));
    QStringList lines;
    const int n = std::clamp(tableCount_ ? tableCount_() : 0, 0, 48);
    for (int i = 0; i < n; ++i)
        lines << QStringLiteral("Mesa %1   %2").arg(i + 1).arg(tableText(valorAPagar_(i)));
    board_->setText(lines.join(QLatin1Char('\n')));
}

} // namespace zozi
