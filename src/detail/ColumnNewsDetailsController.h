#pragma once

#include "detail/GeneralNewsDetailsController.h"

// The article reached outside the news home's column pages: from a push (the root of its own
// presentation, `classFrom` "1"), the single-column page, the push history, search, the
// subscription feed's banner and the favourites. Its page has neither the column box nor the
// comments; back pops one screen, or closes the presentation it was opened in from a push.
class ColumnNewsDetailsController : public GeneralNewsDetailsController
{
    Q_OBJECT
public:
    explicit ColumnNewsDetailsController(QObject *parent = nullptr);
};
