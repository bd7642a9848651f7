#pragma once

#include "shell/TitledScreen.h"

// The column editor, presented by the news home's add button.
class ColumnViewController : public TitledScreen
{
    Q_OBJECT
public:
    explicit ColumnViewController(QObject *parent = nullptr);

protected:
    bool backDismisses() const override { return true; }
};
