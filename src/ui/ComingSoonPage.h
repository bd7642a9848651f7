#pragma once

#include "platform/ui/ViewController.h"

// A page of the home's pager whose screen is not built into this program yet: a plain page
// that names what will be there.
class ComingSoonPage : public ViewController
{
    Q_OBJECT
public:
    explicit ComingSoonPage(const QString &text, QObject *parent = nullptr);
    QString text() const { return m_text; }

protected:
    void loadView() override;

private:
    QString m_text;
};
