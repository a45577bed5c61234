/*
 * Builds a dialog of fixed width whose height follows the number of text lines. The constructor
 * lays it out for one line and ends in setAviso, which works out the heights; addAviso appends to
 * the text shown and takes the same path. The window centres itself when shown and again after
 * growing while visible. It deletes itself on closing, so a pointer to it must not be used after
 * OK.
 */
#include "form_aviso.h"

#include "common/screenframe.h"
#include "common/vbcolor.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace zozi {

namespace {
constexpr int kLinha = 28;      // one line of Label_aviso
constexpr int kLetra = 16;      // its lettering, in pixels
// 109 pixels: the height of 137 belongs to a notice of one line.
constexpr int kResto = 137 - kLinha; // the window without Label_aviso's lines

// Sized in pixels, not points, because the layout around it is in pixels too and must not depend
// on the screen's dpi.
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

    Shape2 = new QFrame(this);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setFrameShape(QFrame::Box);
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setAutoFillBackground(true);
    QPalette painel = Shape1->palette();
    painel.setColor(QPalette::Window, fromBgr(0xC0FFFF));
    Shape1->setPalette(painel);

    Label_aviso = linha(this, "Label_aviso", QString(), 16);
    Label1 = linha(this, "Label1", QString(), 50);
    screenframe::fitLabel(Label1, QStringLiteral("O mesmo será contabilizado como recebido!"));
    Command_ok = new QPushButton(QStringLiteral("&OK"), this);
    Command_ok->setObjectName(QStringLiteral("Command_ok"));
    Command_ok->setFont(negrito(11));
    connect(Command_ok, &QPushButton::clicked, this, &Form_aviso::Command_ok_Click);
    setAviso(QStringLiteral("Aviso"));
}

void Form_aviso::setAviso(const QString& text)
{
    const QStringList linhas = text.split(QLatin1Char('\n'));
    // Even an empty text splits into one part, so n is at least 1 and can be divided by.
    const int n = int(linhas.size());
    // The window grows a line a table; on a screen that would not hold them, the lines get smaller.
    const QScreen* ecra = screen() ? screen() : QGuiApplication::primaryScreen();
    // With 600 pixels available, 431 are left for the lines: 20 lines get 21 pixels each and
    // lettering of 12, while 50 lines would get 8 and are held at 12.
    const int cabe = ecra ? (ecra->availableGeometry().height() - 60 - kResto) / n : kLinha;
    const int alto = std::clamp(cabe, 12, kLinha);
    // One font serves the whole label, so the widest line decides it.
    QString maisLarga;
    const QFontMetrics m(negrito(kLetra));
    for (const QString& l : linhas)
        if (m.horizontalAdvance(l) > m.horizontalAdvance(maisLarga)) maisLarga = l;
    Label_aviso->setText(text);
    Label_aviso->setGeometry(16, 16, 368, n * alto);
    Label_aviso->setFont(screenframe::fitFont(negrito(std::max(6, kLetra * alto / kLinha)), maisLarga,
                                              Label_aviso->contentsRect().width() - 2));
    // What lies below the text moves by this growth: three lines of 28 give 56, and a window 193
    // high.
    const int mais = n * alto - kLinha;
    Shape2->setGeometry(0, 0, 400, 137 + mais);
    Shape1->setGeometry(8, 8, 384, 80 + mais);
    Label1->move(16, 50 + mais);
    Command_ok->setGeometry(160, 98 + mais, 80, 28);
    setFixedSize(400, 137 + mais);
    // A window not yet visible is centred by showEvent.
    if (isVisible()) centra();
}

void Form_aviso::addAviso(const QString& line) { setAviso(Label_aviso->text() + QLatin1Char('\n') + line); }

void Form_aviso::Command_ok_Click() { close(); }

void Form_aviso::centra()
{
    // Without a screen the window stays where it is.
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

void Form_aviso::showEvent(QShowEvent* e)
{
    centra();
    QWidget::showEvent(e);
}

} // namespace zozi
