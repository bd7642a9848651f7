#include "affairs/LeaderSummary.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace LeaderSummary {

int fittedHeight(QTextDocument *document, int width, int cap)
{
    document->setTextWidth(width);
    const qreal full = document->size().height();
    if (full <= cap)
        return int(std::ceil(full));
    qreal whole = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout)
            continue;
        const qreal top = document->documentLayout()->blockBoundingRect(block).top();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const qreal bottom = top + layout->lineAt(i).rect().bottom();
            if (bottom > cap)
                return int(std::ceil(whole));
            whole = bottom;
        }
    }
    return int(std::ceil(whole));
}

void fit(QTextBrowser *summary, int width, int cap)
{
    const int height = fittedHeight(summary->document(), width, cap);
    summary->setGeometry(summary->x(), summary->y(), width, height);
    const QTextBlock first = summary->document()->begin();
    if (first.isValid() && first.layout() && first.layout()->lineCount() > 0)
        summary->verticalScrollBar()->setSingleStep(qMax(1, int(std::lround(first.layout()->lineAt(0).height()))));
}

}
