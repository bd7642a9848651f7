#pragma once

#include <QString>

#include <optional>

// What a drop-down filter bar asks its host: the sections, the choices of each and which one a
// section shows first. Not owned by the bar.
class DropDownChooseDataSource
{
public:
    virtual ~DropDownChooseDataSource() = default;
    virtual int numberOfSections() = 0;
    virtual int numberOfRowsInSection(int section) = 0;
    // Nothing when the host has no titles to give; the section's button then reads "--".
    virtual std::optional<QString> titleInSection(int section, int index)
    {
        Q_UNUSED(section);
        Q_UNUSED(index);
        return std::nullopt;
    }
    virtual int defaultShowSection(int section) = 0;
};

// Told of the reader's choices. Not owned by the bar.
class DropDownChooseDelegate
{
public:
    virtual ~DropDownChooseDelegate() = default;
    virtual void chooseAtSection(int section, int index) = 0;
};

// The plainer bar asks the same.
using DDownChooseDataSource = DropDownChooseDataSource;
using DDownChooseDelegate = DropDownChooseDelegate;
