/*
 * Starts a draft whose body text is set to empty, unlike its other texts.
 */
#include "net/models/TipOff.h"

std::shared_ptr<TipOff> TipOff::tipOffForSend()
{
    auto draft = std::make_shared<TipOff>();
    draft->content = QStringLiteral("");
    return draft;
}
