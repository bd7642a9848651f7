#pragma once

#include "platform/controllers/ViewController.h"
#include "platform/pageengine/WebView.h"

#include <QPointer>

// "关于我们": the group's about page, presented from the personal centre in its own navigation
// controller.
class ZorvSZAboutUs : public ViewController
{
    Q_OBJECT
public:
    explicit ZorvSZAboutUs(QObject *parent = nullptr);

    WebView *webView() const { return m_web; }

public slots:
    void Back();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QPointer<WebView> m_web;
};
