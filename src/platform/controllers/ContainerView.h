#pragma once

#include <QWidget>

#include <functional>

// A controller's root widget: white, the screen's size, and a hook for containers that lay
// their children out again when it is resized.
class ContainerView : public QWidget
{
public:
    explicit ContainerView(std::function<void()> onResize = {});

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::function<void()> m_onResize;
};
