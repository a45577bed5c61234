#include "menuframe.h"

#include "common/screenframe.h"
#include "common/vbcolor.h"
#include "livetv/form_livetv.h"
#include "app/context.h"
#include "app/services.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>

namespace zozi::livetv {

using screenframe::place;

MenuFrameScreen::MenuFrameScreen(MainContext& ctx, const char* name, QWidget* parent)
    : QWidget(parent, Qt::Window), ctx_(ctx)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(QStringLiteral("Quorvila Zozi - Configuração de contadores"));
    setAutoFillBackground(true);
    setBackground(this, kBgrLightBlue);
    resize(screenframe::kDesignSize);
    if (!screenframe::MainFrameCopy::mirror(this, ctx_.main)) screenframe::MainFrameCopy copy(this);
    auto* back = new QLabel(this);
    back->setObjectName(QStringLiteral("Shape10"));
    back->setAutoFillBackground(true);
    setBackground(back, kBgrLightYellow);
    back->setFrameShape(QFrame::Box);
    place(back, QRect(16, 105, 987, 488));
    back->lower();
}

void MenuFrameScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (e->spontaneous()) return;
    screenframe::fitToScreen(this);
    if (ctx_.main) {
        screenframe::MainFrameCopy copy;
        copy.Image3 = findChild<QLabel*>(QStringLiteral("Image3"), Qt::FindDirectChildrenOnly);
        copy.Image4 = findChild<QLabel*>(QStringLiteral("Image4"), Qt::FindDirectChildrenOnly);
        copy.Shape_led = findChild<QLabel*>(QStringLiteral("Shape_led"), Qt::FindDirectChildrenOnly);
        if (copy.Image3 && copy.Image4 && copy.Shape_led) copy.follow(ctx_.main);
    }
    load();
    for (QPushButton* b : findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (b->isEnabled()) screenframe::fitCaption(b);
}

Form_livetv* MenuFrameScreen::live() const
{
    return ctx_.screens ? qobject_cast<Form_livetv*>(ctx_.screens->get(QString::fromLatin1(Form_livetv::kName))) : nullptr;
}

int MenuFrameScreen::idioma() const { return ctx_.idioma; }

void MenuFrameScreen::tell(const Captions& title, const QString& text)
{
    if (ctx_.main) ctx_.main->showMessage(tr4(title, ctx_.idioma), text);
    else qWarning().noquote() << tr4(title, ctx_.idioma) << text;
}

QPushButton* MenuFrameScreen::button(const char* name, const QRect& design, quint32 bgr)
{
    auto* b = new QPushButton(this);
    b->setObjectName(QString::fromLatin1(name));
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(16);
    f.setBold(true);
    b->setFont(f);
    setBackground(b, bgr);
    place(b, design);
    return b;
}

QListWidget* MenuFrameScreen::list(const char* name, const QRect& design)
{
    auto* l = new QListWidget(this);
    l->setObjectName(QString::fromLatin1(name));
    place(l, design);
    return l;
}

QLineEdit* MenuFrameScreen::edit(const char* name, const QRect& design)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    place(e, design);
    return e;
}

QLabel* MenuFrameScreen::caption(const char* name, const QRect& design)
{
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    l->setAutoFillBackground(true);
    setBackground(l, kBgrLightYellow);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(13);
    f.setBold(true);
    l->setFont(f);
    place(l, design);
    return l;
}

} // namespace zozi::livetv
