/*
 * Decides a write reply's success from the integer TextNumbers reads out of its statecode text.
 */
#include "net/CommenReturnData.h"

#include "platform/core/TextNumbers.h"

bool CommenReturnData::succeeded() const { return TextNumbers::leadingInt(statecode) == 1; }
