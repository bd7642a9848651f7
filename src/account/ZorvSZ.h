#pragma once

#include "platform/widgets/TableView.h"
#include "shell/TitledScreen.h"

#include <QPointer>

// "设置": the caches folder's size with clearing, the push state, the recommendations page, the
// version and the store rating, in a fixed table of two sections. It stores nothing itself:
// every value is read again each time the screen is about to show. The left menu pushes it.
class ZorvSZ : public TitledScreen, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static inline const QString PushPanelText = QStringLiteral(
        "  要开启或关闭栖屿客户端的新消息提醒，请在设置>通知>栖屿中手动设置（iOS8.0以上用户可直接点击上方“推送设置”跳转修改）。");

    explicit ZorvSZ(QObject *parent = nullptr);

    // The file-system side, kept apart from the screen. Sizes are those of the entries' own size
    // attributes, folders included; what cannot be read counts as 0.
    static qint64 fileSizeAtPath(const QString &path);
    static qint64 documentSizeAtPath(const QString &folder);
    // Removes every entry below `folder`, deepest first, and keeps the folder. Refuses (and
    // answers false) for anything but a real folder that is neither the file-system root nor
    // the user's home nor a folder above it; entries that cannot be removed are skipped.
    static bool deletefileInDocument(const QString &folder);
    // "%0.1f" of the byte count in mebibytes, in single precision.
    static QString megabytes(qint64 bytes);
    // The size shown in the cache row and the report after clearing.
    static QString cacheRowText(qint64 bytes) { return megabytes(bytes) + u'M'; }
    static QString clearedText(qint64 bytes) { return megabytes(bytes) + QStringLiteral("MB缓存被清理"); }
    // "已开启" while the push service has handed over a token, else "未开启".
    static QString pushStateText();
    // The recommendations page's address on the recommendation host.
    static QString recommendationAddress();

    TableView *table() const { return m_table; }

    int numberOfSections(TableView *table) override;
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &index) override;
    int heightForRow(TableView *table, const IndexPath &index) override;
    int heightForHeader(TableView *table, int section) override;
    int heightForFooter(TableView *table, int section) override;
    void didSelectRow(TableView *table, const IndexPath &index) override;

public slots:
    // Measures the caches folder, closes the stores, empties the folder and reports the size.
    void clearnAction();

protected:
    void createViews() override;
    void viewWillAppear(bool animated) override;
    void destroyViews() override;

private:
    // The cache's size and the push state shown anew in their rows, in place.
    void showValues();

    QPointer<TableView> m_table;
    bool m_rowsLoaded = false;
};
