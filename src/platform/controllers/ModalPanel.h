#pragma once

#include <QWidget>

// A full-window screen over everything else in a window, as the phone presents its pickers:
// it slides up when shown and down when dismissed, then deletes itself.
class ModalPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SlideMs = 300;

    ModalPanel();

    // Over the window of `host` (the app window when null).
    void showIn(QWidget *host = nullptr);
    void dismiss();
    bool isDismissing() const { return m_dismissing; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // Called once the panel has its window's size.
    virtual void layoutPanel() {}
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_dismissing = false;
};
