#pragma once
// Runs a check helper's call and leaves the test at once when it failed inside.
#include <QTest>

#define CHECKED(call)                                                                                                  \
    do {                                                                                                               \
        call;                                                                                                          \
        if (QTest::currentTestFailed()) return;                                                                        \
    } while (false)
