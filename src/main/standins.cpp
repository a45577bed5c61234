// The least of the tournament until its screens exist.
#include "common/language.h"
#include "app/context.h"
#include "app/services.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zozi {

namespace {

QWidget* placeholder(const char* name, const QString& title)
{
    auto* w = new QWidget(nullptr, Qt::Window);
    w->setObjectName(QString::fromLatin1(name));
    w->setWindowTitle(title);
    auto* root = new QVBoxLayout(w);
    root->addWidget(new QLabel(title, w));
    auto* back = new QPushButton(QStringLiteral("OK"), w);
    root->addWidget(back);
    QObject::connect(back, &QPushButton::clicked, w, &QWidget::close);
    w->resize(320, 120);
    return w;
}

} // namespace

void registerMainStandIns(MainContext& ctx, Screens& screens)
{
    screens.add(QStringLiteral("Form_maquinas"), [&ctx]() -> QWidget* { return ctx.main ? ctx.main->machinesWindow() : nullptr; });
    screens.add(QStringLiteral("Form_menu_torneio"), [] { return placeholder("Form_menu_torneio", QStringLiteral("Torneio")); });
}

} // namespace zozi
