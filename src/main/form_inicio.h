#pragma once
// The splash: reads the language and second-monitor choice, says it is loading, and
// one second later brings up the main screen.
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace zozi {

class Form_inicio : public QWidget {
    Q_OBJECT
public:
    explicit Form_inicio(QWidget* parent = nullptr);

    // Form_Load: reads user1. Returns the problem in the operator's words, or empty.
    QString Form_Load();
    void start(int ms = 1000);

    int idioma() const { return idioma_; }
    bool monitor2() const { return monitor2_; }
    QLabel* Label_loading;

signals:
    void Timer1_Timer();

private:
    QTimer Timer1;
    int idioma_ = 0;
    bool monitor2_ = false;
};

} // namespace zozi
