/*
 * Builds the label and spinner that the refresh header and the load-more footer share, and sizes
 * the strip in place(). It also tells accessibility whether any control of the same scroll view
 * still spins.
 */
#include "platform/widgets/RefreshControl.h"

#include "platform/core/AccessibleHint.h"
#include "platform/widgets/ActivityIndicator.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ScrollView.h"

RefreshControl::RefreshControl(ScrollView *scrollView, int height)
    : QWidget(scrollView)
    , m_scroll(scrollView)
    , m_label(new Label(this))
    , m_spinner(new ActivityIndicator(ActivityIndicator::Style::Gray, this))
    , m_height(height)
{
    m_label->setFont(Fonts::system(13));
    m_label->setTextColor(QColor(90, 90, 90));
    m_label->setAlignment(Qt::AlignCenter);
}

QString RefreshControl::text() const { return m_label->text(); }

void RefreshControl::place(int y)
{
    const int w = m_scroll->width();
    resize(w, m_height);
    move(0, y);
    m_label->setGeometry(0, 0, w, m_height);
    // The spinner sits left of the centred text, at x 70 when the view is 320 wide, and is centred
    // vertically.
    m_spinner->move(w / 2 - 90, (m_height - m_spinner->height()) / 2);
}

void RefreshControl::showStatus(const QString &text, bool spinning)
{
    m_label->setText(text);
    if (spinning)
        m_spinner->startAnimating();
    else
        m_spinner->stopAnimating();
    // The list is busy while its header or its footer turns: a screen reader says so.
    m_spinning = spinning;
    // m_spinning is set first so this control counts; the header stopping while the footer spins
    // leaves the list busy.
    bool busy = false;
    for (const RefreshControl *control : m_scroll->findChildren<RefreshControl *>())
        busy = busy || control->m_spinning;
    AccessibleHint::setBusy(m_scroll, busy);
}
