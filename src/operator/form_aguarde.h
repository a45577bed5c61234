#pragma once
// The please-wait window shown during long device work. Its visibility is the busy flag
// the tiles read (MainContext::aguardeVisible).
#include <QWidget>

class QLabel;

namespace zozi {

struct MainContext;
class Screens;

class Form_Aguarde : public QWidget {
    Q_OBJECT
public:
    explicit Form_Aguarde(MainContext& ctx, QWidget* parent = nullptr);
    ~Form_Aguarde() override;

    QLabel* Label1;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    MainContext& ctx_;
};

// Loads (captions by the current language) and shows it, centred on the primary screen.
void showAguarde(Screens& screens);
// Hides and unloads it; nothing when it is not there.
void closeAguarde(Screens& screens);

} // namespace zozi
