// The least of the cash-up confirmation and the tournament until their screens exist.
#include "common/language.h"
#include "app/context.h"
#include "app/services.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zozi {

namespace {

// OK sets pedido_fecho and then closes the window; Cancel only closes it. Both end in closeEvent,
// as does the window's own close button.
class Form_fecho : public QWidget {
public:
    // The texts are picked from ctx.idioma once, here, so a window already built keeps its
    // language when idioma changes later. ctx is kept by reference and must outlive the window.
    explicit Form_fecho(MainContext& ctx) : QWidget(nullptr, Qt::Window), ctx_(ctx)
    {
        setObjectName(QStringLiteral("Form_fecho"));
        setWindowTitle(tr4({"Fecho de Caixa", "Cash-Up", "Efectivo", "Cash-Up"}, ctx.idioma));
        auto* root = new QVBoxLayout(this);
        root->addWidget(new QLabel(tr4({"Confirma o fecho de caixa?", "Confirm the cash-up?", "¿Confirma el cierre de caja?",
                                        "Confirmer la clôture de caisse?"}, ctx.idioma), this));
        auto* confirm = new QPushButton(QStringLiteral("OK"), this);
        confirm->setObjectName(QStringLiteral("Command2"));
        auto* cancel = new QPushButton(tr4({"Cancelar", "Cancel", "Cancelar", "Annuler"}, ctx.idioma), this);
        cancel->setObjectName(QStringLiteral("Command1"));
        root->addWidget(confirm);
        root->addWidget(cancel);
        connect(confirm, &QPushButton::clicked, this, [this] {
            ctx_.state.pedido_fecho = true;
            close();
        });
        connect(cancel, &QPushButton::clicked, this, &QWidget::close);
        resize(360, 160);
    }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        // Done here rather than in the button handlers, so the header buttons come back however
        // the window is closed. ctx_.main may be null.
        if (ctx_.main) ctx_.main->setHeaderButtonsEnabled(true);
        QWidget::closeEvent(e);
    }

private:
    MainContext& ctx_;
};

// The window has no parent, so whoever receives it owns it; its OK button only closes it.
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
    // These factories hold ctx by reference, so ctx must outlive every call made to them.
    screens.add(QStringLiteral("Form_fecho"), [&ctx] { return new Form_fecho(ctx); });
    // ctx.main is read when the screen is asked for, not at registration, and the result is null
    // while there is no main screen.
    screens.add(QStringLiteral("Form_maquinas"), [&ctx]() -> QWidget* { return ctx.main ? ctx.main->machinesWindow() : nullptr; });
    screens.add(QStringLiteral("Form_menu_torneio"), [] { return placeholder("Form_menu_torneio", QStringLiteral("Torneio")); });
}

} // namespace zozi
