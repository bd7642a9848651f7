#pragma once

#include "platform/controllers/ViewController.h"
#include "platform/pageengine/WebView.h"

#include <QPointer>

// "商务合作": the business-cooperation page of the mobile web host, presented by the discover tab
// in a navigation controller of its own. No bridge, no loading or failure state.
class BusinessViewController : public ViewController
{
    Q_OBJECT
public:
    explicit BusinessViewController(QObject *parent = nullptr);

    static QString pageAddress();
    WebView *web() const { return m_web; }

public slots:
    void back();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QPointer<WebView> m_web;
};
