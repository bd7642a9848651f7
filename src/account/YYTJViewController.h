#pragma once

#include "platform/controllers/ViewController.h"
#include "platform/pageengine/WebView.h"

#include <QPointer>

// A page of recommended applications at an address its opener gives, with the opener's title;
// presented in its own navigation controller.
class YYTJViewController : public ViewController
{
    Q_OBJECT
    Q_PROPERTY(QString urllink MEMBER urllink)
public:
    explicit YYTJViewController(QObject *parent = nullptr);

    QString urllink;
    WebView *web() const { return m_web; }

    void loadExamplePage(WebView *web, const QString &address);

public slots:
    // Stops the page before the screen goes.
    void BackHome();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QPointer<WebView> m_web;
};
