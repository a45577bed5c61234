#pragma once
// The players' screen on the second monitor: which tables are free and what the others owe.
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace zozi {

class Form_livetv : public QWidget {
    Q_OBJECT
public:
    // valorAPagar(i): the amount text of table tile i; tableCount(): configured tables.
    Form_livetv(std::function<QString(int)> valorAPagar, std::function<int()> tableCount, QWidget* parent = nullptr);

    // "Livre" for 0, "Torneio" for 9999, otherwise the amount as "0.00".
    static QString tableText(const QString& valorAPagar);
    void refresh();
    QString shownText() const { return board_->text(); }

private:
    std::function<QString(int)> valorAPagar_;
    std::function<int()> tableCount_;
    QLabel* board_;
    QLabel* Label_relogio;
    QTimer timer_;
};

} // namespace zozi
