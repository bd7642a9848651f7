#pragma once

#include <QObject>
#include <QPointer>

// A delegate held without ownership. When the delegate is also a QObject, it reads as absent
// once that object is gone, so a view that outlives its host never calls into freed memory.
template<typename Interface>
class WeakDelegate
{
public:
    void set(Interface *delegate)
    {
        m_delegate = delegate;
        m_object = dynamic_cast<QObject *>(delegate);
        m_tracked = m_object != nullptr;
    }
    Interface *get() const { return m_tracked && !m_object ? nullptr : m_delegate; }

private:
    Interface *m_delegate = nullptr;
    QPointer<QObject> m_object;
    bool m_tracked = false;
};
