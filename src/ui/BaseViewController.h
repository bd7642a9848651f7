#pragma once

#include "platform/controllers/ViewController.h"

#include <QVariant>

// The base screen: builds its parts in a fixed order and takes them down in the reverse one.
//   loading:  createFields, createViews, createEvents; then (did load) loadDataSource
//   teardown: destroyEvents, destroyViews, destroyFields
// A derived screen's createViews calls its parent's before or after adding its own views.
class BaseViewController : public ViewController
{
    Q_OBJECT
public:
    using ViewController::ViewController;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void teardown() override;

    virtual void createFields() {}
    virtual void createViews() {}
    virtual void createEvents() {}
    virtual void loadDataSource() {}
    virtual void destroyFields() {}
    virtual void destroyViews() {}
    virtual void destroyEvents() {}
    // Declared for screens that register for pushes; nothing calls them.
    virtual void registerRemoteNotification() {}
    virtual void cancleRemoteNotification() {}
    virtual void remoteNotification(const QVariant &notification) { Q_UNUSED(notification); }
};
