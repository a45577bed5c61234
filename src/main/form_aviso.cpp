#include "form_aviso.h"

#include "common/screenframe.h"
#include "common/vbcolor.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace zozi {

namespace {
QFont negrito(int pixels)
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(pixels);
    f.setBold(true);
    return f;
}

QLabel* linha(QWidget* parent, const char* nome, const QString& texto, int y)
{
    auto* l = new QLabel(texto, parent);
    l->setObjectName(QString::fromLatin1(nome));
    l->setGeometry(16, y, 368, 28);
    l->setAlignment(Qt::AlignCenter);
    l->setFont(negrito(16));
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, fromBgr(0xC0FFFF));
    pal.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(pal);
    return l;
}
} // namespace

Form_aviso::Form_aviso(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Form_aviso"));
    setWindowTitle(QStringLiteral("Quorvila Zozi"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(400, 137);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, fromBgr(0xFFC0C0));
    setPalette(pal);

    auto* shape2 = new QFrame(this);
    shape2->setObjectName(QStringLiteral("Shape2"));
    shape2->setFrameShape(QFrame::Box);
    shape2->setGeometry(0, 0, 400, 137);
    auto* shape1 = new QFrame(this);
    shape1->setObjectName(QStringLiteral("Shape1"));
    shape1->setGeometry(8, 8, 384, 80);
    shape1->setAutoFillBackground(true);
    QPalette painel = shape1->palette();
    painel.setColor(QPalette::Window, fromBgr(0xC0FFFF));
    shape1->setPalette(painel);

    Label_aviso = linha(this, "Label_aviso", QString(), 16);
    setAviso(QStringLiteral("Aviso"));
    Label1 = linha(this, "Label1", QString(), 50);
    screenframe::fitLabel(Label1, QStringLiteral("O mesmo será contabilizado como recebido!"));
    Command_ok = new QPushButton(QStringLiteral("&OK"), this);
    Command_ok->setObjectName(QStringLiteral("Command_ok"));
    Command_ok->setGeometry(160, 98, 80, 28);
    Command_ok->setFont(negrito(11));
    connect(Command_ok, &QPushButton::clicked, this, &Form_aviso::Command_ok_Click);
}

void Form_aviso::setAviso(const QString& text) { screenframe::fitLabel(Label_aviso, text); }

void Form_aviso::Command_ok_Click() { close(); }

void Form_aviso::showEvent(QShowEvent* e)
{
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    QWidget::showEvent(e);
}

} // namespace zozi
