#include "participation/ChatViewController.h"

#include "platform/core/TextNumbers.h"

ChatViewController::ChatViewController(const QString &title, QObject *parent)
    : TitledScreen(title, LeftButton::Back, parent)
{
}

bool ChatViewController::backDismisses() const { return TextNumbers::leadingInt(pushtype) == 1; }
