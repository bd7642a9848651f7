#pragma once

class QString;
class UIMessageInputView;

// The screen that hosts a comment input bar: it posts what the reader sends.
class UIMessageInputViewDelegate
{
public:
    virtual ~UIMessageInputViewDelegate() = default;
    // The reader sends `text` (at least two characters). The bar empties its field right after
    // this returns; a host whose post fails puts the text back with restoreUnsentText().
    virtual void messageInputViewSendText(UIMessageInputView *inputView, const QString &text) = 0;
    // The distance from the bar's top edge to the bottom of the screen changed to `distance`.
    virtual void messageInputViewHeightToBottomChenged(UIMessageInputView *inputView, double distance)
    {
        (void)inputView;
        (void)distance;
    }
};
