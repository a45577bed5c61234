#pragma once
// What escaped a run, in words for the log: a run catches it and still ends through its own code.
#include "db.h"

#include <QString>
#include <exception>

namespace zozi {

inline QString escapedText(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const db::DbError& x) {
        return x.message();
    } catch (const std::exception& x) {
        return QString::fromLocal8Bit(x.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

} // namespace zozi
