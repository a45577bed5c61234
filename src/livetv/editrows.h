#pragma once
// The list editors' access to db_livetv: every row by its key, so a change or a removal
// always meets the row the operator selected. Lists come in stored (key) order. All throw
// db::DbError.
#include "livetv/tables.h"

#include <QString>
#include <vector>

namespace zozi::livetv::rows {

struct Row {
    qint64 id = 0;
    QString text; // the link or the message
};

std::vector<Row> list(List which);
qint64 add(List which, const QString& text);
bool change(List which, qint64 id, const QString& text);
bool remove(List which, qint64 id);

struct Channel {
    qint64 id = 0;
    QString nome, link, TIPO;
};
std::vector<Channel> channels();
std::optional<Channel> channel(qint64 id);
qint64 addChannel(const Channel& c);
bool changeChannel(const Channel& c);
bool removeChannel(qint64 id);

} // namespace zozi::livetv::rows
