#pragma once

// Common base of the row layouts. A list keeps its layouts through this base and hands one to
// the router when a row is tapped; the concrete kind is found by dynamic_cast.
class BaseNewsItemFrame
{
public:
    virtual ~BaseNewsItemFrame() = default;
    virtual double cellHeight() const = 0;

protected:
    BaseNewsItemFrame() = default;
    BaseNewsItemFrame(const BaseNewsItemFrame &) = default;
    BaseNewsItemFrame &operator=(const BaseNewsItemFrame &) = default;
};
