#pragma once

#include <QWidget>

class Button;
class ImageView;

// The full-screen notice after a column subscription: a dimmed screen with a white sheet along
// the bottom, the success picture over its "我知道了" button. A tap anywhere closes and deletes it.
class DySuccessView : public QWidget
{
    Q_OBJECT
public:
    // Any frame given is replaced by the main screen's bounds.
    explicit DySuccessView(QWidget *parent = nullptr);

    void clickAction();
    Button *dimButton() const { return m_dim; }
    Button *knownButton() const { return m_known; }
    ImageView *pictureView() const { return m_picture; }

private:
    Button *m_dim;
    ImageView *m_picture;
    Button *m_known;
};
