// What one frame of a list costs: laying out the rows that come into view and painting one
// screenful of them, against the 16 ms a frame may take while the reader scrolls.
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/TableViewCell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// Each frame's average time is divided by this to give the share counter.
constexpr double FrameBudgetMs = 16.0;

// A news row: a picture at the left, a two-line title and a grey line of details.
class NewsCell : public TableViewCell
{
public:
    // The reuse identifier must match the one cellForRow dequeues with, or cells are never reused.
    NewsCell() : TableViewCell(QStringLiteral("news"))
    {
        picture = new ImageView(contentView());
        picture->setContentMode(ImageView::ContentMode::AspectFill);
        title = new Label(contentView());
        title->setNumberOfLines(2);
        title->setFont(Fonts::system(16));
        details = new Label(contentView());
        details->setFont(Fonts::system(11));
        details->setTextColor(QColor(150, 150, 150));
    }
    // Layout depends on the row height: the picture is height − 20 tall and the details line sits
    // 24 from the bottom.
    void fill(int row, int height)
    {
        picture->setImage(pictureFor(row));
        picture->setGeometry(15, 10, 105, height - 20);
        title->setGeometry(130, 8, 230, 44);
        title->setText(QStringLiteral("栖屿第%1条新闻：汐城新区公交线路调整与沿线站点变化说明").arg(row));
        details->setGeometry(130, height - 24, 230, 16);
        details->setText(QStringLiteral("鹭洲晨刊  %1 阅读").arg(row * 37 % 9000));
    }
    static QPixmap pictureFor(int row)
    {
        // Built once, on the first call, and shared: rows take the three fills in turn by row % 3.
        static const QPixmap pics[3] = {Images::filled(QColor(200, 80, 80), {105, 70}),
                                        Images::filled(QColor(80, 120, 200), {105, 70}),
                                        Images::filled(QColor(90, 170, 90), {105, 70})};
        return pics[row % 3];
    }
    ImageView *picture;
    Label *title;
    Label *details;
};

class NewsRows : public TableViewDataSource, public TableViewDelegate
{
public:
    // 1000 rows; the section argument is ignored.
    int numberOfRows(TableView *, int) override { return 1000; }
    int heightForRow(TableView *, const IndexPath &ip) override { return heightOf(ip.row); }
    TableViewCell *cellForRow(TableView *table, const IndexPath &ip) override
    {
        // A null result means no cell is free, so a new one is made. The static cast holds because
        // only NewsCell uses this identifier.
        auto *cell = static_cast<NewsCell *>(table->dequeueReusableCell(QStringLiteral("news")));
        if (!cell)
            cell = new NewsCell;
        cell->fill(ip.row, heightOf(ip.row));
        return cell;
    }
    // Every fifth row is 200, other odd rows 90, other even rows 110: row 0 → 200, 1 → 90, 2 →
    // 110, 5 → 200. fill uses the same heights, so each cell's layout matches its row.
    static int heightOf(int row) { return row % 5 == 0 ? 200 : row % 2 ? 90 : 110; }
};

struct Fixture {
    // Declared before table, so it is destroyed after it: members are destroyed in reverse order.
    NewsRows rows;
    TableView table;
    // Same size as the table, so one render covers exactly one screenful.
    QImage frame{375, 667, QImage::Format_ARGB32_Premultiplied};
    Fixture()
    {
        table.resize(375, 667);
        table.setDataSource(&rows);
        table.setDelegate(&rows);
        table.reloadData();
        // Lets show() give the table its visible state and layout without a window appearing.
        table.setAttribute(Qt::WA_DontShowOnScreen);
        table.show();
    }
};

void runFrames(benchmark::State &state, int step)
{
    Fixture f;
    const int max = f.table.maximumContentOffset().y();
    int y = 0;
    double totalMs = 0;
    qint64 frames = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // The offset moves by step and wraps around at the maximum: with step 667, the offsets run
        // 667, 1334, and so on.
        y = (y + step) % max;
        f.table.setContentOffset(QPoint(0, y));
        QPainter p(&f.frame);
        f.table.render(&p);
        p.end();
        // Only setting the offset and rendering are timed; the loop's bookkeeping is not.
        totalMs += t.nsecsElapsed() / 1e6;
        ++frames;
    }
    const double perFrame = frames ? totalMs / frames : 0;
    state.counters["ms_per_frame"] = perFrame;
    state.counters["share_of_16ms_budget"] = perFrame / FrameBudgetMs;
    // Counts the cells left under the content widget after the run, which shows how far reuse kept
    // their number down.
    state.counters["live_cells"] = double(f.table.contentWidget()->findChildren<TableViewCell *>().size());
}

// A jump of a whole screen: every row in view is new (the worst frame).
void BM_TableNewScreenOfRows(benchmark::State &state) { runFrames(state, 667); }
BENCHMARK(BM_TableNewScreenOfRows)->Unit(benchmark::kMillisecond);

// An ordinary scrolling frame: a few rows come in, a few leave.
void BM_TableScrollFrame(benchmark::State &state) { runFrames(state, 60); }
BENCHMARK(BM_TableScrollFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Without a platform named, it runs offscreen, and this must be set before QApplication is
    // constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
