#pragma once

#include <QString>

// The reply of a write request (favourite, like, comment, submission, vote).
struct CommenReturnData
{
    QString statecode; // the reply's statecode as text; "1" is success
    QString message;

    bool succeeded() const;
};
