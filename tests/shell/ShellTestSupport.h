#pragma once
// Stand-ins and helpers for the shell's tests.

#include "platform/controllers/ViewController.h"
#include "platform/widgets/Animator.h"
#include "platform/widgets/Button.h"

#include <QColor>
#include <QPalette>

#include <optional>

// A screen that paints itself in one colour (so screenshots of different screens differ) and
// holds a button, to see whether taps reach it.
class ColourScreen : public ViewController
{
    Q_OBJECT
public:
    explicit ColourScreen(QColor colour = Qt::white, QObject *parent = nullptr)
        : ViewController(parent)
        , m_colour(colour)
    {
    }
    Button *button = nullptr;
    int clicks = 0;

protected:
    void viewDidLoad() override
    {
        QPalette p = view()->palette();
        p.setColor(QPalette::Window, m_colour);
        view()->setPalette(p);
        button = new Button(view());
        button->setGeometry(250, 200, 60, 60); // right of an open side menu
        button->setTitle(QStringLiteral("按钮"));
        button->show();
        connect(button, &Button::clicked, this, [this] { ++clicks; });
    }

private:
    QColor m_colour;
};

// The latest animation of `property` on `target`.
inline std::optional<Animator::Record> lastAnimation(const QObject *target, const QByteArray &property)
{
    const auto &log = Animator::log();
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        if (it->target == target && it->property == property)
            return *it;
    return std::nullopt;
}
