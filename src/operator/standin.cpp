/*
 * Builds a small window whose Voltar button runs the caller's closing step, hides the window and
 * unloads the screen by name. An event filter sends the title-bar close through the same click, so
 * both ways out share one path.
 */
#include "standin.h"

#include "app/services.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zozi {

namespace {
// The window's close button does what Voltar does.
class CloseIsBack : public QObject {
public:
    CloseIsBack(QPushButton* back, QObject* parent) : QObject(parent), back_(back) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Voltar's handler hides the window, so a close event that reaches it afterwards finds it
        // invisible and does not run onVoltar a second time.
        if (e->type() == QEvent::Close && static_cast<QWidget*>(watched)->isVisible()) back_->click();
        return false;
    }

private:
    QPushButton* back_;
};
} // namespace

QWidget* makeStandIn(Screens& screens, const QString& name, const QString& title, std::function<void()> onVoltar)
{
    auto* w = new QWidget(nullptr, Qt::Window);
    w->setObjectName(name);
    w->setWindowTitle(title);
    auto* root = new QVBoxLayout(w);
    root->addWidget(new QLabel(title, w));
    auto* image = new QLabel(w); // takes the hall logo where the openers set it
    image->setObjectName(QStringLiteral("Image4"));
    root->addWidget(image);
    auto* back = new QPushButton(QStringLiteral("Voltar"), w);
    back->setObjectName(QStringLiteral("Command_voltar"));
    root->addWidget(back);
    QObject::connect(back, &QPushButton::clicked, w, [&screens, w, name, onVoltar] {
        if (onVoltar) onVoltar();
        w->hide();
        screens.unload(name);
    });
    w->installEventFilter(new CloseIsBack(back, w));
    w->resize(360, 140);
    return w;
}

} // namespace zozi
