/*
 * Builds a white, screen-sized page with one grey, centred label showing the given text.
 */
#include "ui/ComingSoonPage.h"

#include "platform/ui/FilledView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <QVBoxLayout>

ComingSoonPage::ComingSoonPage(const QString &text, QObject *parent) : ViewController(parent), m_text(text) {}

void ComingSoonPage::loadView()
{
    auto *root = new QWidget;
    // Sized to the whole screen before the layout takes over.
    root->resize(Screen::size());
    fillBackground(root, Qt::white);
    auto *label = new Label(m_text, root);
    label->setTextColor(QColor(140, 140, 140));
    label->setAlignment(Qt::AlignCenter);
    // The layout stretches the label over the root, so the centre alignment places the text
    // mid-page.
    auto *layout = new QVBoxLayout(root);
    layout->addWidget(label);
    setView(root);
}
