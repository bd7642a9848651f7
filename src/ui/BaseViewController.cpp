/*
 * Runs the platform controller's own load step first and its teardown step last, so the hooks
 * always work on a view that exists.
 */
#include "ui/BaseViewController.h"

void BaseViewController::loadView()
{
    ViewController::loadView();
    createFields();
    createViews();
    createEvents();
}

void BaseViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    loadDataSource();
}

void BaseViewController::teardown()
{
    destroyEvents();
    destroyViews();
    destroyFields();
    ViewController::teardown();
}
