#pragma once

#include <QList>
#include <QString>

#include <functional>

// The net layer cannot show widgets, so the alerts it raises go through a presenter that the
// app shell installs. Until one is installed, alerts are kept in a list (tests read it).
namespace NetAlert {
struct Alert
{
    QString title;
    QString message;
    QString button;
    bool operator==(const Alert &) const = default;
};

using Presenter = std::function<void(const Alert &)>;

// Installs the presenter; an empty one goes back to keeping the alerts.
void setPresenter(Presenter presenter);
// Main thread only.
void show(const Alert &alert);
// The alerts kept while no presenter was installed, oldest first; the list is emptied.
QList<Alert> takeKept();
}
