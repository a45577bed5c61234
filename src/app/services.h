#pragma once
// What the screens of every subsystem ask of the main screen, and how they open each other
// by name without knowing each other's classes.
#include "common/screenframe.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

namespace zozi {

class Link;
class Poller;

class MainServices : public screenframe::MainLook {
public:
    virtual Poller& polling() = 0;
    virtual Link& serial() = 0;
    // Command_consulta, Command1 and Command_menu together.
    virtual void setHeaderButtonsEnabled(bool on) = 0;
    // Command_consulta alone: what the day report gives back when it goes.
    virtual void setQueriesButtonEnabled(bool on) { setHeaderButtonsEnabled(on); }
    // The polling on again, janela_config 0, lamps to read, the installation re-read.
    virtual void retomaLeitura() = 0;
    // Lighting enabled (the second menu's check mark) with its captions, colours and light buttons.
    virtual bool lightingEnabled() const = 0;
    virtual void applyLighting(bool on) = 0;
    virtual void setTextLogo(const QString& path) = 0;
    // Captions of the main screen again, after a change of idioma.
    virtual void applyLanguage() = 0;
    // The advertising ticker starts over with the current message.
    virtual void restartTicker() {}
    // Timer_actualiza_tarifas: which tables are on the special price is read again.
    virtual void rereadSpecialPrices() {}
    // Shown without blocking the polling; offscreen only recorded.
    virtual void showMessage(const QString& title, const QString& text) = 0;
    // The machines screen, which the main screen keeps for the polling.
    virtual QWidget* machinesWindow() = 0;
};

// Screens by the names the operator's navigation uses ("form_login", "Form_menu1",
// "Form_contador", ...). Each subsystem registers its own; a screen that is open is reused.
class Screens {
public:
    using Factory = std::function<QWidget*()>;
    void add(const QString& name, Factory make) { factories_[name] = std::move(make); }
    bool has(const QString& name) const { return factories_.contains(name); }
    // Every registered name, sorted.
    QStringList names() const
    {
        QStringList n = factories_.keys();
        n.sort();
        return n;
    }
    // The screen, created on first use ("loaded" but not shown); null when none is registered.
    QWidget* get(const QString& name)
    {
        QPointer<QWidget>& w = open_[name];
        if (!w && factories_.contains(name)) {
            w = factories_[name]();
            if (w) w->setAttribute(Qt::WA_DeleteOnClose, false);
        }
        return w;
    }
    QWidget* find(const QString& name) const { return open_.value(name); }
    bool isLoaded(const QString& name) const { return !open_.value(name).isNull(); }
    // Unload: the screen is destroyed; its next use creates it afresh.
    void unload(const QString& name)
    {
        if (QWidget* w = open_.value(name)) w->deleteLater();
        open_.remove(name);
    }
    void unloadAll()
    {
        for (auto it = open_.begin(); it != open_.end(); ++it) delete it.value().data();
        open_.clear();
    }
    // Shows the screen; when onSecondMonitor, its left edge first goes to its own width.
    QWidget* show(const QString& name, bool onSecondMonitor = false)
    {
        QWidget* w = get(name);
        if (!w) return nullptr;
        if (onSecondMonitor) w->move(w->width(), w->y());
        w->show();
        w->raise();
        return w;
    }

private:
    QHash<QString, Factory> factories_;
    QHash<QString, QPointer<QWidget>> open_;
};

} // namespace zozi

namespace zozi {

struct MainContext;
using ScreenRegistration = void (*)(MainContext&, Screens&);
// Every subsystem's registration, in order; later ones may replace earlier stand-ins.
std::vector<ScreenRegistration> screenRegistrations();

} // namespace zozi
