#pragma once
// Ten prices into one table timer inside its programming-mode bracket, and into its display
// when it has one. One coroutine for the tariff screen and the automatic pass; each brings
// its own retries and its own way to the line.
#include "prices.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <string>

namespace zozi {

class Link;

namespace timerprog {

// How one exchange ended. Silent: nothing came back at all, so the device most likely never
// took the request; Refused: something came back but never a valid reply, so it may have.
enum class Answer { Accepted, Refused, Silent };

// One exchange with the twelve payload characters.
using Exchange = std::function<QCoro::Task<Answer>(QString endereco, std::uint8_t comando, std::uint8_t registo,
                                                   std::uint8_t quantidade, std::string dados)>;

// The link's exchange; the caller holds the line. Silent also when the link is gone.
Exchange exchangeOn(Link& link);

enum class Step { None, ModeOn, TimerPrice, DisplayOpen, DisplayPrice, DisplayClose, ModeOff };

struct Retries {
    int modeTries = 1;              // the timer's opening and closing writes, the display's commands
    int modePauseMs = 0;            // before each repeat of those
    int priceTries = 1;             // each price write
    int openPauseMs = 0;            // before each repeat of a display's opening
    bool closeAfterFailure = false; // a failed step still takes the timer out of programming mode
};

struct Target {
    QString endereco;        // timer
    QString endereco_disp;   // display
    bool display = false;    // the display takes the prices too
};

struct Outcome {
    Step step = Step::None;  // the step that failed
    int price = 0;           // 1..10 for the price steps
    bool ok() const { return step == Step::None; }
};

// What follows the pause after an opening the timer did not answer.
enum class Pause {
    Retry, // the opening is tried again; the line is held
    Close, // no more openings, only the closing write (the program is ending); the line is held
    Leave, // nothing more is written to this timer
};

struct Line {
    Exchange exchange;
    // Waits the pause after a try at opening the bracket of a timer that did not answer: before
    // the next try, or before the closing write once the tries are used up. The line may be
    // given back meanwhile. Empty: the pause is waited with the line kept.
    std::function<QCoro::Task<Pause>(int pauseMs)> betweenSilentOpenings;
    // The pauses end with it: once it is gone the run is never resumed.
    QObject* owner = nullptr;
};

// The sequence for one timer: opening, price 1..10 (each followed by the display's), the
// display's closing, the timer's closing. Nothing else on the line between the bracket's frames
// but what betweenSilentOpenings lets through before it opens. An opening never acknowledged may
// still have been taken: without closeAfterFailure one closing write is tried all the same.
QCoro::Task<Outcome> programTimer(const Line& line, Retries retries, Target target, prices::Set cents);

} // namespace timerprog
} // namespace zozi
