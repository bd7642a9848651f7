#pragma once

#include "shell/TitledScreen.h"

#include <QDate>
#include <QPointer>

#include "discover/WebTabPage.h"

// The e-paper tab (tab 1): the newspaper's daily edition from the content-management host, bar
// hidden. It records the day of the month it was built on and loads the page again when it
// appears on another day, recording that day then, so one change of day reloads once.
class BaiduFujinViewController : public TitledScreen
{
    Q_OBJECT
public:
    explicit BaiduFujinViewController(QObject *parent = nullptr);
    ~BaiduFujinViewController() override;

    static QString paperAddress();
    // Today's day of the month differs from the one recorded under `papercurday` ("0" when absent).
    static bool isReloadPaper(const QDate &today = QDate::currentDate());
    // Records the day of `today` in `PaperDayInfo.plist` and under `papercurday`.
    static void writeCurrentTime(const QDate &today = QDate::currentDate());
    static void writeLocalDayStrInfile(const QString &month, const QString &day);

    QString urllink;
    WebTabPage *page() const { return m_page; }

protected:
    void createViews() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    QPointer<WebTabPage> m_page;
};
