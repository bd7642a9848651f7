#pragma once

#include "ui/JovNavigationController.h"

// A screen with its own bar that shows a title and, on the left, either the menu button (opens
// the side menu) or a back button (pops, or closes the presentation the screen came in).
class TitledScreen : public JovNavigationController
{
    Q_OBJECT
public:
    enum class LeftButton { None, Menu, Back };

    explicit TitledScreen(const QString &title, LeftButton left, QObject *parent = nullptr);

    LeftButton leftButtonKind() const { return m_left; }

public slots:
    void leftAction() override;

protected:
    void createViews() override;
    // Whether the back button closes a presentation instead of popping.
    virtual bool backDismisses() const { return false; }

private:
    LeftButton m_left;
};
