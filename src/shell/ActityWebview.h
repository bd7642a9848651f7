#pragma once

#include "platform/controllers/ViewController.h"
#include "platform/pageengine/WebView.h"

#include <QPointer>
#include <QString>

class ActivityIndicator;
class Button;
class Label;
class PictureZoomView;

// An activity page whose pictures open full screen: after each load every picture of the page
// is made tappable, and a tapped picture is downloaded and shown zoomable over the page. A title
// bar with a back button above, a bar with page back and forward and the loading state below.
class ActityWebview : public ViewController, public WebViewDelegate
{
    Q_OBJECT
public:
    static constexpr int BarHeight = 44;

    explicit ActityWebview(QObject *parent = nullptr);
    ~ActityWebview() override;

    QString url;
    QString title;
    QString imgStr;   // picture of the back button
    void setBottomBarHide(bool hide) { m_bottomBarHidden = hide; }

    void back();
    void backPage();
    void forward();
    void mainPage();
    void refresh();
    void hideBottomBar();

    WebView *webView() const { return m_web; }
    Label *titleLabel() const { return m_title; }
    Label *loadingLabel() const { return m_loading; }
    ActivityIndicator *indicator() const { return m_indicator; }
    QWidget *bottomBar() const { return m_bottomBar; }
    PictureZoomView *zoomView() const { return m_zoom; }

    // Run after each load: makes every picture navigate to "imagePath:" + its address.
    static QString pictureScript();

    bool shouldStartLoad(WebView &view, const QUrl &url, Navigation type) override;
    void didStartLoad(WebView &view) override;
    void didFinishLoad(WebView &view) override;
    void didFailLoad(WebView &view, const QString &error) override;

protected:
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

private:
    void showPicture(const QUrl &address);
    void initImageShow(const QImage &picture);
    void dropWebView();

    QPointer<WebView> m_web;
    Label *m_title = nullptr;
    Button *m_back = nullptr;
    QWidget *m_bottomBar = nullptr;
    Label *m_loading = nullptr;
    ActivityIndicator *m_indicator = nullptr;
    QPointer<PictureZoomView> m_zoom;
    bool m_bottomBarHidden = false;
};
