#pragma once

#include <QJsonObject>
#include <QString>

class DemoContent;

// The items the news lists, the search results and the leaders' column serve.
namespace NewsItems {

// The list entry with that id, looked for in the column's list first, then in every list; empty
// when no list has it.
QJsonObject find(DemoContent &content, const QString &id, const QString &classid = QString());

}
