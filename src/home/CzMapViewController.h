#pragma once

#include "net/models/CzCity.h"
#include "ui/JovNavigationController.h"

#include <QList>
#include <QPointer>

class MapButton;

// The local-news city picker: the province map with a button per city. A choice rewrites the
// shown local-news column to that city, keeps the city for the list pages and returns to the
// root screen; the bar's right button forgets the chosen city.
class CzMapViewController : public JovNavigationController
{
    Q_OBJECT
public:
    static constexpr int GuideMs = 5000;
    static constexpr int CapitalTag = 13;

    struct MapCity {
        CzCity city;
        QPointF origin; // of the button, in the map picture
    };
    // The cities with their places on the map, in tag order.
    static QList<MapCity> cityTable();

    explicit CzMapViewController(QObject *parent = nullptr);

    const QList<CzCity> &cityArray() const { return m_cityArray; }
    QList<MapButton *> cityButtons() const;
    QWidget *guideView() const { return m_guideView; }
    // The tag of the city button that shows the chosen city.
    int highlightedTag() const;

    void btnClikc(MapButton *button);
    void chooseCity(int tag);
    void leftAction() override;
    void rightAction() override;
    void removeFromWindow();

protected:
    void createViews() override;
    void destroyViews() override;

private:
    QList<CzCity> m_cityArray;
    QWidget *m_map = nullptr;
    QPointer<QWidget> m_guideView;
};
