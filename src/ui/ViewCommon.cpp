/*
 * Helpers that decorate widgets with gradient layers and hairlines, and that manage per-view
 * loading and blank-page overlays. The geometry setters forward to ViewGeometry. The overlays of a
 * host are recorded in an Overlays child object, found by its object name; beginLoading,
 * endLoading and configBlankPage share it. The blank page is placed inside a TableView child when
 * the host has one, else in the host itself.
 */
#include "ui/ViewCommon.h"

#include "platform/widgets/Screen.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewTag.h"
#include "ui/ColorHelper.h"
#include "ui/EaseLoadingView.h"
#include "ui/ViewGeometry.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPointer>

namespace ViewCommon {
namespace {

const QColor &defaultLineColor()
{
    static const QColor c = ColorHelper::colorWithHexString(QStringLiteral("0xc8c7cc"));
    return c;
}

// A half-point line: one pixel here.
class LineView : public QWidget
{
public:
    // Mouse events pass through, so lines and gradients never block clicks on what lies beneath.
    LineView(const QColor &color, QWidget *parent) : QWidget(parent), m_color(color)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_color);
    }

private:
    QColor m_color;
};

class GradientView : public QWidget
{
public:
    explicit GradientView(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    QLinearGradient gradient;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The stored gradient points are fractions of the view and are scaled on each paint: start
        // (0, 0.5) and stop (1, 0.5) on a 200×40 view become (0, 20) and (200, 20).
        QLinearGradient g = gradient;
        g.setStart(g.start().x() * width(), g.start().y() * height());
        g.setFinalStop(g.finalStop().x() * width(), g.finalStop().y() * height());
        QPainter(this).fillRect(rect(), g);
    }
};

// The overlays of one view. They belong to the view even while off screen (then they have no
// parent widget), so they go with it.
class Overlays : public QObject
{
public:
    // The object name is how of() finds this object again; parenting it to the host makes it die
    // with the host.
    explicit Overlays(QWidget *host) : QObject(host) { setObjectName(QStringLiteral("qiyu_overlays")); }
    ~Overlays() override
    {
        // An overlay detached from every widget would be freed by no one else, so it is deleted
        // here; one that still has a parent widget is left to that parent.
        for (QWidget *w : {static_cast<QWidget *>(loading.data()), static_cast<QWidget *>(blankPage.data())})
            if (w && !w->parentWidget())
                delete w;
    }
    static Overlays *of(QWidget *host, bool create)
    {
        auto *o = host->findChild<Overlays *>(QStringLiteral("qiyu_overlays"), Qt::FindDirectChildrenOnly);
        // With create false this yields null when the host has no overlays yet.
        return o || !create ? o : new Overlays(host);
    }
    QPointer<EaseLoadingView> loading;
    QPointer<EaseBlankPageView> blankPage;
};
}

void setX(QWidget *v, int x) { ViewGeometry::setLeft(v, x); }
void setY(QWidget *v, int y) { ViewGeometry::setTop(v, y); }
void setWidth(QWidget *v, int width) { ViewGeometry::setWidth(v, width); }
void setHeight(QWidget *v, int height) { ViewGeometry::setHeight(v, height); }
void setSize(QWidget *v, QSize size) { ViewGeometry::setSize(v, size); }

void addGradientLayerWithColors(QWidget *v, const QList<QColor> &colors, const QList<qreal> &locations,
                                QPointF startPoint, QPointF endPoint)
{
    if (colors.isEmpty())
        return;
    auto *g = new GradientView(v);
    g->gradient = QLinearGradient(startPoint, endPoint);
    // Locations count only when there is one per color; otherwise colors spread evenly: three
    // colors sit at 0, 0.5 and 1, and a single color sits at 0.
    const bool useLocations = locations.size() == colors.size();
    for (int i = 0; i < colors.size(); ++i) {
        const qreal at = useLocations ? locations[i] : (colors.size() == 1 ? 0.0 : qreal(i) / (colors.size() - 1));
        g->gradient.setColorAt(qBound(0.0, at, 1.0), colors[i]);
    }
    g->setGeometry(v->rect());
    // Raised above the existing children of v.
    g->raise();
    g->show();
}

void addGradientLayerWithColors(QWidget *v, const QList<QColor> &colors)
{
    addGradientLayerWithColors(v, colors, {}, QPointF(0, 0.5), QPointF(1, 0.5));
}

void addLineUp(QWidget *v, bool up, bool down) { addLineUp(v, up, down, defaultLineColor()); }

void addLineUp(QWidget *v, bool up, bool down, const QColor &color)
{
    // Earlier tagged lines go first, so repeated calls do not stack lines.
    removeViewWithTag(v, LineTag);
    auto add = [&](int y) {
        auto *line = new LineView(color, v);
        line->setGeometry(0, y, v->width(), 1);
        ViewTag::set(line, LineTag);
        line->show();
    };
    if (up)
        add(0);
    if (down)
        add(v->height() - 1);
}

void removeViewWithTag(QWidget *v, int tag)
{
    // The children are listed before any is deleted.
    const auto children = v->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *c : children)
        if (ViewTag::of(c) == tag)
            delete c;
}

EaseLoadingView *loadingView(QWidget *v)
{
    Overlays *o = Overlays::of(v, false);
    return o ? o->loading.data() : nullptr;
}

EaseBlankPageView *blankPageView(QWidget *v)
{
    Overlays *o = Overlays::of(v, false);
    return o ? o->blankPage.data() : nullptr;
}

QWidget *blankPageContainer(QWidget *v)
{
    // The answer is the last TableView child found, or the host itself; a blank page that exists
    // is moved into that table.
    QWidget *answer = v;
    const auto children = v->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *c : children) {
        if (auto *table = qobject_cast<TableView *>(c)) {
            if (EaseBlankPageView *page = blankPageView(v)) {
                page->setParent(table);
                // Lowered beneath the table's other children.
                page->lower();
            }
            answer = table;
        }
    }
    return answer;
}

void beginLoading(QWidget *v)
{
    QWidget *container = blankPageContainer(v);
    const auto children = container->findChildren<EaseBlankPageView *>(Qt::FindDirectChildrenOnly);
    // A visible blank page rules out the loading indicator.
    for (EaseBlankPageView *page : children)
        if (!page->isHidden())
            return;
    Overlays *o = Overlays::of(v, true);
    // Created once with the host's rect at that time, then reused.
    if (!o->loading)
        o->loading = new EaseLoadingView(v->rect());
    o->loading->setParent(v);
    o->loading->raise();
    o->loading->startAnimating();
}

void endLoading(QWidget *v)
{
    // Only stops the animation; the view stays where it is.
    if (EaseLoadingView *l = loadingView(v))
        l->stopAnimating();
}

void configBlankPage(QWidget *v, int kind, bool hasData, bool hasError, EaseBlankPageView::ReloadBlock block)
{
    if (hasData) {
        if (EaseBlankPageView *page = blankPageView(v)) {
            page->hide();
            // Detached, the page is still held by Overlays, which deletes it when the host goes.
            page->setParent(nullptr);
        }
        return;
    }
    Overlays *o = Overlays::of(v, true);
    if (!o->blankPage)
        o->blankPage = new EaseBlankPageView(v->rect());
    EaseBlankPageView *page = o->blankPage;
    QWidget *container = blankPageContainer(v);
    page->setParent(container);
    page->raise();
    page->show();
    page->configWithType(kind, false, hasError, std::move(block));
}

QRect frameWithOutNavTab()
{
    QRect r = Screen::bounds();
    // The top stays at the screen's top; only the height shrinks.
    r.setHeight(r.height() - 113);
    return r;
}

QRect frameWithOutNav()
{
    QRect r = Screen::bounds();
    r.setHeight(r.height() - 64);
    return r;
}

int animationOptionsForCurve(int curve)
{
    // Curves 0 to 3 are moved up to bit 16, for example 2 gives 0x20000; any other value gives 0.
    return curve >= 0 && curve <= 3 ? curve << 16 : 0;
}

QWidget *lineViewWithPointYY(int y) { return lineViewWithPointYY(y, defaultLineColor()); }

QWidget *lineViewWithPointYY(int y, const QColor &color)
{
    // Made without a parent: the caller must place it in a widget or delete it.
    auto *line = new LineView(color, nullptr);
    line->setGeometry(0, y, Screen::width(), 1);
    return line;
}
}
