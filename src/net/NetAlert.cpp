/*
 * Sends each alert to the installed presenter, or, with none installed, appends it to a list that
 * takeKept empties.
 */
#include "net/NetAlert.h"

namespace NetAlert {
namespace {
Presenter g_presenter;
QList<Alert> g_kept;
}

void setPresenter(Presenter presenter) { g_presenter = std::move(presenter); }

void show(const Alert &alert)
{
    if (g_presenter)
        g_presenter(alert);
    else
        g_kept.append(alert);
}

QList<Alert> takeKept() { return std::exchange(g_kept, {}); }
}
