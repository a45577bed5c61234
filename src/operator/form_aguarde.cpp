/*
 * Shows a small always-on-top please-wait window and mirrors its visibility into the shared
 * context. showEvent raises aguardeVisible and hideEvent drops it, so code holding only the
 * context can tell whether it is up. showAguarde and closeAguarde reach it by name through
 * Screens, and need no pointer to it.
 */
#include "form_aguarde.h"

#include "common/language.h"
#include "common/vbcolor.h"
#include "app/context.h"
#include "app/services.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace zozi {

Form_Aguarde::Form_Aguarde(MainContext& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint), ctx_(ctx)
{
    setObjectName(QStringLiteral("Form_Aguarde"));
    setWindowTitle(QStringLiteral("Quorvila Zozi - Em comunicação"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(260, 54);
    setAutoFillBackground(true);
    setBackground(this, kBgrLightBlue);
    auto* shape = new QFrame(this);
    shape->setObjectName(QStringLiteral("Shape1"));
    shape->setFrameShape(QFrame::Box);
    shape->setGeometry(1, 1, 258, 52);
    Label1 = new QLabel(tr4({"Aguarde por favor...", "Please wait...", "Por favor espere...", "S'il vous plaît attendre..."},
                            ctx_.idioma),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f(QStringLiteral("MS Sans Serif"), 12);
    f.setBold(true);
    Label1->setFont(f);
    // Across the window rather than the designed 160 px: the longer languages must not be cut.
    Label1->setGeometry(8, 16, 244, 20);
    Label1->setAlignment(Qt::AlignCenter);
    // On a 1024x768 screen at the origin the centre is (511, 383); less half the size, (130, 27),
    // the window starts at (381, 356). Without a primary screen the position is left alone.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        setGeometry(QRect(QPoint(), size()).translated(s->geometry().center() - QPoint(width() / 2, height() / 2)));
}

// Needed because a hide made by the QWidget destructor no longer reaches the hideEvent override.
Form_Aguarde::~Form_Aguarde()
{
    // Unloaded, it is deleted later, maybe after the program's context: hidden, it has told it already.
    if (isVisible()) ctx_.aguardeVisible = false;
}

void Form_Aguarde::showEvent(QShowEvent* e)
{
    ctx_.aguardeVisible = true;
    QWidget::showEvent(e);
}

void Form_Aguarde::hideEvent(QHideEvent* e)
{
    ctx_.aguardeVisible = false;
    QWidget::hideEvent(e);
}

void showAguarde(Screens& screens) { screens.show(QStringLiteral("Form_Aguarde")); }

void closeAguarde(Screens& screens)
{
    // Hiding first runs hideEvent at once, so the flag drops before the deferred deletion.
    if (QWidget* w = screens.find(QStringLiteral("Form_Aguarde"))) w->hide();
    screens.unload(QStringLiteral("Form_Aguarde"));
}

} // namespace zozi
