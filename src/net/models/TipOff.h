#pragma once

#include "net/models/PickerImage.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The draft of a submission: a complaint, consultation or suggestion to the public-affairs
// board, or a photo post. Texts that the form never set stay unset and are left out of the
// posted form; the form and the send share one draft through a shared pointer.
class TipOff
{
public:
    // A new draft: no pictures and an empty body text.
    static std::shared_ptr<TipOff> tipOffForSend();

    std::optional<QString> ID;
    std::optional<QString> title;
    std::optional<QString> type;         // "1" complaint, "2" consultation, "3" suggestion, "100" photo post
    std::optional<QString> area;
    std::optional<QString> divisionHead;
    std::optional<QString> content;
    std::optional<QString> mobile;
    std::optional<QString> name;
    std::optional<QString> tipOffType;   // "tipoff" (board) or "photograph"
    std::optional<QString> address;
    std::optional<QString> columns;      // photo column; the photo form starts it at "30"
    QList<PickerImagePtr> pickerImages;
    // Server paths of the stored pictures of the current send, in picture order.
    QStringList serverImages;
};

using TipOffPtr = std::shared_ptr<TipOff>;
