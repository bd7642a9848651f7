#pragma once

#include <QJsonValue>

#include <optional>

// A whole number an article page sent over the script bridge: a number, or a text of one (blanks
// around it allowed). Nothing for fractions, numbers beyond a billion either way, or anything else.
std::optional<int> pageSentNumber(const QJsonValue &data);
