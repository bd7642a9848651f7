#pragma once

#include "platform/widgets/Button.h"

class ImageView;

// The left bar button of the discover and services tabs: the picture "left_user_icon", or, while
// a reader is signed in, the avatar at the address of the preference key `photo` in a round
// frame. refresh() reads the sign-in state again.
class AvatarMenuButton : public Button
{
    Q_OBJECT
public:
    explicit AvatarMenuButton(QWidget *parent = nullptr);

    void refresh();
    // Whether the avatar shows (a reader is signed in).
    bool showsAvatar() const;
    QString avatarUrl() const { return m_url; }

private:
    ImageView *m_avatar;
    QString m_url;
};
