#pragma once

#include "platform/controllers/ViewController.h"
#include "platform/widgets/Button.h"

#include <QPointer>
#include <QString>

#include <memory>

class BridgeCore;
class WebView;

// A fixed page of the group's site (a guide, a statement) under the navigation bar, with a back
// button and the page title. A right swipe goes back as the button does. The page may ask the
// script bridge for the reader and a share sheet; its address follows the pages loaded in it.
class WebDetailViewController : public ViewController
{
    Q_OBJECT
public:
    static constexpr int TitleLimit = 15;

    explicit WebDetailViewController(QObject *parent = nullptr);
    ~WebDetailViewController() override;

    QString urllink;
    QString pushtype;   // "1": presented, closes by dismissing; else pushed, closes by popping
    QString titleName;
    QString imgUrl;

    WebView *web() const { return m_web; }
    BridgeCore *bridge() const { return m_bridge.get(); }
    Button *backButton() const { return m_back; }
    Button *titleButton() const { return m_titleButton; }

    // The bar's title: whole below 16 characters, else the first 15 followed by "...".
    static QString shownTitle(const QString &title);

    void BackHome();
    void shareAction();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void teardown() override;

private:
    void handleSwipeFrom(int direction);
    void showCurrentURL(const QVariantMap &userInfo);
    void registerHandlers();

    QPointer<WebView> m_web;
    std::unique_ptr<BridgeCore> m_bridge;
    QPointer<Button> m_back;
    QPointer<Button> m_titleButton;
};
