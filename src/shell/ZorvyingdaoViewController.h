#pragma once

#include "platform/controllers/ViewController.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/ScrollView.h"

#include <QPointer>


// The three-page first-run guide. A tap on the last page flies the paper plane up and then
// enters the main screen.
class ZorvyingdaoViewController : public ViewController
{
    Q_OBJECT
    Q_PROPERTY(qreal flightProgress READ flightProgress WRITE setFlightProgress)
public:
    static constexpr int PageCount = 3;
    static constexpr int FlightMs = 1800;
    static constexpr int EnterDelayMs = 1500;

    explicit ZorvyingdaoViewController(QObject *parent = nullptr);

    // When set, leaving the guide only dismisses it.
    bool isCheck() const { return m_isCheck; }
    void setIsCheck(bool check) { m_isCheck = check; }
    bool prefersStatusBarHidden() const { return true; }
    bool isStatusBarHidden() const { return m_statusBarHidden; }

    ScrollView *scrollView() const { return m_scrollView; }
    QWidget *planeBackground() const { return m_bgView; }
    ImageView *plane() const { return m_imageViewline2; }
    // "yingdao_1_2" on screens at least 568 points high, else "yingdao_1_1".
    static QString pageImageName(int page, int screenHeight);

    void dianlianglogin();
    void enterApplication();

    qreal flightProgress() const { return m_flight; }
    void setFlightProgress(qreal progress);
    // The plane's centre at each key point of the flight.
    QList<QPointF> flightPoints() const;

protected:
    void viewDidLoad() override;

private:
    void movePlane();
    int screenHeight() const;

    QPointer<ScrollView> m_scrollView;
    QPointer<QWidget> m_bgView;
    QPointer<ImageView> m_imageViewline2;
    qreal m_flight = 0;
    bool m_isCheck = false;
    bool m_statusBarHidden = false;
};
