#pragma once

class UCTextView;

// The screen behind a comment composer: confirm posts its text, cancel puts it away.
class UCTextViewToolbarDelegate
{
public:
    virtual ~UCTextViewToolbarDelegate() = default;
    virtual void DidFinishTapOK(UCTextView *composer) = 0;
    virtual void DidCancel(UCTextView *composer) = 0;
};
