#pragma once

#include <QPixmap>
#include <QString>

// The pictures of the topic pages: the bar pictures they share with the article screens, the
// back-to-top arrow and the topic banner's placeholder (drawn here, so no files are needed).
namespace TopicPictures {
QPixmap named(const QString &name);
}
