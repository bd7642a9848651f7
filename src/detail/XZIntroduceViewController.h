#pragma once

#include "detail/GeneralNewsDetailsController.h"

// A leader's biography ("get_leader_info") as a page without bars, in a web view of its own.
// It is not a screen on a stack: its host (the leader page) frames it, keeps it as a child and
// gives it no appearance notices; what the page opens goes onto the stack that shows the host.
// Biographies are never kept for reading offline, so offline the page stays empty.
class XZIntroduceViewController : public GeneralNewsDetailsController
{
    Q_OBJECT
public:
    explicit XZIntroduceViewController(QObject *parent = nullptr);
};
